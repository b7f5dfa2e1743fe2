#pragma once
// A piece of debris that flies off when it appears: one push along its forward direction.
#include "platform/scene/GameObject.h"

class scattering : public eng::Component {
 public:
  int forceValue = 20;

  // On every appearance rather than once: debris copies are reused by later bursts.
  void OnEnable() override;

  static void Reflect(eng::Reflector<scattering>& r) { r.field("forceValue", &scattering::forceValue); }
};
