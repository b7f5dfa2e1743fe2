/*
 * Keeps an endless road going with four chunk instances, moving the oldest ahead instead of
 * building new ones. Awake builds the chunks and the hurdle pools if the scene values pass their
 * check; otherwise ready_ stays false and the road is left alone. Start restores the player's
 * place, after which Update saves it each frame. chunks is a ring that begins at chunksHead_;
 * slotChunks_ and _chunkArray show it in road order, slot 0 being the oldest, and must be rebuilt
 * whenever the head moves. A crossing comes in through CheckCurrentChunk and ActivateChunks does
 * the shift.
 */
#include "world/RoadGenerator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "world/CarLink.h"
#include "world/Destroyable.h"
#include "world/ParentRespawnDetection.h"
#include "world/StuckCollisionForRespawn.h"

namespace {

using eng::GameObject;

std::string Quoted(const GameObject* go) { return go ? "'" + go->name + "'" : std::string("(none)"); }

// Hurdle step of a probability entry: one hurdle every s points, in single precision as the scene
// data was tuned with.
int StepOf(float probability) { return static_cast<int>(1.0f / probability); }

// Guards StepOf, whose result is used as a divisor. Zero has no reciprocal, and a value above 1
// would give step 0: 1 / 1.5 is about 0.67, cut to 0.
bool ValidProbability(float p) { return std::isfinite(p) && p > 0.f && p <= 1.f; }

}  // namespace

void RoadGenerator::Reflect(eng::Reflector<RoadGenerator>& r) {
  using R = RoadGenerator;
  r.field("parentObject", &R::parentObject)
      .field("roadChunks", &R::roadChunks)
      .field("currentChunkIndex", &R::currentChunkIndex)
      .field("newPatchPosition", &R::newPatchPosition)
      .field("_generatedObstacles", &R::_generatedObstacles)
      .field("_chunkArray", &R::_chunkArray)
      .field("_PatchObject", &R::_PatchObject)
      .field("PlayerCar", &R::PlayerCar)
      .field("chunkId", &R::chunkId)
      .field("checkChunk", &R::checkChunk)
      .field("checkMiles", &R::checkMiles)
      .field("generatedChunks", &R::generatedChunks)
      .field("count", &R::count)
      .field("_HMDiffer", &R::_HMDiffer)
      .field("_numOfHurdles", &R::_numOfHurdles)
      .field("counter", &R::counter)
      .field("hurdlepoint", &R::hurdlepoint)
      .field("checkChunkArea", &R::checkChunkArea)
      .field("chunkID", &R::chunkID)
      .field("patchID", &R::patchID)
      .field("playerInCar", &R::playerInCar)
      .op("InitializeChunksList", &R::InitializeChunksList)
      .op("CheckCurrentChunk", &R::CheckCurrentChunk)
      .op("ActivateChunks", &R::ActivateChunks)
      .op("previousPatchCollider", &R::previousPatchCollider)
      .op("generateHurdle", &R::generateHurdle)
      .op("DeleteObstacles", &R::DeleteObstacles)
      .op("checkPopulate", &R::checkPopulate)
      .op("savePlayerPositionData", &R::savePlayerPositionData)
      .op("setPlayerPositionData", &R::setPlayerPositionData)
      .op("PlayerSet", &R::PlayerSet);
}

// ---------------------------------------------------------------- scene values

int RoadGenerator::HurdlesPerType() const {
  // All hurdles of a row may draw the same type, so each pool must hold the largest number any
  // step can ask for. With checkMiles 10, probability 0.5 means step 2 and five hurdles, 0.25
  // means step 4 and two; the result is 5.
  int most = 0;
  for (float p : _PatchHurdles.probability) {
    // Written as !(checkMiles >= 0.f) so that NaN is skipped too; checkMiles < 0.f would let it
    // through to the cast.
    if (!ValidProbability(p) || !(checkMiles >= 0.f)) continue;
    most = std::max(most, static_cast<int>(checkMiles / static_cast<float>(StepOf(p))));
  }
  return most;
}

// The densest step need not reach deepest: with checkMiles 10, step 4 ends at point 8 while step 5
// ends at 10, so all entries are compared.
int RoadGenerator::DeepestHurdlePoint(const std::vector<float>& probability, float checkMiles) {
  int deepest = 0;
  for (float p : probability) {
    if (!ValidProbability(p) || !(checkMiles >= 0.f)) continue;
    const int s = StepOf(p);
    deepest = std::max(deepest, static_cast<int>(checkMiles / static_cast<float>(s)) * s);
  }
  return deepest;
}

std::vector<int> RoadGenerator::HurdlePointsInUse(const std::vector<float>& probability, float checkMiles) {
  std::vector<int> points;
  for (float p : probability) {
    if (!ValidProbability(p) || !(checkMiles >= 0.f)) continue;
    const int s = StepOf(p);
    const int n = static_cast<int>(checkMiles / static_cast<float>(s));
    // Starts at 1 because generateHurdle never uses point 0.
    for (int k = 1; k <= n; ++k) points.push_back(k * s);
  }
  // Steps can share points, and unique drops only equal neighbours, so the sort has to come first.
  // With checkMiles 10, steps 2 and 4 give 2, 4, 6, 8, 10, 4, 8, which becomes 2, 4, 6, 8, 10.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// Collects all problems instead of stopping at the first, so one run lists them together. Later
// code leans on an empty result: InitializeChunksList dereferences the templates and
// generateHurdle divides by the step without testing them again.
std::vector<std::string> RoadGenerator::CheckSceneValues() const {
  std::vector<std::string> out;
  auto problem = [&](std::string s) { out.push_back(std::move(s)); };

  if (!parentObject) problem("parentObject is not set");
  if (!PlayerCar) problem("PlayerCar is not set");
  if (glm::length(newPatchPosition) <= 0.f) problem("newPatchPosition is zero: recycled chunks would land on themselves");

  if (roadChunks.size() != kChunkCount) {
    problem("roadChunks holds " + std::to_string(roadChunks.size()) + " templates; the road cycles through exactly 4");
  }
  const int deepest = DeepestHurdlePoint(_PatchHurdles.probability, checkMiles);
  auto checkReused = [&](const GameObject& root, const std::string& what) {
    for (const Destroyable* d : root.GetComponentsInChildren<Destroyable>(true)) {
      if (d->removeAfterUse) {
        problem(what + ": destroyable '" + d->gameObject().name +
                "' has removeAfterUse, but the road reuses it on every lap and it would stay gone");
      }
    }
  };

  for (std::size_t i = 0; i < roadChunks.size() && i < kChunkCount; ++i) {
    const GameObject* t = roadChunks[i].get();
    if (!t) {
      problem("roadChunks[" + std::to_string(i) + "] is not set");
      continue;
    }
    const std::string what = "chunk template " + Quoted(t);
    const glm::quat q = t->transform().rotation();
    // q and -q are the same rotation, so the size of w is compared. An unrotated template has 1,
    // one turned by 90 degrees about 0.71.
    if (std::abs(std::abs(q.w) - 1.f) > 1e-4f) problem(what + " is rotated; chunks are laid down again unrotated");
    const PatchObjects* po = t->GetComponent<PatchObjects>();
    if (!po) {
      problem(what + " has no PatchObjects");
      continue;
    }
    // The number must equal the index because two schemes meet here: a chunk compares _patch_No
    // with the saved chunk number, while the generator counts templates by index.
    if (po->_patch_No != static_cast<int>(i)) {
      problem(what + ": _patch_No is " + std::to_string(po->_patch_No) + " at template index " + std::to_string(i));
    }
    const std::size_t n = po->_patches.size();
    if (n == 0) problem(what + " has no patches");
    for (std::size_t k = 0; k < n; ++k) {
      if (!po->_patches[k]) problem(what + ": _patches[" + std::to_string(k) + "] is not set");
    }
    // These lists are paired with the patches by index, so a length that differs leaves a patch
    // without its entry or an entry without its patch.
    auto perPatch = [&](std::size_t size, const char* field) {
      if (size != n) {
        problem(what + ": " + field + " has " + std::to_string(size) + " entries for " + std::to_string(n) + " patches");
      }
    };
    perPatch(po->_PlayerPositionToSpawn.size(), "_PlayerPositionToSpawn");
    perPatch(po->_CarPositionToSpawn.size(), "_CarPositionToSpawn");
    perPatch(po->_Stuck_Collision.size(), "_Stuck_Collision");
    for (std::size_t k = 0; k < po->_Stuck_Collision.size(); ++k) {
      const ParentRespawnDetection* prd = po->_Stuck_Collision[k].get();
      const std::string entry = what + ": _Stuck_Collision[" + std::to_string(k) + "]";
      if (!prd) {
        problem(entry + " is not set");
      } else if (prd->_Collision_Detection_To_Respawn.empty() || !prd->_Collision_Detection_To_Respawn[0]) {
        problem(entry + " " + Quoted(&prd->gameObject()) + " has no StuckCollisionForRespawn");
      } else if (!prd->_Collision_Detection_To_Respawn[0]->_spawn_Position) {
        problem(entry + ": the first respawn trigger " +
                Quoted(&prd->_Collision_Detection_To_Respawn[0]->gameObject()) + " has no _spawn_Position");
      }
    }
    if (!po->startCollider) problem(what + ": startCollider is not set");
    if (!po->endCollider) problem(what + ": endCollider is not set");
    // Hurdle rows are optional: a chunk without a parent for them passes, and generateHurdle
    // places nothing on it.
    if (const GameObject* rows = po->hurdlePointParent.get()) {
      if (rows->childCount() == 0) problem(what + ": hurdlePointParent " + Quoted(rows) + " has no rows");
      for (const auto& row : rows->children()) {
        // Points count from 0, so reaching point 10 takes 11 children.
        if (static_cast<int>(row->childCount()) < deepest + 1) {
          problem(what + ": hurdle row '" + row->name + "' has " + std::to_string(row->childCount()) +
                  " points; the densest hurdle step needs " + std::to_string(deepest + 1));
        }
      }
    }
    checkReused(*t, what);
  }

  if (_PatchHurdles._hurdlesTypes.size() < kHurdleTypes) {
    problem("_PatchHurdles._hurdlesTypes holds " + std::to_string(_PatchHurdles._hurdlesTypes.size()) +
            " templates; hurdle types are drawn from 4");
  }
  for (std::size_t i = 0; i < _PatchHurdles._hurdlesTypes.size() && i < kHurdleTypes; ++i) {
    const GameObject* h = _PatchHurdles._hurdlesTypes[i].get();
    if (!h) {
      problem("_PatchHurdles._hurdlesTypes[" + std::to_string(i) + "] is not set");
    } else {
      checkReused(*h, "hurdle template " + Quoted(h));
    }
  }
  if (_PatchHurdles.probability.empty()) problem("_PatchHurdles.probability is empty");
  for (std::size_t i = 0; i < _PatchHurdles.probability.size(); ++i) {
    if (!ValidProbability(_PatchHurdles.probability[i])) {
      problem("_PatchHurdles.probability[" + std::to_string(i) + "] is " + std::to_string(_PatchHurdles.probability[i]) +
              "; entries lie in (0, 1]");
    }
  }
  if (!std::isfinite(checkMiles) || checkMiles < 0.f) problem("checkMiles is " + std::to_string(checkMiles));
  return out;
}

// ---------------------------------------------------------------- building and lifecycle

void RoadGenerator::Awake() { InitializeChunksList(); }

// ready_ is set only at the very end. Until then Update returns early and saves nothing, which is
// what keeps the saved place intact when the road cannot be built.
void RoadGenerator::InitializeChunksList() {
  if (ready_) {
    eng::log::Error("RoadGenerator: the chunks are already built");
    return;
  }
  const std::vector<std::string> problems = CheckSceneValues();
  if (!problems.empty()) {
    for (const std::string& p : problems) eng::log::Error("RoadGenerator: " + p);
    eng::log::Error("RoadGenerator: the road is not built; the saved place is left as it is");
    return;
  }
  eng::Engine* engine = gameObject().engine();
  if (!engine) return;

  _chunkArray.assign(kChunkCount, {});
  generatedChunks.assign(kChunkCount, {});
  chunksHead_ = 0;
  for (int i = 0; i < kChunkCount; ++i) {
    const GameObject& t = *roadChunks[i];
    GameObject& copy = engine->Instantiate(t, t.transform().position(), t.transform().rotation(), parentObject.get());
    // Both arrays start out in template order. chunks is then read as a ring from chunksHead_,
    // while generatedChunks stays indexed by template number.
    chunks[i] = &copy;
    generatedChunks[i] = &copy;
  }
  RebuildChunkArray();
  checkPopulate();
  _PatchObject = slotChunks_[0];

  // Every hurdle the densest step can ask for, made now so that placing them later allocates nothing.
  const int perType = HurdlesPerType();
  _generatedObstacles.reserve(static_cast<std::size_t>(perType));
  for (int type = 0; type < kHurdleTypes; ++type) {
    auto& pool = hurdlePool_[type];
    pool.reserve(static_cast<std::size_t>(perType));
    for (int k = 0; k < perType; ++k) {
      GameObject& h = engine->Instantiate(*_PatchHurdles._hurdlesTypes[type]);
      // Being inactive is what marks a pooled hurdle as free for PlaceHurdle.
      h.SetActive(false);
      pool.emplace_back(&h);
    }
  }
  ready_ = true;
}

void RoadGenerator::Start() {
  if (!ready_) return;
  int saved = Prefs::GetInt(chunkID, 0);
  if (saved == kChunkCount) {
    // Stored in the moment between the fourth crossing and the next frame: the start of a chunk 0.
    saved = 0;
    Prefs::SetInt(chunkID, 0);
    Prefs::SetInt(patchID, 0);
  } else if (saved < 0 || saved >= kChunkCount) {
    eng::log::Error("RoadGenerator: the saved \"ChunkId\" " + std::to_string(saved) +
                    " is no chunk (0 to 3); the road starts at chunk 0");
    saved = 0;
    Prefs::SetInt(chunkID, 0);
  }
  chunkId = saved;
  // The fresh queue is in template order, so the saved chunk number is also its slot.
  // setPlayerPositionData shifts the road afterwards for chunks 2 and 3.
  currentChunkIndex = saved;
  setPlayerPositionData();
}

void RoadGenerator::Update() {
  if (!ready_) return;
  if (switchCount_ > 0) {
    const double now = eng::Time::time();
    // Closes the gaps in place; kept never runs ahead of i, so nothing unread is overwritten. With
    // due times 3, 6 and 7 at time 5, one switch runs and 6 and 7 move to the front.
    int kept = 0;
    for (int i = 0; i < switchCount_; ++i) {
      if (switchDue_[i] <= now) {
        SwitchPreviousPatchColliders();
      } else {
        switchDue_[kept++] = switchDue_[i];
      }
    }
    switchCount_ = kept;
  }
  if (checkChunk) savePlayerPositionData();
}

void RoadGenerator::OnDisable() {
  // Pending switches are waits of a routine, and a routine ends with its object's activity.
  switchCount_ = 0;
}

// ---------------------------------------------------------------- the queue

PatchObjects* RoadGenerator::ChunkAt(int slot) const {
  // Slots outside the queue are a normal question: IsNextChunk asks for currentChunkIndex + 1 and
  // gets null past the last slot.
  if (slot < 0 || slot >= kChunkCount) return nullptr;
  return slotChunks_[slot].get();
}

// With chunksHead_ at 3, slots 0 to 3 show chunks[3], chunks[0], chunks[1] and chunks[2]. The
// PatchObjects are kept alongside, so ChunkAt needs no component lookup.
void RoadGenerator::RebuildChunkArray() {
  for (int i = 0; i < kChunkCount; ++i) {
    const eng::Ref<GameObject>& c = chunks[(chunksHead_ + i) % kChunkCount];
    _chunkArray[i] = c;
    GameObject* go = c.get();
    slotChunks_[i] = go ? go->GetComponent<PatchObjects>() : nullptr;
  }
}

eng::GameObject* RoadGenerator::PlayerChunk() const {
  PatchObjects* chunk = ready_ ? ChunkAt(currentChunkIndex) : nullptr;
  return chunk ? &chunk->gameObject() : nullptr;
}

bool RoadGenerator::IsNextChunk(const PatchObjects& chunk) const {
  return ready_ && ChunkAt(currentChunkIndex + 1) == &chunk;
}

void RoadGenerator::CheckCurrentChunk(int _index) {
  if (!ready_) return;
  if (_index != 1) {
    eng::log::Error("RoadGenerator: CheckCurrentChunk(" + std::to_string(_index) +
                    "): the player crosses one chunk at a time; ignored");
    return;
  }
  // The fourth crossing stores 4, which the next Update turns into 0 through
  // savePlayerPositionData. If another crossing comes before that, the wrap happens here and 1 is
  // stored.
  if (chunkId >= kChunkCount) chunkId = 0;
  chunkId += _index;
  Prefs::SetInt(chunkID, chunkId);
  currentChunkIndex += _index;
  ActivateChunks();
}

void RoadGenerator::ActivateChunks() {
  // The road shifts only when the player reaches slot 2, so one chunk stays behind the player;
  // going from slot 0 to slot 1 moves nothing.
  if (!ready_ || currentChunkIndex < 2) return;
  if (count >= kChunkCount) count = 0;

  // The oldest chunk is always an instance of template `count` (the queue keeps template order), so
  // moving it one cycle ahead gives what a new copy of that template would.
  GameObject* oldest = chunks[chunksHead_].get();
  chunksHead_ = (chunksHead_ + 1) % kChunkCount;
  if (oldest) {
    const glm::vec3 p = oldest->transform().position();
    // newPatchPosition is an offset from the chunk's present place, not a place: with (400, 0, 0),
    // a chunk at x = 0 goes to 400 and on its next turn to 800. The move precedes OnChunkPlaced,
    // so the contents are put back at the new place.
    oldest->transform().SetPositionAndRotation(p + newPatchPosition, glm::quat(1.f, 0.f, 0.f, 0.f));
    if (PatchObjects* po = oldest->GetComponent<PatchObjects>()) {
      // Turns round what SwitchPreviousPatchColliders did to this chunk while it lay behind the
      // player.
      if (GameObject* s = po->startCollider.get()) s->SetActive(true);
      if (GameObject* e = po->endCollider.get()) e->SetActive(false);
      po->OnChunkPlaced();
    }
  }
  generatedChunks[count] = oldest;

  // Every chunk has moved down one slot, so the player's slot 2 is now slot 1.
  currentChunkIndex = 1;
  count += 1;
  RebuildChunkArray();
  checkPopulate();
  _PatchObject = slotChunks_[0];
  if (PatchObjects* behind = _PatchObject.get()) {
    const int n = behind->patchCount();
    for (int i = 0; i < n; ++i) {
      GameObject* patch = behind->_patches[i].get();
      // Of the chunk behind, only the last patch stays on, the one bordering the player's chunk:
      // index 4 of five.
      const bool keep = i == n - 1;
      if (patch && patch->activeSelf() != keep) patch->SetActive(keep);
    }
  }
  previousPatchCollider();
}

void RoadGenerator::previousPatchCollider() {
  // Kept as a due time that Update works off, so the switch waits in game time and OnDisable can
  // cancel it by clearing switchCount_.
  const double due = eng::Time::time() + kColliderSwitchDelay;
  if (switchCount_ == static_cast<int>(switchDue_.size())) {
    // Only reachable by crossing chunks many times within 5 s: the earliest switch happens now.
    SwitchPreviousPatchColliders();
    // Due times are stored in rising order, so the earliest is at index 0. The rotation takes it
    // to the end, where lowering the count drops it.
    std::rotate(switchDue_.begin(), switchDue_.begin() + 1, switchDue_.end());
    --switchCount_;
  }
  switchDue_[switchCount_++] = due;
}

void RoadGenerator::SwitchPreviousPatchColliders() {
  // Slot 0 is looked up when the switch runs, not when it was scheduled, so it applies to the
  // chunk that lies behind at that moment.
  PatchObjects* behind = ChunkAt(0);
  if (!behind) return;
  if (GameObject* s = behind->startCollider.get()) s->SetActive(false);
  if (GameObject* e = behind->endCollider.get()) e->SetActive(true);
}

// ---------------------------------------------------------------- hurdles

void RoadGenerator::generateHurdle(int patchCounter) {
  if (!ready_) return;
  if (patchCounter < 0 || patchCounter >= kChunkCount) {
    eng::log::Error("RoadGenerator: generateHurdle(" + std::to_string(patchCounter) + "): no such chunk template");
    return;
  }
  // Indexed by template number, so the chunk is found wherever it lies in the queue.
  GameObject* chunk = generatedChunks[patchCounter].get();
  PatchObjects* po = chunk ? chunk->GetComponent<PatchObjects>() : nullptr;
  _PatchObject = po;
  // Must come before new hurdles are placed: PlaceHurdle takes only inactive copies, and the pools
  // are sized for one batch at a time.
  if (!_generatedObstacles.empty()) DeleteObstacles();

  const auto& probability = _PatchHurdles.probability;
  const int last = static_cast<int>(probability.size()) - 1;
  // counter moves on by one here and by one more for each hurdle below, and the min holds it at
  // the last entry. With eight entries and counter at 1, this call uses entry 2; if it lays three
  // hurdles, counter is 5 and the next call uses entry 6.
  counter = std::min(counter + 1, last);
  // With checkMiles 10 and probability 0.25, s is 4 and two hurdles follow, at points 4 and 8.
  const int s = StepOf(probability[counter]);
  _HMDiffer = s;
  _numOfHurdles = static_cast<int>(checkMiles / static_cast<float>(s));

  GameObject* rows = po ? po->hurdlePointParent.get() : nullptr;
  if (!rows || rows->childCount() == 0) return;
  hurdlepoint = eng::Random::Range(0, static_cast<int>(rows->childCount()));
  const GameObject* row = rows->child(static_cast<std::size_t>(hurdlepoint));
  for (int k = 1; k <= _numOfHurdles; ++k) {
    counter += 1;
    const int type = eng::Random::Range(0, kHurdleTypes);
    // From here on _HMDiffer holds the index of the point, no longer the step.
    _HMDiffer = k * s;
    const GameObject* point = row->child(static_cast<std::size_t>(_HMDiffer));
    if (!point) {
      eng::log::Error("RoadGenerator: hurdle row '" + row->name + "' has no point " + std::to_string(_HMDiffer));
      break;
    }
    PlaceHurdle(type, point->transform().position());
  }
}

void RoadGenerator::PlaceHurdle(int type, const glm::vec3& position) {
  auto& pool = hurdlePool_[type];
  GameObject* hurdle = nullptr;
  for (const auto& h : pool) {
    GameObject* go = h.get();
    if (go && !go->activeSelf()) {
      hurdle = go;
      break;
    }
  }
  if (!hurdle) {
    // Only when something outside the road took a pooled copy away; the pool grows back once.
    eng::Engine* engine = gameObject().engine();
    if (!engine) return;
    hurdle = &engine->Instantiate(*_PatchHurdles._hurdlesTypes[type]);
    hurdle->SetActive(false);
    // Drops the entries whose copy is gone before adding the new one, so the pool does not fill up
    // with dead references.
    std::erase_if(pool, [](const eng::Ref<GameObject>& h) { return !h; });
    pool.emplace_back(hurdle);
  }
  hurdle->transform().SetPositionAndRotation(position, glm::quat(1.f, 0.f, 0.f, 0.f));
  // A pooled copy may still carry the motion of its last use. Speed and damage are reset while it
  // is inactive, and it is switched on last, so it appears in place, at rest and restored.
  if (auto* body = hurdle->GetComponent<eng::Rigidbody>()) {
    body->velocity = glm::vec3(0.f);
    body->angularVelocity = glm::vec3(0.f);
  }
  if (auto* d = hurdle->GetComponent<Destroyable>()) d->Restore();
  hurdle->SetActive(true);
  _generatedObstacles.emplace_back(hurdle);
}

// Destroys nothing: switching a hurdle off returns it to its pool, and the list only names those
// out on the road.
void RoadGenerator::DeleteObstacles() {
  for (const auto& h : _generatedObstacles) {
    if (GameObject* go = h.get()) go->SetActive(false);
  }
  _generatedObstacles.clear();
}

void RoadGenerator::checkPopulate() {
  if (!ready_) return;
  // The last slot holds the chunk just laid down, whose traffic OnChunkPlaced has cleared; the
  // other slots keep theirs.
  PatchObjects* newest = ChunkAt(kChunkCount - 1);
  if (!newest) return;
  newest->checkPopulateArea();
}

// ---------------------------------------------------------------- the player's place

void RoadGenerator::savePlayerPositionData() {
  if (!ready_) return;
  // Read back from the prefs because setPlayerPositionData uses chunkId as a slot: after restoring
  // chunk 3 the member holds 1.
  chunkId = Prefs::GetInt(chunkID, 0);
  if (chunkId >= kChunkCount || chunkId < 0) {
    chunkId = 0;
    Prefs::SetInt(chunkID, 0);
    Prefs::SetInt(patchID, 0);
  } else {
    // The player's slot. (Reading it off "ChunkId" would take chunk 0 for slot 0 on every lap after
    // the first, and save the patch of the chunk behind the player.)
    checkChunkArea = currentChunkIndex;
  }
  _PatchObject = ChunkAt(checkChunkArea);
  PatchObjects* po = _PatchObject.get();
  if (!po) return;
  Prefs::SetInt(chunkID, chunkId);
  Prefs::SetInt(patchID, po->currentPatchIndex);
}

int RoadGenerator::SavedPatch(const PatchObjects& chunk) const {
  const int p = Prefs::GetInt(patchID, 0);
  if (p >= 0 && p < chunk.patchCount()) return p;
  // Once: the restore and every chunk that opens at the saved patch ask again.
  if (badPatchReported_ == p) return 0;
  badPatchReported_ = p;
  eng::log::Error("RoadGenerator: the saved \"PatchId\" " + std::to_string(p) + " is no patch of " +
                  chunk.gameObject().name + "; using patch 0");
  return 0;
}

void RoadGenerator::setPlayerPositionData() {
  if (!ready_) return;
  // Returns at once for saved chunks 0 and 1. For 2 and 3 it moves chunk 0 ahead, so the queue
  // reads 1, 2, 3, 0 and currentChunkIndex is 1. The next line then turns chunk 2 into slot 2 - 1
  // = 1; from there on chunkId means a slot.
  ActivateChunks();
  if (chunkId == 2) chunkId = 2 - currentChunkIndex;
  if (chunkId == 3) {
    // Chunk 3 needs a second shift, and ActivateChunks does nothing below index 2, hence the 3.
    // The queue becomes 2, 3, 0, 1, which puts chunk 3 in slot 1, and ActivateChunks sets the
    // index back to 1.
    currentChunkIndex = 3;
    chunkId = 1;
    ActivateChunks();
  }
  _PatchObject = ChunkAt(chunkId);
  if (PatchObjects* po = _PatchObject.get()) {
    const int p = SavedPatch(*po);
    GameObject* point =
        p < static_cast<int>(po->_PlayerPositionToSpawn.size()) ? po->_PlayerPositionToSpawn[p].get() : nullptr;
    GameObject* car = PlayerCar.get();
    if (point && car) {
      car->transform().SetPosition(point->transform().position());
      // Facing down the road (+X, yaw 90), whatever the car's rotation before. Adding 90 to the
      // rotation's y only comes out right for a car placed unrotated; the scene places it turned
      // already, and a heading a fraction of a degree off walks it off its lane.
      car->transform().SetEulerAngles({0.f, kRoadYaw, 0.f});
      PlayerSetAt(p);
    }
  }
  // Set last, since it lets Update start saving; set earlier, the place could be overwritten
  // before it was restored.
  checkChunk = true;
}

void RoadGenerator::PlayerSet() {
  // _PatchObject is shared: each saving Update points it at the player's chunk, but until the next
  // one ActivateChunks leaves it on the chunk behind and generateHurdle on the chunk given
  // hurdles.
  if (PatchObjects* po = _PatchObject.get()) PlayerSetAt(SavedPatch(*po));
}

// Moves the player on foot and the car's respawn point to patch p. The two are independent: a
// missing player or spawn entry skips only the first move.
void RoadGenerator::PlayerSetAt(int p) {
  PatchObjects* po = _PatchObject.get();
  if (!po || p < 0 || p >= po->patchCount()) return;
  if (ReferenceManager* refs = ReferenceManager::Instance()) {
    GameObject* player = refs->FpsPlayer.get();
    GameObject* point = p < static_cast<int>(po->_CarPositionToSpawn.size()) ? po->_CarPositionToSpawn[p].get() : nullptr;
    if (player && point) player->transform().SetPosition(point->transform().position());
  }
  const ParentRespawnDetection* prd =
      p < static_cast<int>(po->_Stuck_Collision.size()) ? po->_Stuck_Collision[p].get() : nullptr;
  if (!prd || prd->_Collision_Detection_To_Respawn.empty()) return;
  const StuckCollisionForRespawn* first = prd->_Collision_Detection_To_Respawn[0].get();
  const GameObject* spawn = first ? first->_spawn_Position.get() : nullptr;
  GameObject* holder = world::RespawnPoint();
  if (spawn && holder) holder->transform().SetPosition(spawn->transform().position());
}
