#pragma once
// What a mesh's material slot looks like: a name and a colour. The material named "GlowShader"
// marks something the player can use: it draws with a pulsing rim and outline.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace eng {

struct Material {
  std::string name = "Default";
  glm::vec4 color{1.f};

  static constexpr std::string_view kGlowShader = "GlowShader";
  bool isGlow() const { return name == kGlowShader; }
  bool isTransparent() const { return color.a < 0.999f; }
};

}  // namespace eng
