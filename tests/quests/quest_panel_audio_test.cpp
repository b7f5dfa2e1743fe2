// The quest panel pauses the game: while it is up the player car's tyres are silent, and they sound
// at their own volume again once it closes, however often it is opened.
#include <gtest/gtest.h>

#include <vector>

#include "gameplay/GameplayFixture.h"
#include "gameplay/LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

class QuestPanelAudio : public gameplay_test::Gameplay {};

TEST_F(QuestPanelAudio, TheTyresAreSilentWhileThePanelIsUp) {
  StartGameplay();
  Run(0.2);
  std::vector<eng::AudioSource*> tyres;
  for (const eng::VehicleWheel& w : Cars().playerCar->wheels) {
    if (eng::AudioSource* a = w.audio.get()) tyres.push_back(a);
  }
  ASSERT_EQ(tyres.size(), Cars().playerCar->wheels.size()) << "every wheel has its tyre sound";
  tyres.front()->volume = 0.4f;  // a mix of its own, to see it come back as it was
  std::vector<float> before;
  for (eng::AudioSource* a : tyres) before.push_back(a->volume);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Level().OnQuestBtnClick();
    Frame();
    for (eng::AudioSource* a : tyres) EXPECT_EQ(a->volume, 0.f);
    Level().OnQuestCloseBtnClick();
    Frame();
    for (std::size_t i = 0; i < tyres.size(); ++i) EXPECT_EQ(tyres[i]->volume, before[i]);
  }
}

}  // namespace
