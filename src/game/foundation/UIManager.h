#pragma once
// Scene references of the user interface: panels, controls, texts, fill bars and tutorial cues.
// The scene sets every field; code only reads them.
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/scene/Object.h"
#include "platform/ui/Ui.h"

class UIManager : public Singleton<UIManager> {
 public:
  using Obj = eng::Ref<eng::GameObject>;
  using TextRef = eng::Ref<eng::Text>;
  using ImageRef = eng::Ref<eng::Image>;

  // Panels.
  Obj pausePanel, settingsPanel, gameOverPanel, weaponSelectionPanel;
  Obj popUpPanel;        // the shared pop-up
  Obj refillMeterPanel;  // the refuelling dial
  Obj instructionPanel;  // the instruction strip (also the advert countdown)
  Obj tutorialUIPanel, tutorialCompletePanel, QuestCompletePanel, QuestCompletePanel_Hunger, QuestPanel, StorePanel,
      CampSleepPanel, Manual_Auto_Panel;

  // Controls.
  Obj joystick, ActionButton, UseButton, FireButton, ThrowButton, WeaponsButton, GetInCarButton, hitPointInfoText,
      hungerBarParent, lubricantTextPopUp, HungerTextPopUp, AutoDriveBtn, QuestButton, StoreButton, ForwardButton,
      ReverseButton, StorBtnNotEnoughPanel, RewardedButton, AdTimer, OfferLoading;

  // Texts.
  TextRef gamePlayCoinsText, StorePlayCoinsText, gamePlayXPText, milesText;
  TextRef MPHMeter;  // speed read-out

  // Fill bars, 0..1.
  ImageRef gasolineFillBar, engineOilFillBar, waterFillBar, xpFillBar;
  ImageRef gasoline_Filler;  // the gasoline can's fill, shown in the shop

  // Tutorial cues.
  Obj JoystickHandAnimObj, JoystickInnerPart, RotationAnimObject, GetOut, NechyWalaArrow, UperWalaPoweUpsPanel,
      FullScreenTouch;

  // Upgrade panel: one entry per kind (speed, handling, brake).
  std::vector<TextRef> UpgradeLevelTexts, CashTexts;
  std::vector<Obj> CashButtons, RVButtons, ParentOfUpgrades;
  Obj LevelUpPanel;
  TextRef LevelUpText;
  Obj LevelUpPanelHandling;
  TextRef LevelUpHandlingText;
  Obj LevelUpPanelBraking;
  TextRef LevelUpBrakingText;

  // Welcome back.
  Obj WelcomeBack_UI;
  TextRef firstLineText;

  // Quest pop-up.
  std::vector<std::string> locked_Imgs, unlocked_Imgs;  // sprite names
  Obj Quest_Pop_Up_Panel;
  TextRef Quest_Text;
  std::vector<eng::Ref<eng::Button>> quest_Btns;

  // Others.
  Obj Gas_Can, _more_Games_Panel, Arrow_Downward;

  static void Reflect(eng::Reflector<UIManager>& r);
};
