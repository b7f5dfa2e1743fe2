#pragma once
// The burst effect of a destroyable, and of the debris it leaves: every appearance of the object
// (becoming active) bursts once more, and when the burst is over the object switches itself off
// until it is shown again. A burst never creates, destroys or allocates anything.
//
// Two kinds of piece, either or both:
// - particles: a ParticleEmitter on the same object emits `burstCount` particles at once (chips and
//   dust; the emitter's own settings say how they fly and fade);
// - solid pieces: the object's children that carry a mesh renderer (up to kMaxPieces, planks),
//   thrown outward, falling, spinning, fading and shrinking, gone after `lifetime` seconds.
#include <array>
#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace eng {
class MeshRenderer;
class ParticleEmitter;
}

class BurstParticles : public eng::Component {
 public:
  float lifetime = 1.2f;     // seconds from the burst until the last piece is gone
  float outSpeed = 5.f;      // m/s outward, each piece somewhat more or less
  float upSpeed = 4.f;       // m/s upward at the start
  float gravity = 9.81f;     // m/s² downward
  float spinSpeed = 540.f;   // degrees a second, about each piece's own axis
  float floorDrop = 0.5f;    // metres from the burst's place down to where the pieces come to rest
  float fadeStart = 0.f;     // share of the lifetime before the pieces begin to fade and shrink
  int seed = 1;              // the pieces' directions: the same on every run
  int burstCount = 24;       // particles of the emitter, at once

  void OnEnable() override;
  void Update() override;

  // Throws every piece from the object's place; a burst already under way starts over.
  void Burst();
  bool bursting() const;

  static void Reflect(eng::Reflector<BurstParticles>& r) {
    using B = BurstParticles;
    r.field("lifetime", &B::lifetime)
        .field("outSpeed", &B::outSpeed)
        .field("upSpeed", &B::upSpeed)
        .field("gravity", &B::gravity)
        .field("spinSpeed", &B::spinSpeed)
        .field("floorDrop", &B::floorDrop)
        .field("fadeStart", &B::fadeStart)
        .field("seed", &B::seed)
        .field("burstCount", &B::burstCount)
        .op("Burst", &B::Burst);
  }

 private:
  struct Piece {
    eng::Ref<eng::GameObject> object;
    eng::Ref<eng::MeshRenderer> renderer;
    glm::vec3 scale{1.f};  // as the scene made it
    float alpha = 1.f;     // of its first material, as the scene made it
    glm::vec3 velocity{0.f};
    glm::vec3 spinAxis{0.f, 1.f, 0.f};
  };
  void FindPieces();
  float Next01();  // the next value of the effect's own sequence, 0..1
  void End();

  // A fixed store: the pieces are found when the effect first wakes, which may be in the middle of
  // a drive, and must not take memory from the heap then.
  static constexpr std::size_t kMaxPieces = 24;
  std::array<Piece, kMaxPieces> pieces_{};
  std::size_t count_ = 0;
  bool found_ = false;
  eng::Ref<eng::ParticleEmitter> emitter_;
  float floor_ = 0.f;  // world height the pieces land at this burst
  float age_ = 1e9f;  // seconds since the latest burst; past lifetime when idle
  bool live_ = false;  // burst and not yet put away (its particles may outlast age_)
  std::uint32_t state_ = 0;
};
