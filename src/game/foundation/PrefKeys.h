#pragma once
// Every settings key the game reads or writes, with its type and the value readers assume while the
// key is absent. Use these instead of spelling a key at a call site: the names are case-sensitive
// and several are misspelt on purpose (installed games already hold them that way).
//
//   int cash = Prefs::Get(PrefKeys::totalCash);
//   Prefs::Set(PrefKeys::carFuel, 10.f);
#include <string>
#include <string_view>

struct IntPref {
  std::string_view key;
  int fallback = 0;
};

struct FloatPref {
  std::string_view key;
  float fallback = 0.f;
};

namespace PrefKeys {

// Economy and car state.
inline constexpr IntPref totalCash{"totalCash", 0};
inline constexpr IntPref currentXPs{"currentXPs", 0};
inline constexpr FloatPref totalSecondsPassed{"totalSecondsPassed", 0.f};  // time of day, 0..1 of a day
inline constexpr FloatPref carMiles{"carMiles", 0.f};
inline constexpr FloatPref carFuel{"carFuel", 0.f};
inline constexpr FloatPref carEngineOil{"carEngineOil", 0.f};
inline constexpr FloatPref carCoolent{"carCoolent", 0.f};

// Car upgrades: current values, levels 0..10, and "ever bought one of this kind".
inline constexpr FloatPref SpeedUpgrade{"SpeedUpgrade", 0.f};
inline constexpr FloatPref BrakeUpgrade{"BrakeUpgrade", 0.f};
inline constexpr FloatPref HandlingUpgrade{"HandlingUpgrade", 0.f};
inline constexpr IntPref SpeedCount{"SpeedCount", 0};
inline constexpr IntPref BrakeCount{"BrakeCount", 0};
inline constexpr IntPref HandlingCount{"HandlingCount", 0};
inline constexpr IntPref SpeedFirst{"SpeedFirst", 0};
inline constexpr IntPref BrakeFirst{"BrakeFirst", 0};
inline constexpr IntPref HandlingFirst{"HandlingFirst", 0};
// One flag per bought level; n is the level counter before the purchase (0..9). Default 0.
inline std::string SpeedLevelKey(int n) { return "Level" + std::to_string(n); }
inline std::string BrakeLevelKey(int n) { return "Brake" + std::to_string(n); }
inline std::string HandlingLevelKey(int n) { return "Handling" + std::to_string(n); }

// Road position.
inline constexpr IntPref ChunkId{"ChunkId", 0};
inline constexpr IntPref PatchId{"PatchId", 0};
inline constexpr IntPref PlayerInCar{"PlayerInCar", 0};  // written only

// Tutorial progress and first-time flags.
inline constexpr IntPref OnlyOneTime{"OnlyOneTime", 0};
inline constexpr IntPref tutorial{"tutorial", 0};
inline constexpr IntPref Movement_Tutorial{"Movement_Tutorial", 0};
inline constexpr IntPref Car_Tutorials{"Car_Tutorials", 0};
inline constexpr IntPref Gas_StationTutorial{"Gas_StationTutorial", 0};
inline constexpr IntPref Hunt_Tutorial{"Hunt_Tutorial", 0};
inline constexpr IntPref Quest_Tutorial{"Quest_Tutorial", 0};
inline constexpr IntPref Quest_Tutorial2{"Quest_Tutorial2", 0};
inline constexpr IntPref Quest_Tutorial3{"Quest_Tutorial3", 0};
inline constexpr IntPref Quest_Tutorial4{"Quest_Tutorial4", 0};
inline constexpr IntPref GasHasBeenFilled{"GasHasBeenFilled", 0};
inline constexpr IntPref HunTutorialPart{"HunTutorialPart", 0};
inline constexpr IntPref WeaponBought{"WeaponBought", 0};
inline constexpr IntPref TimerTutorial{"TimerTutorial", 0};
inline constexpr IntPref FirstTime{"FirstTime", 0};
inline constexpr IntPref FirstTimeSpawnCar{"FirstTimeSpawnCar", 0};
inline constexpr IntPref FirstTimeAdShow{"FirstTimeAdShow", 0};
inline constexpr IntPref Upgrades{"Upgrades", 0};
inline constexpr IntPref CarFirstTime{"CarFirstTime", 0};
inline constexpr IntPref AnimalKilled{"AnimalKilled", 0};  // written only

// Quests, camp and welcome-back.
inline constexpr IntPref LiftService{"LiftService", 0};
inline constexpr IntPref Camp_Build{"Camp_Build", 0};
inline constexpr IntPref Slept_In_Camp{"Slept_In_Camp", 0};
inline constexpr IntPref QuestNumberGet{"QuestNumberGet", 0};
// Quest cycles counted toward the review prompt (the key QuestsManager::actualNumberForReview holds).
inline constexpr IntPref QuestCountForReview{"QuestCountForReview", 0};
inline constexpr IntPref WelcomeBack{"WelcomeBack", 0};

// Analytics once-flags: test, set to 1, then send the event.
inline constexpr IntPref Tutorial_Car_Entered{"Tutorial_Car_Entered", 0};
inline constexpr IntPref Car_T_Driving{"Car_T_Driving", 0};
inline constexpr IntPref Tutorial_4_ReahedGasStation{"Tutorial_4_ReahedGasStation", 0};
inline constexpr IntPref Tutorial_6{"Tutorial_6", 0};
inline constexpr IntPref Tutorial_Animal_Kill{"Tutorial_Animal_Kill", 0};
inline constexpr IntPref Tutorial_Meat{"Tutorial_Meat", 0};
inline constexpr IntPref Tutorial_Meat_After_Driving{"Tutorial_Meat_After_Driving", 0};
inline constexpr IntPref Tutorial_Engine_Oil{"Tutorial_Engine_Oil", 0};
inline constexpr IntPref Tutorial_Engine_After_Driving{"Tutorial_Engine_After_Driving", 0};
inline constexpr IntPref Tutorial_Coolant_Oil{"Tutorial_Coolant_Oil", 0};
inline constexpr IntPref Tutorial_Coolant_After_Driving{"Tutorial_Coolant_After_Driving", 0};
inline constexpr IntPref T_Completed_Camp{"T_Completed_Camp", 0};
inline constexpr IntPref T_Completed_Driving_Started{"T_Completed_Driving_Started", 0};

// Sound settings. The menu and the sound manager assume different music volumes while "Music" is
// absent; both readers keep their own.
inline constexpr FloatPref Sounds{"Sounds", 0.5f};
inline constexpr FloatPref Music{"Music", 0.2f};
inline constexpr FloatPref MusicForSoundManager{"Music", 0.5f};
inline constexpr IntPref SoundOffVolume{"SoundOffVolume", 0};

// Graphics setting of the window (main menu settings): quality 0 low, 1 medium, 2 high, and the
// resolution scale of the world's picture (0.5, 0.75 or 1). While absent, the window picks (low on a
// software rasteriser, high on a GPU); the fallbacks here are for reading only.
inline constexpr IntPref GraphicsQuality{"GraphicsQuality", 1};
inline constexpr FloatPref ResolutionScale{"ResolutionScale", 1.f};

// Day-night cycle.
inline constexpr IntPref NightCount{"NightCount", 0};
inline constexpr IntPref CheckNightCount{"CheckNightCount", 0};

// Notifications: written with 1, never read.
inline constexpr IntPref OpenedGameThroughNotification{"OpenedGameThroughNotification", 0};
inline constexpr IntPref rewardednotification{"rewardednotification", 0};
inline constexpr IntPref rewardednotification1{"rewardednotification1", 0};
inline constexpr IntPref generalnotification1{"generalnotification1", 0};

}  // namespace PrefKeys

// What the settings start-up writes on a first run, and the upgrade values it writes while no
// upgrade of that kind was ever bought.
namespace FirstRunValues {
inline constexpr int tutorial = 1;
inline constexpr int currentXPs = 0;
inline constexpr int totalCash = 400;
inline constexpr float carFuel = 4.f;
inline constexpr float carEngineOil = 50.f;
inline constexpr float carCoolent = 40.f;
inline constexpr float totalSecondsPassed = 0.4f;
inline constexpr float SpeedUpgrade = 140.f;
inline constexpr float BrakeUpgrade = 3500.f;
inline constexpr float HandlingUpgrade = 22.f;
}  // namespace FirstRunValues

// The fluids a game over leaves in the store.
namespace GameOverValues {
inline constexpr float carFuel = 10.f;
inline constexpr float carEngineOil = 50.f;
inline constexpr float carCoolent = 40.f;
}  // namespace GameOverValues
