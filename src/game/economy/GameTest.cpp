#include "economy/GameTest.h"

#include "economy/EconomyManager.h"

void GameTest::Start() {
  gameObject().SetActive(isTest);
  if (eng::GameObject* objects = testingObjects.get()) objects->SetActive(isTest);
}

void GameTest::AddXP100() {
  if (EconomyManager* economy = EconomyManager::Instance()) economy->AddXP(100);
}

void GameTest::AddCash100() {
  if (EconomyManager* economy = EconomyManager::Instance()) economy->AddCash(100);
}
