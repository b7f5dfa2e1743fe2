#pragma once
// A developer panel whose buttons add 100 XP or 100 cash (wired in the scene); shown only when the
// scene sets isTest.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Ui.h"

class GameTest : public eng::Component {
 public:
  bool isTest = false;
  eng::Ref<eng::GameObject> testingObjects;

  void Start() override;

  static void Reflect(eng::Reflector<GameTest>& r) {
    r.field("isTest", &GameTest::isTest)
        .field("testingObjects", &GameTest::testingObjects);
  }
};
