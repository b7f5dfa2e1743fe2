/*
 * Answers device queries from two process-wide values, the reachability switch and an optional
 * memory override, and from the operating system. Link requests are checked and logged, and
 * nothing is launched.
 */
#include "platform/core/Device.h"

#include <unistd.h>

#include <string>

#include "platform/log/Log.h"

namespace eng {

namespace {
bool g_reachable = true;
std::optional<int> g_memoryOverride;

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}
}  // namespace

bool Device::IsInternetReachable() { return g_reachable; }

void Device::SetInternetReachable(bool reachable) {
  if (reachable != g_reachable) {
    log::Debug(reachable ? "Device: internet reachable" : "Device: internet not reachable");
  }
  g_reachable = reachable;
}

int Device::SystemMemorySize() {
  if (g_memoryOverride) return *g_memoryOverride;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) {
    log::Error("Device: cannot read the system memory size");
    return 0;
  }
  // Multiplied as long long so the byte count does not overflow where long is 32 bits. 2097152
  // pages of 4096 bytes give 8192.
  return static_cast<int>((static_cast<long long>(pages) * pageSize) / (1024LL * 1024LL));
}

void Device::OverrideSystemMemorySize(std::optional<int> megabytes) { g_memoryOverride = megabytes; }

bool Device::OpenURL(std::string_view url) {
  // A copy for the refusal messages: cut to 200 bytes, with control characters masked so a link
  // cannot break up the log line.
  std::string shown(url.substr(0, 200));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (!(StartsWith(url, "https://") || StartsWith(url, "http://"))) {
    log::Error("Device: refusing to open link '" + shown + "': not an http(s) link");
    return false;
  }
  for (char c : url) {
    // Without the unsigned cast, UTF-8 bytes from 0x80 up could be negative and be refused as
    // control characters.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      log::Error("Device: refusing to open link '" + shown + "': it contains spaces or control characters");
      return false;
    }
  }
  log::Debug("Device: open link " + std::string(url));
  return true;
}

}  // namespace eng
