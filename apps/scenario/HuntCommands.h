#pragma once
// Scenario commands of the hunt: damage an object as a weapon or the car would, and fire the
// player's current weapon.
#include <span>

#include "scenario/Commands.h"

namespace scenario {

std::span<const CommandDef> HuntCommands();

}  // namespace scenario
