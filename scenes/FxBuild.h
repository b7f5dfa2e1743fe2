#pragma once
// The player car's particle effects: brake smoke under each wheel and the puff where it runs into
// something.
class CarController;

namespace scenes {

void BuildCarEffects(CarController& car);

}  // namespace scenes
