/*
 * Turns a trigger contact or accumulated damage into a burst, with the once latch stopping either
 * from repeating it. StartExplosion places the debris and effect copies immediately, then leaves
 * due times that Update serves: first the strike that hides or destroys the object, later the
 * return. Copies stay in slots matching their template or explode point, so PlaceCopy can
 * reposition them for the next burst. Restore cancels the timed steps and resets the object at
 * once.
 */
#include "world/Destroyable.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "world/WorldContacts.h"

namespace {

// Puts a reused copy's parts back where the original has them, at rest: the pieces of the last burst
// were moved by physics.
void RestorePose(eng::GameObject& copy, const eng::GameObject& original) {
  if (auto* body = copy.GetComponent<eng::Rigidbody>()) {
    body->velocity = glm::vec3(0.f);
    body->angularVelocity = glm::vec3(0.f);
  }
  // The smaller child count bounds the walk, so a copy whose children no longer match the
  // original's is not indexed past either list.
  const std::size_t n = std::min(copy.childCount(), original.childCount());
  for (std::size_t i = 0; i < n; ++i) {
    eng::GameObject& c = *copy.child(i);
    const eng::GameObject& o = *original.child(i);
    c.transform().SetLocalPosition(o.transform().localPosition());
    c.transform().SetLocalRotation(o.transform().localRotation());
    c.transform().SetLocalScale(o.transform().localScale());
    RestorePose(c, o);
  }
}

}  // namespace

void Destroyable::Awake() { initialDamage_ = totalDamageValue; }

void Destroyable::OnTriggerEnter(eng::Collider& other) {
  if (once || !world::IsTagged(other, "Hit_Collider")) return;
  once = true;
  StartExplosion();
}

void Destroyable::Take_Damage(float current_damage) {
  // With the default 100, hits of 60 and 50 leave 40 and then -10, so the second one bursts the
  // object.
  totalDamageValue -= current_damage;
  // The latch keeps an object that is already in pieces from bursting again on further hits.
  if (totalDamageValue <= 0.f && !once) {
    once = true;
    StartExplosion();
  }
}

// Neither checks nor sets once: the trigger and damage paths latch it before calling, while a
// direct call bursts regardless.
void Destroyable::StartExplosion() {
  const eng::Transform& self = transform();
  const glm::vec3 position = self.position();
  const glm::quat rotation = self.rotation();
  // The pool only grows here, so copies the scene made ahead keep their slots.
  if (debrisCopies.size() < debrisObjects.size()) debrisCopies.resize(debrisObjects.size());
  for (std::size_t i = 0; i < debrisObjects.size(); ++i) {
    if (const eng::GameObject* original = debrisObjects[i].get()) PlaceCopy(debrisCopies, i, *original, position, rotation);
  }
  strikePending_ = true;
  // A burst in frame 120 is struck in frame 121 at the earliest, even if Update still runs in
  // frame 120.
  strikeAfterFrame_ = eng::Time::frameCount();
  if (isReuse) {
    reusePending_ = true;
    reuseAt_ = eng::Time::time() + static_cast<double>(waitForReuse);
  }
  if (const eng::GameObject* effect = explosion_particles.get()) {
    if (particleCopies.size() < explode_points.size()) particleCopies.resize(explode_points.size());
    for (std::size_t i = 0; i < explode_points.size(); ++i) {
      if (const eng::GameObject* point = explode_points[i].get()) {
        PlaceCopy(particleCopies, i, *effect, point->transform().position(), point->transform().rotation());
      }
    }
  }
}

void Destroyable::PlaceCopy(std::vector<eng::Ref<eng::GameObject>>& pool, std::size_t slot,
                            const eng::GameObject& original, const glm::vec3& position, const glm::quat& rotation) {
  eng::GameObject* copy = pool[slot].get();
  if (!copy) {
    eng::Engine* engine = gameObject().engine();
    if (!engine) return;
    // Beside the object, so the pieces travel and go away with whatever holds it.
    copy = &engine->Instantiate(original, position, rotation, gameObject().parent());
    pool[slot] = copy;
    return;
  }
  // Off and on again, so whatever pushes the pieces apart when they appear does so again.
  copy->SetActive(false);
  copy->transform().SetPositionAndRotation(position, rotation);
  // The parts are reset while the copy is off, so they already stand in their original places when
  // it is switched on.
  RestorePose(*copy, original);
  copy->SetActive(true);
}

void Destroyable::Update() {
  if (strikePending_ && eng::Time::frameCount() > strikeAfterFrame_) {
    strikePending_ = false;
    check_and_strike();
  }
  if (reusePending_ && eng::Time::time() >= reuseAt_) {
    reusePending_ = false;
    EnableAfterWait();
  }
}

void Destroyable::OnDisable() {
  strikePending_ = false;
  reusePending_ = false;
}

void Destroyable::check_and_strike() {
  if (removeAfterUse) {
    if (eng::Engine* engine = gameObject().engine()) engine->Destroy(gameObject());
  } else {
    SetPartsEnabled(false);
  }
}

void Destroyable::EnableAfterWait() {
  SetPartsEnabled(true);
  once = false;
}

void Destroyable::SetPartsEnabled(bool on) {
  if (auto* renderer = gameObject().GetComponent<eng::MeshRenderer>()) renderer->SetEnabled(on);
  if (auto* box = gameObject().GetComponent<eng::BoxCollider>()) box->SetEnabled(on);
  if (auto* mesh = gameObject().GetComponent<eng::MeshCollider>()) mesh->SetEnabled(on);
}

void Destroyable::Restore() {
  // A strike still pending would otherwise hide or destroy the restored object at a following
  // Update.
  strikePending_ = false;
  reusePending_ = false;
  SetPartsEnabled(true);
  once = false;
  totalDamageValue = initialDamage_;
  for (auto& copy : debrisCopies) {
    // Switched off rather than destroyed, so the next burst finds its copies in the same slots.
    if (eng::GameObject* go = copy.get()) go->SetActive(false);
  }
  for (auto& copy : particleCopies) {
    if (eng::GameObject* go = copy.get()) go->SetActive(false);
  }
}
