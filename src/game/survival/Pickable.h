#pragma once
// An item lying in the world (a can the player threw down, or one in the car's boot) that the use
// action takes into the hand, carrying its contents over to the held can.
#include "platform/character/IUsable.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class Pickable : public eng::Component, public eng::IUsable {
 public:
  int instructionIndex = 0;
  int pickableIndex = 0;  // kind: the index of the matching held model (0 coolant, 1 engine oil, 2 gasoline)
  float quantity = 100.f;
  bool removeOnUse = true;
  bool isCarBootObject = false;

  void Awake() override;
  void Start() override;
  void PickUpItem() override;

  void RemovePickup();
  void RemoveFromDropList();
  // Makes the car's filler for item kind `_index` glow.
  void ShowGlowingEffect(int _index);
  void RemoveGlowingEffect();

  static void Reflect(eng::Reflector<Pickable>& r) {
    using P = Pickable;
    r.field("instructionIndex", &P::instructionIndex)
        .field("pickableIndex", &P::pickableIndex)
        .field("quantity", &P::quantity)
        .field("removeOnUse", &P::removeOnUse)
        .field("isCarBootObject", &P::isCarBootObject)
        .op("PickUpItem", &P::PickUpItem)
        .op("RemoveGlowingEffect", &P::RemoveGlowingEffect);
  }

 private:
  bool TakeIntoHand();
};
