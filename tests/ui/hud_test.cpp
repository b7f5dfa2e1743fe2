// The playing screen's HUD in the real gameplay scene: what shows on foot and in the car, and
// whether the chosen gear can be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/GameFixture.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "vehicle/CarManager.h"

namespace {

class Hud : public foundation_test::GameFixture {
 protected:
  void Frame() { engine().Tick(1.0 / 60.0); }
  UIManager& Ui() { return *UIManager::Instance(); }
  bool Shown(const eng::GameObject* go) { return go && go->activeInHierarchy(); }
};

// The speed belongs to the car: hidden on foot, shown while driving, hidden again on getting out.
// The aiming read-out (a can's or a lid's fluid) waits until the player aims at one.
TEST_F(Hud, TheSpeedShowsOnlyInTheCarAndTheAimingReadOutOnlyWhenAiming) {
  StartGameplay();
  ASSERT_NE(Ui().MPHMeter, nullptr);
  EXPECT_FALSE(Shown(&Ui().MPHMeter->gameObject()));
  EXPECT_FALSE(Shown(Ui().hitPointInfoText.get()));
  CarManager::Instance()->registerRCCCar(0);
  ASSERT_TRUE(LevelManager::Instance()->isPlayerInCar);
  Frame();
  EXPECT_TRUE(Shown(&Ui().MPHMeter->gameObject()));
  CarManager::Instance()->dDegisterRCCCar(0);
  ASSERT_FALSE(LevelManager::Instance()->isPlayerInCar);
  Frame();
  EXPECT_FALSE(Shown(&Ui().MPHMeter->gameObject()));
}

// The hunger rules write "57 / 100" into the hunger bar's second child: it is a text, apart from
// the bar, and a label says whose bar it is.
TEST_F(Hud, TheHungerBarCarriesItsValueTextAndItsLabel) {
  StartGameplay();
  eng::GameObject* hunger = Ui().hungerBarParent.get();
  ASSERT_NE(hunger, nullptr);
  ASSERT_GE(hunger->childCount(), 2u);
  EXPECT_NE(hunger->child(0)->GetComponentInChildren<eng::Image>(), nullptr);
  EXPECT_NE(hunger->child(1)->GetComponent<eng::Text>(), nullptr);
  bool labelled = false;
  for (std::size_t i = 0; i < hunger->childCount(); ++i) {
    if (const auto* t = hunger->child(i)->GetComponent<eng::Text>()) labelled = labelled || t->text == "HUNGER";
  }
  EXPECT_TRUE(labelled);
}

// WCAG contrast of two colours (alpha ignored): 1 for equal colours, 21 for black on white.
float Luminance(glm::vec3 c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(glm::vec3 a, glm::vec3 b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The forward and reverse buttons of the automatic mode: the chosen one's yellow letter sits on
// its highlight plate, which is drawn over the button; the letter must stand out from what it sits
// on, as a text on a screen should (4.5:1).
TEST_F(Hud, TheChosenGearsLetterStandsOutFromItsPlate) {
  StartGameplay();
  for (eng::GameObject* gear : {Ui().ForwardButton.get(), Ui().ReverseButton.get()}) {
    ASSERT_NE(gear, nullptr);
    SCOPED_TRACE(gear->name);
    const eng::Image* button = gear->GetComponent<eng::Image>();
    const eng::Image* plate = gear->child(0)->GetComponent<eng::Image>();
    ASSERT_TRUE(button && plate);
    const glm::vec4 p = plate->color;
    const glm::vec3 under = glm::vec3(p) * p.a + glm::vec3(button->color) * (1.f - p.a);
    const glm::vec3 yellow{1.f, 234.f / 255.f, 0.f};
    EXPECT_GE(Contrast(yellow, under), 4.5f);
  }
}

}  // namespace
