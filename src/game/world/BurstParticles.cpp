#include "world/BurstParticles.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Particles.h"
#include "platform/scene/Engine.h"

void BurstParticles::FindPieces() {
  found_ = true;
  count_ = 0;
  emitter_ = gameObject().GetComponent<eng::ParticleEmitter>();
  for (std::size_t i = 0; i < gameObject().childCount() && count_ < kMaxPieces; ++i) {
    eng::GameObject* child = gameObject().child(i);
    auto* renderer = child ? child->GetComponent<eng::MeshRenderer>() : nullptr;
    if (!renderer) continue;
    Piece& p = pieces_[count_++];
    p.object = child;
    p.renderer = renderer;
    p.scale = child->transform().localScale();
    p.alpha = renderer->materials.empty() ? 1.f : renderer->materials.front().color.a;
  }
}

void BurstParticles::OnEnable() { Burst(); }

float BurstParticles::Next01() {
  // A small generator of its own: the game's shared random sequence stays as it was.
  state_ = state_ * 1664525u + 1013904223u;
  return static_cast<float>(state_ >> 8) / 16777216.f;
}

bool BurstParticles::bursting() const {
  if (age_ < lifetime) return true;
  const eng::ParticleEmitter* e = emitter_.get();
  return e && e->aliveCount() > 0;
}

void BurstParticles::Burst() {
  if (!found_) FindPieces();
  state_ = static_cast<std::uint32_t>(seed);
  age_ = 0.f;
  live_ = true;
  if (eng::ParticleEmitter* e = emitter_.get()) {
    e->Clear();
    e->Emit(burstCount);
  }
  const glm::vec3 origin = transform().position();
  floor_ = origin.y - floorDrop;
  const float n = static_cast<float>(std::max<std::size_t>(count_, 1));
  for (std::size_t i = 0; i < count_; ++i) {
    Piece& p = pieces_[i];
    eng::GameObject* go = p.object.get();
    if (!go) continue;
    // Spread evenly round the vertical, each a little off its share of the circle.
    const float angle = 6.2831853f * (static_cast<float>(i) + Next01()) / n;
    const float out = outSpeed * (0.6f + 0.8f * Next01());
    p.velocity = {std::cos(angle) * out, upSpeed * (0.7f + 0.6f * Next01()), std::sin(angle) * out};
    p.spinAxis = glm::normalize(glm::vec3(Next01() - 0.5f, Next01() - 0.5f, Next01() - 0.5f) + glm::vec3(0.f, 0.01f, 0.f));
    go->transform().SetPositionAndRotation(origin, glm::quat(1.f, 0.f, 0.f, 0.f));
    go->transform().SetLocalScale(p.scale);
    if (eng::MeshRenderer* r = p.renderer.get(); r && !r->materials.empty()) r->materials.front().color.a = p.alpha;
  }
}

void BurstParticles::Update() {
  if (!live_) return;
  const float dt = eng::Time::deltaTime();
  const bool piecesGone = age_ >= lifetime;  // the particles may still be flying
  age_ = std::min(age_ + dt, lifetime);
  if (!bursting()) {
    End();
    return;
  }
  if (piecesGone) return;  // this frame's pass below left them at no size
  // 1 until the fading starts, 0 at the end.
  const float fadeFrom = std::clamp(fadeStart, 0.f, 0.99f) * lifetime;
  const float left = age_ <= fadeFrom ? 1.f : 1.f - (age_ - fadeFrom) / (lifetime - fadeFrom);
  for (std::size_t i = 0; i < count_; ++i) {
    Piece& p = pieces_[i];
    eng::GameObject* go = p.object.get();
    if (!go) continue;
    eng::Transform& t = go->transform();
    glm::vec3 at = t.position() + p.velocity * dt;
    p.velocity.y -= gravity * dt;
    // Pieces that come down lie where they land (the ground is floorDrop below the burst) and
    // stop turning.
    float turnRate = spinSpeed;
    if (at.y <= floor_) {
      at.y = floor_;
      p.velocity = glm::vec3(0.f);
      turnRate = 0.f;
    }
    const glm::quat turn = glm::angleAxis(glm::radians(turnRate * dt), p.spinAxis);
    t.SetPositionAndRotation(at, glm::normalize(turn * t.rotation()));
    t.SetLocalScale(p.scale * left);
    if (eng::MeshRenderer* r = p.renderer.get(); r && !r->materials.empty()) r->materials.front().color.a = p.alpha * left;
  }
}

void BurstParticles::End() {
  age_ = lifetime;
  live_ = false;
  // The pieces go with their object: switching each on and off again would happen while the engine
  // is already switching this object on, and cost it memory for the nesting.
  gameObject().SetActive(false);
}
