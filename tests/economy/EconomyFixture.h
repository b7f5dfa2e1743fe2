#pragma once
// The real gameplay scene with the economy's managers at hand, restartable on the same store and
// data folder (a restart is a fresh load of the scene, as the restart button does it).
#include <gtest/gtest.h>

#include <string>

#include "economy/EconomyManager.h"
#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "platform/scene/Engine.h"
#include "platform/time/Routine.h"
#include "platform/ui/Text.h"
#include "scenes/GameScenes.h"
#include "vehicle/CarController.h"

namespace economy_test {

class Economy : public gameplay_test::Gameplay {
 protected:
  void TearDown() override {
    eng::Time::SetTimeScale(1.f);  // the store freezes play; the next test starts with it running
    Gameplay::TearDown();
  }

  void Restart() {
    ASSERT_TRUE(engine().LoadScene(scenes::kGameplayScene));
    Frame();
  }

  EconomyManager& Money() { return *EconomyManager::Instance(); }
  ShopManager& Shop() { return *ShopManager::Instance(); }
  CarController& Car() { return *Cars().playerCar; }

  static int Cash() { return Prefs::Get(PrefKeys::totalCash); }
  static void SetCash(int c) { Prefs::Set(PrefKeys::totalCash, c); }
  static std::string TextOf(const eng::Ref<eng::Text>& t) { return t ? t->text : "<none>"; }
  static std::string TextOf(eng::GameObject* go) {
    eng::Text* t = go ? go->GetComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // The pop-up's message while it shows, else empty.
  std::string PopUpMessage() {
    eng::GameObject* p = Ui().popUpPanel.get();
    return p && p->activeSelf() ? TextOf(p->child(1)->child(0)) : std::string();
  }
};

}  // namespace economy_test
