#pragma once
// One hitch-hiker stop of a chunk: the people waiting there and the stop's trigger.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class Bus_Candidates_List : public eng::Component {
 public:
  eng::Ref<eng::GameObject> parent_Candidates;  // its children are the waiting figures
  eng::Ref<eng::GameObject> _check_Collider;

  static constexpr int kFigures = 3;

  static void Reflect(eng::Reflector<Bus_Candidates_List>& r) {
    r.field("parent_Candidates", &Bus_Candidates_List::parent_Candidates)
        .field("_check_Collider", &Bus_Candidates_List::_check_Collider);
  }
};
