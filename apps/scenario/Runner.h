#pragma once
// Runs scenario commands against a GameHost and reports each expectation on the output stream.
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"

#include "scenario/GameHost.h"
#include "scenario/Resolve.h"
#include "scenario/Script.h"

namespace eng {
class LogCapture;
}

namespace scenario {

struct RunOptions {
  int fps = 60;  // frames of 1/fps seconds
  std::ostream* out = &std::cout;  // "ok ..." / "FAIL ..." and the summary
  std::ostream* err = &std::cerr;  // errors that stop the run
};

struct RunResult {
  int passed = 0;
  int failed = 0;
  bool error = false;  // a command could not run; the run stopped there
  // 0 when every expectation held, 1 when one failed, 2 when the scenario could not run.
  int exitCode() const { return error ? 2 : (failed > 0 ? 1 : 0); }
};

// Whether `got OP want` holds: numbers compare numerically across int and float, == and != on
// floats within 1e-4; absent equals only absent; bools and texts compare only with their own kind.
bool Holds(const eng::Value& got, CompareOp op, const eng::Value& want);
constexpr double kFloatTolerance = 1e-4;

class Runner {
 public:
  static constexpr int kGameplayScene = 1;
  static constexpr int kMenuScene = 0;

  // `logs` must be capturing already when the host was created, so start-up lines count too.
  Runner(GameHost& host, const eng::LogCapture& logs, RunOptions options = {});

  // Runs the commands in order and prints the summary "N passed, N failed". Stops at the first
  // command that cannot run (reported on `err` as "file:line: message"), at `quit`, and when the
  // game itself quits.
  RunResult Run(const Script& script);
  // One command, as a console runs it; false with `error` set when it cannot run.
  bool Execute(const Command& command, std::string* error);
  const RunResult& result() const { return result_; }

  // ---- used by the commands
  GameHost& host() { return host_; }
  const Resolver& resolver() const { return resolver_; }
  Resolver& resolver() { return resolver_; }
  // `let NAME SUBJECT` stores here; `$NAME` reads it back.
  void SetVariable(const std::string& name, eng::Value value) { variables_[name] = std::move(value); }
  // The value operand i stands for: itself, or a variable plus its offset. Throws RunError for a
  // variable never stored (the console checks that only when the line runs) or an offset on a
  // value that is not a number.
  eng::Value ValueOf(const Command& command, std::size_t i) const;
  int fps() const { return options_.fps; }
  double frameSeconds() const { return 1.0 / options_.fps; }
  // Runs whole frames; stops early when the game ends.
  void RunFrames(std::int64_t frames);
  // Loads a scene and runs one frame, so that its components have started.
  void EnterScene(int index);
  void Report(const Command& expect, bool held, const std::string& got);
  // A step that did not do what the script asked (the player could not reach or use something):
  // counted like a failed expectation, "FAIL LINE: TEXT (why)".
  void Fail(const Command& command, const std::string& why);
  // Ends the scenario after the current command; frames still to run in it are skipped.
  void Stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  // Runs after every frame (the demo prints its status lines and keeps real time here).
  std::function<void()> afterFrame;

  // ---- fingers held by press, released by release
  static constexpr int kIgnoredPress = -1;  // the press reached nothing; its release does nothing
  std::optional<int> FingerOn(const eng::GameObject& target) const;
  void AddFinger(eng::GameObject& target, int pointerId);
  void RemoveFinger(const eng::GameObject& target);
  // The lowest pointer id neither held by a script finger nor down in the scene.
  int FreePointerId() const;

 private:
  GameHost& host_;
  Resolver resolver_;
  RunOptions options_;
  RunResult result_;
  bool stopped_ = false;
  struct Finger {
    eng::Ref<eng::GameObject> object;
    int pointerId = kIgnoredPress;
  };
  std::vector<Finger> fingers_;
  std::map<std::string, eng::Value, std::less<>> variables_;
};

}  // namespace scenario
