#pragma once
// A hitch-hiker, at a stop or seated in the car. Its animator's events call back here: the wave of
// the "Lift" animation asks the driver to wave back ("Wave"), the end of a gesture returns it to idle
// ("Idle"). Its first child is the point the scene camera looks at.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"

class CandidateBehavior : public eng::Component {
 public:
  eng::Ref<eng::Animator> _anim;
  int ID = 0;               // figure kind, shared with its seated model
  bool set_Camera = false;  // this figure runs the hand-camera move
  eng::RoutineHandle handCamera;
  // Where the figure stands in its stop's group, to stand there again once it is back.
  glm::vec3 homePosition{0.f};
  glm::quat homeRotation{1.f, 0.f, 0.f, 0.f};

  void Awake() override;
  // The animation events Awake listens to.
  static constexpr std::size_t kAnimationEvents = 2;
  // The driver waves back: the scene camera moves to the hand and then the boarding begins.
  void set_Camera_Position_For_Hand_Animation();
  void set_On_Idle();

  static void Reflect(eng::Reflector<CandidateBehavior>& r);

 private:
  eng::Routine HandCamera();
  float timeCount = 0.f;  // never reset
};
