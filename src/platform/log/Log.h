#pragma once
// The engine's two logs: a debug log for tracing and an error log for failures.
// Both go to stderr by default; a LogCapture collects lines for tests and the scenario runner.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Error };

namespace log {
void Debug(std::string_view message);
void Error(std::string_view message);
// Whether lines are also echoed to stderr (on by default).
void SetEchoToStderr(bool echo);
}  // namespace log

// Collects every line logged while it lives, from any thread. Captures nest; each sees all lines.
// debugLines() and errorLines() are for reading once no other thread logs.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& debugLines() const { return debug_; }
  const std::vector<std::string>& errorLines() const { return error_; }
  std::string joined(LogLevel level) const;  // lines separated by '\n'
  bool contains(LogLevel level, std::string_view text) const;
  void clear();

 private:
  friend struct LogSinks;
  std::vector<std::string> debug_;
  std::vector<std::string> error_;
};

}  // namespace eng
