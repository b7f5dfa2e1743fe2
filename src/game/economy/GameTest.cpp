/*
 * Start copies isTest onto both its own object and testingObjects.
 */
#include "economy/GameTest.h"

void GameTest::Start() {
  gameObject().SetActive(isTest);
  if (eng::GameObject* objects = testingObjects.get()) objects->SetActive(isTest);
}
