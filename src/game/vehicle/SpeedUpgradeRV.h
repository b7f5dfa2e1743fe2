#pragma once
// The upgrade panel's video buttons: clickable only while a rewarded video is ready.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class SpeedUpgradeRV : public eng::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void ShowRewardedVideo();

  static void Reflect(eng::Reflector<SpeedUpgradeRV>& r) { r.op("ShowRewardedVideo", &SpeedUpgradeRV::ShowRewardedVideo); }
};
