#pragma once
// Names of the most used settings keys, a thin wrapper of the settings store, and the start-up of the
// gameplay scene's persistent state.
//
// Start-up, once per load of the gameplay scene, in Start with the lowest execution order so that it
// runs before every other component's Start (the car and the level controller read settings there):
//   1. one-time wipe: while "OnlyOneTime" is 0, delete the save file and every setting, then set it 1;
//   2. first-run values while "tutorial" is 0, and "tutorial" = 1;
//   3. "Gas_StationTutorial" = 1 once "GasHasBeenFilled" is 1;
//   4. load the save file into the shop and the quests;
//   5-7. the three car upgrades: write the base value while no upgrade of that kind was ever bought,
//      then apply the stored value to the player car;
//   8. copy the upgrade levels into the car manager;
//   9. report the start of the tutorial to analytics while the walking lesson is not done.
// It runs in Start, not Awake: the save manager makes its key in its own Awake, and every Awake of
// the scene has run before the first Start.
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"

class ConstantsManager : public Singleton<ConstantsManager> {
 public:
  static constexpr int kExecutionOrder = -1000;

  std::string totalCash{PrefKeys::totalCash.key};
  std::string currentXPs{PrefKeys::currentXPs.key};
  std::string totalSecondsPassedInADay{PrefKeys::totalSecondsPassed.key};
  std::string carMiles{PrefKeys::carMiles.key};
  std::string carFuel{PrefKeys::carFuel.key};
  std::string carEngineOil{PrefKeys::carEngineOil.key};
  std::string carCoolent{PrefKeys::carCoolent.key};

  void SetPrefInteger(const std::string& prefName, int value);
  void SetPrefFloat(const std::string& prefName, float value);
  void SetPrefString(const std::string& prefName, const std::string& value);
  // Read with the store's own defaults: 0, 0.0 and the empty string.
  int GetIntegerPref(const std::string& prefName) const;
  float GetFloatPref(const std::string& prefName) const;
  std::string GetStringPref(const std::string& prefName) const;

  // Shows an interstitial unless the advert wrapper already showed its first one. No game code calls
  // it; a scene control may.
  void FirstAd();

  void Start() override;

  static void Reflect(eng::Reflector<ConstantsManager>& r);

 private:
  void ApplyUpgrades();
};
