#pragma once
// The pitched camp: a tent put on the ground by the held camp. It unfolds, and the use action on it
// at night, once it stands, puts the player to sleep until morning (the sleep panel fills on real
// time, the clock jumps to 0.31, the camp quest completes), after which it folds up and is gone. Used
// by day it is refused and removed; used at night before it stands, with empty hands, it goes back
// into the hand.
//
// The fold is the tent model's shape: weight 100 is the folded bundle, 0 the pitched tent. The
// model (`_meshRenderer`'s object) is scaled from `pitchedScale` towards a flat bundle by the weight.
#include <glm/glm.hpp>

#include "platform/character/IUsable.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class CampPickable : public eng::Component, public eng::IUsable {
 public:
  static constexpr float kFolded = 100.f;
  static constexpr float kMorning = 0.31f;  // the time of day sleep ends at
  static constexpr float kNightEnd = 0.25f;

  int instructionIndex = 0;
  int cannotInstruction = 33;
  int pickableIndex = 3;  // the hand item of the folded camp under PickUpObjects
  bool removeOnUse = true;
  eng::Ref<eng::GameObject> CampCam;  // shown while sleeping
  eng::Ref<eng::MeshRenderer> _meshRenderer;
  glm::vec3 pitchedScale{1.f};  // the model's scale when fully pitched
  bool cannotPickup = false;
  bool once = false;

  float foldWeight() const { return fold_; }
  void SetFoldWeight(float w);
  bool isSleeping() const { return sleeping_; }

  void Awake() override;
  void OpenCampToSleep();
  void PickUpItem() override;
  void RemovePickup();
  void Instruction();

  static void Reflect(eng::Reflector<CampPickable>& r);

 private:
  eng::Routine OpenCamp();
  eng::Routine SleepingTime();
  void Morning();
  int blendSpeed = 0;  // the fold weight the running animation has reached
  float fold_ = kFolded;
  bool sleeping_ = false;
};
