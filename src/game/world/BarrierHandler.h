#pragma once
// A barrier that swings open or shut about its local X axis. Open() and Close() are wired to scene
// events; each swing runs for 2 s and then stops wherever it has got to.
#include <array>

#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

class BarrierHandler : public eng::Component {
 public:
  static constexpr float kSwingSeconds = 2.f;

  bool isOpen = false;   // an opening swing is in progress
  bool isClose = false;  // a closing swing is in progress
  float speed = 0.1f;
  float doorDiraction = 1.f;  // sign of the swing
  float OpenPos = 90.f;       // degrees
  float ClosePos = -12.f;     // degrees
  glm::vec3 _currentRot{0.f};  // local Euler angles at start

  eng::Transform& MyTransform() { return transform(); }

  void Start() override;
  void Update() override;

  void Open();
  void Close();
  void OffAnimation();
  // Back to the rest pose with no swing pending: the barrier's chunk has been laid down again ahead.
  void ResetSwing();

  static void Reflect(eng::Reflector<BarrierHandler>& r) {
    using B = BarrierHandler;
    r.field("isOpen", &B::isOpen)
        .field("isClose", &B::isClose)
        .field("speed", &B::speed)
        .field("doorDiraction", &B::doorDiraction)
        .field("OpenPos", &B::OpenPos)
        .field("ClosePos", &B::ClosePos)
        .field("_currentRot", &B::_currentRot)
        .op("Open", &B::Open)
        .op("Close", &B::Close)
        .op("OffAnimation", &B::OffAnimation);
  }

 private:
  void ScheduleOff();
  // Game times at which OffAnimation is due, one per swing started. Kept here instead of as delayed
  // calls so a swing started from a trigger allocates nothing; like delayed calls they outlive a
  // deactivation and fire on the first frame back.
  std::array<double, 8> offDue_{};
  int offCount_ = 0;
  bool restKnown_ = false;
};
