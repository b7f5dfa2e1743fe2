/*
 * Builds the quest side of the gameplay scene: the quest list, the locked-quest pop-up, the
 * completion panel and the tutorial's hands, plus the day clock. BuildQuestUi takes objects made
 * earlier from GameplayScene and UiLayers and writes the new ones into UIManager, ReferenceManager
 * and TutorialsManager, where other code can reach them. One row index ties the parts together:
 * the texts, the lock, the quest that is started and the lesson's hand all go by it. Child
 * positions matter too, since a row's start button is fetched by its place.
 */
#include "scenes/QuestBuild.h"

#include <iterator>
#include <string>
#include <vector>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAnimation.h"
#include "quests/Quest_Panel.h"
#include "quests/QuestsManager.h"
#include "scenes/TutorialHintsBuild.h"
#include "scenes/UiBuild.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarManager.h"

namespace scenes {

namespace {

using eng::GameObject;
using namespace ui;

// Dark text for the white row image. The lock colour below has the same numbers but fills a whole
// button, so the two can be changed separately.
constexpr glm::vec4 kRowText{0.1f, 0.1f, 0.12f, 1.f};
constexpr glm::vec4 kLockColor{0.1f, 0.1f, 0.12f, 1.f};

// ---- tunable values of the quest chain

// Seconds of one day at multiplier 1: a whole cycle in twelve minutes of driving.
constexpr float kSecondsInAFullDay = 720.f;

// A lesson's hand on a row stands left of the start button, in the gap after the task's text.
constexpr glm::vec2 kRowHandAt{-100.f, -6.f};

// Miles at which quests 1..3 are announced on their lock buttons (entry 0 is unused).
const std::vector<float> kQuestMiles{0.f, 2.f, 5.f, 9.f, 0.f};

struct RowText {
  const char* title;
  const char* task;
};
// The position in this table is the quest number passed to StartQuest, and kInfo and rowHands
// further down follow the same order. Moving an entry means moving its partners: entry 1, "Hunt",
// goes with Hunt_Button_Instruction and HandButtonAnimalHunt.
const RowText kRows[] = {
    {"Refuel", "Fill the gasoline tank at a gas station or from a can."},
    {"Hunt", "Hunt an animal and pick up its meat."},
    {"Engine Oil", "Pour a can of engine oil into the engine."},
    {"Coolant", "Pour a bottle of coolant into the radiator."},
    {"Camp At Night", "Pitch a camp at night and sleep until morning."},
    {"Pick And Drop Service", "Give the hitch-hikers a lift to their stop."},
};

// The hint texts by index; an index without a text here shows "Have Fun!".
std::vector<std::string> InstructionTexts() {
  // Sized for indices 0 to 41, and operator[] does not grow the vector, so a text at 42 needs a
  // larger size first. The indices left empty are 6, 9, 17, 22, 23, 33, 34 and 38.
  std::vector<std::string> t(42);
  t[0] = "Keep driving and watch your gauges.";
  t[1] = "Drive on down the road.";
  t[2] = "Find a gas station and refill the gasoline tank.";
  t[3] = "You are hungry: hunt an animal and pick up its meat.";
  t[4] = "Buy engine oil in the store and pour it under the bonnet.";
  t[5] = "Buy coolant in the store and pour it into the radiator.";
  t[7] = "Coolant bought: open the bonnet and pour it in.";
  t[8] = "Engine oil bought: open the bonnet and pour it in.";
  t[10] = "Buy a camp in the store, pitch it and sleep in it.";
  t[11] = "Watch out, an animal is attacking!";
  t[12] = "Welcome! Look around and walk to the car.";
  t[13] = "Swipe the screen to look around.";
  t[14] = "Well done. Now use the joystick to walk.";
  t[15] = "Walk to the glowing ring.";
  t[16] = "Press the brake to hold the car.";
  t[18] = "Hold the gas pedal to drive forward.";
  t[19] = "Tap GET OUT to step out of the car.";
  t[20] = "Take the pump nozzle and use the car's fuel cork.";
  t[21] = "Knife bought: go and hunt an animal.";
  t[24] = "Camp bought: drop it on the ground to pitch it.";
  t[25] = "Drive to the gas station.";
  t[26] = "You reached the gas station: park by a pump.";
  t[27] = "Get out and take the pump nozzle.";
  t[28] = "Tank full! Hang the nozzle back and drive on.";
  t[29] = "Quest started!";
  t[30] = "Hold the fuel button and let go at the order.";
  t[31] = "Pick up the meat of the animal.";
  t[32] = "Use the camp to sleep until morning.";
  t[35] = "Steer right to stay on the road.";
  t[36] = "Well done. Close the bonnet and drive on.";
  t[37] = "Gasoline bought: pour the can into the tank.";
  t[39] = "Pick up the hitch-hikers waiting at a bus stop.";
  t[40] = "Drop the passengers at their stop.";
  t[41] = "Look at the ground and drop the camp.";
  return t;
}


// Makes six rows from kRows and records what later steps need: the scroll area in `panel`, the
// content rectangle in `refs` and the lock buttons in `ui`. Each row's children are made in a
// fixed order: Title 0, Task 1, Spacer 2, StartButton 3, State 4 and, on rows 0 to 4, Lock 5.
void BuildRows(GameObject& quests, UIManager& ui, ReferenceManager& refs, Quest_Panel& panel) {
  GameObject& list = Element(quests, "Scroll", {0.f, -140.f}, {1500.f, 800.f}, kTop);
  auto& scroll = list.AddComponent<eng::ScrollRect>();
  scroll.horizontal = false;
  // Six rows at a pitch of 128 give a height of 768, which fits in the 800 of the scroll area. The
  // pitch is the row's 116 plus a gap of 12. A seventh row would need 896 and so would have to
  // scroll.
  GameObject& content = Element(list, "Content", {0.f, 0.f}, {1500.f, 6 * 128.f}, kTop);
  scroll.content = content.GetComponent<eng::RectTransform>();
  panel.scrollRect = &scroll;
  refs.questContentParent = content.GetComponent<eng::RectTransform>();
  // Starting from an empty list keeps a lock's index equal to its row number; leftovers from
  // before would shift them all.
  ui.quest_Btns.clear();
  // The limit is a plain number that must match the entries of kRows, since a larger one would
  // read past the table. The content height above uses the same 6.
  for (int q = 0; q < 6; ++q) {
    GameObject& row = Element(content, "Quest" + std::to_string(q), {0.f, -8.f - 128.f * static_cast<float>(q)},
                              {1440.f, 116.f}, kTop);
    AddImage(row, kWhite, "button");
    Label(row, "Title", kRows[q].title, {40.f, 22.f}, {900.f, 56.f}, kLeft, 40.f).color = kRowText;
    Label(row, "Task", kRows[q].task, {40.f, -28.f}, {1000.f, 44.f}, kLeft, 28.f).color = kRowText;
    // Holds child place 2, so that StartButton becomes child 3, the place BuildQuestUi reads when
    // it attaches the lessons' hands. Without it, child 3 would be the State label.
    Element(row, "Spacer", {0.f, 0.f}, {0.f, 0.f});
    eng::Button& start = Button(row, "StartButton", "START", {-30.f, 0.f}, {230.f, 86.f}, kRight);
    // `q` is captured by value because the loop variable is gone by the time of a click.
    OnClick<QuestsManager>(start, [q](QuestsManager& m) { m.StartQuest(q); });
    // The start button and the state text share the right end of the row, so both begin hidden and
    // do not overlap.
    start.gameObject().SetActive(false);
    eng::Text& state = Label(row, "State", "", {-30.f, 0.f}, {300.f, 70.f}, kRight, 34.f);
    state.color = kRowText;
    state.gameObject().SetActive(false);
    // Row 5 gets no lock, so quest_Btns ends with five entries and must not be indexed with 5.
    if (q < 5) {
      // The lock over a row whose part of the tutorial is still ahead.
      eng::Button& lock = Button(row, "Lock", "", {0.f, 0.f}, {1440.f, 116.f});
      lock.gameObject().GetComponent<eng::Image>()->color = kLockColor;
      lock.gameObject().GetComponent<eng::Image>()->sprite = "button";
      GameObject& label = Stretched(lock.gameObject(), "Text");
      AddText(label, std::string("LOCKED  -  ") + kRows[q].title, 36.f);
      lock.gameObject().SetActive(false);
      ui.quest_Btns.push_back(&lock);
      // Indexed by row, with one entry for each of the five locked rows; raising the limit of `q <
      // 5` needs another entry here. Entry 0 is null, so the lock of row 0 gets no listener from
      // this code.
      static void (Quest_Panel::*const kInfo[])() = {nullptr, &Quest_Panel::Hunt_Button_Instruction,
                                                     &Quest_Panel::Engine_Oil_Button_Instruction,
                                                     &Quest_Panel::Coolant_Oil_Button_Instruction,
                                                     &Quest_Panel::Camp_Button_Instruction};
      if (kInfo[q]) {
        // The listener keeps a Ref to the panel and a copy of this row's method pointer, so it
        // depends on neither `q` nor the `panel` parameter once BuildRows has returned.
        eng::Ref<Quest_Panel> p = &panel;
        auto op = kInfo[q];
        lock.AddListener([p, op] {
          if (Quest_Panel* qp = p.get()) (qp->*op)();
        });
      }
    }
  }
}

}  // namespace

// `s.references` must be set before the call, as it is used unchecked. The DayAndNightController
// object itself may be absent; then no clock is added and nothing is logged.
void BuildDayAndNight(GameplayScene& s) {
  GameObject* go = s.references->DayAndNightController.get();
  if (!go) return;
  auto& clock = go->AddComponent<eng::DayAndNightController>();
  clock.SecondsInAFullDay = kSecondsInAFullDay;
}

// Expects the panels layer and the scene's ui, references, quests and managers to be set, since
// they are used without a check. The instruction strip, the quest button and the two tutorial
// managers may be absent, in which case their part is skipped. They therefore have to exist before
// this call, as nothing here comes back to them later.
void BuildQuestUi(const UiLayers& layers, GameplayScene& s) {
  GameObject& canvas = *layers.panels;
  UIManager& ui = *s.ui;
  ReferenceManager& refs = *s.references;
  QuestsManager& quests = *s.quests;
  quests._referanceManager = &refs;
  quests.Quest_Images = {"icon_coin", "icon_star", "icon_gear", "icon_gear", "icon_star"};

  // The instruction strip: texts and a short fade in and out.
  if (InstructionManager* hints = s.managers->GetComponentInChildren<InstructionManager>(true)) {
    hints->instructionsText = InstructionTexts();
  }
  if (GameObject* strip = ui.instructionPanel.get()) {
    auto& anim = strip->AddComponent<eng::UiAnimation>();
    anim.scale = false;
    anim.duration = 0.3f;
  }

  // The quest panel.
  GameObject& panelObject = Panel(canvas, "QuestPanel", "QUESTS");
  Quest_Panel& panel = panelObject.AddComponent<Quest_Panel>();
  panel.Quest_Values = kQuestMiles;
  // Has to run before the hands are placed below, because it sets refs.questContentParent and
  // creates the start buttons they hang on.
  BuildRows(panelObject, ui, refs, panel);
  eng::Button& close = Button(panelObject, "CloseButton", "X", {-40.f, -40.f}, {90.f, 90.f}, kTopRight);
  OnClick<LevelManager>(close, [](LevelManager& l) { l.OnQuestCloseBtnClick(); });
  ui.QuestPanel = &panelObject;

  // The lock buttons' explanation.
  GameObject& popUp = Panel(canvas, "QuestPopUpPanel", "QUEST LOCKED");
  ui.Quest_Text = &Label(popUp, "QuestText", "", {0.f, 40.f}, {1300.f, 200.f}, kCenter, 44.f);
  eng::Button& okay = Button(popUp, "OkayButton", "OKAY", {0.f, -200.f});
  eng::Ref<GameObject> popUpRef = &popUp;
  // Captures a Ref instead of the local `popUp` reference, which ends with this function, and
  // checks it in case the panel is gone at the click.
  okay.AddListener([popUpRef] {
    if (GameObject* p = popUpRef.get()) p->SetActive(false);
  });
  ui.Quest_Pop_Up_Panel = &popUp;

  // The completion panel: its first child holds the two lines; its button closes it.
  GameObject& complete = Panel(canvas, "TutorialCompletePanel", "");
  // Recolours the image Panel has already put there, to black at 75% opacity, so the scene still
  // shows through around the frame. The pointer is not checked, so Panel must keep adding an
  // Image.
  complete.GetComponent<eng::Image>()->color = {0.f, 0.f, 0.f, 0.75f};
  GameObject& frame = Element(complete, "Frame", {0.f, 40.f}, {1200.f, 420.f});
  AddImage(frame, kPanelColor, "panel");
  Label(frame, "Line1", "", {0.f, 110.f}, {1100.f, 80.f}, kCenter, 52.f);
  Label(frame, "Line2", "", {0.f, 20.f}, {1100.f, 80.f}, kCenter, 52.f);
  Label(frame, "Banner", "QUEST COMPLETE", {0.f, -90.f}, {1100.f, 60.f}, kCenter, 36.f).color = {1.f, 0.86f, 0.25f, 1.f};
  eng::Button& done = Button(complete, "OkayButton", "OKAY", {0.f, -260.f});
  OnClick<CarManager>(done, [](CarManager& c) { c.OutroOff(); });
  ui.tutorialCompletePanel = &complete;

  // The quest button: a press asks for the panel; the car manager opens it once the car is slow.
  if (eng::Button* questButton = ui.QuestButton ? ui.QuestButton->GetComponent<eng::Button>() : nullptr) {
    OnClick<LevelManager>(*questButton, [](LevelManager& l) { l.OnQuestBtn(); });
  }

  // The started-quest image beside the strip and the tutorial's hand at the quest button.
  if (TutorialsManager* tutorials = s.managers->GetComponentInChildren<TutorialsManager>(true)) {
    GameObject& image = Element(*layers.hints, "ImageWithQuestStarted", {720.f, -230.f}, {100.f, 100.f}, kTop);
    AddImage(image, {1.f, 0.86f, 0.25f, 1.f}, "icon_star");
    image.SetActive(false);
    tutorials->ImageWithQuestStarted = &image;
    if (ui.QuestButton) {
      // As a child of the quest button the hand moves and hides with it, so its own active flag
      // matters only while the button is showing.
      GameObject& hand = Element(*ui.QuestButton, "QuestHand", {0.f, -70.f}, {90.f, 90.f}, kBottom);
      AddImage(hand, {1.f, 0.86f, 0.25f, 0.95f}, "icon_hand");
      hand.SetActive(false);
      tutorials->QuestHandInteractionButton = &hand;
    }
    // The lessons' hands at the start buttons of rows 0..4, and the close button a lesson takes
    // away while its hand shows the way on.
    eng::Ref<GameObject>* rowHands[] = {&tutorials->QuestGo1Hand, &tutorials->HandButtonAnimalHunt,
                                        &tutorials->RefillEngineOilHand, &tutorials->RefillCoolantHand,
                                        &tutorials->CampHand};
    GameObject& rows = refs.questContentParent->gameObject();
    for (std::size_t q = 0; q < std::size(rowHands); ++q) {
      GameObject* row = rows.child(q);
      // For q = 2 this takes row "Quest2" and then its child 3, the StartButton, and the new hand
      // ends up in RefillEngineOilHand. A change to the order of children in BuildRows must be
      // matched here.
      GameObject* start = row ? row->child(3) : nullptr;
      if (!start) {
        // A row without a start button costs just its own hand: the field stays unset, the error
        // names the row and the loop carries on with the next one.
        eng::log::Error("BuildQuestUi: quest row " + std::to_string(q) + " has no start button; its lesson has no hand");
        continue;
      }
      *rowHands[q] = &TutorialHand(*start, kRowHandAt, kLeft, {0.f, 1.f});
    }
    tutorials->Quest_CloseBtn = &close.gameObject();
  }
}

}  // namespace scenes
