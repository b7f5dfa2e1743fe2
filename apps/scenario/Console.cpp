/*
 * Runs typed lines one at a time against a live game and collects what each prints. Execute wraps
 * Run, turning exceptions into refused replies and adding the error log lines that appeared
 * meanwhile. Run either reads a lone name or parses the line and hands it to the runner, whose
 * output goes to a string stream emptied before each command.
 */
#include "scenario/Console.h"

#include <exception>

#include "platform/log/Log.h"
#include "scenario/Commands.h"

namespace scenario {
namespace {

scenario::Console::Reply Refused(std::string why) {
  scenario::Console::Reply r;
  r.ok = false;
  r.lines.push_back(std::move(why));
  return r;
}

RunOptions Captured(RunOptions options, std::ostream& out) {
  options.out = &out;
  options.err = &out;
  return options;
}

}  // namespace

Console::Console(GameHost& host, const eng::LogCapture& logs, RunOptions options)
    : logs_(logs), runner_(host, logs, Captured(options, out_)) {}

Console::Reply Console::Execute(std::string_view line) {
  // Marks where this line's errors begin, so older ones are not repeated in the reply.
  const std::size_t errorsBefore = logs_.errorLines().size();
  Reply reply;
  try {
    reply = Run(line);
  } catch (const std::exception& e) {
    // Nothing typed here may take the game down: an unexpected failure is a printed error too.
    reply = Refused(std::string("error: ") + e.what());
  }
  const auto& errors = logs_.errorLines();
  for (std::size_t i = errorsBefore; i < errors.size(); ++i) reply.logged.push_back("log: " + errors[i]);
  return reply;
}

Console::Reply Console::Run(std::string_view line) {
  ++lineNumber_;
  if (runner_.stopped() || runner_.host().ended()) return Refused("the game has ended");
  std::size_t codeEnd = 0;
  std::string error;
  const auto tokens = Lex(line, &codeEnd, &error);
  if (!tokens) return Refused(error);
  if (tokens->empty()) return {};

  // A name alone reads it.
  const Token& head = tokens->front();
  // A command name wins over a field of the same name.
  if (tokens->size() == 1 && !head.quoted && !FindCommand(head.text)) {
    std::string why;
    if (auto name = ParseName(head.text, &why)) {
      try {
        Reply r;
        r.lines.push_back(name->text + " = " + eng::ToText(runner_.resolver().Read(*name)));
        return r;
      } catch (const RunError& e) {
        return Refused(e.what());
      }
    }
  }

  LineResult parsed = ParseLine(line, lineNumber_);
  if (parsed.error) return Refused(*parsed.error);
  if (!parsed.command) return {};
  // The count runs on across lines, so only a rise tells that this line failed.
  const int failedBefore = runner_.result().failed;
  out_.str({});
  // Replacing the text leaves the stream's state flags alone; this resets them.
  out_.clear();
  std::string runError;
  const bool ran = runner_.Execute(*parsed.command, &runError);
  Reply reply;
  std::istringstream printed(out_.str());
  for (std::string l; std::getline(printed, l);) {
    if (!l.empty()) reply.lines.push_back(l);
  }
  if (!ran) {
    reply.ok = false;
    reply.lines.push_back(runError);
  } else if (runner_.result().failed > failedBefore) {
    reply.ok = false;
  } else if (reply.lines.empty()) {
    reply.lines.push_back("done");
  }
  return reply;
}

}  // namespace scenario
