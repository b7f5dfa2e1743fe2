#pragma once
// The description an Animator runs: parameters, states with durations, transitions on parameter
// conditions, and events at a normalized time of a state. Plain data, written by scene builders:
//
//   AnimatorController door{
//       .parameters = {{"open", AnimatorParameterType::Bool}},
//       .states = {{"Closed"}, {"Opening", 0.8f}, {"Open"}, {"Closing", 0.8f}},
//       .transitions = {{"Closed", "Opening", {{"open"}}},
//                       {"Opening", "Open", {}, true},          // when Opening has played through
//                       {"Open", "Closing", {{"open", AnimatorConditionMode::IfNot}}},
//                       {"Closing", "Closed", {}, true}},
//       .events = {{"Opening", 0.9f, "Latch"}},
//   };
#include <string>
#include <vector>

namespace eng {

enum class AnimatorParameterType : std::uint8_t { Bool, Int, Float, Trigger };
// If/IfNot test bools and triggers; the comparisons test ints and floats against the threshold.
enum class AnimatorConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name{};
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0.f;  // bools and triggers: non-zero is set
};

struct AnimatorState {
  std::string name{};
  float duration = 1.f;  // seconds at speed 1; normalized time 1 is the end
  bool loop = false;     // a looping state repeats (its events fire once per loop); others hold at 1
  float speed = 1.f;
};

struct AnimatorCondition {
  std::string parameter{};
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.f;
};

// From "*": from any state (checked before the current state's own transitions, never to itself).
// A transition with exit time also waits for the state's normalized time (for loops, counted over
// all loops so far); one without exit time needs at least one condition. Triggers in the conditions
// are consumed when the transition is taken.
struct AnimatorTransition {
  std::string from{};
  std::string to{};
  std::vector<AnimatorCondition> conditions{};
  bool hasExitTime = false;
  float exitTime = 1.f;
};

struct AnimatorEvent {
  std::string state{};
  float normalizedTime = 0.f;  // 0..1
  std::string name{};
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters{};
  std::vector<AnimatorState> states{};
  std::vector<AnimatorTransition> transitions{};
  std::vector<AnimatorEvent> events{};
  std::string defaultState{};  // empty: the first state
};

}  // namespace eng
