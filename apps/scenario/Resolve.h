#pragma once
// Reading and writing what scenario names refer to: component fields through the inspector,
// objects by path, their properties, settings, files, logs and analytics events.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/inspect/Value.h"
#include "scenario/Script.h"

namespace eng {
class GameObject;
class LogCapture;
}  // namespace eng

namespace scenario {

class GameHost;

// A scenario step that cannot run (unknown type, field or object, a value of the wrong kind).
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Resolver {
 public:
  static constexpr std::string_view kAnalyticsFile = "analytics.jsonl";

  Resolver(GameHost& host, const eng::LogCapture& logs) : host_(host), logs_(logs) {}

  eng::Value Read(const Name& name) const;
  void Write(const Name& name, const eng::Value& value) const;
  // The object a path names; the `:prop` part, if any, is ignored.
  eng::GameObject& Object(const Name& name) const;
  // As Object, but a path that leads nowhere (no such child, no object of that name, an empty
  // reference) gives null with the reason in `why`. Unknown types and fields still throw.
  eng::GameObject* FindObject(const Name& name, std::string* why) const;
  // `log clear`: log.error and log.debug read only what is logged from now on.
  void ClearLogs();
  // Lines of the data folder's analytics log whose "event" member is `event`.
  std::size_t CountEvents(std::string_view event) const;

 private:
  std::vector<std::string> LogLines(bool errors) const;

  GameHost& host_;
  const eng::LogCapture& logs_;
  std::size_t errorMark_ = 0;
  std::size_t debugMark_ = 0;
};

}  // namespace scenario
