/*
 * Sends each logged line to stderr and to the captures alive at that moment. Debug and Error both
 * go through LogSinks::write, while a LogCapture adds itself to the shared list when constructed
 * and removes itself when destroyed. One mutex guards the list, the echo flag and the captured
 * lines.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace eng {

// Lines may come from more than one thread (the drawing thread, start-up work); each is written whole.
struct LogSinks {
  // The statics sit inside functions so that they are built on first use, even when another file's
  // static initialiser logs. The mutex is not recursive: code that holds it must not log.
  static std::mutex& lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> c;
    return c;
  }
  static bool& echo() {
    static bool e = true;
    return e;
  }
  static void write(LogLevel level, std::string_view message) {
    const std::lock_guard<std::mutex> hold(lock());
    if (echo()) {
      // The length is passed explicitly because a string_view need not end in a null character.
      std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "[error] " : "[debug] ",
                   static_cast<int>(message.size()), message.data());
    }
    for (LogCapture* c : captures()) {
      (level == LogLevel::Error ? c->error_ : c->debug_).emplace_back(message);
    }
  }
};

namespace log {
void Debug(std::string_view message) { LogSinks::write(LogLevel::Debug, message); }
void Error(std::string_view message) { LogSinks::write(LogLevel::Error, message); }
void SetEchoToStderr(bool echo) {
  const std::lock_guard<std::mutex> hold(LogSinks::lock());
  LogSinks::echo() = echo;
}
}  // namespace log

LogCapture::LogCapture() {
  const std::lock_guard<std::mutex> hold(LogSinks::lock());
  LogSinks::captures().push_back(this);
}
LogCapture::~LogCapture() {
  const std::lock_guard<std::mutex> hold(LogSinks::lock());
  auto& c = LogSinks::captures();
  // Removal goes by address, so captures may end in any order.
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::string LogCapture::joined(LogLevel level) const {
  const std::lock_guard<std::mutex> hold(LogSinks::lock());
  const auto& lines = level == LogLevel::Error ? error_ : debug_;
  std::string out;
  for (const auto& l : lines) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
  const std::lock_guard<std::mutex> hold(LogSinks::lock());
  const auto& lines = level == LogLevel::Error ? error_ : debug_;
  // An empty text matches as soon as there is one line.
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void LogCapture::clear() {
  // Empties this capture only; others keep their copies.
  const std::lock_guard<std::mutex> hold(LogSinks::lock());
  debug_.clear();
  error_.clear();
}

}  // namespace eng
