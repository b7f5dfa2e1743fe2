#pragma once
// Runs an AnimatorController on an object: parameter values, the current state and its time, the
// transitions and the events. Game code reads the state and normalized time to pose things (a door's
// angle, a hand's reach) and listens to events for the moments that matter (an animal's bite lands).
//
// Each update: the state's time advances (game time, or real time with UpdateMode::RealTime),
// events passed over fire, then at most one transition is taken. A new state starts at time 0 and
// its events at 0 fire on its first update.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/scene/GameObject.h"

namespace eng {

class Animator : public Component {
 public:
  enum class UpdateMode : std::uint8_t { GameTime, RealTime };

  Animator() = default;
  // Copies (objects made from a template) keep the controller and values, not the listeners, which
  // belong to the original's game code.
  Animator(const Animator& other);

  UpdateMode updateMode = UpdateMode::GameTime;
  float speed = 1.f;

  // Checks and takes the description (bad entries are logged and left out), resets the parameters
  // to their defaults and enters the default state. False when no state is usable.
  bool SetController(const AnimatorController& controller);
  bool hasController() const { return compiled_ != nullptr; }

  // Unknown names and wrong types are logged and read as false / 0.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInt(std::string_view name, int value);
  int GetInt(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // Jumps to a state (time 0). False and logged for an unknown state.
  bool Play(std::string_view state);

  // Empty without a controller.
  const std::string& currentState() const;
  bool IsInState(std::string_view state) const { return currentState() == state; }
  // 0..1 through the current state (looping states wrap each loop).
  float normalizedTime() const;
  // Seconds spent in the current state.
  float stateTime() const { return static_cast<float>(time_); }

  void AddEventListener(std::string event, std::function<void()> fn);
  // Room for `more` listeners beyond those there now, so adding them later takes no memory.
  void ReserveEventListeners(std::size_t more) { listeners_.reserve(listeners_.size() + more); }
  void RemoveEventListeners(std::string_view event);

  // Advances by `dt` seconds; Update calls it with the frame's delta.
  void Advance(float dt);
  void Update() override;

  static void Reflect(Reflector<Animator>& r);

 private:
  struct Compiled;
  struct Param {
    bool b = false;
    int i = 0;
    float f = 0.f;
  };
  std::string Who() const;
  int FindParam(std::string_view name, AnimatorParameterType type, const char* action) const;
  void Enter(int state);
  void FireEvents(double from, double to);
  bool TakeTransition(double normalized);
  void Fire(const std::string& event);

  std::shared_ptr<const Compiled> compiled_;
  std::vector<Param> values_;
  int state_ = -1;
  double time_ = 0.0;
  double eventCursor_ = 0.0;  // normalized time up to which events have fired
  std::uint64_t entries_ = 0;  // counts state entries, so an event listener's Play is noticed
  std::vector<std::pair<std::string, std::function<void()>>> listeners_;
};

}  // namespace eng
