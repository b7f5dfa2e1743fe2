#pragma once
// The shared blood effect: restarting it means switching each of its parts off and on again.
#include "platform/scene/GameObject.h"

class BloodReactivator : public eng::Component {
 public:
  int plays = 0;  // how often it was restarted
  void PlayBlood();
  static void Reflect(eng::Reflector<BloodReactivator>& r);
};
