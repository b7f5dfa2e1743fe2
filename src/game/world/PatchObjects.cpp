#include "world/PatchObjects.h"

#include <algorithm>
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "world/BarrierHandler.h"
#include "world/Destroyable.h"
#include "world/ParentRespawnDetection.h"
#include "world/RoadGenerator.h"
#include "world/SetRandomPosition.h"

void PatchObjects::Reflect(eng::Reflector<PatchObjects>& r) {
  using P = PatchObjects;
  r.field("_patches", &P::_patches)
      .field("_PlayerPositionToSpawn", &P::_PlayerPositionToSpawn)
      .field("_CarPositionToSpawn", &P::_CarPositionToSpawn)
      .field("hurdlePointParent", &P::hurdlePointParent)
      .field("startCollider", &P::startCollider)
      .field("endCollider", &P::endCollider)
      .field("_Stuck_Collision", &P::_Stuck_Collision)
      .field("currentPatchIndex", &P::currentPatchIndex)
      .field("nextPatchIndex", &P::nextPatchIndex)
      .field("previousPatchIndex", &P::previousPatchIndex)
      .field("_patch_No", &P::_patch_No)
      .op("ActivateChunks", &P::ActivateChunks)
      .op("CheckForPatch", &P::CheckForPatch)
      .op("CheckForHurdle", &P::CheckForHurdle)
      .op("checkPopulateArea", &P::checkPopulateArea);
}

void PatchObjects::Awake() {
  // Templates never wake, so these lists always hold this chunk's own objects.
  for (Destroyable* d : gameObject().GetComponentsInChildren<Destroyable>(true)) destroyables_.emplace_back(d);
  for (BarrierHandler* b : gameObject().GetComponentsInChildren<BarrierHandler>(true)) barriers_.emplace_back(b);
  for (SetRandomPosition* s : gameObject().GetComponentsInChildren<SetRandomPosition>(true)) variants_.emplace_back(s);
  variantWasActive_.assign(variants_.size(), 0);
  for (const auto& child : gameObject().children()) ownChildren_.emplace_back(child.get());
}

void PatchObjects::OnEnable() { OpenAtSavedPatch(); }

void PatchObjects::OpenAtSavedPatch() {
  const bool savedChunk = Prefs::Get(PrefKeys::ChunkId) == _patch_No;
  int patch = savedChunk ? Prefs::Get(PrefKeys::PatchId) : 0;
  if (patch < 0 || patch >= patchCount()) patch = 0;  // a damaged saved value; the restore reports it
  ActivateChunks(patch);
}

void PatchObjects::ActivateChunks(int _index) {
  const int n = patchCount();
  if (_index < 0 || _index >= n) {
    eng::log::Error("PatchObjects '" + gameObject().name + "': there is no patch " + std::to_string(_index) + " (it has " +
                    std::to_string(n) + ")");
    return;
  }
  currentPatchIndex = _index;
  if (_index == 0) {
    nextPatchIndex = n > 1 ? 1 : 0;
    previousPatchIndex = 0;
  } else {
    nextPatchIndex = _index + 1 < n ? _index + 1 : _index;
    previousPatchIndex = _index - 1;
  }
  for (int i = 0; i < n; ++i) {
    eng::GameObject* patch = _patches[i].get();
    if (!patch) continue;
    const bool keep = i == currentPatchIndex || i == nextPatchIndex || i == previousPatchIndex;
    if (patch->activeSelf() != keep) patch->SetActive(keep);
  }
}

void PatchObjects::CheckForPatch() {
  if (RoadGenerator* road = RoadGenerator::Instance()) {
    road->CheckCurrentChunk(1);
  } else {
    eng::log::Error("PatchObjects '" + gameObject().name + "': no road generator in the scene");
  }
}

void PatchObjects::CheckForHurdle(int index) {
  if (RoadGenerator* road = RoadGenerator::Instance()) {
    road->generateHurdle(index);
  } else {
    eng::log::Error("PatchObjects '" + gameObject().name + "': no road generator in the scene");
  }
}

void PatchObjects::checkPopulateArea() {
  // TODO(chunk contents): ask each traffic path of this chunk to fill itself with cars, once the
  // traffic population system exists. Until then a chunk has no traffic to populate.
}

void PatchObjects::OnChunkPlaced() {
  if (eng::Engine* engine = gameObject().engine()) {
    // Backwards: between frames a destroy takes the child out at once.
    for (std::size_t i = gameObject().childCount(); i-- > 0;) {
      eng::GameObject* child = gameObject().child(i);
      const bool own = std::any_of(ownChildren_.begin(), ownChildren_.end(),
                                   [&](const eng::Ref<eng::GameObject>& c) { return c.get() == child; });
      if (!own) engine->Destroy(*child);
    }
  }
  // Variants choose again when their patch comes back on; those that stay on all along are asked here.
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    SetRandomPosition* x = variants_[i].get();
    variantWasActive_[i] = x && x->isActiveAndEnabled();
  }
  OpenAtSavedPatch();
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    SetRandomPosition* x = variants_[i].get();
    if (x && variantWasActive_[i] && x->isActiveAndEnabled()) x->Choose();
  }
  for (auto& d : destroyables_) {
    if (Destroyable* x = d.get()) x->Restore();
  }
  for (auto& b : barriers_) {
    if (BarrierHandler* x = b.get()) x->ResetSwing();
  }
}
