#pragma once
// The few calls the station and the car's fillers make into cash, XP and the quest chain, kept in
// one place so that each has exactly one call site to follow when those managers grow.
namespace stations {

// Takes `cash` off the player's cash (the pump bill).
void ChargeCash(int cash);
// The plain 10-XP reward of a refill that finished no quest.
void RewardXp(int xp);
// Reports quest `questIndex` done when it is active and not completed; false (nothing done) otherwise.
bool CompleteQuestIfRunning(int questIndex);
// A quest has been started in the quest panel.
bool AnyQuestStarted();
// The price of one litre of gasoline: the shop's third maintenance row. Both the pump's cash check
// and the meter's bill read it, so that they cannot disagree.
int GasolinePricePerLitre();

}  // namespace stations

#include "platform/scene/GameObject.h"

namespace stations {
// Shows or hides a scene object that may be missing.
inline void SetShown(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace stations

#include <string>

namespace stations {
// The shared pop-up with its standard buttons: the store button opens the store and hides the
// pop-up, the video button (labelled "100") offers a rewarded video worth 100 cash, okay hides it.
void PopUp(const std::string& message, bool storeButton, bool videoButton);
}  // namespace stations
