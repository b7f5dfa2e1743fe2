#pragma once
// On the playing screen's weapons button: it shows exactly while a weapon is owned. Several steps
// show or hide it (the hunt lesson at start, the weapon set's configuration, a weapon switch) in an
// order that depends on the scene's start; whichever shows it with nothing owned is undone here.
#include "platform/scene/Component.h"

class WeaponsButtonGate : public eng::Component {
 public:
  void OnEnable() override;
};
