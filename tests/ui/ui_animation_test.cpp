// Panel intro/outro in real time, with end callbacks.
#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {

class UiAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.SetActive(false);
    anim.duration = 0.5f;
    anim.ease = Ease::Linear;
    anim.move = true;
    anim.hiddenOffset = {0, -200};
    panel.GetComponent<RectTransform>()->anchoredPosition = {30, 40};
    engine.clock().timeScale = 0.f;  // the game is frozen behind the menu
  }
  // 1/16 s frames: eighths of the 0.5 s play, exact in binary.
  void Frames(int n, double dt = 0.0625) {
    for (int i = 0; i < n; ++i) engine.Tick(dt);
  }
  float Alpha() const { return panel.GetComponent<CanvasGroup>()->alpha; }
  glm::vec2 Position() const { return panel.GetComponent<RectTransform>()->anchoredPosition; }

  Engine engine;
  GameObject& canvas = CreateCanvas(engine);
  GameObject& panel = CreateUiObject(canvas, "Panel", {0, 0}, {800, 600});
  UiAnimation& anim = panel.AddComponent<UiAnimation>();
};

TEST_F(UiAnimationTest, IntroRunsInRealTimeWhileTheGameIsFrozen) {
  int ended = 0;
  anim.PlayIntro([&] { ++ended; });
  ASSERT_TRUE(panel.activeSelf());
  // The first drawn frame already shows the hidden pose.
  EXPECT_EQ(Alpha(), 0.f);
  EXPECT_FLOAT_EQ(panel.transform().localScale().x, anim.hiddenScale);
  EXPECT_EQ(Position(), glm::vec2(30, -160));

  Frames(4);  // half of 0.5 s
  EXPECT_EQ(Alpha(), 0.5f);
  EXPECT_EQ(Position().y, -60.f);
  Frames(3);
  EXPECT_EQ(ended, 0);
  Frames(1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Alpha(), 1.f);
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(1.f));
  EXPECT_EQ(Position(), glm::vec2(30, 40));
  EXPECT_EQ(engine.clock().time, 0.0);  // no game time passed meanwhile
  Frames(10);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(anim.isPlaying());
}

TEST_F(UiAnimationTest, OutroHidesThePanelAndLeavesItReadyToShow) {
  panel.SetActive(true);
  Frames(1);
  std::vector<std::string> order;
  anim.PlayOutro([&] {
    order.push_back(panel.activeSelf() ? "end while active" : "end after hiding");
  });
  Frames(8);
  EXPECT_EQ(order, std::vector<std::string>{"end after hiding"});
  // A plain SetActive(true) by game code shows the panel whole, not faded out.
  EXPECT_EQ(Alpha(), 1.f);
  EXPECT_EQ(panel.transform().localScale(), glm::vec3(1.f));
  EXPECT_EQ(Position(), glm::vec2(30, 40));
}

TEST_F(UiAnimationTest, OutroDuringIntroTurnsBackFromWhereThePanelIs) {
  int introEnded = 0, outroEnded = 0;
  anim.PlayIntro([&] { ++introEnded; });
  Frames(2);  // a quarter shown
  const float before = Alpha();
  anim.PlayOutro([&] { ++outroEnded; });
  EXPECT_EQ(Alpha(), before);  // no jump
  Frames(1);
  EXPECT_EQ(Alpha(), 0.125f);
  EXPECT_EQ(outroEnded, 0);
  Frames(1);  // the way out took as long as the way in so far
  EXPECT_EQ(outroEnded, 1);
  EXPECT_EQ(introEnded, 0);  // the intro never finished
  EXPECT_FALSE(panel.activeSelf());
}

TEST_F(UiAnimationTest, PlayingAgainAddsTheCallerAndZeroDurationEndsAtOnce) {
  int a = 0, b = 0;
  anim.PlayIntro([&] { ++a; });
  Frames(2);
  anim.PlayIntro([&] { ++b; });  // already on its way in: both hear the one end
  Frames(10);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  anim.duration = 0.f;
  int c = 0;
  anim.PlayOutro([&] { ++c; });
  EXPECT_EQ(c, 1);
  EXPECT_FALSE(panel.activeSelf());
}

TEST_F(UiAnimationTest, DeactivationMidPlayDropsThePlay) {
  int ended = 0;
  anim.PlayIntro([&] { ++ended; });
  Frames(2);
  canvas.SetActive(false);
  canvas.SetActive(true);
  Frames(20);
  EXPECT_EQ(ended, 0);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_EQ(Alpha(), 1.f);  // left in the rest pose
}

}  // namespace
