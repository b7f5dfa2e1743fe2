#pragma once
// The main menu (scene 0): play behind a loading screen, settings, rate us, more games and privacy.
// The menu has two states, menu and loading; loading cannot be cancelled.
#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

class MainMenuScript : public eng::Component {
 public:
  // Devices with this much system memory or less used to get no load at all; they load anyway now,
  // and the fact is logged.
  static constexpr int kLowMemoryMegabytes = 1200;
  static constexpr float kLoadingDelay = 1.f;     // game seconds before the load starts
  static constexpr float kProgressAtSwitch = 0.9f;  // a background load's progress stops here

  eng::Ref<eng::GameObject> mainMenuPanel, settingsPanel, loadingPanel, MoreGamesPanel;
  eng::Ref<eng::Button> playBtn, settingsBtn, moreGamesBtn, rateUsBtn, PrivacyBtn;
  eng::Ref<eng::Image> loadingBar;
  // Configuration: the store page of the maker's other games and the privacy-policy page.
  std::string moreGamesLink;
  std::string privacyPolicyLink;

  void Start() override;
  void Update() override;

  void PlayGame();
  void SettingsClicked();
  void CloseSettings();
  void RateUs();
  void MoreGames();
  void Privacy_Btn();
  void MoreGamePanelTurnOn();

  bool isLoadingStarted() const { return _isLoadingStarted; }
  const std::shared_ptr<eng::AsyncSceneLoad>& load() const { return _load; }

  static void Reflect(eng::Reflector<MainMenuScript>& r);

 private:
  eng::Routine Loading();
  static void ClickSound();
  static void SetActive(const eng::Ref<eng::GameObject>& go, bool active);

  bool _isBtnPressesd = false;
  std::shared_ptr<eng::AsyncSceneLoad> _load;
  bool _isLoadingStarted = false;
};
