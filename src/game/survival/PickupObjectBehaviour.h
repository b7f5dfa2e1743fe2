#pragma once
// A held can: the model in front of the camera while the player carries it. Throwing it creates
// a world item (its Pickable) with the same contents.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class PickupObjectBehaviour : public eng::Component {
 public:
  eng::Ref<eng::GameObject> dropableObj;  // template of the world item created when thrown
  float quantity = 100.f;                 // litres in the can
  eng::Ref<eng::GameObject> playerObj;    // the first-person player body

  void OnEnable() override;
  void DropPickedObject();
  // How hard the can is thrown: 4 while walking forward, 2 otherwise.
  float ThrowStrength() const;

  static void Reflect(eng::Reflector<PickupObjectBehaviour>& r) {
    using P = PickupObjectBehaviour;
    r.field("dropableObj", &P::dropableObj).field("quantity", &P::quantity).op("DropPickedObject", &P::DropPickedObject);
  }
};
