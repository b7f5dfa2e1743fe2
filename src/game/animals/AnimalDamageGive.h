#pragma once
// On an animal's attacking collider: the player it touches (or the car the player drives, when
// its trigger meets the car) takes damageValue while the animal is alive.
#include "animals/AnimalAI.h"
#include "platform/physics/PhysicsTypes.h"

class AnimalDamageGive : public eng::Component {
 public:
  float damageValue = 10.f;
  eng::Ref<AnimalAI> _animalAI;

  void Start() override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  void OnTriggerEnter(eng::Collider& other) override;
  static void Reflect(eng::Reflector<AnimalDamageGive>& r);

 private:
  bool Alive();
};
