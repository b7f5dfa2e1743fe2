/*
 * Turns the controller's death event into a game over, with LevelManager's isPlayerDead as the
 * shared guard.
 */
#include "animals/PlayerDeath.h"

#include "gameplay/LevelManager.h"
#include "platform/inspect/Reflect.h"

void PlayerDeath::Start() {
  auto* fps = gameObject().GetComponent<eng::FirstPersonController>();
  if (!fps || hooked_) return;
  hooked_ = true;
  // The listener tests a reference instead of using a bare this, since the controller's event may
  // outlive this component.
  eng::Ref<PlayerDeath> self(this);
  fps->onDeath.AddListener([self] {
    if (PlayerDeath* d = self.get()) d->OnDeath();
  });
}

void PlayerDeath::OnDeath() {
  LevelManager* level = LevelManager::Instance();
  if (!level || level->isPlayerDead) return;
  // Set before GameOver(), so a second report returns above.
  level->isPlayerDead = true;
  ++deaths;
  if (auto* fps = gameObject().GetComponent<eng::FirstPersonController>()) {
    fps->moveInput = glm::vec2(0.f);
    fps->sprintInput = false;
  }
  level->GameOver();
}

void PlayerDeath::Reflect(eng::Reflector<PlayerDeath>& r) { r.field("deaths", &PlayerDeath::deaths); }
