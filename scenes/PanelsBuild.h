#pragma once
// The gameplay scene's play-state panels and the controller's own helpers: the pause panel and its
// settings page, the game-over panel, the shared pop-up, the welcome-back banner, the more-games
// panel and the pause button, each button wired to the LevelManager operation it triggers; and the
// instruction strip's manager and the UI lesson's handler.
//
// Buttons call the scene's live LevelManager when clicked, so they never hold on to a manager of an
// earlier load.
#include "platform/scene/GameObject.h"
#include "scenes/MainMenuScene.h"

class UIManager;
class ReferenceManager;
class LevelManager;

namespace scenes {

// PausePanel (ResumeButton, HomeButton, RestartButton, SettingsButton, MoreGamesButton),
// SettingsPanel (SoundButton, MusicButton, BackButton), GameOverPanel (HomeButton, RestartButton).
void BuildPlayStatePanels(eng::GameObject& canvas, UIManager& ui);
// PopUpPanel: child 1 the frame; in it child 0 the message, child 1 the button row (okay, store,
// video; the video button's child 0 is its label, child 1 its icon), child 2 the video hint.
void BuildPopUp(eng::GameObject& canvas, UIManager& ui);
// WelcomeBack: child 0 a button that closes it, an intro/outro animation, the first line text.
void BuildWelcomeBack(eng::GameObject& canvas, UIManager& ui);
// The more-games list on `panel` (the main menu's and the pause panel's): a MoreGamesHandler over
// a row of tiles under "Content", copied from the hidden "GameRowTemplate" when the panel first shows.
MoreGamesHandler& BuildMoreGamesList(eng::GameObject& panel, const std::vector<GameInfo>& games);
// MoreGamesPanel: the main menu's list of the maker's other games (a MoreGamesHandler fills it when
// the panel first shows), the store page button and the close button.
void BuildMoreGames(eng::GameObject& canvas, UIManager& ui, const MainMenuValues& menu = DefaultMainMenuValues());
// The HUD's pause button.
void BuildPauseButton(eng::GameObject& hud);
// InstructionManager and TutorialHandler under the managers; the controller's scene references.
void BuildLevelHelpers(eng::GameObject& managers, LevelManager& level, UIManager& ui, ReferenceManager& refs);

}  // namespace scenes
