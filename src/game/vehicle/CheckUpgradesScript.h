#pragma once
// The upgrade panel's refresh: level and price texts, the rows of finished kinds hidden, and for each
// open kind either its cash button or its video button, by what the cash covers in the order speed,
// handling, brake.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class CheckUpgradesScript : public eng::Component {
 public:
  int speedCount = 0, handlingCount = 0, brakeCount = 0;  // the stored levels, as last read

  void OnEnable() override;
  void checkingSystemForUpgrading();
  void UpdateLevelText();
  void UpdateCashText();
  void checkCashAvailableForLevelingUp();
  void checkUpgradesLevel();

  static void Reflect(eng::Reflector<CheckUpgradesScript>& r);
};
