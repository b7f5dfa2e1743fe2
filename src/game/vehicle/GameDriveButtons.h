#pragma once
// The tutorial's say over the DriveButtons panel on the same object: the gas pedal appears only once
// the car lesson is done (the lesson brings it in itself), and the steering arrows come back as soon
// as the first quest lesson is reached, whatever hid them.
#include "platform/vehicle/DriveButtons.h"

class GameDriveButtons : public eng::Component {
 public:
  // The panel whose buttons are shown or hidden; the DriveButtons on this object when not set.
  eng::Ref<eng::DriveButtons> panel;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  static void Reflect(eng::Reflector<GameDriveButtons>& r);
};
