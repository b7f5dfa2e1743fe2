/*
 * Turns a scene index into a load request on the running engine; without an engine the call logs
 * its own name and does nothing.
 */
#include "foundation/PrefsAndLoadingConstants.h"

#include "platform/log/Log.h"

namespace {
eng::Engine* EngineOrLog(const char* what) {
  eng::Engine* e = eng::Engine::Current();
  if (!e) eng::log::Error(std::string(what) + ": no engine is running");
  return e;
}
}  // namespace

void PrefsAndLoadingConstants::LoadNextLevel(int currentSceneNum) {
  if (eng::Engine* e = EngineOrLog("LoadNextLevel")) e->LoadScene(currentSceneNum + 1);
}

// From scene 0 this asks for index -1, which counts as an unknown index.
void PrefsAndLoadingConstants::LoadPreviousScene(int currentSceneNum) {
  if (eng::Engine* e = EngineOrLog("LoadPreviousScene")) e->LoadScene(currentSceneNum - 1);
}

void PrefsAndLoadingConstants::LoadSpecificScene(int currentSceneNum) {
  if (eng::Engine* e = EngineOrLog("LoadSpecificScene")) e->LoadScene(currentSceneNum);
}

std::shared_ptr<eng::AsyncSceneLoad> PrefsAndLoadingConstants::LoadNextLevelwithAsync(int currentScene) {
  eng::Engine* e = EngineOrLog("LoadNextLevelwithAsync");
  // Null tells the caller that no load has begun, so test it before reading progress.
  return e ? e->LoadSceneAsync(currentScene + 1) : nullptr;
}
