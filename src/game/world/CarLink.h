#pragma once
// The road's side of the player car: the respawn point, putting the car back on the road and the
// throttle the stuck detector reads.
//
// The car manager's respawn point (car_Positioning_Holder), the controller's reset() and its
// throttleInput belong to the vehicle work. Each call below uses the real member as soon as that
// class has it and falls back until then: the respawn point is the scene object named
// kRespawnPointName, reset is done here, and the throttle is the on-screen gas control while the
// player sits in the car ("PlayerInCar" 1).
#include <string_view>
#include <type_traits>

#include <glm/glm.hpp>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace world {

inline constexpr std::string_view kRespawnPointName = "car_Positioning_Holder";
// Where reset() puts the car: above the respawn point, facing down the road.
inline constexpr float kResetHeight = 5.f;
inline constexpr glm::vec3 kResetEuler{0.f, 90.f, 0.f};

namespace detail {
inline eng::GameObject* AsObject(eng::GameObject* g) { return g; }
inline eng::GameObject* AsObject(eng::Component* c) { return c ? &c->gameObject() : nullptr; }
inline eng::GameObject* AsObject(eng::Transform* t) { return t ? &t->gameObject() : nullptr; }
template <class R>
eng::GameObject* ResolveHolder(const R& holder) {
  if constexpr (requires { holder.get(); }) {
    return AsObject(holder.get());
  } else {
    return AsObject(holder);
  }
}
inline eng::Ref<eng::GameObject>& FallbackCache() {
  static eng::Ref<eng::GameObject> cached;
  return cached;
}
}  // namespace detail

// The car's respawn point, or null (nothing to move) when the scene has none.
template <class Manager = CarManager>
eng::GameObject* RespawnPoint() {
  if constexpr (requires(Manager& m) { m.car_Positioning_Holder; }) {
    Manager* manager = Singleton<Manager>::Instance();
    return manager ? detail::ResolveHolder(manager->car_Positioning_Holder) : nullptr;
  } else {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return nullptr;
    eng::Ref<eng::GameObject>& cached = detail::FallbackCache();
    eng::GameObject* point = cached.get();
    if (point && point->engine() == engine) return point;
    point = engine->Find(kRespawnPointName);
    cached = point;
    return point;
  }
}

// Lets the car manager hold the respawn point made by the road builder, once it has the field.
template <class Manager = CarManager>
void WireRespawnPoint(Manager& manager, eng::GameObject& point) {
  if constexpr (requires { manager.car_Positioning_Holder = &point; }) {
    manager.car_Positioning_Holder = &point;
  } else if constexpr (requires { manager.car_Positioning_Holder = &point.transform(); }) {
    manager.car_Positioning_Holder = &point.transform();
  }
}

template <class Car = CarController>
float ThrottleInput(const Car& car) {
  if constexpr (requires { car.throttleInput(); }) {
    return static_cast<float>(car.throttleInput());
  } else if constexpr (requires { car.throttleInput; }) {
    return static_cast<float>(car.throttleInput);
  } else {
    if (Prefs::Get(PrefKeys::PlayerInCar) != 1) return 0.f;
    eng::Engine* engine = eng::Engine::Current();
    const eng::TouchControls* controls = engine ? engine->findSystem<eng::TouchControls>() : nullptr;
    return controls ? controls->GetButtonValue(eng::controls::kGas) : 0.f;
  }
}

// The controller's reset(): upright, facing down the road, kResetHeight above the respawn point.
template <class Car = CarController>
void ResetCar(Car& car) {
  if constexpr (requires { car.reset(); }) {
    car.reset();
  } else {
    eng::GameObject* point = RespawnPoint();
    if (!point) {
      eng::log::Error("reset: the scene has no car respawn point; the car stays where it is");
      return;
    }
    car.transform().SetPosition(point->transform().position() + glm::vec3(0.f, kResetHeight, 0.f));
    car.transform().SetEulerAngles(kResetEuler);
    if (auto* body = car.gameObject().template GetComponent<eng::Rigidbody>()) {
      body->velocity = glm::vec3(0.f);
      body->angularVelocity = glm::vec3(0.f);
    }
  }
}

}  // namespace world
