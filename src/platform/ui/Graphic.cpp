/*
 * Exposes the colour and the touch flag by name; tint is left out.
 */
#include "platform/ui/Graphic.h"

namespace eng {

void Graphic::Reflect(Reflector<Graphic>& r) {
  r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace eng
