#pragma once
// On the store panel: each time the store opens, the hunting and camp pictures show whether those
// goods are still locked by the tutorial (the hunt before its lesson, the camp before the first
// night), using the UI's locked and unlocked pictures.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"

class Store_Panel_Script : public eng::Component {
 public:
  eng::Ref<eng::Image> hunting_Img, camp_Img;

  void OnEnable() override;

  // The pictures as they stand; OnEnable calls it.
  void Refresh();

  static void Reflect(eng::Reflector<Store_Panel_Script>& r) {
    r.field("hunting_Img", &Store_Panel_Script::hunting_Img)
        .field("camp_Img", &Store_Panel_Script::camp_Img)
        .op("Refresh", &Store_Panel_Script::Refresh);
  }
};
