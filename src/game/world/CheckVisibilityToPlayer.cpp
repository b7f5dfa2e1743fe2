#include "world/CheckVisibilityToPlayer.h"

#include "frontend/SoundManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "world/TrafficSoundScript.h"

namespace {

// The object on the other side of a contact: its body's when it has one.
eng::GameObject* Other(const eng::Collision& c) {
  if (c.rigidbody) return &c.rigidbody->gameObject();
  return c.collider ? &c.collider->gameObject() : nullptr;
}

bool IsTraffic(const eng::GameObject* go) { return go && go->layer == world::kCarLayer; }

// Short enough to stay inside std::string's own buffer: a knock from traffic allocates nothing.
constexpr const char* kConstraintsOff = "ConstraintsOff";

}  // namespace

void CheckVisibilityToPlayer::OnCollisionEnter(const eng::Collision& collision) {
  eng::GameObject* other = Other(collision);
  if (!IsTraffic(other)) return;
  if (SoundManager* sound = SoundManager::Instance()) sound->CarHit_Traffic_Sound();
  if (eng::Rigidbody* body = gameObject().GetComponent<eng::Rigidbody>()) {
    const glm::vec3 towards = other->transform().position() - transform().position();
    if (glm::length(towards) > 0.f) body->AddForce(force * glm::normalize(towards), eng::ForceMode::Impulse);
    // Only the last setting holds: the body keeps its height, and may turn again.
    body->constraints = eng::RigidbodyConstraints::FreezeRotationY;
    body->constraints = eng::RigidbodyConstraints::FreezePositionY;
    // Every knock lets go one second after itself, even while a later knock holds on.
    Invoke(kConstraintsOff, 1.f, [this] { OffTheConstraints(); });
  }
  if (!collide_One_Time) {
    collide_One_Time = true;
    const TrafficSoundScript* sounds = other->GetComponent<TrafficSoundScript>();
    if (eng::AudioSource* horn = sounds ? sounds->horn_Sound.get() : nullptr) horn->Play();
  }
}

void CheckVisibilityToPlayer::OnCollisionExit(const eng::Collision& collision) {
  if (IsTraffic(Other(collision))) collide_One_Time = false;
}

void CheckVisibilityToPlayer::OffTheConstraints() {
  if (eng::Rigidbody* body = gameObject().GetComponent<eng::Rigidbody>()) body->constraints = eng::RigidbodyConstraints::None;
}
