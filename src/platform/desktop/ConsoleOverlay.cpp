/*
 * Turns SDL events into edits of one input line and runs entered lines later. Offer decides
 * whether an event belongs to the console and hands those that do to HandleEvent, where Enter
 * calls Submit to echo the line and queue it. RunPending takes one queued line per call, passes it
 * to the callback and adds the results to the entries that Draw paints. The cursor is a byte
 * offset, so edits move it by whole UTF-8 characters.
 */
#include "platform/desktop/ConsoleOverlay.h"

#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>

namespace eng {

namespace {

// UTF-8 continuation bytes start with the bits 10: in "é" (C3 A9), A9 & C0 gives 80, but C3 & C0
// gives C0.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Skips back over continuation bytes to a lead byte: from 2 in "é" it passes 1 and returns 0.
std::size_t PrevChar(const std::string& s, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(s[at])) --at;
  return at;
}

std::size_t NextChar(const std::string& s, std::size_t at) {
  if (at >= s.size()) return s.size();
  ++at;
  while (at < s.size() && IsContinuation(s[at])) ++at;
  return at;
}

}  // namespace

// Repeats are ignored, or holding the key would flip the console open and shut. The scancode names
// the key's position, whatever the keyboard layout.
bool ConsoleOverlay::IsToggle(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_GRAVE;
}

ConsoleOverlay::Take ConsoleOverlay::Offer(const SDL_Event& e) {
  if (IsToggle(e)) {
    SetOpen(!open_);
    return open_ ? Take::Opened : Take::Taken;
  }
  if (!open_) return Take::Passed;
  // These pass even while open, so the window can still close, pause and track controllers.
  switch (e.type) {
    case SDL_QUIT:
    case SDL_WINDOWEVENT:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      return Take::Passed;
    default:
      HandleEvent(e);
      return Take::Taken;
  }
}

void ConsoleOverlay::SetOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  // Text events come only while typing is on; off again, a game key never starts an IME.
  if (open) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void ConsoleOverlay::Add(ConsoleEntry::Kind kind, std::string text) {
  entries_.push_back({kind, std::move(text)});
  while (entries_.size() > kMaxEntries) entries_.pop_front();
}

void ConsoleOverlay::Submit() {
  std::string line = input_;
  input_.clear();
  cursor_ = 0;
  draft_.clear();
  // Entering the same line twice running stores it once, but it is still queued to run both times.
  if (!line.empty() && (history_.empty() || history_.back() != line)) {
    history_.push_back(line);
    if (history_.size() > kMaxHistory) history_.erase(history_.begin());
  }
  // Set after the trimming above, so it is one past the newest line even when the oldest was
  // dropped.
  historyPos_ = history_.size();
  Add(ConsoleEntry::Kind::Input, "> " + line);
  if (!line.empty()) pending_.push_back(std::move(line));
}

void ConsoleOverlay::Recall(int step) {
  if (history_.empty()) return;
  if (historyPos_ == history_.size()) draft_ = input_;
  if (step < 0) {
    if (historyPos_ == 0) return;
    --historyPos_;
  } else {
    if (historyPos_ >= history_.size()) return;
    ++historyPos_;
  }
  input_ = historyPos_ == history_.size() ? draft_ : history_[historyPos_];
  cursor_ = input_.size();
}

void ConsoleOverlay::HandleEvent(const SDL_Event& e) {
  if (!open_) return;
  if (e.type == SDL_TEXTINPUT) {
    std::string text = e.text.text;
    // The toggle key's own character follows its key press.
    std::erase(text, '`');
    input_.insert(cursor_, text);
    cursor_ += text.size();
    return;
  }
  if (e.type != SDL_KEYDOWN) return;
  switch (e.key.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: Submit(); break;
    case SDLK_ESCAPE: SetOpen(false); break;
    case SDLK_BACKSPACE:
      if (cursor_ > 0) {
        const std::size_t from = PrevChar(input_, cursor_);
        input_.erase(from, cursor_ - from);
        cursor_ = from;
      }
      break;
    case SDLK_DELETE:
      if (cursor_ < input_.size()) input_.erase(cursor_, NextChar(input_, cursor_) - cursor_);
      break;
    case SDLK_LEFT: cursor_ = PrevChar(input_, cursor_); break;
    case SDLK_RIGHT: cursor_ = NextChar(input_, cursor_); break;
    case SDLK_HOME: cursor_ = 0; break;
    case SDLK_END: cursor_ = input_.size(); break;
    case SDLK_UP: Recall(-1); break;
    case SDLK_DOWN: Recall(1); break;
    default: break;
  }
}

bool ConsoleOverlay::RunPending() {
  if (running_ || pending_.empty()) return false;
  // Taken off the queue before running, because Enter during the run may append to the same queue.
  const std::string line = std::move(pending_.front());
  pending_.pop_front();
  running_ = true;  // a line that runs frames reads events meanwhile; Enter then only queues
  const Result r = run_ ? run_(line) : Result{false, {"no console in this run"}, {}};
  running_ = false;
  for (const std::string& l : r.lines) Add(r.ok ? ConsoleEntry::Kind::Output : ConsoleEntry::Kind::Error, l);
  for (const std::string& l : r.errors) Add(ConsoleEntry::Kind::Error, l);
  return true;
}

void ConsoleOverlay::Draw(ImDrawList& draw, ImFont* font, glm::vec2 window) const {
  if (!font) font = ImGui::GetFont();
  const float size = 20.f;
  const float line = size + 4.f;
  const float pad = 10.f;
  // At 720 pixels high this is 324; below about 213 the minimum of four lines, 96, takes over.
  const float height = std::max(line * 4.f, window.y * 0.45f);
  draw.AddRectFilled({0.f, 0.f}, {window.x, height}, IM_COL32(12, 14, 18, 245));
  draw.AddLine({0.f, height}, {window.x, height}, IM_COL32(90, 170, 255, 255), 2.f);

  // The line being typed, at the bottom, with its cursor.
  const float inputY = height - pad - line;
  const std::string prompt = running_ ? "(running) > " : "> ";
  const std::string shown = prompt + input_;
  draw.AddText(font, size, {pad, inputY}, IM_COL32(255, 255, 255, 255), shown.c_str());
  const std::string beforeCursor = prompt + input_.substr(0, cursor_);
  const float cx = pad + font->CalcTextSizeA(size, 1e9f, 0.f, beforeCursor.c_str()).x;
  draw.AddRectFilled({cx, inputY + 2.f}, {cx + 2.f, inputY + size + 2.f}, IM_COL32(90, 170, 255, 255));

  // What was typed and printed, newest at the bottom; long lines wrap.
  const float wrap = window.x - 2.f * pad;
  float y = inputY - 6.f;
  draw.PushClipRect({0.f, 0.f}, {window.x, inputY - 2.f}, true);
  // Goes from newest to oldest, moving up by each entry's wrapped height before drawing it. It
  // stops once the top edge is reached, so older entries cost nothing.
  for (auto it = entries_.rbegin(); it != entries_.rend() && y > 0.f; ++it) {
    const ImVec2 box = font->CalcTextSizeA(size, 1e9f, wrap, it->text.c_str());
    y -= box.y + 4.f;
    const ImU32 colour = it->kind == ConsoleEntry::Kind::Input   ? IM_COL32(170, 180, 195, 255)
                         : it->kind == ConsoleEntry::Kind::Error ? IM_COL32(255, 120, 110, 255)
                                                                 : IM_COL32(150, 230, 150, 255);
    draw.AddText(font, size, {pad, y}, colour, it->text.c_str(), nullptr, wrap);
  }
  draw.PopClipRect();
}

}  // namespace eng
