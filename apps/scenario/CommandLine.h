#pragma once
// Pieces of command-line parsing that the headless runner and the window share.
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "scenario/GameHost.h"

namespace scenario {

// The whole text as a number of type T, or nullopt.
template <class T>
std::optional<T> ParseNumber(std::string_view s) {
  T v{};
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// The options every app takes: --data-dir DIR and --seed N. Returns false when `arg` is not one of
// them; otherwise true, with `error` set when its value is unusable. `next` takes the option's value.
bool ParseHostOption(std::string_view arg, const std::function<std::optional<std::string_view>()>& next,
                     HostOptions& host, std::string& error);

}  // namespace scenario
