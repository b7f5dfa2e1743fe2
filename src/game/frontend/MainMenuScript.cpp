/*
 * Connects the menu's buttons to its panels, links and scene load. Start attaches the listeners
 * and shows the main panel. PlayGame swaps in the loading panel and starts the Loading routine,
 * which waits, requests the next scene and keeps the load handle in _load. Update then reads that
 * handle each frame to fill the bar. Missing buttons, panels and links are logged and passed over,
 * so the rest of the menu keeps working.
 */
#include "frontend/MainMenuScript.h"

#include <algorithm>
#include <string>

#include "foundation/PrefsAndLoadingConstants.h"
#include "frontend/SoundManager.h"
#include "platform/core/Device.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "services/AndroidReviewManager.h"

void MainMenuScript::Start() {
  _isBtnPressesd = false;
  _isLoadingStarted = false;
  // Attaches one member function to one button. A missing button is logged under the name in what,
  // and the remaining buttons are still wired.
  auto wire = [this](const eng::Ref<eng::Button>& button, void (MainMenuScript::*fn)(), const char* what) {
    eng::Button* b = button.get();
    if (!b) {
      eng::log::Error(std::string("MainMenuScript: ") + what + " is not set");
      return;
    }
    // The listener holds a reference that it checks at each click, not a bare this, so a click
    // that comes after the menu is destroyed does nothing.
    eng::Ref<MainMenuScript> self = this;
    b->AddListener([self, fn] {
      if (MainMenuScript* m = self.get()) (m->*fn)();
    });
  };
  wire(playBtn, &MainMenuScript::PlayGame, "playBtn");
  wire(settingsBtn, &MainMenuScript::SettingsClicked, "settingsBtn");
  // This button opens the panel. MoreGames, which opens the configured link, has no button here
  // and is offered as an operation in Reflect.
  wire(moreGamesBtn, &MainMenuScript::MoreGamePanelTurnOn, "moreGamesBtn");
  wire(rateUsBtn, &MainMenuScript::RateUs, "rateUsBtn");
  wire(PrivacyBtn, &MainMenuScript::Privacy_Btn, "PrivacyBtn");
  SetActive(mainMenuPanel, true);
}

void MainMenuScript::Update() {
  if (!_isLoadingStarted || !_load) return;
  // Progress is scaled so that the bar is full at the point where a background load stops: 0.45 /
  // 0.9 fills half, and 0.9 fills all of it. The minimum keeps later progress, up to 1, from
  // overfilling the bar.
  if (eng::Image* bar = loadingBar.get()) bar->fillAmount = std::min(1.f, _load->progress() / kProgressAtSwitch);
}

void MainMenuScript::PlayGame() {
  ClickSound();
  SetActive(mainMenuPanel, false);
  SetActive(loadingPanel, true);
  // The panels have already changed by now; the load itself is requested only after the delay in
  // Loading.
  StartRoutine(Loading());
}

eng::Routine MainMenuScript::Loading() {
  // This waits in game time, so a time scale of zero holds the load back.
  co_await eng::Wait{kLoadingDelay};
  const int memory = eng::Device::SystemMemorySize();
  if (memory <= kLowMemoryMegabytes) {
    eng::log::Debug("MainMenuScript: " + std::to_string(memory) + " MB of system memory; loading anyway");
  }
  eng::Engine* engine = gameObject().engine();
  // The loader is given the index of the scene we are in. Without an engine the menu's own index
  // stands in.
  const int own = engine ? engine->sceneIndex() : PrefsAndLoadingConstants::kMainMenuScene;
  _load = PrefsAndLoadingConstants::LoadNextLevelwithAsync(own);
  if (!_load) eng::log::Error("MainMenuScript: the gameplay scene could not be loaded");
  // Set even when no load was obtained, which is why Update tests _load as well before reading its
  // progress.
  _isLoadingStarted = true;
}

void MainMenuScript::SettingsClicked() {
  ClickSound();
  SetActive(mainMenuPanel, false);
  SetActive(settingsPanel, true);
}

// The reverse of SettingsClicked. Both switch the two panels together, so that one of them is
// showing.
void MainMenuScript::CloseSettings() {
  ClickSound();
  SetActive(settingsPanel, false);
  SetActive(mainMenuPanel, true);
}

void MainMenuScript::RateUs() {
  ClickSound();
  // Without an active review manager the click sound is the only effect.
  if (AndroidReviewManager* review = AndroidReviewManager::Instance()) review->ReviewRequest();
}

void MainMenuScript::MoreGames() {
  ClickSound();
  if (moreGamesLink.empty()) {
    eng::log::Error("MainMenuScript: moreGamesLink is not set");
    return;
  }
  eng::Device::OpenURL(moreGamesLink);
}

void MainMenuScript::Privacy_Btn() {
  ClickSound();
  if (privacyPolicyLink.empty()) {
    eng::log::Error("MainMenuScript: privacyPolicyLink is not set");
    return;
  }
  eng::Device::OpenURL(privacyPolicyLink);
}

// Unlike SettingsClicked, this plays no click sound and leaves the main panel active behind the
// new one.
void MainMenuScript::MoreGamePanelTurnOn() { SetActive(MoreGamesPanel, true); }

void MainMenuScript::ClickSound() {
  // Looked up at each click, so the menu needs no reference to the sound manager and stays silent
  // when there is none.
  if (SoundManager* sound = Singleton<SoundManager>::Instance()) sound->ButtonClickPlay();
}

// The log line does not say which panel is missing, so check all the panel references when it
// appears.
void MainMenuScript::SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (eng::GameObject* g = go.get()) {
    g->SetActive(active);
  } else {
    eng::log::Error("MainMenuScript: a panel is not set");
  }
}

void MainMenuScript::Reflect(eng::Reflector<MainMenuScript>& r) {
  r.field("mainMenuPanel", &MainMenuScript::mainMenuPanel)
      .field("settingsPanel", &MainMenuScript::settingsPanel)
      .field("loadingPanel", &MainMenuScript::loadingPanel)
      .field("MoreGamesPanel", &MainMenuScript::MoreGamesPanel)
      .field("playBtn", &MainMenuScript::playBtn)
      .field("settingsBtn", &MainMenuScript::settingsBtn)
      .field("moreGamesBtn", &MainMenuScript::moreGamesBtn)
      .field("rateUsBtn", &MainMenuScript::rateUsBtn)
      .field("PrivacyBtn", &MainMenuScript::PrivacyBtn)
      .field("loadingBar", &MainMenuScript::loadingBar)
      .field("moreGamesLink", &MainMenuScript::moreGamesLink)
      .field("privacyPolicyLink", &MainMenuScript::privacyPolicyLink)
      .property("_isLoadingStarted", [](const MainMenuScript& m) { return m._isLoadingStarted; })
      .op("PlayGame", &MainMenuScript::PlayGame)
      .op("SettingsClicked", &MainMenuScript::SettingsClicked)
      .op("CloseSettings", &MainMenuScript::CloseSettings)
      .op("RateUs", &MainMenuScript::RateUs)
      .op("MoreGames", &MainMenuScript::MoreGames)
      .op("Privacy_Btn", &MainMenuScript::Privacy_Btn)
      .op("MoreGamePanelTurnOn", &MainMenuScript::MoreGamePanelTurnOn);
}
