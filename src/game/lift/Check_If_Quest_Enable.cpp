/*
 * Watches a stop's trigger zone: the "Pick" collider coming in is reported to the level, and the
 * green marker is lit whenever the zone is enabled.
 */
#include "lift/Check_If_Quest_Enable.h"

#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "world/WorldContacts.h"

void Check_If_Quest_Enable::OnEnable() {
  if (eng::GameObject* light = Green_Light_Off.get(); light && !light->activeSelf()) light->SetActive(true);
}

void Check_If_Quest_Enable::OnTriggerEnter(eng::Collider& other) {
  if (!world::IsTagged(other, "Pick")) return;
  if (LevelManager* level = LevelManager::Instance()) level->StopEntered(*this);
}

void Check_If_Quest_Enable::HideGreenLightSoon() {
  // The marker is looked up again when the delay ends, so one that has gone by then is simply
  // skipped.
  Invoke("Green_Light_Off", 0.2f, [this] {
    if (eng::GameObject* light = Green_Light_Off.get()) light->SetActive(false);
  });
}

void Check_If_Quest_Enable::Reflect(eng::Reflector<Check_If_Quest_Enable>& r) {
  using C = Check_If_Quest_Enable;
  r.field("_bus_Candidates", &C::_bus_Candidates)
      .field("Green_Light_Off", &C::Green_Light_Off)
      .field("_Hurdle_Point", &C::_Hurdle_Point)
      .field("dropped", &C::dropped);
}
