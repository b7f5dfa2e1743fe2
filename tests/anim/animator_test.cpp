// Animator parameters, transitions and events.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

using namespace eng;

namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

// An animal: walks (looping, a step at half of each loop), runs when fast, attacks on a trigger
// (the bite lands at 0.4), dies from any state.
AnimatorController AnimalController() {
  return AnimatorController{
      .parameters = {{"speed", Type::Float}, {"attack", Type::Trigger}, {"dead", Type::Bool}},
      .states = {{"Walk", 1.f, true}, {"Run", 0.5f, true}, {"Attack", 0.5f}, {"Die", 1.f}},
      .transitions =
          {
              {"Walk", "Run", {{"speed", Mode::Greater, 3.f}}},
              {"Run", "Walk", {{"speed", Mode::Less, 3.f}}},
              {"Walk", "Attack", {{"attack"}}},
              {"Run", "Attack", {{"attack"}}},
              {"Attack", "Walk", {}, true},
              {"*", "Die", {{"dead"}}},
          },
      .events = {{"Walk", 0.5f, "Step"}, {"Attack", 0.4f, "Bite"}, {"Die", 0.f, "Fall"}},
  };
}

class AnimAnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(animator.SetController(AnimalController()));
    for (const char* e : {"Step", "Bite", "Fall"}) {
      animator.AddEventListener(e, [this, e] { ++fired[e]; });
    }
  }
  void Steps(int n, float dt = 0.125f) {
    for (int i = 0; i < n; ++i) animator.Advance(dt);
  }
  Engine engine;
  Animator& animator = engine.CreateObject("Wolf").AddComponent<Animator>();
  std::map<std::string, int> fired;
};

TEST_F(AnimAnimatorTest, TriggerIsConsumedByOneTransition) {
  EXPECT_EQ(animator.currentState(), "Walk");
  animator.SetTrigger("attack");
  EXPECT_TRUE(animator.IsTriggerSet("attack"));
  Steps(1);
  EXPECT_EQ(animator.currentState(), "Attack");
  EXPECT_FALSE(animator.IsTriggerSet("attack"));
  Steps(4);  // 0.5 s: the attack has played through
  EXPECT_EQ(animator.currentState(), "Walk");
  Steps(20);
  EXPECT_EQ(animator.currentState(), "Walk");  // one trigger, one attack
  EXPECT_EQ(fired["Bite"], 1);

  // Set where no transition uses it, a trigger waits until one can.
  animator.SetBool("dead", true);
  animator.SetTrigger("attack");
  Steps(1);
  EXPECT_EQ(animator.currentState(), "Die");
  Steps(10);
  EXPECT_EQ(animator.currentState(), "Die");  // the any-state transition does not re-enter Die
  EXPECT_TRUE(animator.IsTriggerSet("attack"));
  animator.ResetTrigger("attack");
  EXPECT_FALSE(animator.IsTriggerSet("attack"));
  EXPECT_EQ(fired["Fall"], 1);
}

TEST_F(AnimAnimatorTest, ConditionsOnNumbersPickTheState) {
  animator.SetFloat("speed", 5.f);
  Steps(1);
  EXPECT_EQ(animator.currentState(), "Run");
  EXPECT_EQ(animator.stateTime(), 0.f);  // a new state starts at 0
  Steps(1);
  EXPECT_EQ(animator.normalizedTime(), 0.25f);
  animator.SetFloat("speed", 3.f);  // not less than 3: stays
  Steps(3);
  EXPECT_EQ(animator.currentState(), "Run");
  EXPECT_EQ(animator.normalizedTime(), 0.f);  // looped once
  animator.SetFloat("speed", 1.f);
  Steps(1);
  EXPECT_EQ(animator.currentState(), "Walk");
}

TEST_F(AnimAnimatorTest, EventsFireOncePerLoopAtTheirTime) {
  Steps(3);  // 0.375 of the first walk loop
  EXPECT_EQ(fired["Step"], 0);
  Steps(1);  // exactly 0.5
  EXPECT_EQ(fired["Step"], 1);
  Steps(7);  // up to 1.375
  EXPECT_EQ(fired["Step"], 1);
  Steps(1);
  EXPECT_EQ(fired["Step"], 2);
  animator.Advance(3.f);  // a long hitch: 1.5 -> 4.5 passes 2.5, 3.5 and 4.5
  EXPECT_EQ(fired["Step"], 5);

  // A state that does not loop holds at its end, and its events do not fire again meanwhile.
  animator.Play("Die");
  Steps(20);
  EXPECT_EQ(fired["Fall"], 1);
  EXPECT_EQ(animator.currentState(), "Die");
  EXPECT_EQ(animator.normalizedTime(), 1.f);
}

TEST_F(AnimAnimatorTest, EventAtZeroFiresOnEntryAndListenersMayChangeState) {
  animator.AddEventListener("Fall", [this] { animator.Play("Walk"); });
  animator.SetBool("dead", true);
  Steps(1);
  EXPECT_EQ(animator.currentState(), "Die");
  EXPECT_EQ(fired["Fall"], 0);
  Steps(1);  // Die's first update: Fall at 0, whose listener sends the wolf walking
  EXPECT_EQ(fired["Fall"], 1);
  EXPECT_EQ(animator.currentState(), "Walk");
  EXPECT_EQ(animator.stateTime(), 0.f);
}

TEST_F(AnimAnimatorTest, RunsOnGameTimeUnlessToldOtherwise) {
  engine.Tick(0.125);
  EXPECT_EQ(animator.stateTime(), 0.125f);
  engine.clock().timeScale = 0.f;
  engine.Tick(0.125);
  EXPECT_EQ(animator.stateTime(), 0.125f);
  animator.updateMode = Animator::UpdateMode::RealTime;
  engine.Tick(0.125);
  EXPECT_EQ(animator.stateTime(), 0.25f);
}

TEST_F(AnimAnimatorTest, BadNamesAndBadDescriptionsAreLoggedAndSafe) {
  LogCapture logs;
  animator.SetTrigger("jump");
  EXPECT_FALSE(animator.GetBool("speed"));  // a float, read as a bool
  EXPECT_FALSE(animator.Play("Fly"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "'jump': no such parameter"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "'speed': it is a float, not a bool"));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "cannot play 'Fly'"));
  EXPECT_EQ(animator.currentState(), "Walk");

  logs.clear();
  AnimatorController broken{
      .parameters = {{"open", Type::Bool}, {"open", Type::Bool}},
      .states = {{"Closed"}, {"Opening", -1.f}},
      .transitions = {{"Closed", "Nowhere", {{"open"}}},
                      {"Closed", "Opening", {{"open", Mode::Greater, 1.f}}},
                      {"Closed", "Opening"},
                      {"Closed", "Opening", {{"open"}}}},
      .events = {{"Opening", 2.f, "Late"}},
      .defaultState = "Ajar",
  };
  EXPECT_TRUE(animator.SetController(broken));
  EXPECT_EQ(logs.errorLines().size(), 7u) << logs.joined(LogLevel::Error);
  EXPECT_EQ(animator.currentState(), "Closed");
  animator.SetBool("open", true);
  Steps(1);
  EXPECT_EQ(animator.currentState(), "Opening");  // only the sound transition is left
  Steps(8);
  EXPECT_EQ(animator.normalizedTime(), 1.f);  // the bad duration became 1 s

  EXPECT_FALSE(animator.SetController(AnimatorController{}));
  EXPECT_EQ(animator.currentState(), "");
  Steps(1);
}

TEST_F(AnimAnimatorTest, ScenarioOpsReachTheParameters) {
  const TypeInfo& type = TypeInfo::Of<Animator>();
  ASSERT_NE(type.op("SetTrigger"), nullptr);
  ASSERT_TRUE(type.op("SetTrigger")->call(&animator, std::vector<Value>{std::string("attack")}).has_value());
  EXPECT_TRUE(animator.IsTriggerSet("attack"));
  animator.SetBool("dead", true);
  EXPECT_EQ(type.op("GetBool")->call(&animator, std::vector<Value>{std::string("dead")}), std::optional<Value>(true));
  Steps(1);
  EXPECT_EQ(type.field("state")->get(&animator), Value{std::string("Die")});
}

}  // namespace
