#pragma once
// The developer console's executor: one scenario line at a time against the running game, with
// the same parser, names and commands as scenario files (Script, Resolve, Commands, Runner).
//
// A line that is a name alone (`CarController.speed`, `pref.carFuel`, `ui.GetOut:active`) prints its
// value. Commands that run frames (`wait`, `frames`, `hold`, `joystick`, `walk-to`, `use`, `start`)
// run them here, synchronously: in the window they are frames of its loop, drawn as they go.
// A line that cannot run prints why; nothing it does stops the game.
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/Runner.h"

namespace eng {
class LogCapture;
}

namespace scenario {

class GameHost;

class Console {
 public:
  struct Reply {
    bool ok = true;                  // false: the line could not run, or an expectation failed
    std::vector<std::string> lines;  // what to print under the line
    std::vector<std::string> logged;  // error lines the game logged while it ran
  };

  // `logs` must be capturing; error lines the game logs while a line runs are printed with it.
  Console(GameHost& host, const eng::LogCapture& logs, RunOptions options = {});

  Reply Execute(std::string_view line);
  Runner& runner() { return runner_; }

 private:
  Reply Run(std::string_view line);
  const eng::LogCapture& logs_;
  std::ostringstream out_;  // the runner's "ok ..." / "FAIL ..." lines
  Runner runner_;
  int lineNumber_ = 0;
};

}  // namespace scenario
