// Pause and resume, the shared pop-up and the welcome-back banner of the gameplay controller.
#include <cmath>
#include <exception>
#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAnimation.h"
#include "services/AdManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

// A null object is skipped, so callers can pass an optional scene reference without testing it
// first.
void SetActive(eng::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

// The result may be null, so callers test it and go on without sound.
SoundManager* Sound() { return SoundManager::Instance(); }

// Null comes back both for a missing object and for one without a Button, so a child lookup can be
// passed straight in.
eng::Button* ButtonOf(eng::GameObject* go) { return go ? go->GetComponent<eng::Button>() : nullptr; }

// Binds one click action with its value to a pop-up button and shows it; earlier actions are dropped.
void Bind(eng::GameObject* buttonObject, const LevelManager::PopUpAction& action, int value) {
  eng::Button* button = ButtonOf(buttonObject);
  if (!button) {
    eng::log::Error("LevelManager: a pop-up button is missing from the pop-up panel");
    return;
  }
  button->RemoveAllListeners();
  // The lambda copies the action and its value. The action is a reference to a parameter of
  // conFigurePopupPanel, which is gone by the time the player clicks; capturing it by reference
  // would dangle.
  button->AddListener([action, value] { action(value); });
  buttonObject->SetActive(true);
}

}  // namespace

// ------------------------------------------------------------------ pause

void LevelManager::onPauseClick() {
  // The car manager's slow-down routine sees onPause, brakes a moving car and then opens the panel.
  onPause = true;
  onPauseBtnClick = true;
}

// Opens the pause panel: the hint arrow goes, the music changes and the driving controls give way
// to the panel. OnResumeBtnClick undoes this, and its call to ShowUpgradeHint can bring the arrow
// back.
void LevelManager::OnPauseBtnClick() {
  UIManager* ui = _UIManager.get();
  if (ui && ui->NechyWalaArrow && ui->NechyWalaArrow->activeSelf()) ui->NechyWalaArrow->SetActive(false);

  // The slow-down routine may have raised the brakes; give the car back its bought brake torque.
  if (CarManager* cars = CarManager::Instance()) cars->RestoreUpgradeBrakeTorque();
  if (SoundManager* sound = Sound()) {
    sound->GameBackgroundMusicPlay();
    sound->ButtonClickPlay();
  }
  // OnResumeBtnClick passes the exact opposite of these three values; change the two calls
  // together.
  TogglePlayerControlUI(false, false, true);
  // Every way into the pause panel marks it open, so the car sounds are left alone while it shows.
  onPauseBtnClick = true;
  if (ui) {
    SetActive(ui->pausePanel.get(), true);
  } else {
    eng::log::Error("LevelManager: the scene has no UIManager; the pause panel cannot be shown");
  }
  // Skipped while ForPauseMenuAdIfNotEvent is up, because OnResumeBtnClick then takes the branch
  // for that flag and doesn't look at EventAds.
  if (!ForPauseMenuAdIfNotEvent) EventAds = true;
}

void LevelManager::OnResumeBtnClick() {
  onPauseBtnClick = false;
  if (SoundManager* sound = Sound()) {
    // The music on resume depends on where the player is: the in-car music when seated, otherwise
    // the same background music the pause panel plays.
    if (isPlayerInCar) {
      sound->InSideCarMusicPlay();
    } else {
      sound->GameBackgroundMusicPlay();
    }
    sound->ButtonClickPlay();
  }
  TogglePlayerControlUI(true, true, false);
  UIManager* ui = _UIManager.get();
  if (ui) SetActive(ui->pausePanel.get(), false);

  // The countdown already promised an advert at this pause: do not show one now.
  if (ForPauseMenuAdIfNotEvent) {
    ForPauseMenuAdIfNotEvent = false;
  } else if (!EventAds) {
    // Reached only with both flags down. OnPauseBtnClick raises EventAds whenever
    // ForPauseMenuAdIfNotEvent is down, so one of the two must have been lowered while the panel
    // was open.
    CheckIfAdvertisementTime();
    ForPauseMenuAdIfNotEvent = false;
  }

  if (isPlayerInCar && ui) ShowUpgradeHint();
}

// ------------------------------------------------------------------ the shared pop-up

void LevelManager::conFigurePopupPanel(const std::string& _massageToShow, PopUpAction storeButton,
                                       bool canShowStoreButton, int storeButtonValue, PopUpAction videoButton,
                                       bool canShowvideoButton, int videoButtonValue, PopUpAction okayButton,
                                       bool canShowokayButton, int okayButtonValue, const std::string& _amount) {
  // The widgets are found by child position, not by name. Child 1 of the panel is the frame, which
  // holds message, button row and hint in that order; the row holds okay, store and video.
  // Reordering the scene objects breaks this lookup.
  UIManager* ui = _UIManager.get();
  eng::GameObject* popUp = ui ? ui->popUpPanel.get() : nullptr;
  eng::GameObject* frame = popUp ? popUp->child(1) : nullptr;
  eng::GameObject* message = frame ? frame->child(0) : nullptr;
  eng::GameObject* row = frame ? frame->child(1) : nullptr;
  eng::GameObject* hint = frame ? frame->child(2) : nullptr;
  eng::GameObject* okay = row ? row->child(0) : nullptr;
  eng::GameObject* store = row ? row->child(1) : nullptr;
  eng::GameObject* video = row ? row->child(2) : nullptr;
  // All lookups are checked before anything changes, so an incomplete panel is left as it was. A
  // missing popUp makes these pointers null too, which is why popUp can be used below without its
  // own test.
  if (!message || !okay || !store || !video || !hint) {
    eng::log::Error("LevelManager: the pop-up panel lacks its frame, message or buttons; \"" + _massageToShow +
                    "\" not shown");
    return;
  }

  // The panel is shared, so the hint and all three buttons are hidden first. Otherwise a button
  // from the previous message could stay visible with its old action.
  hint->SetActive(false);
  if (eng::Text* text = message->GetComponent<eng::Text>()) text->text = _massageToShow;
  okay->SetActive(false);
  store->SetActive(false);
  video->SetActive(false);

  // A button needs both its flag and a non-empty action; with either missing it stays hidden.
  if (canShowStoreButton && storeButton) Bind(store, storeButton, storeButtonValue);
  if (canShowokayButton && okayButton) Bind(okay, okayButton, okayButtonValue);
  if (canShowvideoButton && videoButton) {
    Bind(video, videoButton, videoButtonValue);
    // An empty amount leaves the label's present text alone.
    if (!_amount.empty()) {
      eng::GameObject* label = video->child(0);
      if (eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr) text->text = _amount;
    }
    const bool ready = isRewardVideoAvilable();
    // Greyed without a video, yet still a button: a cash offer then pays as a rescue after the same
    // wait (LevelManagerAds.cpp), so a player with no fuel and no cash is never stuck.
    if (eng::Button* button = ButtonOf(video)) button->interactable = true;
    eng::GameObject* icon = video->child(1);
    if (eng::Image* image = icon ? icon->GetComponent<eng::Image>() : nullptr) {
      // The tint is the only thing readiness changes: full white when a video is loaded, otherwise
      // about 0.78 grey at roughly half opacity.
      image->color = ready ? glm::vec4(1.f, 1.f, 1.f, 1.f) : glm::vec4(200.f / 255.f, 200.f / 255.f, 200.f / 255.f,
                                                                         128.f / 255.f);
    }
    hint->SetActive(true);
  }

  popUp->SetActive(true);
  if (SoundManager* sound = Sound()) sound->ErrorSoundPlay();
}

// Forwards every argument unchanged, so a repair message follows the same rules as the shared
// pop-up.
void LevelManager::conFigurePopupPanelForRepairing(const std::string& m, PopUpAction s, bool cs, int sv, PopUpAction v,
                                                   bool cv, int vv, PopUpAction o, bool co, int ov,
                                                   const std::string& a) {
  conFigurePopupPanel(m, std::move(s), cs, sv, std::move(v), cv, vv, std::move(o), co, ov, a);
}

// A missing AdManager and a thrown std::exception both count as no video, so building the pop-up
// carries on either way.
bool LevelManager::isRewardVideoAvilable() const {
  try {
    const AdManager* ads = AdManager::Instance();
    if (!ads) {
      eng::log::Debug("LevelManager: no advert wrapper; no rewarded video");
      return false;
    }
    return ads->isRewardedVideoLoaded();
  } catch (const std::exception& e) {
    eng::log::Error(std::string("LevelManager: asking for a rewarded video failed: ") + e.what());
    return false;
  }
}

// ------------------------------------------------------------------ welcome back

void LevelManager::Set_Welcome_Back_UI() {
  UIManager* ui = _UIManager.get();
  if (!ui || !ui->WelcomeBack_UI) {
    eng::log::Error("LevelManager: the scene has no welcome-back banner");
    return;
  }
  // Reloads the member from the saved value, so the banner text below shows the stored distance.
  miles = Prefs::Get(PrefKeys::carMiles);
  if (eng::UiAnimation* anim = ui->WelcomeBack_UI->GetComponent<eng::UiAnimation>()) {
    anim->PlayIntro();
  } else {
    ui->WelcomeBack_UI->SetActive(true);
  }
  // Off_WelcomeBack disables this button, so it has to be enabled again each time the banner is
  // shown.
  if (eng::Button* button = ButtonOf(ui->WelcomeBack_UI->child(0))) button->interactable = true;
  if (eng::Text* text = ui->firstLineText.get()) {
    // Rounds to the nearest whole mile, halves away from zero: 12.5 reads as 13.
    const long rounded = std::lround(static_cast<double>(miles));
    text->text = "You have traveled " + std::to_string(rounded) + " miles, Continue driving to reach the";
  }
}

void LevelManager::Off_WelcomeBack() {
  UIManager* ui = _UIManager.get();
  eng::GameObject* banner = ui ? ui->WelcomeBack_UI.get() : nullptr;
  if (!banner) return;
  // Disabled before the outro starts, so a second press can't start the closing again while the
  // banner is still visible.
  if (eng::Button* button = ButtonOf(banner->child(0))) button->interactable = false;
  if (eng::UiAnimation* anim = banner->GetComponent<eng::UiAnimation>()) {
    eng::Ref<eng::GameObject> keep(banner);
    // The banner is hidden only from the outro's callback; hiding it at once would cut the
    // animation off. The callback holds its own Ref and tests it before use.
    anim->PlayOutro([keep] {
      if (eng::GameObject* b = keep.get()) b->SetActive(false);
    });
  } else {
    banner->SetActive(false);
  }
}

// Hides the banner at once, without the outro, and leaves its button as it is.
void LevelManager::Reset_Welcome_Back_UI() {
  UIManager* ui = _UIManager.get();
  if (ui) SetActive(ui->WelcomeBack_UI.get(), false);
}

void LevelManager::More_Games_Panel_Open() {
  UIManager* ui = _UIManager.get();
  if (!ui || !ui->_more_Games_Panel) {
    eng::log::Error("LevelManager: the scene has no more-games panel");
    return;
  }
  ui->_more_Games_Panel->SetActive(true);
}
