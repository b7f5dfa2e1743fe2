/*
 * Converts and prints the inspector's variant values. Each As function tests the alternatives it
 * accepts and returns nullopt for the rest, so a caller can tell a refused value from a converted
 * one. ToText switches on KindOf, which is the variant's index cast to ValueKind; the enumerators
 * and the variant's alternatives must therefore stay in the same order, or std::get would throw.
 */
#include "platform/inspect/Value.h"

#include <cmath>
#include <cstdio>

#include "platform/scene/GameObject.h"

namespace eng {

const char* KindName(ValueKind k) {
  switch (k) {
    case ValueKind::None: return "absent";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vec3: return "vector";
    case ValueKind::Object: return "object";
    case ValueKind::Color: return "color";
  }
  return "?";
}

std::optional<bool> AsBool(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  // Only 0 and 1 pass as truth values; an int such as 2 is refused rather than taken as true, and
  // floats are not accepted at all.
  if (auto* i = std::get_if<int>(&v)) {
    if (*i == 0 || *i == 1) return *i == 1;
  }
  return std::nullopt;
}

std::optional<int> AsInt(const Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* f = std::get_if<float>(&v)) {
    // Only whole numbers convert: 3.0 gives 3, 3.5 gives nullopt. The finite test is needed
    // because infinity equals its own floor, and the limit stays below the int maximum of
    // 2147483647, past which the cast would be undefined.
    if (std::isfinite(*f) && std::floor(*f) == *f && std::fabs(*f) < 2.1e9f) return static_cast<int>(*f);
  }
  return std::nullopt;
}

std::optional<float> AsFloat(const Value& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  // Ints beyond 2^24 may be rounded here, since a float cannot hold each of them exactly.
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  return std::nullopt;
}

std::optional<std::string> AsString(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

std::optional<glm::vec3> AsVec3(const Value& v) {
  if (auto* p = std::get_if<glm::vec3>(&v)) return *p;
  return std::nullopt;
}

std::optional<glm::vec4> AsColor(const Value& v) {
  if (auto* c = std::get_if<glm::vec4>(&v)) return *c;
  // A vector is taken as RGB with full alpha.
  if (auto* p = std::get_if<glm::vec3>(&v)) return glm::vec4(*p, 1.f);
  return std::nullopt;
}

namespace {
std::string FloatText(float f) {
  char buf[64];
  // Six significant digits hide float noise, so 0.1f prints as 0.1, while 1234567 becomes
  // 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(f));
  return buf;
}
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out + "\"";
}
}  // namespace

std::string ToText(const Value& v) {
  switch (KindOf(v)) {
    case ValueKind::None: return "absent";
    case ValueKind::Bool: return std::get<bool>(v) ? "true" : "false";
    case ValueKind::Int: return std::to_string(std::get<int>(v));
    case ValueKind::Float: return FloatText(std::get<float>(v));
    case ValueKind::String: return Quote(std::get<std::string>(v));
    case ValueKind::Vec3: {
      const auto& p = std::get<glm::vec3>(v);
      return "(" + FloatText(p.x) + ", " + FloatText(p.y) + ", " + FloatText(p.z) + ")";
    }
    case ValueKind::Color: {
      const auto& c = std::get<glm::vec4>(v);
      // In the form scripts write colours, when every channel fits it; otherwise as it is.
      bool plain = true;
      // A NaN channel fails both comparisons, so it also falls through to the unscaled form below.
      for (int k = 0; k < 4; ++k) plain = plain && c[k] >= 0.f && c[k] <= 1.f;
      if (plain) {
        // Rounds to the nearest step: 0.5 * 255 = 127.5 gives 128.
        const auto channel = [](float f) { return std::to_string(static_cast<int>(std::lround(f * 255.f))); };
        return "rgba(" + channel(c.r) + "," + channel(c.g) + "," + channel(c.b) + "," + channel(c.a) + ")";
      }
      return "(" + FloatText(c.r) + ", " + FloatText(c.g) + ", " + FloatText(c.b) + ", " + FloatText(c.a) + ")";
    }
    case ValueKind::Object: {
      // The cast relies on ObjectValue holding only GameObject handles. A handle that resolves to
      // null reads the same as an empty value.
      auto* o = static_cast<GameObject*>(Object::Resolve(std::get<ObjectValue>(v).handle));
      return o ? "object " + Quote(o->name) : "absent";
    }
  }
  return "?";
}

}  // namespace eng
