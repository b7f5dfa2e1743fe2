#pragma once
// The main menu (index 0): play behind a loading screen, the settings switches, rate us, more games
// and privacy, and the persistent canvas with the no-internet notice. Also builds the sound board
// that each scene carries.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "frontend/MoreGamesHandler.h"
#include "platform/scene/Engine.h"

class SoundManager;
class VolumeMenuScript;

namespace scenes {

// The menu's tunable values, in one place.
struct MainMenuValues {
  std::string moreGamesLink = "https://trailmoor.example/more-games";
  std::string privacyPolicyLink = "https://trailmoor.example/privacy";
  std::vector<GameInfo> moreGames = {
      {"Trailmoor Trucks", "button", "https://trailmoor.example/games/trucks"},
      {"Trailmoor Rally", "button", "https://trailmoor.example/games/rally"},
  };
  float spinnerSpeed = 90.f;  // degrees per second of the loading spinner
};

const MainMenuValues& DefaultMainMenuValues();

void BuildMainMenuScene(eng::Engine& engine, const MainMenuValues& values = DefaultMainMenuValues());

// A SoundManager under `parent` with its sources (music and effects kept in line with the settings
// by AudioPause) and the synthesised clips. `carMixerParameter` names the mixer volume the car's
// sounds go through ("" for none).
SoundManager& BuildSoundManager(eng::GameObject& parent, const std::string& carMixerParameter = "");

// The sound and music switches of a settings panel (on/off button pairs driven by a
// VolumeMenuScript on `settings`), the sound switch at `at` and the music one below it.
VolumeMenuScript& BuildSoundSwitches(eng::GameObject& settings, glm::vec2 at);

}  // namespace scenes
