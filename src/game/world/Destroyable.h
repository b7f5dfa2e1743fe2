#pragma once
// A road-side object that bursts when the car hits it (a collider tagged "Hit_Collider" entering its
// trigger) or when it has taken enough damage: debris and burst effects appear in its place and the
// object is hidden, or removed. A reusable one comes back after waitForReuse seconds.
//
// The debris and burst effect copies are made at the first burst and reused by every later one, so
// an object that bursts on every trip past it does not add objects to the scene each time.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"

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

  void Awake() override;
  void OnTriggerEnter(eng::Collider& other) override;

  void Take_Damage(float current_damage);
  void StartExplosion();
  eng::Routine check_and_strike();
  eng::Routine EnableAfterWait();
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
        .op("Take_Damage", &D::Take_Damage)
        .op("StartExplosion", &D::StartExplosion)
        .op("Restore", &D::Restore);
  }

 private:
  void SetPartsEnabled(bool on);
  void PlaceCopy(std::vector<eng::Ref<eng::GameObject>>& pool, std::size_t slot, const eng::GameObject& original,
                 const glm::vec3& position, const glm::quat& rotation);

  std::vector<eng::Ref<eng::GameObject>> debris_;     // copies of debrisObjects, by index
  std::vector<eng::Ref<eng::GameObject>> particles_;  // copies of explosion_particles, by explode point
  float initialDamage_ = 100.f;
};
