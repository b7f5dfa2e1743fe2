// Which components a hook pass calls when hooks turn objects and components on and off, and
// activation work nested inside activation hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"

using namespace eng;

namespace {

std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class Tracer : public Component {
 public:
  void Awake() override { Note(name() + ".Awake"); }
  void OnEnable() override { Note(name() + ".OnEnable"); }
  void Update() override { Note(name() + ".Update"); }
  void LateUpdate() override { Note(name() + ".LateUpdate"); }
  void OnDisable() override { Note(name() + ".OnDisable"); }
};

// Runs an action from one of its hooks when armed.
class Actor : public Component {
 public:
  std::function<void()> onUpdate, onEnable, onDisable;
  void Update() override {
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void OnEnable() override {
    Note(name() + ".Actor.OnEnable");
    if (onEnable) onEnable();
  }
  void OnDisable() override {
    Note(name() + ".Actor.OnDisable");
    if (onDisable) onDisable();
  }
};

class HookPassTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> Frame() {
    log.clear();
    engine.Tick(1.0 / 60.0);
    return log;
  }
  std::vector<std::string> log;
  Engine engine;
};

using Lines = std::vector<std::string>;

TEST_F(HookPassTest, ChangesMadeByAnEarlierHookDecideTheRestOfThePassAndTheNextFrames) {
  Actor& first = engine.CreateObject("first").AddComponent<Actor>();
  GameObject& b = engine.CreateObject("b");
  b.AddComponent<Tracer>();
  GameObject& c = engine.CreateObject("c");
  c.AddComponent<Tracer>();
  Tracer& d = engine.CreateObject("d").AddComponent<Tracer>();
  Tracer& e = engine.CreateObject("e").AddComponent<Tracer>();
  Frame();  // everyone starts
  b.SetActive(false);
  e.SetEnabled(false);
  log.clear();
  Lines quiet = Frame();
  EXPECT_EQ(quiet, (Lines{"c.Update", "d.Update", "c.LateUpdate", "d.LateUpdate"}));

  // In one Update: b comes back, c goes, d is disabled, e is enabled. Those later in the pass
  // already follow the change, in this frame and the ones after.
  first.onUpdate = [&] {
    b.SetActive(true);
    c.SetActive(false);
    d.SetEnabled(false);
    e.SetEnabled(true);
  };
  EXPECT_EQ(Frame(), (Lines{"b.OnEnable", "c.OnDisable", "d.OnDisable", "e.OnEnable", "b.Update", "e.Update",
                            "b.LateUpdate", "e.LateUpdate"}));
  EXPECT_EQ(Frame(), (Lines{"b.Update", "e.Update", "b.LateUpdate", "e.LateUpdate"}));

  // A component turned off by a hook of one earlier in the same pass is skipped at once.
  first.onUpdate = [&] { b.SetActive(false); };
  EXPECT_EQ(Frame(), (Lines{"b.OnDisable", "e.Update", "e.LateUpdate"}));
}

TEST_F(HookPassTest, ActivationNestedInsideActivationHooksReachesEveryComponentOnce) {
  // x's first component turns y on from its OnEnable, y's turns z on; x's second component must
  // still hear of its own activation after the nested work has finished.
  GameObject& x = engine.CreateObject("x");
  GameObject& y = engine.CreateObject("y");
  GameObject& z = engine.CreateObject("z");
  x.SetActive(false);
  y.SetActive(false);
  z.SetActive(false);
  Actor& xa = x.AddComponent<Actor>();
  x.AddComponent<Tracer>();
  Actor& ya = y.AddComponent<Actor>();
  y.AddComponent<Tracer>();
  z.AddComponent<Tracer>();
  xa.onEnable = [&] { y.SetActive(true); };
  ya.onEnable = [&] { z.SetActive(true); };
  xa.onDisable = [&] { y.SetActive(false); };
  ya.onDisable = [&] { z.SetActive(false); };

  x.SetActive(true);
  EXPECT_EQ(log, (Lines{"x.Actor.OnEnable", "y.Actor.OnEnable", "z.Awake", "z.OnEnable", "y.Awake", "y.OnEnable",
                        "x.Awake", "x.OnEnable"}));
  log.clear();
  x.SetActive(false);
  EXPECT_EQ(log, (Lines{"x.Actor.OnDisable", "y.Actor.OnDisable", "z.OnDisable", "y.OnDisable", "x.OnDisable"}));

  // Round again: the same again, with no Awake.
  log.clear();
  x.SetActive(true);
  EXPECT_EQ(log, (Lines{"x.Actor.OnEnable", "y.Actor.OnEnable", "z.OnEnable", "y.OnEnable", "x.OnEnable"}));
  EXPECT_TRUE(z.activeInHierarchy());
}

TEST_F(HookPassTest, DelayedCallsDueTogetherRunInTheOrderTheyWereMade) {
  Actor& owner = engine.CreateObject("owner").AddComponent<Actor>();
  log.clear();
  owner.Invoke("late", 0.1f, [] { Note("late"); });
  owner.Invoke("first", 0.05f, [] { Note("first"); });
  owner.Invoke("second", 0.05f, [] { Note("second"); });
  owner.Invoke("third", 0.05f, [] { Note("third"); });
  for (int i = 0; i < 10; ++i) engine.Tick(1.0 / 60.0);
  const Lines calls(log.begin(), log.end());
  Lines only;
  for (const auto& s : calls) {
    if (s.find('.') == std::string::npos) only.push_back(s);
  }
  EXPECT_EQ(only, (Lines{"first", "second", "third", "late"}));
}

}  // namespace
