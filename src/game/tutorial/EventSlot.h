#pragma once
// An event slot of a trigger relay: the actions the scene binds to it (calls of other components'
// operations), run in order when it fires.
#include "platform/ui/UiEvent.h"

using EventSlot = eng::UiEvent<>;
