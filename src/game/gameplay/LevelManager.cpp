#include "gameplay/LevelManager.h"

#include "foundation/SaveAndLoadDataManager.h"
#include "platform/log/Log.h"

void LevelManager::saveGameInternally() {
  if (SaveAndLoadDataManager* saves = SaveAndLoadDataManager::Instance()) {
    saves->SaveData(std::string(SaveAndLoadDataManager::kGameSaveName));
  } else {
    eng::log::Error("LevelManager: the scene has no SaveAndLoadDataManager; the game was not saved");
  }
}

void LevelManager::Start() { saveGameInternally(); }
