/*
 * Registers the light's fields with the reflector by name; no shading is done here.
 */
#include "platform/render/Light.h"

namespace eng {

void Light::Reflect(Reflector<Light>& r) {
  r.field("type", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("spotAngle", &Light::spotAngle);
}

}  // namespace eng
