#pragma once
// A private Xvfb display for the window tests: the first free display number in a range, started
// and waited for until its socket is there.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

namespace desktop_test {

struct XvfbDisplay {
  pid_t pid = -1;
  std::string name;     // ":N"
  std::string problem;  // why there is no display; empty when it runs
};

// `xvfb` is the server's path; `screen` its screen, e.g. "1280x720x24".
inline XvfbDisplay StartXvfb(const std::string& xvfb, int first, int last, const std::string& screen) {
  namespace fs = std::filesystem;
  XvfbDisplay d;
  for (int n = first; n < last; ++n) {
    if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    d.name = ":" + std::to_string(n);
    std::string args[] = {xvfb, d.name, "-screen", "0", screen, "-nolisten", "tcp"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), args[6].data(), nullptr};
    if (posix_spawn(&d.pid, argv[0], nullptr, nullptr, argv, environ) != 0) d.pid = -1;
    const fs::path sock = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 250 && d.pid > 0 && !fs::exists(sock); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (d.pid > 0 && fs::exists(sock)) return d;
    break;
  }
  d.problem = "Xvfb did not start a display";
  return d;
}

inline void StopXvfb(XvfbDisplay& d) {
  if (d.pid <= 0) return;
  kill(d.pid, SIGTERM);
  waitpid(d.pid, nullptr, 0);
  d.pid = -1;
}

}  // namespace desktop_test
