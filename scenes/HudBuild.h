#pragma once
// The playing screen's heads-up display: the gauge card (fuel, engine oil, coolant, distance,
// hunger), the wallet (cash, XP), the buttons along the top, the speed read-out, the aiming read-out
// and the warning texts, each gauge and counter with its icon and label so it reads at a glance.
//
//   HudLayer/Hud/{Gauges/{GasolineBar, EngineOilBar, CoolantBar, MilesText, HungerBar/{Bar, Text}},
//       Wallet/{CoinsText, XPText, XPBar}, RewardedButton, QuestButton, StoreButton, PauseButton,
//       MPHMeter, HitPointInfoText, ...}
//   HintLayer/{LubricantTextPopUp, HungerTextPopUp, AnimalKillText}
//
// Top to bottom at the centre of the screen, so nothing sits on anything else down to a 21:9 screen
// (942 canvas pixels high): the buttons (40-130 from the top), the advert countdown and offer note
// under them, the instruction strip (176-276), the warnings (286-356), the kill note (362-422),
// the crosshair with the aiming read-out beside it.
#include "platform/scene/GameObject.h"
#include "scenes/UiBuild.h"

class UIManager;
class ReferenceManager;

namespace scenes {

// Gauge colours of the playing screen.
inline constexpr glm::vec4 kFuelColor{0.95f, 0.75f, 0.15f, 1.f};
inline constexpr glm::vec4 kOilColor{0.62f, 0.4f, 0.14f, 1.f};
inline constexpr glm::vec4 kCoolantColor{0.2f, 0.6f, 0.95f, 1.f};
inline constexpr glm::vec4 kHungerColor{0.9f, 0.42f, 0.2f, 1.f};
inline constexpr glm::vec4 kXpColor{0.45f, 0.85f, 0.35f, 1.f};
inline constexpr glm::vec4 kCoinColor{1.f, 0.8f, 0.2f, 1.f};

// Top of the instruction strip below the screen's top edge, and its size: clear of the buttons
// above it and, at 4:3, of the gauge card and the wallet on either side.
inline constexpr float kInstructionStripTop = 176.f;
inline constexpr glm::vec2 kInstructionStripSize{880.f, 100.f};

void BuildHud(const ui::UiLayers& layers, ReferenceManager& refs, UIManager& ui);

}  // namespace scenes
