#include "scenes/MainMenuScene.h"
#include "scenes/PanelsBuild.h"

#include <string>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "frontend/MoreGamesHandler.h"
#include "frontend/SoundManager.h"
#include "platform/core/Device.h"
#include "platform/input/ControlTarget.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/UiAnimation.h"
#include "scenes/UiBuild.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialHandler.h"

namespace scenes {

namespace {

using eng::GameObject;
using namespace ui;

// A click on `button` runs `op` on the scene's LevelManager.
void Wire(eng::Button& button, void (LevelManager::*op)()) {
  const std::string name = button.gameObject().name;
  button.AddListener([op, name] {
    if (LevelManager* level = LevelManager::Instance()) {
      (level->*op)();
    } else {
      eng::log::Error("Button " + name + ": the scene has no LevelManager");
    }
  });
}

eng::Button& WiredButton(GameObject& parent, std::string name, std::string label, glm::vec2 pos,
                         void (LevelManager::*op)()) {
  eng::Button& b = Button(parent, std::move(name), std::move(label), pos);
  Wire(b, op);
  return b;
}

}  // namespace

void BuildPlayStatePanels(GameObject& canvas, UIManager& ui) {
  GameObject& pause = Panel(canvas, "PausePanel", "PAUSED");
  WiredButton(pause, "ResumeButton", "RESUME", {0.f, 120.f}, &LevelManager::OnResumeBtnClick)
      .gameObject()
      .AddComponent<eng::ControlTarget>()
      .control = eng::controls::kPause;  // the pause key resumes from here
  WiredButton(pause, "HomeButton", "HOME", {0.f, 0.f}, &LevelManager::OnHomeBtnClick);
  WiredButton(pause, "RestartButton", "RESTART", {0.f, -120.f}, &LevelManager::OnRestartBtnClick);
  WiredButton(pause, "SettingsButton", "SETTINGS", {0.f, -240.f}, &LevelManager::OnSettingsBtnClick);
  WiredButton(pause, "MoreGamesButton", "MORE GAMES", {0.f, -360.f}, &LevelManager::More_Games_Panel_Open);
  ui.pausePanel = &pause;

  GameObject& settings = Panel(canvas, "SettingsPanel", "SETTINGS");
  BuildSoundSwitches(settings, {-420.f, 100.f});
  WiredButton(settings, "BackButton", "BACK", {-420.f, -200.f}, &LevelManager::OnSettingsBackBtnClick);
  KeyHints(settings, kKeyHintsTop);
  ui.settingsPanel = &settings;

  GameObject& gameOver = Panel(canvas, "GameOverPanel", "GAME OVER");
  WiredButton(gameOver, "HomeButton", "HOME", {-150.f, -100.f}, &LevelManager::OnHomeBtnClick);
  WiredButton(gameOver, "RestartButton", "RESTART", {150.f, -100.f}, &LevelManager::OnRestartBtnClick);
  ui.gameOverPanel = &gameOver;
}

void BuildPopUp(GameObject& canvas, UIManager& ui) {
  GameObject& popUp = Panel(canvas, "PopUpPanel", "");
  AddImage(Stretched(popUp, "Shade"), {0.f, 0.f, 0.f, 0.4f});  // child 0
  GameObject& frame = Element(popUp, "Frame", {0.f, 0.f}, {1100.f, 560.f});
  AddImage(frame, {0.15f, 0.16f, 0.2f, 1.f});
  Label(frame, "Message", "", {0.f, 110.f}, {1000.f, 220.f}, kCenter, 44.f);
  GameObject& buttons = Element(frame, "Buttons", {0.f, -150.f}, {1000.f, 120.f});
  // The actions are bound by whoever opens the pop-up; until then the buttons stay hidden.
  Button(buttons, "OkayButton", "OK", {-330.f, 0.f}).gameObject().SetActive(false);
  Button(buttons, "StoreButton", "STORE", {0.f, 0.f}).gameObject().SetActive(false);
  GameObject& video = Button(buttons, "VideoButton", "WATCH", {330.f, 0.f}).gameObject();
  AddImage(Element(video, "Icon", {-20.f, 0.f}, {60.f, 60.f}, kRight), kWhite, "video_icon");
  video.SetActive(false);
  GameObject& hint = Label(frame, "VideoHint", "Watch a video", {330.f, -240.f}, {300.f, 50.f}, kCenter, 28.f)
                         .gameObject();
  hint.SetActive(false);
  ui.popUpPanel = &popUp;
}

void BuildWelcomeBack(GameObject& canvas, UIManager& ui) {
  // Low in the middle of the screen, between the steering buttons and under the crosshair: clear
  // of the pause button, the instruction strip and the warnings, and of the driving and on-foot
  // buttons down to a 4:3 screen.
  GameObject& welcome = Element(canvas, "WelcomeBack", {0.f, 140.f}, {780.f, 170.f}, kBottom);
  AddImage(welcome, kPanelColor, "panel");
  // The whole banner is its close button (child 0), drawn under the texts.
  GameObject& close = Stretched(welcome, "CloseButton");
  AddImage(close, {0.f, 0.f, 0.f, 0.f});
  Wire(close.AddComponent<eng::Button>(), &LevelManager::Off_WelcomeBack);
  // One sentence over two texts: the same size, the second line right under the first's wrap.
  ui.firstLineText = &Label(welcome, "FirstLine", "", {0.f, 18.f}, {740.f, 80.f}, kCenter, 30.f);
  Label(welcome, "SecondLine", "destination! Keep the trip going.", {0.f, -42.f}, {740.f, 40.f}, kCenter, 30.f);
  eng::UiAnimation& anim = welcome.AddComponent<eng::UiAnimation>();
  anim.move = true;
  anim.hiddenOffset = {0.f, -400.f};  // slides up from below the screen
  anim.scale = false;
  welcome.SetActive(false);
  ui.WelcomeBack_UI = &welcome;
}

MoreGamesHandler& BuildMoreGamesList(GameObject& panel, const std::vector<GameInfo>& games) {
  auto& handler = panel.AddComponent<MoreGamesHandler>();
  handler._gamesForAndroid = games;
  handler.moreGamePanel = &panel;
  GameObject& holder = Element(panel, "Content", {0.f, 60.f}, {900.f, 500.f});
  holder.AddComponent<eng::HorizontalLayout>().spacing = 60.f;
  handler.contentHolder = &holder;
  // The row template sits outside the content holder, hidden; rows are copies of it, side by side,
  // each a tile with the game's picture and its name on it.
  eng::Button& row = Button(panel, "GameRowTemplate", "", {0.f, 0.f}, {340.f, 220.f});
  AddText(Stretched(row.gameObject(), "Name"), "", 36.f).raycastTarget = false;
  row.gameObject().SetActive(false);
  handler.moreGameTemplate = &row.gameObject();
  return handler;
}

void BuildMoreGames(GameObject& canvas, UIManager& ui, const MainMenuValues& menu) {
  GameObject& panel = Panel(canvas, "MoreGamesPanel", "MORE GAMES");
  MoreGamesHandler& handler = BuildMoreGamesList(panel, menu.moreGames);
  const std::string storePage = menu.moreGamesLink;
  Button(panel, "StorePageButton", "ALL GAMES", {-150.f, -330.f}).AddListener([storePage] {
    if (SoundManager* sound = SoundManager::Instance()) sound->ButtonClickPlay();
    eng::Device::OpenURL(storePage);
  });
  eng::Ref<MoreGamesHandler> self(&handler);
  Button(panel, "CloseButton", "CLOSE", {150.f, -330.f}).AddListener([self] {
    if (MoreGamesHandler* h = self.get()) h->ClosePanel();
  });
  ui._more_Games_Panel = &panel;
}

void BuildPauseButton(GameObject& hud) {
  eng::Button& pause = Button(hud, "PauseButton", "", {0.f, -40.f}, {90.f, 90.f}, kTop);
  GameObject& icon = Element(pause.gameObject(), "Icon", {0.f, 0.f}, {50.f, 50.f});
  AddImage(icon, kWhite, "icon_pause").raycastTarget = false;
  Wire(pause, &LevelManager::onPauseClick);
  pause.gameObject().AddComponent<eng::ControlTarget>().control = eng::controls::kPause;
}

void BuildLevelHelpers(GameObject& managers, LevelManager& level, UIManager& ui, ReferenceManager& refs) {
  managers.CreateChild("InstructionManager").AddComponent<InstructionManager>();
  managers.CreateChild("TutorialHandler").AddComponent<TutorialHandler>();
  level._UIManager = &ui;
  level._referenceManager = &refs;
}

}  // namespace scenes
