/*
 * Turns the player's contact with a trigger into a call on the enclosing chunk or on a barrier.
 * OnTriggerEnter filters by tag and hands over to Fire, which picks the call from `action`;
 * leaving matters only to barriers.
 */
#include "world/RoadTrigger.h"

#include "platform/log/Log.h"
#include "world/BarrierHandler.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "world/WorldContacts.h"

PatchObjects* RoadTrigger::Chunk() {
  // Found on first use: a trigger in a patch that has never been active has not woken yet.
  if (!chunk_) chunk_ = gameObject().GetComponentInParent<PatchObjects>();
  return chunk_.get();
}

void RoadTrigger::OnTriggerEnter(eng::Collider& other) {
  if (!world::IsTagged(other, "Player")) return;
  // Each player collider counts separately: with two of them the count goes 1, 2 on the way in and
  // 1, 0 on the way out, and the barrier closes only at 0.
  if (action == RoadTriggerAction::SwingBarrier) ++inside_;
  Fire();
}

void RoadTrigger::OnTriggerExit(eng::Collider& other) {
  if (action != RoadTriggerAction::SwingBarrier || !world::IsTagged(other, "Player")) return;
  if (inside_ > 0) --inside_;
  if (inside_ == 0) {
    if (BarrierHandler* b = barrier.get()) b->Close();
  }
}

void RoadTrigger::Fire() {
  switch (action) {
    case RoadTriggerAction::EnterPatch:
      if (PatchObjects* chunk = Chunk()) chunk->ActivateChunks(index);
      break;
    case RoadTriggerAction::CrossIntoChunk: {
      PatchObjects* chunk = Chunk();
      RoadGenerator* road = RoadGenerator::Instance();
      if (!chunk || !road || !road->IsNextChunk(*chunk)) break;
      chunk->CheckForPatch();
      if (placeHurdles) chunk->CheckForHurdle(chunk->_patch_No);
      break;
    }
    case RoadTriggerAction::SwingBarrier:
      if (BarrierHandler* b = barrier.get()) b->Open();
      break;
  }
  // The two chunk actions do nothing without a PatchObjects above them, so a misplaced trigger is
  // logged each time it fires.
  if (action != RoadTriggerAction::SwingBarrier && !Chunk()) {
    eng::log::Error("RoadTrigger '" + gameObject().name + "' is not inside a chunk");
  }
}
