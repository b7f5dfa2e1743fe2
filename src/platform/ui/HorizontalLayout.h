#pragma once
// Lays out the active children of its object in a row: left to right in child order, each at its own
// width, `spacing` canvas units apart, the row centred on the object. Children are placed in
// LateUpdate, before the frame is drawn, so a child added or shown during the frame is in place when
// it is; Arrange() places them at once.
#include "platform/scene/Component.h"

namespace eng {

template <class T>
class Reflector;

class HorizontalLayout : public Component {
 public:
  float spacing = 40.f;

  void Arrange();
  void LateUpdate() override { Arrange(); }

  static void Reflect(Reflector<HorizontalLayout>& r);
};

}  // namespace eng
