#pragma once
// On the road before the tutorial station: the tutorial car passing it closes the road behind it
// (EnteranceCollider), so the lesson's car can only go on into the station.
#include "platform/scene/GameObject.h"

class EnteranceColliderDetector : public eng::Component {
 public:
  eng::Ref<eng::GameObject> EnteranceCollider;

  void Start() override;
  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<EnteranceColliderDetector>& r) {
    r.field("EnteranceCollider", &EnteranceColliderDetector::EnteranceCollider);
  }
};
