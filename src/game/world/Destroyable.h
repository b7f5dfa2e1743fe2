#pragma once
// A road-side object that bursts when the car hits it (a collider tagged "Hit_Collider" entering its
// trigger) or when it has taken enough damage: debris and burst effects appear in its place and the
// object is hidden, or removed. A reusable one comes back after waitForReuse seconds.
//
// The debris and burst effect copies are reused by every burst, so an object that bursts on every
// trip past it does not add objects to the scene each time. The scene may make them ahead (switched
// off, in debrisCopies and particleCopies), so that no burst creates anything; those it did not make
// are made at the first burst.
#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class Destroyable : public eng::Component {
 public:
  bool removeAfterUse = false;  // destroy the object instead of hiding it
  bool isReuse = false;         // come back after waitForReuse seconds
  float waitForReuse = 100.f;
  std::vector<eng::Ref<eng::GameObject>> debrisObjects;  // templates placed where the object stood
  std::vector<eng::Ref<eng::GameObject>> explode_points;
  eng::Ref<eng::GameObject> explosion_particles;  // template of the burst effect, one per explode point
  float totalDamageValue = 100.f;
  bool once = false;  // burst and not yet back
  std::vector<eng::Ref<eng::GameObject>> debrisCopies;    // copies of debrisObjects, by index
  std::vector<eng::Ref<eng::GameObject>> particleCopies;  // copies of explosion_particles, by explode point

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter(eng::Collider& other) override;

  void Take_Damage(float current_damage);
  void StartExplosion();
  // The two timed steps of a burst: the strike on the frame after it (destroy, or hide its renderer
  // and colliders) and, for a reusable one, the return waitForReuse seconds of game time later. They
  // are kept as due times that Update serves rather than as routines: a routine's frame comes from
  // the heap, and a burst must not allocate in the middle of a drive. Like routines they are dropped
  // when the object is switched off or restored.
  void check_and_strike();
  void EnableAfterWait();
  // Intact again with its first damage value and no debris showing: its chunk has been laid down
  // again ahead of the player.
  void Restore();

  static void Reflect(eng::Reflector<Destroyable>& r) {
    using D = Destroyable;
    r.field("removeAfterUse", &D::removeAfterUse)
        .field("isReuse", &D::isReuse)
        .field("waitForReuse", &D::waitForReuse)
        .field("debrisObjects", &D::debrisObjects)
        .field("explode_points", &D::explode_points)
        .field("explosion_particles", &D::explosion_particles)
        .field("totalDamageValue", &D::totalDamageValue)
        .field("once", &D::once)
        .field("debrisCopies", &D::debrisCopies)
        .field("particleCopies", &D::particleCopies)
        .op("Take_Damage", &D::Take_Damage)
        .op("StartExplosion", &D::StartExplosion)
        .op("Restore", &D::Restore);
  }

 private:
  void SetPartsEnabled(bool on);
  void PlaceCopy(std::vector<eng::Ref<eng::GameObject>>& pool, std::size_t slot, const eng::GameObject& original,
                 const glm::vec3& position, const glm::quat& rotation);

  float initialDamage_ = 100.f;
  bool strikePending_ = false;
  std::uint64_t strikeAfterFrame_ = 0;  // the burst's frame: the strike comes on a later one
  bool reusePending_ = false;
  double reuseAt_ = 0.0;  // game time of the return
};
