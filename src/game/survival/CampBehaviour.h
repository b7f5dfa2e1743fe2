#pragma once
// The folded camp in the player's hand (a child of PickUpObjects). While the player looks at the
// ground within reach it offers the throw button and remembers the spot; throwing it puts a tent
// there (a copy of `dropableObj`, in the player's road chunk) and starts it unfolding.
#include <glm/glm.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class CampBehaviour : public eng::Component {
 public:
  eng::Ref<eng::GameObject> dropableObj;   // template of the placed camp (with its CampPickable)
  glm::vec3 hitpoint{0.f};                 // where it will be placed
  eng::Ref<eng::GameObject> droppableObj;  // the camp placed last

  void Update() override;
  void DropPickedObject();

  static void Reflect(eng::Reflector<CampBehaviour>& r);
};
