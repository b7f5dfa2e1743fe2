/*
 * Keeps one road chunk's patches, traffic, animals and lift stops in step with the saved game and
 * with the chunk's place on the road. When the chunk becomes active it picks a patch, leaves on
 * that patch and its neighbours, then brings out the gated traffic, the animals and the stops;
 * Start fills the traffic paths. A chunk laid down again takes the same opening steps inside
 * OnChunkPlaced, which also relies on the lists gathered in Awake. Chunk crossings and hurdle
 * requests are passed on to the road generator, and without one they are only logged.
 */
#include "world/PatchObjects.h"

#include <algorithm>
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "gameplay/LevelManager.h"
#include "platform/core/Random.h"
#include "world/BarrierHandler.h"
#include "world/ChunkAnimal.h"
#include "world/Destroyable.h"
#include "world/ParentRespawnDetection.h"
#include "world/RoadGenerator.h"
#include "world/SetRandomPosition.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/TutorialsManager.h"

// nextPatchIndex and previousPatchIndex are private; as a static member this function can still
// register them.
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
      .field("_vehicles_Patches", &P::_vehicles_Patches)
      .field("Vehicle_patch_0", &P::Vehicle_patch_0)
      .field("animalObject", &P::animalObject)
      .field("animalWalkPointsParent", &P::animalWalkPointsParent)
      .field("animalsInChunk", &P::animalsInChunk)
      .field("_GeneratedAnimals", &P::_GeneratedAnimals)
      .field("_bus_Stop_List", &P::_bus_Stop_List)
      .op("ActivateChunks", &P::ActivateChunks)
      .op("CheckForPatch", &P::CheckForPatch)
      .op("CheckForHurdle", &P::CheckForHurdle)
      .op("checkPopulateArea", &P::checkPopulateArea)
      .op("GenerateChunkAnimals", &P::GenerateChunkAnimals)
      .op("DisableAnimals", &P::DisableAnimals)
      .op("EnableAnimals", &P::EnableAnimals)
      .op("UpdateBusStops", &P::UpdateBusStops);
}

// Gathers what OnChunkPlaced has to put back. ownChildren_ is taken once, here, so a direct child
// added later is missing from it, and that is how OnChunkPlaced tells it from the template's own.
void PatchObjects::Awake() {
  // Templates never wake, so these lists always hold this chunk's own objects.
  for (Destroyable* d : gameObject().GetComponentsInChildren<Destroyable>(true)) destroyables_.emplace_back(d);
  for (BarrierHandler* b : gameObject().GetComponentsInChildren<BarrierHandler>(true)) barriers_.emplace_back(b);
  for (SetRandomPosition* s : gameObject().GetComponentsInChildren<SetRandomPosition>(true)) variants_.emplace_back(s);
  // One slot per variant, matched by index; OnChunkPlaced writes into it without resizing.
  variantWasActive_.assign(variants_.size(), 0);
  for (const auto& child : gameObject().children()) ownChildren_.emplace_back(child.get());
}

// Can run again when the chunk is switched off and on. ChunkContents spawns animals only while
// _GeneratedAnimals is empty, so they do not double up.
void PatchObjects::OnEnable() {
  OpenAtSavedPatch();
  ChunkContents();
}

void PatchObjects::Start() { checkPopulateArea(); }

// Only the chunk whose _patch_No equals the saved chunk number opens at the saved patch. With
// chunk 2 and patch 5 saved, chunk 2 opens at 5 if it has at least six patches and at 0 otherwise;
// chunks 0, 1 and 3 open at 0.
void PatchObjects::OpenAtSavedPatch() {
  const bool savedChunk = Prefs::Get(PrefKeys::ChunkId) == _patch_No;
  int patch = 0;
  if (savedChunk) {
    // The generator checks the saved value and reports a damaged one once for the whole road.
    if (RoadGenerator* road = RoadGenerator::Instance()) {
      patch = road->SavedPatch(*this);
    } else {
      patch = Prefs::Get(PrefKeys::PatchId);
      if (patch < 0 || patch >= patchCount()) patch = 0;
    }
  }
  // A chunk without patches arrives here with 0 as well; ActivateChunks then logs an error and
  // changes nothing.
  ActivateChunks(patch);
}

// reported_ holds one bit per Fault, which is why the enum values are powers of two. After
// kNoWalkPoints (1) and kNoCandidates (4) it is 5, and another kNoWalkPoints gives 5 & 1 = 1 and
// returns. The bit stands for the kind of fault, so a second stop with the same fault stays
// unlogged.
void PatchObjects::ReportOnce(Fault f, const std::string& line) {
  if (reported_ & f) return;
  reported_ |= f;
  eng::log::Error("PatchObjects '" + gameObject().name + "': " + line);
}

void PatchObjects::ChunkContents() {
  // Any value but 1 keeps Vehicle_patch_0 off and spawns no animals. The pref is read again at
  // each opening or placing of the chunk, which is when a finished tutorial takes effect here.
  const bool tutorialDone = Prefs::Get(PrefKeys::Gas_StationTutorial) == 1;
  if (eng::GameObject* v = Vehicle_patch_0.get(); v && v->activeSelf() != tutorialDone) v->SetActive(tutorialDone);
  if (tutorialDone && _GeneratedAnimals.empty()) GenerateChunkAnimals();
  UpdateBusStops();
}


void PatchObjects::UpdateBusStops() {
  const LevelManager* level = LevelManager::Instance();
  const bool liftStarted = level && level->Lift_Quest_Started;
  const bool picked = level && level->picked_Candidates;
  // Without a LevelManager this reads as no lift and 0 miles, so the stops end up hidden and shut.
  const float miles = level ? level->_Check_Miles_For_Dropping_Candidates : 0.f;
  // showPeople switches the waiting figures and trigger the stop's collider; they are separate
  // because a stop can be open with nobody shown. A stop without figures is reported, but its
  // collider is still switched.
  auto each = [&](bool showPeople, bool trigger) {
    for (const auto& ref : _bus_Stop_List) {
      Bus_Candidates_List* stop = ref.get();
      if (!stop) continue;
      eng::GameObject* people = stop->parent_Candidates.get();
      if (!people) {
        ReportOnce(kNoCandidates, "stop '" + stop->gameObject().name + "' has no parent_Candidates");
      } else {
        if (static_cast<int>(people->childCount()) < Bus_Candidates_List::kFigures) {
          ReportOnce(kFewFigures, "stop '" + stop->gameObject().name + "' has " + std::to_string(people->childCount()) +
                                      " waiting figures, not " + std::to_string(Bus_Candidates_List::kFigures));
        }
        if (people->activeSelf() != showPeople) people->SetActive(showPeople);
      }
      if (eng::GameObject* check = stop->_check_Collider.get(); check && check->activeSelf() != trigger) {
        check->SetActive(trigger);
      }
    }
  };
  if (liftStarted && !picked) each(true, true);
  if (!liftStarted && miles < 8.f) {
    each(false, false);
  } else if (liftStarted && miles > 8.f) {
    each(false, true);
  }
}

// Spawns animalsInChunk[i] animals in patch i, drawing a template and a walk point for each. It
// does not look at what was spawned before: another call adds another set.
void PatchObjects::GenerateChunkAnimals() {
  if (animalsInChunk.empty()) return;
  std::vector<eng::GameObject*> kinds;
  for (const auto& t : animalObject) {
    if (eng::GameObject* go = t.get()) kinds.push_back(go);
  }
  eng::Engine* engine = gameObject().engine();
  if (kinds.empty() || !engine) return;  // no animals in this game yet
  // The shorter list sets the limit: with six patches and four counts, patches 4 and 5 get no
  // animals.
  const int n = std::min(patchCount(), static_cast<int>(animalsInChunk.size()));
  for (int i = 0; i < n; ++i) {
    eng::GameObject* patch = _patches[i].get();
    eng::GameObject* walk = i < static_cast<int>(animalWalkPointsParent.size()) ? animalWalkPointsParent[i].get() : nullptr;
    for (int k = 0; k < animalsInChunk[i] && patch; ++k) {
      // The draw is used directly as an index, so this relies on Range leaving out its upper
      // bound.
      eng::GameObject* tmpl = kinds[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(kinds.size())))];
      const bool hasPoints = walk && walk->childCount() > 0;
      if (!hasPoints) {
        ReportOnce(kNoWalkPoints, "patch " + std::to_string(i) + " has no walk points for its animals; they stand idle");
      }
      // Without walk points the animal stands where the parent is (or the patch, without a parent).
      const eng::GameObject* at = hasPoints ? walk->child(static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(walk->childCount()))))
                                            : walk ? walk : patch;
      // The patch becomes the parent, not the chunk, so OnChunkPlaced does not take the animal for
      // a foreign direct child and destroy it.
      eng::GameObject& animal = engine->Instantiate(*tmpl, at->transform().position(), at->transform().rotation(), patch);
      if (hasPoints) {
        if (ChunkAnimal* brain = animal.GetComponent<ChunkAnimal>()) {
          brain->SetWalkPoints(*walk);
          brain->StartMoving();
        } else {
          ReportOnce(kNoAnimalBrain, "animal template '" + tmpl->name + "' has nothing that walks it; it stands idle");
        }
      }
      // Idle animals are recorded too: DisableAnimals and EnableAnimals work through this list,
      // and ChunkContents takes a filled list to mean that spawning is done.
      _GeneratedAnimals.emplace_back(&animal);
    }
  }
}

// An animal that no longer exists is skipped but keeps its entry, so the list does not become
// empty and no replacement is spawned.
void PatchObjects::DisableAnimals() {
  for (const auto& a : _GeneratedAnimals) {
    if (eng::GameObject* go = a.get()) go->SetActive(false);
  }
}

void PatchObjects::EnableAnimals() {
  for (const auto& a : _GeneratedAnimals) {
    if (eng::GameObject* go = a.get()) go->SetActive(true);
  }
}

// Leaves on only patch _index and its neighbours. With five patches, index 0 keeps 0 and 1, index
// 2 keeps 1 to 3, and index 4 keeps 3 and 4, because at the last patch the next index falls back
// to the patch itself.
void PatchObjects::ActivateChunks(int _index) {
  const int n = patchCount();
  // Checked before anything is changed, so a bad index leaves the current patch, the switched
  // patches and the trip count as they were.
  if (_index < 0 || _index >= n) {
    eng::log::Error("PatchObjects '" + gameObject().name + "': there is no patch " + std::to_string(_index) + " (it has " +
                    std::to_string(n) + ")");
    return;
  }
  currentPatchIndex = _index;
  TutorialsManager* trip = TutorialsManager::Instance();
  if (trip && trip->check) ++trip->PatchesCheck;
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
    // Going from patch 2 to 3 in a longer chunk switches only 1 off and 4 on; patches 2 and 3 are
    // not touched.
    if (patch->activeSelf() != keep) patch->SetActive(keep);
  }
  if (trip && trip->check) {
    if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance()) analytics->SF_Trip_Patch_no_Entred(trip->PatchesCheck);
  }
}

void PatchObjects::CheckForPatch() {
  if (RoadGenerator* road = RoadGenerator::Instance()) {
    // CheckCurrentChunk accepts no other step than 1.
    road->CheckCurrentChunk(1);
  } else {
    eng::log::Error("PatchObjects '" + gameObject().name + "': no road generator in the scene");
  }
}

// index is the number of a chunk template, 0 to 3, not of a patch.
void PatchObjects::CheckForHurdle(int index) {
  if (RoadGenerator* road = RoadGenerator::Instance()) {
    road->generateHurdle(index);
  } else {
    eng::log::Error("PatchObjects '" + gameObject().name + "': no road generator in the scene");
  }
}

void PatchObjects::checkPopulateArea() {
  for (const auto& p : _vehicles_Patches) {
    if (eng::TrafficPath* path = p.get()) path->Populate();
  }
}

void PatchObjects::OnChunkPlaced() {
  if (eng::Engine* engine = gameObject().engine()) {
    // Backwards: between frames a destroy takes the child out at once.
    for (std::size_t i = gameObject().childCount(); i-- > 0;) {
      eng::GameObject* child = gameObject().child(i);
      // Compared by identity. An entry whose object is gone yields null and matches no living
      // child.
      const bool own = std::any_of(ownChildren_.begin(), ownChildren_.end(),
                                   [&](const eng::Ref<eng::GameObject>& c) { return c.get() == child; });
      if (!own) engine->Destroy(*child);
    }
  }
  // Variants choose again when their patch comes back on; those that stay on all along are asked here.
  for (std::size_t i = 0; i < variants_.size(); ++i) {
    SetRandomPosition* x = variants_[i].get();
    // Must be recorded before OpenAtSavedPatch switches patches; afterwards a variant that stayed
    // on looks the same as one that has just come on and chosen for itself.
    variantWasActive_[i] = x && x->isActiveAndEnabled();
  }
  // The traffic of the stretch left behind goes back to its queues and fills the new stretch.
  for (const auto& p : _vehicles_Patches) {
    // Only emptied here. The refill comes from RoadGenerator::ActivateChunks, which calls
    // checkPopulate once this chunk sits in the last slot.
    if (eng::TrafficPath* path = p.get()) path->Clear();
  }
  OpenAtSavedPatch();
  ChunkContents();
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
