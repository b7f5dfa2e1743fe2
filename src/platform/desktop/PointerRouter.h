#pragma once
// Mouse and touch events to the UI's EventSystem: presses on the UI go to it (several fingers at
// once, press-and-hold included); drags that start on empty screen turn the view instead, as a
// phone's look area does.
#include <map>

#include <SDL2/SDL_events.h>
#include <glm/glm.hpp>

namespace eng {

class EventSystem;
class TouchControls;

class PointerRouter {
 public:
  // `windowSize` in window units. True when the event was a pointer event.
  bool HandleEvent(const SDL_Event& e, EventSystem& events, TouchControls& controls, glm::vec2 windowSize,
                   float lookDegreesPerPixel);
  // Focus lost: fingers and buttons let go without clicking.
  void CancelAll(EventSystem& events);
  std::size_t fingersDown() const { return fingers_.size(); }

 private:
  enum class Role { Ui, Look };
  struct Press {
    Role role = Role::Ui;
    glm::vec2 last{0.f};
  };
  void Down(int id, glm::vec2 p, EventSystem& events);
  void Move(int id, glm::vec2 p, EventSystem& events, TouchControls& controls, float degPerPixel);
  void Up(int id, glm::vec2 p, EventSystem& events);
  int FingerId(SDL_FingerID f, bool create);

  std::map<SDL_FingerID, int> fingers_;
  std::map<int, Press> presses_;
};

}  // namespace eng
