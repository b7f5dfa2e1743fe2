// Easing curves and tweens: timing, clocks, completion, kills and targets that go away.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Tweens.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {

TEST(AnimEase, EveryCurveRunsFromZeroToOne) {
  const Ease all[] = {Ease::Linear, Ease::InQuad,  Ease::OutQuad, Ease::InOutQuad,
                      Ease::OutBack, Ease::InSine, Ease::OutSine, Ease::InOutSine};
  for (Ease e : all) {
    SCOPED_TRACE(static_cast<int>(e));
    // Both ends are compared exactly: a tween must land on its target, not near it. Progress
    // outside 0..1 is clamped, and NaN counts as 0.
    EXPECT_EQ(Evaluate(e, 0.f), 0.f);
    EXPECT_EQ(Evaluate(e, 1.f), 1.f);
    EXPECT_EQ(Evaluate(e, -3.f), 0.f);
    EXPECT_EQ(Evaluate(e, 7.f), 1.f);
    EXPECT_EQ(Evaluate(e, std::nanf("")), 0.f);
  }
  struct Mid {
    Ease ease;
    float t, value;
  };
  // Worked from the formulas: InQuad gives 0.5² = 0.25, InOutQuad gives 2·0.25² = 0.125 and,
  // mirrored at 0.75, 1 - 0.125 = 0.875.
  const Mid mids[] = {
      {Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},  {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InSine, 0.5f, 1.f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)}, {Ease::InOutSine, 0.5f, 0.5f},
  };
  for (const auto& m : mids) EXPECT_NEAR(Evaluate(m.ease, m.t), m.value, 1e-5f) << static_cast<int>(m.ease);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);  // overshoots, then settles
}

class AnimTweenTest : public ::testing::Test {
 protected:
  // A frame of 0.125 s is exact in binary, so eight of them add up to exactly 1 s and the tests
  // can compare positions with EXPECT_EQ.
  void Frames(int n, double dt = 0.125) {
    for (int i = 0; i < n; ++i) engine.Tick(dt);
  }
  // Declared first because the members below are built from it, in this order.
  Engine engine;
  Tweens& tweens = Tweens::Of(engine);
  GameObject& canvas = CreateCanvas(engine);
  GameObject& panel = CreateUiObject(canvas, "Panel");
  RectTransform& rt = *panel.GetComponent<RectTransform>();
};

TEST_F(AnimTweenTest, ReachesTheTargetAtItsDurationAndCompletesOnce) {
  int done = 0;
  TweenHandle h = tweens.MoveAnchored(rt, {100, -50}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  EXPECT_TRUE(h.IsActive());
  Frames(4);
  EXPECT_EQ(rt.anchoredPosition, glm::vec2(50, -25));
  // Seven frames make 0.875 s, one frame short of the end, so nothing may have completed yet.
  Frames(3);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(rt.anchoredPosition, glm::vec2(100, -50));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(h.IsActive());
  Frames(4);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.activeCount(), 0u);
  h.Kill(true);  // a finished tween's handle is harmless
  EXPECT_EQ(done, 1);
}

TEST_F(AnimTweenTest, RealTimeTweensRunWhileTheGameIsPausedAndGameTimeOnesWait) {
  GameObject& car = engine.CreateObject("Car");
  float volume = 0.f;
  tweens.Move(car.transform(), {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
  tweens.Value(0.f, 1.f, 0.5f, [&](float v) { volume = v; }).SetRealtime().SetEase(Ease::Linear);
  engine.clock().timeScale = 0.f;
  // Two paused frames are 0.25 s of real time: half of the value tween, none of the car's.
  Frames(2);
  EXPECT_EQ(volume, 0.5f);
  EXPECT_EQ(car.transform().position().x, 0.f);
  engine.clock().timeScale = 1.f;
  // Four frames give the car its full 0.5 s; the value tween ends after two of them and holds 1.
  Frames(4);
  EXPECT_EQ(volume, 1.f);
  EXPECT_EQ(car.transform().position().x, 10.f);
}

TEST_F(AnimTweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
  auto& image = panel.AddComponent<Image>();
  tweens.Fade(image, 0.f, 0.5f).SetDelay(0.25f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_EQ(image.color.a, 1.f);
  image.color.a = 0.5f;  // changed by game code during the delay
  Frames(1);             // the delay ends exactly here: no fade time yet
  EXPECT_EQ(image.color.a, 0.5f);
  // Halfway through the 0.5 s fade, counted from the 0.5 set during the delay: 0.25. A start read
  // at creation would give 0.5 here.
  Frames(2);
  EXPECT_EQ(image.color.a, 0.25f);
  Frames(2);
  EXPECT_EQ(image.color.a, 0.f);

  auto& group = panel.AddComponent<CanvasGroup>();
  // The delay is one and a half frames long. After two frames 0.0625 s of the 0.25 s fade have
  // passed, a quarter, so alpha is 0.75.
  tweens.Fade(group, 0.f, 0.25f).SetDelay(0.1875f).SetEase(Ease::Linear);
  Frames(2);  // the 0.0625 s left of the first frame after the delay count toward the fade
  EXPECT_EQ(group.alpha, 0.75f);
}

TEST_F(AnimTweenTest, KillByTargetStopsOnlyItsTweens) {
  GameObject& other = CreateUiObject(canvas, "Other");
  int done = 0;
  tweens.Scale(panel.transform(), {2, 2, 2}, 1.f).OnComplete([&] { ++done; });
  tweens.MoveAnchored(rt, {10, 10}, 1.f).OnComplete([&] { ++done; });
  tweens.MoveAnchored(*other.GetComponent<RectTransform>(), {10, 10}, 1.f).SetEase(Ease::Linear);
  Frames(1);
  // Killing by object also drops the callbacks: `done` stays 0 below, while the tween of the other
  // object runs to its end.
  EXPECT_EQ(tweens.Kill(panel), 2);  // its transform and its components
  const glm::vec2 stopped = rt.anchoredPosition;
  Frames(8);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(rt.anchoredPosition, stopped);
  EXPECT_EQ(other.GetComponent<RectTransform>()->anchoredPosition, glm::vec2(10, 10));

  tweens.MoveAnchored(rt, {-5, 5}, 1.f).OnComplete([&] { ++done; });
  tweens.Scale(panel.transform(), {3, 3, 3}, 1.f);
  // Naming the component spares the scale tween, which belongs to the transform and is the one
  // still active afterwards.
  EXPECT_EQ(tweens.Kill(rt, /*complete=*/true), 1);  // the component only; jumps to the end
  EXPECT_EQ(rt.anchoredPosition, glm::vec2(-5, 5));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.activeCount(), 1u);
}

TEST_F(AnimTweenTest, TweensEndSilentlyWithTheirTarget) {
  int done = 0;
  GameObject& doomed = CreateUiObject(canvas, "Doomed");
  tweens.MoveAnchored(*doomed.GetComponent<RectTransform>(), {1, 1}, 1.f).OnComplete([&] { ++done; });
  auto& owner = doomed.AddComponent<Image>();
  // A value tween has no target of its own; the last argument ties its life to the image.
  tweens.Value(0.f, 1.f, 1.f, [&](float) { ++done; }, &owner);
  Frames(1);
  // One frame is far from the 1 s duration, so the completion callback has not added to this
  // count.
  const int calls = done;  // the value tween ran once
  engine.Destroy(doomed);
  Frames(10);
  EXPECT_EQ(done, calls);
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(AnimTweenTest, CallbacksMayStartAndKillTweens) {
  std::vector<float> seen;
  // Declared ahead of the tween so that the callback can capture it by reference; it is assigned
  // before the first frame runs.
  TweenHandle self;
  // A completion that chains the next move on the same target, and a value tween that kills itself.
  tweens.MoveAnchored(rt, {100, 0}, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
    tweens.MoveAnchored(rt, {100, 100}, 0.25f).SetEase(Ease::Linear);
  });
  self = tweens.Value(0.f, 1.f, 1.f, [&](float v) {
    seen.push_back(v);
    self.Kill();
    for (int i = 0; i < 100; ++i) tweens.Value(0.f, 1.f, 1.f, [](float) {});  // slots move under the loop
  });
  // Two frames finish the first move, whose completion starts the second; two more finish that
  // one.
  Frames(2);
  EXPECT_EQ(rt.anchoredPosition, glm::vec2(100, 0));
  Frames(2);
  EXPECT_EQ(rt.anchoredPosition, glm::vec2(100, 100));
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AnimTweenTest, SceneLoadsEndTheTweensOfTheOldScene) {
  engine.RegisterScene(1, "next", [](Engine&) {});
  GameObject& keeper = engine.CreateObject("Keeper");
  engine.DontDestroyOnLoad(keeper);
  // The kept object's tween is the one that survives the load. The panel's tween and the value
  // tween without an owner both end.
  tweens.Move(keeper.transform(), {1, 0, 0}, 1.f);
  tweens.MoveAnchored(rt, {1, 1}, 1.f);
  tweens.Value(0.f, 1.f, 1.f, [](float) {});
  ASSERT_TRUE(engine.LoadScene(1));
  EXPECT_EQ(tweens.activeCount(), 1u);
}

TEST_F(AnimTweenTest, BadInputIsLoggedAndSafe) {
  LogCapture logs;
  int done = 0;
  // A negative duration is logged, yet the tween still jumps to its target and completes on the
  // next frame.
  tweens.MoveAnchored(rt, {7, 7}, -1.f).OnComplete([&] { ++done; });
  TweenHandle none = tweens.Value(0.f, 1.f, 1.f, nullptr);
  EXPECT_FALSE(none.IsActive());
  EXPECT_TRUE(logs.contains(LogLevel::Error, "is not a time"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "needs a callback"));
  Frames(1);
  EXPECT_EQ(rt.anchoredPosition, glm::vec2(7, 7));
  EXPECT_EQ(done, 1);
  TweenHandle empty;
  empty.SetEase(Ease::OutBack).Kill();  // a default handle does nothing
}

}  // namespace
