#pragma once
// A fuel-cork lid that eases towards its open or closed angle every frame. Nothing in the game flips
// it: the scene sets `isOpenfuelCork`, and using the lid does nothing (the filler's own use starts
// refuelling).
#include <glm/glm.hpp>

#include "platform/character/IUsable.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class FuelCorkInteraction : public eng::Component, public eng::IUsable {
 public:
  eng::Ref<eng::GameObject> corkObj;  // the lid that turns
  float crokFinalOpenPos = 90.f;      // degrees about the lid's hinge (its local y)
  float crokFinalClosePos = -12.f;
  float speed = 2.f;
  bool isOpenfuelCork = false;

  void OnEnable() override;
  void Update() override;
  void PickUpItem() override {}

  // The lid's local rotation after one frame of `dt` seconds from `from`.
  glm::quat Step(const glm::quat& from, float dt) const;

  static void Reflect(eng::Reflector<FuelCorkInteraction>& r) {
    using F = FuelCorkInteraction;
    r.field("corkObj", &F::corkObj)
        .field("crokFinalOpenPos", &F::crokFinalOpenPos)
        .field("crokFinalClosePos", &F::crokFinalClosePos)
        .field("speed", &F::speed)
        .field("isOpenfuelCork", &F::isOpenfuelCork)
        .op("PickUpItem", &F::PickUpItem);
  }

 private:
  glm::vec3 _currentRot{0.f};  // the lid's local Euler angles when it woke
};
