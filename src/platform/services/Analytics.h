#pragma once
// The analytics service: a local sink that keeps one JSON line per event,
//   {"event":"NAME","time":UNIX_SECONDS}
// in analytics.jsonl in the data folder.
//
// Logging an event only appends to a buffer in memory. The buffer is handed to a writer thread
// about once a second of real time, and flushed to the file (waiting for the write) when the
// application pauses or quits and when the log goes away, so a frame never waits on the disk and
// a killed game loses at most about the last second of events.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/scene/Engine.h"

namespace eng {

class AnalyticsLog {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";
  // No path: events are counted and dropped (a scene without a data folder).
  explicit AnalyticsLog(std::optional<std::filesystem::path> path);
  ~AnalyticsLog();
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;

  void Log(std::string_view name);
  // Once a frame with real seconds: hands the buffer over once flushInterval has passed.
  void Tick(double realSeconds);
  // Writes everything logged so far and waits for it. False when the file cannot be written (logged).
  bool Flush();
  std::uint64_t eventCount() const { return events_; }
  double flushInterval = 1.0;

  // name as a JSON string with its quotes, appended to out (invalid UTF-8 becomes U+FFFD).
  static void AppendJsonString(std::string& out, std::string_view name);

 private:
  void HandOver();  // caller holds mu_
  void WriterLoop();

  std::optional<std::filesystem::path> path_;
  std::string front_;  // main thread appends here
  std::uint64_t events_ = 0;
  double lastHandOver_ = 0.0;

  std::mutex mu_;
  std::condition_variable cv_;
  std::string back_;  // the writer's, under mu_
  bool writing_ = false;
  bool stop_ = false;
  bool failed_ = false;
  std::uint64_t handed_ = 0, written_ = 0;
  int fd_ = -1;
  std::thread writer_;
};

// The engine's analytics service (created on first use): the log in the engine's data folder,
// ticked by the frame and flushed at pause and quit; and the dependency check of the client.
class AnalyticsService : public EngineSystem {
 public:
  explicit AnalyticsService(Engine& engine);
  static AnalyticsService& Of(Engine& engine) { return engine.system<AnalyticsService>(); }

  void LogEvent(std::string_view name) { log_.Log(name); }
  bool Flush() { return log_.Flush(); }
  // Lines of that event in the file, after writing out what is pending (tests, the scenario runner).
  std::size_t CountLogged(std::string_view name);
  AnalyticsLog& log() { return log_; }

  // Answers "available" after dependencyDelay real seconds, on a frame.
  void CheckDependencies(std::function<void(std::string_view status)> done);
  double dependencyDelay = 0.2;
  std::string dependencyStatus = "Available";  // settable, for tests of an unavailable service
  void SetCollectionEnabled(bool on) { collecting_ = on; }
  bool collectionEnabled() const { return collecting_; }

  void Frame() override;

 private:
  Engine& engine_;
  AnalyticsLog log_;
  std::function<void(std::string_view)> check_;
  double checkDue_ = 0.0;
  bool collecting_ = false;
  bool wasPaused_ = false, wasQuit_ = false;
};

}  // namespace eng
