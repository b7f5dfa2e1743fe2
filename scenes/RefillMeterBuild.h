#pragma once
// The refuelling dial on screen: a gauge with the target needle and the progress needle, the
// ordered, filled and accuracy read-outs, and the fuel button that is held to pour.
#include "platform/scene/GameObject.h"

class RefuelingManager;
class UIManager;

namespace scenes {

void BuildRefillMeter(eng::GameObject& panels, UIManager& ui, RefuelingManager& meter);

}  // namespace scenes
