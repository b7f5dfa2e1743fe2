#pragma once
// The camp part of the gameplay scene: the folded camp in the player's hand (hand item 3), the tent
// it puts down (a template with its sleeping camera), the sleep panel's progress bar and text, the
// night count on the day-night clock, the car's "Camping" collider with the camping stretch around
// the gas station, and the throw button that puts down whatever the hand holds.
namespace scenes {

struct GameplayScene;

// After the player, the car, the road and the panels are built.
void BuildCamp(GameplayScene& s);

}  // namespace scenes
