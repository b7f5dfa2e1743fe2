// The quest panel in the tutorial's quest lessons (refuel, hunt, engine oil, coolant, camp): when
// the player opens it on a lesson's offer, one hand, and only that lesson's, points at the start
// button of that quest's row, on the screen, and the panel's close button is gone until the quest
// is started; starting it takes the hand away and brings the close button back, and a panel opened
// with nothing to start always has its close button.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTree.h"
#include "quests/QuestsManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"

namespace {

using eng::GameObject;

const QuestStatus kOffered{true, false, false, false};
const QuestStatus kExpired{false, false, false, true};
const QuestStatus kDone{true, true, true, false};

// A lesson as the tutorial reaches it: the keys its earlier steps wrote, and what the pacing
// routine and the timers raise before the offer.
struct Lesson {
  const char* name;
  int quest;
  eng::Ref<GameObject> TutorialsManager::*hand;
  int station, huntKey, tutorial2, tutorial3;  // Gas_StationTutorial (and Quest_Tutorial), Hunt_Tutorial, ...2, ...3
  bool night;
};
void PrintTo(const Lesson& l, std::ostream* os) { *os << l.name; }

const Lesson kLessons[] = {
    {"refuel", 0, &TutorialsManager::QuestGo1Hand, 0, 0, 0, 0, false},
    {"hunt", 1, &TutorialsManager::HandButtonAnimalHunt, 1, 0, 0, 0, false},
    {"engine oil", 2, &TutorialsManager::RefillEngineOilHand, 1, 1, 0, 0, false},
    {"coolant", 3, &TutorialsManager::RefillCoolantHand, 1, 1, 1, 0, false},
    {"camp", 4, &TutorialsManager::CampHand, 1, 1, 1, 1, true},
};

class QuestLessons : public gameplay_test::Gameplay {
 protected:
  // The scene started in `l`'s lesson with its quest just offered by the unlock pass.
  void StartIn(const Lesson& l) {
    for (const IntPref* k : {&PrefKeys::Movement_Tutorial, &PrefKeys::Car_Tutorials}) Prefs::Set(*k, 1);
    Prefs::Set(PrefKeys::Gas_StationTutorial, l.station);
    Prefs::Set(PrefKeys::Quest_Tutorial, l.station);
    Prefs::Set(PrefKeys::Hunt_Tutorial, l.huntKey);
    Prefs::Set(PrefKeys::HunTutorialPart, l.huntKey);
    Prefs::Set(PrefKeys::Quest_Tutorial2, l.tutorial2);
    Prefs::Set(PrefKeys::Quest_Tutorial3, l.tutorial3);
    Prefs::Set(PrefKeys::Quest_Tutorial4, 0);
    Prefs::Set(PrefKeys::totalSecondsPassed, 0.5f);
    Prefs::Set(PrefKeys::OnlyOneTime, 1);  // no first-run wipe of the above
    StartGameplay();
    Clock().timeMultiplier = 0.f;
    Clock().currentTime = l.night ? 0.1f : 0.5f;
    Frame();
    Cars().playerCar->_TotalMiles = 5.f;
    QuestsManager& q = Q();
    for (int i = 0; i < l.quest; ++i) q.Quests[static_cast<std::size_t>(i)].questStatus = kDone;
    // The pacing routine's cue for the lesson and the need that the timers raise.
    q.hungerOnetime = l.quest == 1;
    q.EngineOnetime = l.quest == 2;
    q.CoolantOnetime = l.quest == 3;
    q.Hungry = l.quest == 1;
    q.EngineOil = l.quest == 2;
    q.Coolant = l.quest == 3;
    q.Camping = l.quest == 4;
    q.UnlockPass();
    ASSERT_EQ(S(l.quest), kOffered) << "the lesson's quest is on offer";
    ASSERT_TRUE(q.Quest[static_cast<std::size_t>(l.quest)]) << "its offer cue ran";
  }

  QuestsManager& Q() { return *QuestsManager::Instance(); }
  TutorialsManager& Tm() { return *TutorialsManager::Instance(); }
  eng::DayAndNightController& Clock() {
    return *Refs().DayAndNightController->GetComponent<eng::DayAndNightController>();
  }
  const QuestStatus& S(int i) { return Q().Quests[static_cast<std::size_t>(i)].questStatus; }
  GameObject& Row(int i) { return *Refs().questContentParent->gameObject().child(static_cast<std::size_t>(i)); }
  GameObject& StartButton(int i) { return *Row(i).child(3); }
  static bool On(const eng::Ref<GameObject>& go) { return go && go->activeSelf(); }
  bool CloseShown() { return Tm().Quest_CloseBtn && Tm().Quest_CloseBtn->activeInHierarchy(); }

  // The names of the quest-row hands and the quest button's hand that are shown.
  std::vector<std::string> QuestHandsShown() {
    std::vector<std::string> on;
    for (const Lesson& l : kLessons) {
      if (const GameObject* h = (Tm().*l.hand).get(); h && h->activeInHierarchy()) on.push_back(l.name);
    }
    if (Tm().QuestHandInteractionButton && Tm().QuestHandInteractionButton->activeInHierarchy()) {
      on.push_back("quest button");
    }
    return on;
  }

  // The laid-out pointing hands shown anywhere on the UI, and the rectangles of the canvas, of
  // the rows and of the start buttons.
  struct Screen {
    std::vector<eng::UiRect> hands;
    eng::UiRect canvas, rows[5], starts[5];
  };
  Screen Layout() {
    std::vector<eng::UiElement> list;
    eng::CollectUiElements(engine(), list);
    Screen s;
    const eng::Canvas* panelCanvas = nullptr;
    for (const eng::UiElement& e : list) {
      if (e.object == Ui().QuestPanel.get()) panelCanvas = e.canvas;
    }
    for (const eng::UiElement& e : list) {
      if (e.depth == 0 && e.canvas == panelCanvas) s.canvas = e.rect;
      for (int i = 0; i < 5; ++i) {
        if (e.object == &Row(i)) s.rows[i] = e.rect;
        if (e.object == &StartButton(i)) s.starts[i] = e.rect;
      }
      auto* image = e.object->GetComponent<eng::Image>();
      if (image && image->isActiveAndEnabled() && image->sprite == "icon_hand" && e.group.alpha > 0.f) {
        s.hands.push_back(e.rect);
      }
    }
    EXPECT_NE(panelCanvas, nullptr) << "the quest panel is laid out";
    return s;
  }
};

bool Inside(const eng::UiRect& inner, const eng::UiRect& outer) {
  return inner.min.x >= outer.min.x - 0.5f && inner.min.y >= outer.min.y - 0.5f &&
         inner.max().x <= outer.max().x + 0.5f && inner.max().y <= outer.max().y + 0.5f;
}

class QuestHandOfLesson : public QuestLessons, public ::testing::WithParamInterface<Lesson> {};

TEST_P(QuestHandOfLesson, PointsAtItsRowsStartButtonUntilTheQuestStarts) {
  const Lesson& l = GetParam();
  StartIn(l);
  if (HasFatalFailure()) return;
  Level().OnQuestBtnClick();
  ASSERT_TRUE(Ui().QuestPanel->activeSelf());
  EXPECT_EQ(QuestHandsShown(), std::vector<std::string>{l.name});
  EXPECT_FALSE(CloseShown()) << "the lesson's way on is its start button";
  if (l.quest == 0) {
    EXPECT_FALSE(On(Tm().close_Btn)) << "the store's close button waits for the store lesson";
  }

  // Bobbing or not, the pointer is the only hand on the screen, wholly on it and on the quest's
  // row, against the left side of its start button.
  for (int frame = 0; frame < 40; frame += 10) {
    SCOPED_TRACE(frame);
    const Screen s = Layout();
    ASSERT_EQ(s.hands.size(), 1u);
    const eng::UiRect& hand = s.hands[0];
    const eng::UiRect& start = s.starts[l.quest];
    EXPECT_TRUE(Inside(hand, s.canvas));
    EXPECT_TRUE(Inside(hand, s.rows[l.quest]));
    EXPECT_LE(hand.max().x, start.min.x + 0.5f);
    EXPECT_LT(start.min.x - hand.max().x, 20.f);
    EXPECT_LT(hand.min.y, start.center().y);
    EXPECT_GT(hand.max().y, start.center().y);
    for (int f = 0; f < 10; ++f) Frame();
  }

  ASSERT_TRUE(Click(&StartButton(l.quest)));
  EXPECT_EQ(S(l.quest).isStarted, true);
  EXPECT_FALSE(Ui().QuestPanel->activeSelf());
  EXPECT_FALSE(On(Tm().*l.hand)) << "the hand goes with the start";
  EXPECT_TRUE(On(Tm().Quest_CloseBtn));

  // Opened again with the quest under way (the camp's is offered again by night): no hand, and
  // the panel can be closed.
  Frame();
  Q().UnlockPass();
  Level().OnQuestBtnClick();
  EXPECT_EQ(QuestHandsShown(), std::vector<std::string>{});
  EXPECT_TRUE(CloseShown());
  Level().OnQuestCloseBtnClick();
}

INSTANTIATE_TEST_SUITE_P(Lessons, QuestHandOfLesson, ::testing::ValuesIn(kLessons),
                         [](const ::testing::TestParamInfo<Lesson>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST_F(QuestLessons, APanelWithNothingToStartKeepsItsCloseButton) {
  // The refuel lesson's offer has taken the close button; nightfall then takes the quest away.
  StartIn(kLessons[0]);
  ASSERT_TRUE(Tm().Quest_CloseBtn);
  ASSERT_FALSE(On(Tm().Quest_CloseBtn)) << "the refuel offer cue takes the close button";
  Q().Quests[0].questStatus = kExpired;
  Level().OnQuestBtnClick();
  EXPECT_FALSE(StartButton(0).activeSelf());
  EXPECT_EQ(QuestHandsShown(), std::vector<std::string>{});
  EXPECT_TRUE(CloseShown());
}

TEST_F(QuestLessons, AHandGoesWithThePanelHoweverItCloses) {
  StartIn(kLessons[1]);
  Level().OnQuestBtnClick();
  ASSERT_TRUE(On(Tm().HandButtonAnimalHunt));
  Level().OnQuestCloseBtnClick();
  EXPECT_FALSE(On(Tm().HandButtonAnimalHunt));
  Level().OnQuestBtnClick();
  EXPECT_EQ(QuestHandsShown(), std::vector<std::string>{"hunt"}) << "the lesson's offer still waits";
}

}  // namespace
