#pragma once
// A developer panel with buttons that add 100 XP or 100 cash; shown only when the scene sets isTest.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Ui.h"

class GameTest : public eng::Component {
 public:
  bool isTest = false;
  eng::Ref<eng::GameObject> testingObjects;

  void Start() override;
  void AddXP100();
  void AddCash100();

  static void Reflect(eng::Reflector<GameTest>& r) {
    r.field("isTest", &GameTest::isTest)
        .field("testingObjects", &GameTest::testingObjects)
        .op("AddXP100", &GameTest::AddXP100)
        .op("AddCash100", &GameTest::AddCash100);
  }
};
