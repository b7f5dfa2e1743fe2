#pragma once
// Values that cross the inspector: fields read and written by name, operation arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <glm/glm.hpp>

#include "platform/scene/Object.h"

namespace eng {

enum class ValueKind : std::uint8_t { None, Bool, Int, Float, String, Vec3, Object, Color };

struct ObjectValue {
  ObjectHandle handle;  // a GameObject
  friend bool operator==(ObjectValue a, ObjectValue b) = default;
};

// None stands for "absent": a missing setting, an empty reference.
// Color is RGBA in 0..1.
using Value = std::variant<std::monostate, bool, int, float, std::string, glm::vec3, ObjectValue, glm::vec4>;

inline ValueKind KindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }
const char* KindName(ValueKind k);

// Lossless-enough conversions used when a scenario or console writes a field.
std::optional<bool> AsBool(const Value& v);
std::optional<int> AsInt(const Value& v);
std::optional<float> AsFloat(const Value& v);
std::optional<std::string> AsString(const Value& v);
std::optional<glm::vec3> AsVec3(const Value& v);
std::optional<glm::vec4> AsColor(const Value& v);

// Text form used in reports ("FAIL ... (got VALUE)"): numbers plainly, texts quoted.
std::string ToText(const Value& v);

}  // namespace eng
