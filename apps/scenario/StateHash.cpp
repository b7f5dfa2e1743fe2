/*
 * Folds the settings' content hash and then every root's object tree, parent before children, into
 * one running 64-bit hash, so the order of roots and children counts as well as their content.
 */
#include "scenario/StateHash.h"

#include <bit>
#include <cstdio>

#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"

namespace scenario {
namespace {

// FNV-1a over little-endian words, so the value does not depend on the standard library.
class Fnv {
 public:
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  void U64(std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    Bytes(b, 8);
  }
  // Hashes the bit pattern, so 0.0 and -0.0 count as different.
  void F32(float f) { U64(std::bit_cast<std::uint32_t>(f)); }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// Depth and name length mark the boundaries: `b` as a child of `a` differs from `b` beside it, and
// the names `ab`, `c` differ from `a`, `bc`.
void HashTree(Fnv& h, const eng::GameObject& go, std::uint64_t depth) {
  h.U64(depth);
  h.U64(go.name.size());
  h.Bytes(go.name.data(), go.name.size());
  const glm::vec3 p = go.transform().position();
  const glm::quat q = go.transform().rotation();
  for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) h.F32(f);
  for (const auto& child : go.children()) HashTree(h, *child, depth + 1);
}

}  // namespace

std::uint64_t StateHash(const eng::Engine& engine, const eng::SettingsStore& settings) {
  Fnv h;
  h.U64(settings.ContentHash());
  for (const auto& root : engine.roots()) HashTree(h, *root, 0);
  return h.value();
}

std::string HashText(std::uint64_t hash) {
  // Sixteen digits and the terminator; 255 gives 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

}  // namespace scenario
