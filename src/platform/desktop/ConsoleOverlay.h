#pragma once
// The developer console in the window: the backquote key opens it over the game; it keeps a line
// being typed, the lines typed before (Up/Down) and what they printed, and draws itself with Dear
// ImGui. What a line does is the caller's (`run`, the scenario language's executor). While it is
// open the window gives it every key, text and pointer event, so nothing typed reaches the game.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>
#include <glm/glm.hpp>

struct ImDrawList;
struct ImFont;

namespace eng {

struct ConsoleEntry {
  enum class Kind { Input, Output, Error };
  Kind kind = Kind::Output;
  std::string text;
};

class ConsoleOverlay {
 public:
  struct Result {
    bool ok = true;
    std::vector<std::string> lines;
    std::vector<std::string> errors;  // printed as errors after `lines` (the game's error log meanwhile)
  };
  using Run = std::function<Result(const std::string& line)>;
  static constexpr std::size_t kMaxEntries = 300;
  static constexpr std::size_t kMaxHistory = 100;

  explicit ConsoleOverlay(Run run) : run_(std::move(run)) {}

  // Whether the event is the key that opens and closes the console.
  static bool IsToggle(const SDL_Event& e);
  bool open() const { return open_; }
  void SetOpen(bool open);
  // The window offers it every event first. `Opened`: the toggle key opened it (the window lets go of
  // what the game held); `Taken`: the event is the console's and must not reach the game (every key,
  // text, pointer and pad input while open); `Passed`: the game's (anything while closed, window
  // events, controllers coming and going).
  enum class Take { Passed, Taken, Opened };
  Take Offer(const SDL_Event& e);
  // An event while open (Offer passes them on): editing keys, text, Enter (the line waits for RunPending), Up/Down (history),
  // Esc (closes). Pointer and other input events are swallowed.
  void HandleEvent(const SDL_Event& e);
  // Runs the line entered since the last call, if any. Between the game's frames: a line may run
  // frames of its own. True when a line ran.
  bool RunPending();

  const std::string& input() const { return input_; }
  std::size_t cursor() const { return cursor_; }
  const std::deque<ConsoleEntry>& entries() const { return entries_; }
  bool busy() const { return running_; }

  // Draws the console along the top of a window of `window` pixels.
  void Draw(ImDrawList& draw, ImFont* font, glm::vec2 window) const;

 private:
  void Submit();
  void Recall(int step);
  void Add(ConsoleEntry::Kind kind, std::string text);

  Run run_;
  bool open_ = false;
  bool running_ = false;
  std::string input_;
  std::size_t cursor_ = 0;  // byte offset into input_, always on a character boundary
  std::vector<std::string> history_;
  std::size_t historyPos_ = 0;  // == history_.size(): the line being typed
  std::string draft_;           // the line being typed while the history is browsed
  std::deque<std::string> pending_;
  std::deque<ConsoleEntry> entries_;
};

}  // namespace eng
