/*
 * Handles one host option per call. The return value tells only whether the option was recognised,
 * so callers must look at error as well.
 */
#include "scenario/CommandLine.h"

#include <cstdint>

namespace scenario {

bool ParseHostOption(std::string_view arg, const std::function<std::optional<std::string_view>()>& next,
                     HostOptions& host, std::string& error) {
  if (arg == "--data-dir") {
    auto v = next();
    if (!v || v->empty()) {
      error = "--data-dir needs a folder";
    } else {
      host.dataDir = std::string(*v);
    }
    return true;
  }
  if (arg == "--seed") {
    auto v = next();
    // A missing value, -1 and 12x all end up as nullopt here.
    auto n = v ? ParseNumber<std::uint64_t>(*v) : std::nullopt;
    if (!n) {
      error = "--seed needs a whole number from 0 to 18446744073709551615";
    } else {
      host.seed = *n;
    }
    return true;
  }
  return false;
}

}  // namespace scenario
