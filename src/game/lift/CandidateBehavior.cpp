/*
 * Connects a hitch-hiker's animation events to the scene camera and to the boarding that follows.
 * Awake registers two listeners on the animator; the "Wave" one starts the HandCamera routine,
 * which eases the cut-scene camera toward the driver's hand and then calls the level's
 * check_Patch_For_Candidates. set_Camera is true while that move runs and blocks a second one, so
 * each way out of the routine has to clear it.
 */
#include "lift/CandidateBehavior.h"

#include <glm/gtc/quaternion.hpp>

#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "platform/scene/Engine.h"
#include "vehicle/CarManager.h"

void CandidateBehavior::Awake() {
  // The pose is local to the parent, so it stays valid when the stop's chunk is moved.
  homePosition = transform().localPosition();
  homeRotation = transform().localRotation();
  if (!_anim) _anim = gameObject().GetComponentInChildren<eng::Animator>(true);
  if (eng::Animator* anim = _anim.get()) {
    anim->AddEventListener("Wave", [this] { set_Camera_Position_For_Hand_Animation(); });
    anim->AddEventListener("Idle", [this] { set_On_Idle(); });
  }
}

void CandidateBehavior::set_On_Idle() {
  if (eng::Animator* anim = _anim.get()) anim->SetTrigger("BackToIdle");
}

void CandidateBehavior::set_Camera_Position_For_Hand_Animation() {
  LevelManager* level = LevelManager::Instance();
  CarManager* cars = CarManager::Instance();
  if (!level || !cars || set_Camera || level->lookTowardPlayer) return;
  // Only a figure of the stop being served calls the driver; one seated in the car never does.
  Bus_Candidates_List* stop = level->_Ref_Candidates.get();
  if (!stop) return;
  // The stop's turn has no end of its own, so it is stopped before HandCamera starts writing a
  // camera rotation.
  stop->StopCameraTurn();
  set_Camera = true;
  if (eng::GameObject* hand = cars->Hand_Obj.get()) hand->SetActive(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->Come_On_In_On_Pick();
  if (handCamera) StopRoutine(handCamera);
  handCamera = StartRoutine(HandCamera());
}

eng::Routine CandidateBehavior::HandCamera() {
  while (true) {
    CarManager* cars = CarManager::Instance();
    eng::GameObject* cam = cars ? cars->cut_Scene_Camera.get() : nullptr;
    eng::GameObject* target = cars ? cars->hand_Anim_Camera_Transform_Pos.get() : nullptr;
    eng::Engine* engine = gameObject().engine();
    if (!cam || !target || !engine) {
      // Cleared here too, or later waves of this figure would be ignored.
      set_Camera = false;
      co_return;
    }
    const float dt = engine->clock().deltaTime;
    eng::Transform& c = cam->transform();
    const eng::Transform& t = target->transform();
    c.SetPosition(glm::mix(c.position(), t.position(), glm::clamp(dt * 2.5f, 0.f, 1.f)));
    c.SetRotation(glm::slerp(c.rotation(), t.rotation(), glm::clamp(dt * 5.f, 0.f, 1.f)));
    // Grows at half speed, so a figure's first move lasts until more than 1 s of frame time has
    // been summed. The sum is kept afterwards, and later moves end on the angle alone.
    timeCount += dt * 0.5f;
    // The angle between the two rotations rather than a difference of Euler triples: the same
    // orientation has more than one triple, and a move that never matched would never board anyone.
    const float apart = glm::degrees(glm::angle(glm::normalize(glm::inverse(c.rotation()) * t.rotation())));
    // The angle runs from 0 to 360 degrees, and a quaternion and its negative are the same
    // orientation, so 359 is as close as 1.
    if (timeCount > 0.5f && (apart < 1.5f || apart > 358.5f)) {
      set_Camera = false;
      if (LevelManager* level = LevelManager::Instance()) level->check_Patch_For_Candidates(0);
      co_return;
    }
    co_await eng::Wait{0.02f};
  }
}

void CandidateBehavior::Reflect(eng::Reflector<CandidateBehavior>& r) {
  using C = CandidateBehavior;
  r.field("_anim", &C::_anim)
      .field("ID", &C::ID)
      .field("set_Camera", &C::set_Camera)
      .property("timeCount", [](const C& c) { return c.timeCount; })
      .op("set_Camera_Position_For_Hand_Animation", &C::set_Camera_Position_For_Hand_Animation)
      .op("set_On_Idle", &C::set_On_Idle);
}
