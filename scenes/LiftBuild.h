#pragma once
// The hitch-hiker lift in the gameplay scene: the animated hitch-hiker figures the road's bus stops
// are filled with, their seated models, and the car's anchors for the pick-up and drop scenes (the
// scene camera, the driver's waving hand, the walk points round the car, the seats).
#include <glm/glm.hpp>

#include "platform/scene/GameObject.h"

class Bus_Candidates_List;
class CarController;
class CarManager;
class LevelManager;

namespace scenes {

// Kinds of hitch-hiker, each in its own clothes; a figure and its seated model share the kind.
inline constexpr int kHitchHikerKinds = 3;

// A standing hitch-hiker of that kind under `parent`: animator, limbs, look target (child 0).
eng::GameObject& HitchHiker(eng::GameObject& parent, int kind, glm::vec3 localPosition, float yawDegrees);

// Fills a bus stop: `figures` hitch-hikers under `people`, the stop's zone under `stop` and the camera
// spot, wired into the stop's Bus_Candidates_List.
Bus_Candidates_List& FitBusStop(eng::GameObject& stop, eng::GameObject& people, int figures);

// The car's lift anchors, the scene camera and the seated-model templates.
void BuildLift(eng::GameObject& root, CarController& car, CarManager& cars, LevelManager& level);

}  // namespace scenes
