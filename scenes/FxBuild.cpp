#include "scenes/FxBuild.h"

#include <string>

#include "platform/render/Particles.h"
#include "vehicle/CarController.h"

namespace scenes {

namespace {

// The road and the verge are one ground ("Ground"); other surfaces make no smoke.
constexpr const char* kSmokyGround = "Ground";

eng::ParticleEmitter& BrakeSmoke(eng::GameObject& car, const eng::VehicleWheel& w, int seed) {
  // At the tyre's contact patch with the car at rest.
  const glm::vec3 at = w.position - glm::vec3(0.f, w.suspensionDistance * 0.5f + w.radius, 0.f);
  eng::GameObject& go = car.CreateChild("BrakeSmoke_" + w.name);
  go.transform().SetLocalPosition(at);
  auto& e = go.AddComponent<eng::ParticleEmitter>();
  e.rate = 26.f;
  e.lifetime = 1.3f;
  e.capacity = 44;  // rate × the longest life, with room
  e.seed = seed;
  e.shapeRadius = 0.12f;
  e.velocity = {0.f, 0.5f, -0.6f};  // up and back from the tyre
  e.spread = 0.45f;
  e.gravity = -0.35f;  // warm smoke rises a little
  e.drag = 0.9f;
  e.startSize = 0.35f;
  e.endSize = 1.7f;
  e.startColor = {0.8f, 0.8f, 0.78f, 0.5f};
  e.endColor = {0.88f, 0.88f, 0.86f, 0.f};
  return e;
}

}  // namespace

void BuildCarEffects(CarController& car) {
  eng::GameObject& body = car.gameObject();
  eng::VehicleController::GroundParticles smoke;
  smoke.groundTag = kSmokyGround;
  for (std::size_t i = 0; i < car.wheels.size(); ++i) {
    smoke.wheelEmitters.emplace_back(&BrakeSmoke(body, car.wheels[i], 11 + static_cast<int>(i)));
  }
  car.brakeParticles.push_back(std::move(smoke));

  // Dust and flakes of paint knocked off at the contact; three hits' worth at once.
  eng::GameObject& go = body.CreateChild("ContactParticles");
  auto& hit = go.AddComponent<eng::ParticleEmitter>();
  hit.capacity = 3 * car.contactParticleCount;
  hit.seed = 5;
  hit.lifetime = 0.7f;
  hit.velocity = {0.f, 2.f, 0.f};
  hit.spread = 3.5f;
  hit.gravity = 9.81f;
  hit.drag = 0.5f;
  hit.startSize = 0.22f;
  hit.endSize = 0.08f;
  hit.startColor = {1.f, 0.86f, 0.55f, 1.f};
  hit.endColor = {0.45f, 0.42f, 0.4f, 0.f};
  car.contactParticles = &hit;
}

}  // namespace scenes
