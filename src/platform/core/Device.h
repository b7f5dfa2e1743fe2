#pragma once
// What the game asks of the device it runs on: internet reachability, total system memory and
// opening an external link.
//
// Reachability on the desktop is a switch of the platform: reachable unless the app was started
// with --offline (or a test says otherwise). Opening a link is logged, never handed to a shell or a
// browser: links come from scene values and must not turn into commands.
#include <optional>
#include <string_view>

namespace eng {

class Device {
 public:
  static bool IsInternetReachable();
  static void SetInternetReachable(bool reachable);

  // Total system memory in megabytes (from the operating system); 0 when it cannot be read.
  static int SystemMemorySize();
  // Makes SystemMemorySize() report `megabytes` (tests of low-memory devices); nullopt clears it.
  static void OverrideSystemMemorySize(std::optional<int> megabytes);

  // Logs the request to open `url`. Only http and https links are accepted; anything else (empty,
  // other schemes, control characters) is refused with an error line. Returns whether it was accepted.
  static bool OpenURL(std::string_view url);
};

}  // namespace eng
