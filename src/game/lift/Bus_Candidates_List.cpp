/*
 * Sets up a stop's hitch-hikers and drives what they and the scene camera do while the stop is
 * served. Start drops empty references, shuffles the figures in place and activates the front part
 * of the list. ReserveForStart is meant to run before that, as it sizes the lists that Start and
 * the figures' Awake fill. The camera turn is a routine held in cameraTurn_, so starting a new
 * turn first ends the old one. SetAllOnRoad works across the stops of the road's chunks instead of
 * on one stop.
 */
#include "lift/Bus_Candidates_List.h"

#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "frontend/SoundManager.h"
#include "lift/CandidateBehavior.h"
#include "lift/Check_If_Quest_Enable.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"
#include "platform/core/Random.h"

void Bus_Candidates_List::Start() {
  std::erase_if(candidates_List, [](const eng::Ref<eng::GameObject>& f) { return !f; });
  const int n = static_cast<int>(candidates_List.size());
  for (int i = 0; i < n; ++i) {
    // j goes straight into an index, so Range has to leave out its upper bound: with three figures
    // j is 0, 1 or 2.
    const int j = eng::Random::Range(0, n);
    std::swap(candidates_List[static_cast<std::size_t>(i)], candidates_List[static_cast<std::size_t>(j)]);
  }
  // Two to n of them wait here. A stop built with fewer than three shows all it has: with one figure
  // there is no range to draw from.
  int shown = n;
  if (n < kFigures) {
    eng::log::Error("Bus_Candidates_List '" + gameObject().name + "' has " + std::to_string(n) +
                    " hitch-hikers, not " + std::to_string(kFigures) + "; all of them wait");
  } else {
    // With three figures Range(1, 3) gives 1 or 2, so two or three of them are shown.
    shown = eng::Random::Range(1, n) + 1;
  }
  candidates_List_After_Shuffling.clear();
  for (int i = 0; i < n; ++i) {
    eng::GameObject* figure = candidates_List[static_cast<std::size_t>(i)].get();
    if (!figure) continue;
    figure->SetActive(i < shown);
    if (i < shown) candidates_List_After_Shuffling.emplace_back(figure);
  }
}

void Bus_Candidates_List::ReserveForStart() {
  candidates_List_After_Shuffling.reserve(candidates_List.size());
  for (const auto& ref : candidates_List) {
    eng::GameObject* figure = ref.get();
    CandidateBehavior* who = figure ? figure->GetComponent<CandidateBehavior>() : nullptr;
    if (!who) continue;
    // Awake fills _anim and may not have run yet; the fallback is the same child lookup that Awake
    // makes.
    eng::Animator* anim = who->_anim.get();
    if (!anim) anim = figure->GetComponentInChildren<eng::Animator>(true);
    if (anim) anim->ReserveEventListeners(CandidateBehavior::kAnimationEvents);
  }
}

void Bus_Candidates_List::Candidates_Lift_Animation_Start() {
  if (SoundManager* sound = SoundManager::Instance()) sound->Hello_Sound_On_Pick();
  Check_If_Quest_Enable* check = zone();
  // The greeting has been asked for by now, but the figures signal only where the zone is marked
  // with a pick-up.
  if (!check || !check->_Hurdle_Point) return;
  for (const auto& ref : candidates_List) {
    eng::GameObject* figure = ref.get();
    CandidateBehavior* who = figure ? figure->GetComponent<CandidateBehavior>() : nullptr;
    if (eng::Animator* anim = who ? who->_anim.get() : nullptr) anim->SetTrigger("Lift");
  }
}

Check_If_Quest_Enable* Bus_Candidates_List::zone() const {
  eng::GameObject* go = _check_Collider.get();
  return go ? go->GetComponent<Check_If_Quest_Enable>() : nullptr;
}

void Bus_Candidates_List::StartCameraTurn(eng::GameObject& camera) {
  StopCameraTurn();
  cameraTurn_ = StartRoutine(CameraTurn(&camera));
}

void Bus_Candidates_List::StopCameraTurn() {
  if (cameraTurn_) StopRoutine(cameraTurn_);
}

eng::Routine Bus_Candidates_List::CameraTurn(eng::Ref<eng::GameObject> camera) {
  while (true) {
    eng::GameObject* cam = camera.get();
    eng::GameObject* target = Camera_Movement_Transform.get();
    eng::Engine* engine = gameObject().engine();
    if (!cam || !target || !engine) co_return;
    // A step covers a share of the angle still left: a 0.02 s frame gives 0.06. Frames longer than
    // a third of a second are clamped to 1, so slerp cannot overshoot. Reaching the target does
    // not end the loop.
    const float t = glm::clamp(engine->clock().deltaTime * 3.f, 0.f, 1.f);
    cam->transform().SetRotation(glm::slerp(cam->transform().rotation(), target->transform().rotation(), t));
    co_await eng::Wait{0.02f};
  }
}

void Bus_Candidates_List::SetAllOnRoad(bool people, int zones) {
  RoadGenerator* road = RoadGenerator::Instance();
  if (!road) return;
  for (const auto& chunkRef : road->_chunkArray) {
    eng::GameObject* chunk = chunkRef.get();
    PatchObjects* patches = chunk ? chunk->GetComponent<PatchObjects>() : nullptr;
    if (!patches) continue;
    for (const auto& ref : patches->_bus_Stop_List) {
      Bus_Candidates_List* stop = ref.get();
      if (!stop) continue;
      if (eng::GameObject* group = stop->parent_Candidates.get(); group && group->activeSelf() != people) {
        group->SetActive(people);
      }
      // Opening a shut zone wakes its Check_If_Quest_Enable, which lights the marker again.
      // kLeaveZones needs its own test because -1 would otherwise count as open.
      if (eng::GameObject* zone = stop->_check_Collider.get(); zone && zones != kLeaveZones && zone->activeSelf() != (zones != 0)) {
        zone->SetActive(zones != 0);
      }
    }
  }
}

void Bus_Candidates_List::Reflect(eng::Reflector<Bus_Candidates_List>& r) {
  using B = Bus_Candidates_List;
  r.field("candidates_List", &B::candidates_List)
      .field("parent_Candidates", &B::parent_Candidates)
      .field("_check_Collider", &B::_check_Collider)
      .field("Camera_Movement_Transform", &B::Camera_Movement_Transform)
      .field("candidates_List_After_Shuffling", &B::candidates_List_After_Shuffling)
      .op("Candidates_Lift_Animation_Start", &B::Candidates_Lift_Animation_Start);
}
