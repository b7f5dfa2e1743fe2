// LevelManager: the quest button and the quest panel.
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"
#include "services/AnalyticsInitialize.h"

namespace {

void Show(eng::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

void Click() {
  if (SoundManager* sound = SoundManager::Instance()) sound->ButtonClickPlay();
}

constexpr glm::vec4 kRowWhite{1.f, 1.f, 1.f, 1.f};
constexpr glm::vec4 kRowGreen{0.f, 1.f, 0.f, 1.f};

// Row i of the panel from quest i's status (done first: a quest both expired and done is done).
void RefreshRow(eng::GameObject& row, const QuestStatus& s) {
  eng::GameObject* start = row.child(3);
  eng::GameObject* label = row.child(4);
  eng::Text* text = label ? label->GetComponent<eng::Text>() : nullptr;
  const auto state = [&](const char* t) {
    if (text && t) text->text = t;
    Show(label, t != nullptr || false);
  };
  glm::vec4 color = kRowWhite;
  if (s.isCompleted) {
    Show(start, false), state("COMPLETED");
  } else if (s.isStarted) {
    color = kRowGreen;
    Show(start, false), state("STARTED");
  } else if (s.isActive) {
    color = kRowGreen;
    Show(start, true), Show(label, false);
  } else if (s.isExpired) {
    Show(start, false), state("Coming Soon");
  } else {
    Show(start, false), Show(label, false);
  }
  if (auto* image = row.GetComponent<eng::Image>()) image->color = color;
}

}  // namespace

void LevelManager::OnQuestBtn() {
  onQuestClick = true;
  onQuest = true;
}

void LevelManager::OnQuestBtnClick() {
  UIManager* ui = _UIManager.get();
  if (!ui || !ui->QuestPanel) {
    eng::log::Error("LevelManager: the scene has no quest panel");
    return;
  }
  TutorialsManager* tutorials = TutorialsManager::Instance();
  QuestsManager* quests = QuestsManager::Instance();
  if (tutorials) Show(tutorials->QuestHandInteractionButton.get(), false);
  if (ui->NechyWalaArrow && ui->NechyWalaArrow->activeInHierarchy()) ui->NechyWalaArrow->SetActive(false);
  // The slow-down before the panel may have raised the brakes; give the car back its bought torque.
  if (CarManager* cars = CarManager::Instance()) cars->RestoreUpgradeBrakeTorque();
  if (tutorials) Show(tutorials->Quest_CutOut.get(), false);

  // The tutorial hands its pointing over from the quest button to the start button of the row it
  // is teaching. A hand shows only while its quest waits to be started, and the close button goes
  // only while a hand shows the way on: a panel with neither would hold the player for good.
  if (tutorials && quests) {
    const auto q = [quests](std::size_t i) { return i < quests->Quest.size() && quests->Quest[i]; };
    tutorials->HideQuestRowHands();
    bool pointing = false;
    const auto pointAt = [&](int quest) {
      if (!quests->LessonStartAhead(quest)) return false;
      tutorials->HideQuestRowHands();
      Show(tutorials->QuestRowHand(quest), true);
      return pointing = true;
    };
    const auto handOver = [&](int quest) {
      if (pointAt(quest)) Show(tutorials->Quest_CloseBtn.get(), false);
      Show(tutorials->QuestHandInteractionButton.get(), false);
      if (CarManager* cars = CarManager::Instance()) cars->Stop_Quest_Tutorial();
      Show(tutorials->Quest_CutOut.get(), false);
      Show(ui->StoreButton.get(), true);
      tutorials->OverlayWhenInCar = false;
    };
    if (Prefs::Get(PrefKeys::Quest_Tutorial) == 0 && q(0)) {
      Show(tutorials->close_Btn.get(), false);
      Show(tutorials->QuestHandInteractionButton.get(), false);
      pointAt(QuestIndex::Refuel);
      Show(tutorials->Quest_CutOut.get(), false);
      Show(ui->StoreButton.get(), true);
      tutorials->OverlayWhenInCar = false;
    }
    if (Prefs::Get(PrefKeys::Gas_StationTutorial) == 0 && q(0)) {
      Show(tutorials->Quest_CutOut.get(), false);
      Show(ui->StoreButton.get(), true);
      if (eng::GameObject* strip = ui->instructionPanel.get()) {
        if (auto* image = strip->GetComponent<eng::Image>()) image->color = quests->stripColour;
        Show(strip->child(0), true);
      }
      if (ui->MPHMeter) ui->MPHMeter->gameObject().SetActive(true);
    }
    if (Prefs::Get(PrefKeys::Hunt_Tutorial) == 0 && q(1) && quests->hungerOnetime) handOver(QuestIndex::Hunt);
    if (Prefs::Get(PrefKeys::Quest_Tutorial2) == 0 && q(2) && quests->EngineOnetime) handOver(QuestIndex::EngineOil);
    if (Prefs::Get(PrefKeys::Quest_Tutorial3) == 0 && q(3) && quests->CoolantOnetime) handOver(QuestIndex::Coolant);
    if (Prefs::Get(PrefKeys::Quest_Tutorial4) == 0 && q(4)) {
      handOver(QuestIndex::Camp);
      quests->Hungry = quests->EngineOil = quests->Coolant = false;
    }
    if (!pointing) Show(tutorials->Quest_CloseBtn.get(), true);
  }

  // Rows from the statuses; a row past the scene's quests is a fault of the scene data.
  ReferenceManager* refs = _referenceManager ? _referenceManager.get() : ReferenceManager::Instance();
  if (eng::RectTransform* content = refs ? refs->questContentParent.get() : nullptr; content && quests) {
    eng::GameObject& parent = content->gameObject();
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
      if (i >= quests->Quests.size()) {
        eng::log::Error("LevelManager: quest row " + std::to_string(i) + " has no quest (the scene has " +
                        std::to_string(quests->Quests.size()) + "); the row is left as it is");
        break;
      }
      RefreshRow(*parent.child(i), quests->Quests[i].questStatus);
    }
  }

  Click();
  TogglePlayerControlUI(false, false, true);
  ui->QuestPanel->SetActive(true);
  if (Prefs::Get(PrefKeys::Car_Tutorials) == 0 && tutorials) {
    if (eng::Button* gas = tutorials->Acceleration_Rcc_Button.get()) gas->interactable = false;
  }
  if (Prefs::Get(PrefKeys::Quest_Tutorial4) == 0 && Prefs::Get(PrefKeys::Quest_Tutorial3) == 1) {
    SendAnalyticsEvent("Tutorial_9_TaskListClicked");
  }
}

void LevelManager::OnQuestCloseBtnClick() {
  onQuest = false;
  Click();
  TogglePlayerControlUI(true, true, false);
  UIManager* ui = _UIManager.get();
  if (ui) Show(ui->QuestPanel.get(), false);
  // Whichever way the panel went, its hands go with it; the next opening decides afresh.
  if (TutorialsManager* tutorials = TutorialsManager::Instance()) tutorials->HideQuestRowHands();
  EventAds = true;
  CheckIfAdvertisementTime();
  if (!isPlayerInCar) return;
  ShowUpgradeHint();
}
