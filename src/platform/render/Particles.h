#pragma once
// Small particle effects: an emitter component with a fixed pool of particles that it moves every
// frame (with gravity, drag and an optional floor) and that age from the start colour and size to
// the end ones. Particles live in world space, so smoke left behind a moving car stays where it was
// made. The window's Renderer draws every live particle as a camera-facing soft disc; headless runs
// simulate them the same way and draw nothing.
//
// The pool is made once (at Awake, or by the first emission of a copy that was never woken) with
// `capacity` slots; emitting into a full pool drops the new particles. Nothing allocates after that.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace eng {

struct Particle {
  glm::vec3 position{0.f};
  glm::vec3 velocity{0.f};
  float age = 0.f;
  float lifetime = 1.f;
  float sizeScale = 1.f;
  float floor = -1e9f;  // world height the particle rests on
};

class ParticleEmitter : public Component {
 public:
  int capacity = 64;
  // Continuous emission, particles a second while `emitting`; rateScale lets the owner make the
  // stream thicker or thinner without touching the look.
  bool emitting = false;
  float rate = 20.f;
  float rateScale = 1.f;
  // Each particle at its birth.
  float lifetime = 1.f;
  float lifetimeJitter = 0.25f;  // share of lifetime, either way
  float shapeRadius = 0.f;       // born anywhere in a ball this size round the emitter
  glm::vec3 velocity{0.f, 1.f, 0.f};  // in the emitter's own axes
  float spread = 0.5f;                // m/s of random velocity added in every direction
  float sizeJitter = 0.3f;            // share of the size, either way
  // Motion.
  float gravity = 0.f;  // m/s² downward (negative: rises)
  float drag = 0.f;     // share of the velocity lost per second
  float floorDrop = -1.f;  // >= 0: particles stop this far below where they were born
  // Look over a particle's life.
  float startSize = 0.3f, endSize = 0.6f;  // metres across
  glm::vec4 startColor{1.f}, endColor{1.f, 1.f, 1.f, 0.f};
  int seed = 1;

  void Awake() override;
  void Update() override;

  // `count` particles at once at the emitter (or at `position`, world space).
  void Emit(int count);
  void EmitAt(const glm::vec3& position, int count);
  void Clear() { count_ = 0; }
  // Moves every live particle on by `dt` seconds and ages it; dead ones go back to the pool.
  // Update() calls it with the frame's game time.
  void Simulate(float dt);

  int aliveCount() const { return static_cast<int>(count_); }
  int poolSize() const { return static_cast<int>(pool_.size()); }
  const Particle* particles() const { return pool_.data(); }
  // A live particle's colour and size at its age.
  glm::vec4 ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;

  static void Reflect(Reflector<ParticleEmitter>& r);
  // Makes the pool now, for an emitter whose object first wakes in the middle of play (a burst
  // that starts inactive).
  void EnsurePool();

 private:
  void Spawn(const glm::vec3& at);
  float Next01();  // the emitter's own sequence, so effects leave the game's random numbers alone
  float NextSigned() { return Next01() * 2.f - 1.f; }

  std::vector<Particle> pool_;  // live particles first, count_ of them
  std::size_t count_ = 0;
  float owed_ = 0.f;  // fraction of a particle carried to the next frame
  std::uint32_t state_ = 0;
  bool seeded_ = false;
};

}  // namespace eng
