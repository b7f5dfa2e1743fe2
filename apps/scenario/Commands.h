#pragma once
// The table of scenario commands. A command is one entry: its name, its usage line, a parse
// function that checks its arguments before anything runs, and a run function.
#include <span>
#include <string_view>

#include "scenario/Script.h"

namespace scenario {

class Runner;

struct CommandDef {
  std::string_view name;
  std::string_view usage;
  // Reads the words after the command name into `out.operands`; false with args.error() set.
  bool (*parse)(ArgReader& args, Command& out);
  // Throws RunError (Runner.h) when the command cannot run.
  void (*run)(Runner& runner, const Command& command);
};

std::span<const CommandDef> CommandTable();
const CommandDef* FindCommand(std::string_view name);

}  // namespace scenario
