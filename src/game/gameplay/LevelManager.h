#pragma once
// Controller of the gameplay scene. This first version only writes the start-up save; the game's
// lifecycle, pause, pop-ups, adverts and the review prompt are added by later work.
#include "foundation/Singleton.h"

class LevelManager : public Singleton<LevelManager> {
 public:
  // Saves the shop and the quests. Callers go on with their next step whatever happens; a failure
  // is logged by the save manager.
  void saveGameInternally();

  // The start-up save. The settings start-up runs earlier in the same frame (lower execution order),
  // so this saves what it loaded, and replaces a damaged file that it kept aside.
  void Start() override;

  static void Reflect(eng::Reflector<LevelManager>& r) {
    r.op("saveGameInternally", &LevelManager::saveGameInternally);
  }
};
