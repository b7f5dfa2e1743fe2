#include "foundation/GameManager.h"

GameManager& GameManager::Instance() {
  static GameManager instance;  // never destroyed before the last scene
  return instance;
}
