/*
 * Spawns, moves and ages particles in a pool whose live entries stay packed in the first count_
 * slots. Each frame Update turns the emission rate into whole particles, Emit fills free slots,
 * and Simulate then advances the live ones, including those just born. Random values come from the
 * emitter's own state, seeded once, so equal seeds, settings and calls give equal effects.
 */
#include "platform/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"

namespace eng {

void ParticleEmitter::Reflect(Reflector<ParticleEmitter>& r) {
  using P = ParticleEmitter;
  r.field("capacity", &P::capacity)
      .field("emitting", &P::emitting)
      .field("rate", &P::rate)
      .field("rateScale", &P::rateScale)
      .field("lifetime", &P::lifetime)
      .field("lifetimeJitter", &P::lifetimeJitter)
      .field("shapeRadius", &P::shapeRadius)
      .field("velocity", &P::velocity)
      .field("spread", &P::spread)
      .field("sizeJitter", &P::sizeJitter)
      .field("gravity", &P::gravity)
      .field("drag", &P::drag)
      .field("floorDrop", &P::floorDrop)
      .field("startSize", &P::startSize)
      .field("endSize", &P::endSize)
      .field("startColor", &P::startColor)
      .field("endColor", &P::endColor)
      .field("seed", &P::seed)
      .property("aliveCount", [](const P& p) { return p.aliveCount(); })
      .op("Clear", &P::Clear)
      .op("Emit", &P::Emit);
}

void ParticleEmitter::Awake() { EnsurePool(); }

void ParticleEmitter::EnsurePool() {
  // Seeding happens once, so changing the seed afterwards has no effect.
  if (!seeded_) {
    seeded_ = true;
    state_ = static_cast<std::uint32_t>(seed) * 2654435761u + 1u;
  }
  const auto want = static_cast<std::size_t>(std::max(capacity, 0));
  if (pool_.size() != want) {
    pool_.resize(want);
    // Shrinking the pool drops the live particles past its new end.
    count_ = std::min(count_, want);
  }
}

float ParticleEmitter::Next01() {
  state_ = state_ * 1664525u + 1013904223u;
  // The top 24 bits over 2^24 fit a float exactly, so the result stays below 1.
  return static_cast<float>(state_ >> 8) / 16777216.f;
}

void ParticleEmitter::Emit(int count) { EmitAt(transform().position(), count); }

void ParticleEmitter::EmitAt(const glm::vec3& position, int count) {
  if (pool_.size() != static_cast<std::size_t>(std::max(capacity, 0))) EnsurePool();
  for (int i = 0; i < count && count_ < pool_.size(); ++i) Spawn(position);
}

void ParticleEmitter::Spawn(const glm::vec3& at) {
  Particle& p = pool_[count_++];
  glm::vec3 offset(NextSigned(), NextSigned(), NextSigned());
  p.position = at + offset * shapeRadius;
  const glm::vec3 random(NextSigned(), NextSigned(), NextSigned());
  p.velocity = transform().rotation() * velocity + random * spread;
  p.age = 0.f;
  // The lower bound keeps the division by lifetime in ColorOf and SizeOf away from zero.
  p.lifetime = std::max(0.01f, lifetime * (1.f + lifetimeJitter * NextSigned()));
  p.sizeScale = std::max(0.05f, 1.f + sizeJitter * NextSigned());
  p.floor = floorDrop >= 0.f ? at.y - floorDrop : -1e9f;
}

void ParticleEmitter::Update() {
  const float dt = Time::deltaTime();
  if (emitting && rate > 0.f && dt > 0.f) {
    // At 20 a second and 0.02 s frames this gains 0.4 a frame: the third reaches 1.2, emits one
    // and carries 0.2 on.
    owed_ += rate * std::max(rateScale, 0.f) * dt;
    const int n = static_cast<int>(owed_);
    owed_ -= static_cast<float>(n);
    if (n > 0) Emit(n);
  } else if (!emitting) {
    owed_ = 0.f;
  }
  Simulate(dt);
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0.f) return;
  // A drag of 3 over 0.5 s would give -0.5 and reverse the motion; the clamp stops the particle
  // instead.
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (std::size_t i = 0; i < count_;) {
    Particle& p = pool_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last live one takes the dead one's slot: the live ones stay packed at the front.
      p = pool_[--count_];
      // The index stays put, since the particle just moved here has not been simulated yet.
      continue;
    }
    p.velocity.y -= gravity * dt;
    p.velocity *= keep;
    p.position += p.velocity * dt;
    if (p.position.y <= p.floor) {
      p.position.y = p.floor;
      p.velocity = glm::vec3(0.f);
    }
    ++i;
  }
}

glm::vec4 ParticleEmitter::ColorOf(const Particle& p) const {
  return glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.f, 1.f));
}

float ParticleEmitter::SizeOf(const Particle& p) const {
  return glm::mix(startSize, endSize, std::clamp(p.age / p.lifetime, 0.f, 1.f)) * p.sizeScale;
}

}  // namespace eng
