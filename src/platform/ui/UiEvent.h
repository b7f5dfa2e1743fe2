#pragma once
// A list of listeners for a UI event (a click, a changed value).
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class UiEvent {
 public:
  UiEvent() = default;
  // Listeners are code bound to the original object: a copy of a template starts with none and is
  // wired by whoever makes it.
  UiEvent(const UiEvent&) {}
  UiEvent& operator=(const UiEvent&) { return *this; }
  UiEvent(UiEvent&&) noexcept = default;
  UiEvent& operator=(UiEvent&&) noexcept = default;

  void AddListener(std::function<void(Args...)> fn) {
    if (fn) listeners_.push_back(std::move(fn));
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    // A listener may re-wire the event (a shared pop-up taking new callbacks): call a copy.
    auto calls = listeners_;
    for (auto& fn : calls) fn(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace eng
