#pragma once
// Scenario commands and subjects of the local services: the advert provider's behaviour, runs of
// real time, and the notification schedule.
#include <string_view>

#include "platform/inspect/Value.h"
#include "scenario/Commands.h"

namespace eng {
class Engine;
}

namespace scenario {

inline constexpr std::string_view kAdsUsage =
    "ads rewarded|interstitial [load=S|fail|none] [show=ok|fail] [earn=true|false] [length=S] [close=auto|tap]";
bool ParseAds(ArgReader& args, Command& out);
void RunAds(Runner& runner, const Command& command);
bool ParseAdvanceReal(ArgReader& args, Command& out);
void RunAdvanceReal(Runner& runner, const Command& command);

// `notification.count`, `notification.N.text`, `notification.N.days` (N from 0).
eng::Value ReadNotification(eng::Engine& engine, std::string_view member);

}  // namespace scenario
