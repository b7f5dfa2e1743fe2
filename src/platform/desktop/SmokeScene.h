#pragma once
// A small drivable scene built only from platform parts (road, forest, fences, a station, a car and a
// phone-style HUD), for checking the window, the renderer and the UI by eye and for the render bench.
// It is a debug aid, reachable with `trailmoor --smoke`, not part of the game.
namespace eng {

class Engine;

inline constexpr int kSmokeSceneIndex = 90;

struct SmokeOptions {
  bool autoDrive = true;  // the car keeps moving with no input
  bool night = false;     // dark sky, headlights on
  float startZ = 0.f;     // how far down the road the car starts (the station is at 140)
};

// Registers the scene under kSmokeSceneIndex.
void RegisterSmokeScene(Engine& engine, SmokeOptions options = {});

}  // namespace eng
