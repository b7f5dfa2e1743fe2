/*
 * Moves the shared respawn point when a collider tagged "Pick" enters the trigger.
 */
#include "world/StuckCollisionForRespawn.h"

#include "platform/log/Log.h"
#include "world/CarLink.h"
#include "world/WorldContacts.h"

void StuckCollisionForRespawn::OnTriggerEnter(eng::Collider& other) {
  if (!world::IsTagged(other, "Pick")) return;
  eng::GameObject* spawn = _spawn_Position.get();
  if (!spawn) {
    eng::log::Error("StuckCollisionForRespawn '" + gameObject().name + "' has no _spawn_Position");
    return;
  }
  // Only the position is copied; the point keeps its rotation, and without a point nothing
  // happens.
  if (eng::GameObject* point = world::RespawnPoint()) point->transform().SetPosition(spawn->transform().position());
}
