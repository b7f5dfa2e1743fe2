/*
 * Fills the button references once in Awake and afterwards answers from the buttons' own live
 * state, keeping no copy. A button that was neither set nor found counts as not pressed and is
 * passed over on release.
 */
#include "platform/vehicle/DriveButtons.h"

#include <string_view>

namespace eng {

namespace {

// Searches depth first. A child with the right name but no DriveButton does not end the search,
// which goes on below it and then to its siblings.
DriveButton* FindByName(const GameObject& root, std::string_view name) {
  for (const auto& child : root.children()) {
    if (child->name == name) {
      if (DriveButton* b = child->GetComponent<DriveButton>()) return b;
    }
    if (DriveButton* b = FindByName(*child, name)) return b;
  }
  return nullptr;
}

}  // namespace

bool DriveButtons::Held(const Ref<DriveButton>& b) {
  const DriveButton* p = b.get();
  return p && p->pressing;
}

// Each button's record of its key is left alone, so a key that is still down does not press again
// until it is let go.
void DriveButtons::ReleaseAll() {
  for (const Ref<DriveButton>* b : {&gasButton, &brakeButton, &leftButton, &rightButton}) {
    if (DriveButton* p = b->get()) {
      p->pressing = false;
      p->input = 0.f;
    }
  }
}

void DriveButtons::Awake() {
  struct Slot {
    Ref<DriveButton>* button;
    std::string_view name;
  };
  for (const Slot& s : {Slot{&gasButton, "Gas"}, Slot{&brakeButton, "Brake"}, Slot{&leftButton, "Left"},
                        Slot{&rightButton, "Right"}}) {
    if (!*s.button) *s.button = FindByName(gameObject(), s.name);
  }
}

void DriveButtons::Reflect(Reflector<DriveButtons>& r) {
  r.field("gasButton", &DriveButtons::gasButton)
      .field("brakeButton", &DriveButtons::brakeButton)
      .field("leftButton", &DriveButtons::leftButton)
      .field("rightButton", &DriveButtons::rightButton)
      .property("gasPressed", [](const DriveButtons& d) { return d.gasPressed(); })
      .property("brakePressed", [](const DriveButtons& d) { return d.brakePressed(); })
      .property("leftPressed", [](const DriveButtons& d) { return d.leftPressed(); })
      .property("rightPressed", [](const DriveButtons& d) { return d.rightPressed(); })
      .op("ReleaseAll", &DriveButtons::ReleaseAll);
}

}  // namespace eng
