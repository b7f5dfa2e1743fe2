#pragma once
// The fluid read-out beside the crosshair: while the player on foot aims at a can lying in the
// world (hand empty) it names the can and its litres and outlines it; at the car's coolant or
// engine-oil lid it shows the car's level. The text is rebuilt only when what it shows changes.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class AimReadOut : public eng::Component {
 public:
  void Update() override;

  static void Reflect(eng::Reflector<AimReadOut>& r) {}

 private:
  void Show(bool on);
  eng::Ref<eng::GameObject> outlined_;
  const eng::GameObject* lastTarget_ = nullptr;
  int lastValue_ = -1;  // what the text shows, in tenths
  bool shown_ = false;
  std::string text_;
};
