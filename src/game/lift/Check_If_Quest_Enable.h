#pragma once
// A hitch-hiker stop's trigger zone. The car's "Pick" collider entering it asks the level for a
// pick-up or, with passengers aboard, a drop here.
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

class Bus_Candidates_List;

class Check_If_Quest_Enable : public eng::Component {
 public:
  eng::Ref<Bus_Candidates_List> _bus_Candidates;
  eng::Ref<eng::GameObject> Green_Light_Off;  // the stop's green marker
  bool _Hurdle_Point = false;                  // a pick-up happened here
  bool dropped = false;                        // a drop happened here

  // The marker comes back whenever the zone opens again, so a reused chunk's stop is marked anew.
  void OnEnable() override;
  void OnTriggerEnter(eng::Collider& other) override;
  // The marker goes 0.2 s after the car came in.
  void HideGreenLightSoon();

  static void Reflect(eng::Reflector<Check_If_Quest_Enable>& r);
};
