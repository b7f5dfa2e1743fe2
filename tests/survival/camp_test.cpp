// The camp in the running gameplay scene: counting nights, buying, putting down and sleeping in the
// tent, the uses the tent refuses, where thrown things lie on the road, and which quest a report at
// night completes.
#include <gtest/gtest.h>

#include <string>

#include "economy/ShopManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "platform/environment/DayAndNightController.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "survival/CampBehaviour.h"
#include "survival/CampNightCounter.h"
#include "survival/CampPickable.h"
#include "survival/Pickable.h"
#include "survival/PickupObjectBehaviour.h"
#include "survival/TriggerForCamping.h"
#include "tutorial/InstructionManager.h"
#include "survival/TriggerForCampingExit.h"
#include "platform/physics/Collider.h"
#include "world/RoadGenerator.h"

namespace {

using Status = QuestStatus;
const Status kOffered{true, false, false, false};
const Status kDone{true, true, true, false};

// Tests work on the live scene through its singletons. Quest rows are addressed by index: 3 is the
// coolant quest, 4 the camp and 5 the lift. Hand items go by child order, where 3 is the camp.
// SetUp leaves row 4 on offer, so a test that needs another start changes the rows itself.
class Camp : public gameplay_test::Gameplay {
 protected:
  // After the tutorial, at night with the clock stopped, the camp quest on offer.
  void SetUp() override {
    Gameplay::SetUp();
    // These are set before StartGameplay so that the scene already finds the lessons done when it
    // starts.
    for (const IntPref* k : {&PrefKeys::Movement_Tutorial, &PrefKeys::Car_Tutorials, &PrefKeys::Gas_StationTutorial,
                             &PrefKeys::Hunt_Tutorial, &PrefKeys::Quest_Tutorial, &PrefKeys::Quest_Tutorial2,
                             &PrefKeys::Quest_Tutorial3, &PrefKeys::Quest_Tutorial4}) {
      Prefs::Set(*k, 1);
    }
    Prefs::Set(PrefKeys::OnlyOneTime, 1);  // no first-run wipe of the above
    StartGameplay();
    // With a zero multiplier the time stays where a test puts it, so a later change of currentTime
    // comes from the code under test, such as waking in the tent.
    Clock().timeMultiplier = 0.f;
    Clock().currentTime = 0.1f;
    Cars().playerCar->_TotalMiles = 5.f;
    Q().Camping = true;
    // Gives the quest code time to put the camp on offer; the tests rely on row 4 being offered as
    // soon as SetUp returns.
    Run(1.2);
  }

  QuestsManager& Q() { return *QuestsManager::Instance(); }
  eng::DayAndNightController& Clock() {
    return *Refs().DayAndNightController->GetComponent<eng::DayAndNightController>();
  }
  const Status& S(int i) { return Q().Quests[static_cast<std::size_t>(i)].questStatus; }
  void Set(int i, Status s) { Q().Quests[static_cast<std::size_t>(i)].questStatus = s; }
  // The frame lets the per-frame code see the new time before the caller checks anything.
  void At(float t) {
    Clock().currentTime = t;
    Frame();
  }
  // The child index is also the pick-up ID: with item 3 back in the hand, currentPickUpID is 3.
  eng::GameObject& HandItem(int i) { return *Refs().PickUpObjects->child(static_cast<std::size_t>(i)); }
  CampBehaviour& HeldCamp() { return *HandItem(3).GetComponent<CampBehaviour>(); }
  RoadGenerator& Road() { return *RoadGenerator::Instance(); }

  // The camp bought and put down where the player looks (down at the ground before the feet).
  CampPickable* PutDownTent() {
    // Refilled on each call, so a test can buy a tent several times in a row. The checks below are
    // EXPECTs because gtest's ASSERT cannot be used in a function that returns a value; callers
    // must test the returned pointer for null instead.
    Prefs::Set(PrefKeys::totalCash, 1000);
    ShopManager::Instance()->BuyCampItem(0);
    EXPECT_TRUE(HandItem(3).activeSelf()) << "the bought camp is not in the hand";
    Fps().AddLook({0.f, -60.f});
    // The throw button follows what the player aims at, so a frame has to pass between the look
    // and the check.
    Frame();
    EXPECT_TRUE(Ui().ThrowButton->activeSelf()) << "looking at the ground offers no throw; aimed at "
                                                 << (Fps().useTarget ? Fps().useTarget->name : "nothing") << " pitch "
                                                 << Fps().pitch << " at y " << Fps().transform().position().y;
    EXPECT_NEAR(HeldCamp().hitpoint.y, 0.f, 0.05f);
    EXPECT_TRUE(Click(Ui().ThrowButton.get()));
    // After the throw, the held camp's droppableObj refers to the tent now standing on the ground,
    // which is how the tests get hold of it.
    eng::GameObject* tent = HeldCamp().droppableObj.get();
    return tent ? tent->GetComponent<CampPickable>() : nullptr;
  }
  void Use(CampPickable& tent) {
    // Declared first so that the scope spans the whole call: PickUpItem can lead to the removal of
    // the very tent it runs on.
    eng::Engine::DeferScope defer(engine());
    tent.PickUpItem();
  }
  std::string PopUpText() { return Ui().popUpPanel->child(1)->child(0)->GetComponent<eng::Text>()->text; }
};

TEST_F(Camp, ANightIsCountedOnceFromItsFirstFrameUntilADay) {
  struct Step {
    float time;
    int nights;
  };
  // The scene starts at 0.1: the first night is counted at once.
  const Step steps[] = {{0.2f, 1},  {0.25f, 1}, {0.9f, 1},  {0.05f, 1},  // evening into night: the same one
                        {0.85f, 1}, {0.25f, 2}, {0.26f, 2}, {0.24f, 3}, {0.5f, 3}, {0.0f, 4}};
  ASSERT_EQ(Prefs::Get(PrefKeys::NightCount), 1);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.time);
    At(s.time);
    // A second frame at the same time must not count the night again.
    At(s.time);
    EXPECT_EQ(Prefs::Get(PrefKeys::NightCount), s.nights);
    EXPECT_EQ(Refs().DayAndNightController->GetComponent<CampNightCounter>()->nightCount, s.nights);
  }
}

TEST_F(Camp, ThePitchedTentSleepsTheNightAwayOnceAndCompletesTheCampQuest) {
  ASSERT_EQ(S(4), kOffered);
  ASSERT_EQ(Q().countQuest, 4);
  CampPickable* tent = PutDownTent();
  ASSERT_NE(tent, nullptr);
  EXPECT_FALSE(Level().isHandNotEmpty);
  EXPECT_EQ(Level().currentPickUpID, -1);
  EXPECT_FALSE(HandItem(3).activeSelf());
  // Weight 100 is the folded tent and 0 the fully open one; the 2.5 seconds below are enough for
  // the whole change.
  EXPECT_FLOAT_EQ(tent->foldWeight(), 100.f);
  Run(2.5);  // also lets the purchase's cash counter settle
  const int cashBefore = Prefs::Get(PrefKeys::totalCash);
  ASSERT_FLOAT_EQ(tent->foldWeight(), 0.f) << "the tent did not unfold";

  // The reference turns false once the tent is gone, which the last check needs; the plain pointer
  // would dangle by then.
  const eng::Ref<CampPickable> placed(*tent);
  Use(*tent);
  EXPECT_EQ(eng::Time::timeScale(), 0.f) << "the player is not held still while asleep";
  EXPECT_TRUE(tent->CampCam->activeSelf());
  EXPECT_TRUE(Ui().CampSleepPanel->activeSelf());
  EXPECT_EQ(tent->gameObject().tag, "Untagged");
  eng::Image& progress = *Ui().CampSleepPanel->child(0)->child(0)->GetComponent<eng::Image>();
  // The sleep lasts about five seconds of real time, so 2.6 seconds fill roughly 0.52 of the bar,
  // within the tolerance around 0.5. The second 2.6 seconds bring the total to 5.2, just past
  // waking.
  Run(2.6);
  EXPECT_NEAR(progress.fillAmount, 0.5f, 0.051f) << "the night's bar runs on real time";
  EXPECT_TRUE(Clock().currentTime < 0.25f);
  Run(2.6);
  EXPECT_NEAR(Clock().currentTime, 0.31f, 1e-4f) << "not woken at morning";
  EXPECT_FALSE(Ui().CampSleepPanel->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
  EXPECT_EQ(Ui().CampSleepPanel->GetComponent<eng::Image>()->color.a, 128.f / 255.f);
  // Leaves time for the completion panel, the payment and the folding of the tent, which follow
  // the waking.
  Run(4.5);
  // (By day the unlock routine puts the night's quest back to expired; the completion's marks stay.)
  EXPECT_TRUE(Q().NightQuestCompleted);
  EXPECT_TRUE(Q().checkQuest[4]);
  EXPECT_EQ(Ui().tutorialCompletePanel->child(0)->child(1)->GetComponent<eng::Text>()->text, "camping task.");
  EXPECT_GT(Prefs::Get(PrefKeys::totalCash), cashBefore) << "the camp quest paid nothing";
  EXPECT_EQ(Prefs::Get(PrefKeys::NightCount), 1) << "one night slept, but counted as more";
  EXPECT_FALSE(placed) << "the tent did not fold away after the night";
}

TEST_F(Camp, TheFirstNightInTheCampEndsTheLessons) {
  // Puts the game back into its last lesson after the scene has started, since SetUp marked every
  // lesson as done.
  Prefs::Set(PrefKeys::Quest_Tutorial4, 0);
  Prefs::Set(PrefKeys::FirstTime, 1);
  Q().ManuallyStartedQuest = true;
  CampPickable* tent = PutDownTent();
  ASSERT_NE(tent, nullptr);
  Run(2.5);
  EXPECT_EQ(Prefs::Get(PrefKeys::Camp_Build), 1) << "the lesson's first camp built was not marked";
  Use(*tent);
  // Covers the sleep of about five seconds plus the waking that closes the lesson.
  Run(5.5);
  EXPECT_EQ(Prefs::Get(PrefKeys::Quest_Tutorial4), 1);
  EXPECT_EQ(Prefs::Get(PrefKeys::FirstTime), 0);
  EXPECT_EQ(Prefs::Get(PrefKeys::Slept_In_Camp), 1);
  EXPECT_FALSE(Q().ManuallyStartedQuest);
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 0);
}

TEST_F(Camp, WakingCompletesTheCampQuestWhenItWasOnlyOffered) {
  // The camp quest on offer, while the quest the unlock routine pointed at last is the coolant one
  // done earlier (as after a restart): the camp must complete, not a second coolant row.
  CampPickable* tent = PutDownTent();
  ASSERT_NE(tent, nullptr);
  Run(2.5);
  Set(3, kDone);
  Set(4, kOffered);
  // Both quest pointers name the coolant row, so only the offered status of row 4 can lead the
  // waking to the right quest.
  Q().countQuest = 3;
  Q()._currentQuest = 3;
  Use(*tent);
  Run(10.0);
  EXPECT_TRUE(Q().NightQuestCompleted);
  EXPECT_TRUE(Q().checkQuest[4]);
  // The coolant's mark sits at index 2 although its quest row is 3; the camp uses 4 for both.
  EXPECT_FALSE(Q().checkQuest[2]) << "the coolant's completion ran for the night in the camp";
}

TEST_F(Camp, ALiftDroppedAtNightTakesTheLiftsCompletionNotTheCamps) {
  // By day the unlock pass can offer the lift; at night it turns to the camp quest.
  At(0.5f);
  Set(4, {});
  Prefs::Set(PrefKeys::LiftService, 1);
  Q().UnlockPass();
  ASSERT_EQ(S(5), kOffered);
  Q().StartQuest(5);
  ASSERT_EQ(Q()._currentQuest, 5);
  // Back at night, the pass moves countQuest to 4 while the lift started above is still the quest
  // under way. The report below must follow the started quest and not the offered one.
  At(0.1f);
  Q().UnlockPass();
  ASSERT_EQ(Q().countQuest, 4) << "the camp quest is not on offer tonight";
  Q().QuestCompleted();  // what the lift's drop reports
  Run(4.0);
  EXPECT_FALSE(S(4).isCompleted);
  EXPECT_FALSE(Q().NightQuestCompleted);
  EXPECT_TRUE(Q().Camping) << "the camp quest's completion ran";
  EXPECT_EQ(Prefs::Get(PrefKeys::LiftService), 0) << "the lift's completion did not run";
  EXPECT_EQ(Ui().tutorialCompletePanel->child(0)->child(1)->GetComponent<eng::Text>()->text, "Pick And Drop Service");
}

TEST_F(Camp, ATentUsedWhenItCannotBeSleptInIsRefusedOrTakenBack) {
  struct Case {
    const char* what;
    bool night, pitched, handFull;
    bool refused, backInHand;
  };
  // Daylight refuses the tent whether or not it has finished unfolding. At night an unfolding tent
  // returns to an empty hand and is refused only when the hand is full. A finished tent at night
  // is the sleeping case, covered by the tests above.
  const Case cases[] = {
      {"by day", false, true, false, true, false},
      {"by day, still unfolding", false, false, false, true, false},
      {"at night, unfolding, hands full", true, false, true, true, false},
      {"at night, unfolding, hands empty", true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    At(0.1f);
    CampPickable* tent = PutDownTent();
    ASSERT_NE(tent, nullptr);
    // 2.5 seconds let the tent open fully, while 0.5 catches it still unfolding.
    Run(c.pitched ? 2.5 : 0.5);
    const eng::Ref<CampPickable> placed(*tent);
    if (!c.night) At(0.5f);
    // Set only now because putting the tent down empties the hand and would overwrite it.
    Level().isHandNotEmpty = c.handFull;
    Ui().popUpPanel->SetActive(false);
    Use(*tent);
    Frame();
    EXPECT_EQ(Ui().popUpPanel->activeSelf(), c.refused);
    if (c.refused) EXPECT_EQ(PopUpText(), "You Cannot Sleep In day Light");
    // Holds for every row: a refused tent is removed as well, without going back to the hand.
    EXPECT_FALSE(placed) << "the tent is still standing";
    EXPECT_EQ(HandItem(3).activeSelf(), c.backInHand);
    EXPECT_EQ(Ui().CampSleepPanel->activeSelf(), false);
    if (c.backInHand) {
      EXPECT_TRUE(Level().isHandNotEmpty);
      EXPECT_EQ(Level().currentPickUpID, 3);
      EXPECT_TRUE(Ui().ThrowButton->activeSelf());
    }
    // The cases share one scene, so the hand and the pop-up are cleared before the next purchase.
    HandItem(3).SetActive(false);
    Level().isHandNotEmpty = false;
    Ui().popUpPanel->SetActive(false);
  }
}

TEST_F(Camp, ThrownThingsLieInThePlayersChunkAndGoWithIt) {
  struct Case {
    const char* what;
    int handItem;
  };
  for (const Case& c : {Case{"the camp", 3}, Case{"a coolant can", 0}}) {
    SCOPED_TRACE(c.what);
    // Asked for anew in each case, because the crossings of the previous case have moved the road
    // on.
    eng::GameObject* chunk = Road().PlayerChunk();
    ASSERT_NE(chunk, nullptr);
    eng::GameObject* thrown = nullptr;
    if (c.handItem == 3) {
      CampPickable* tent = PutDownTent();
      ASSERT_NE(tent, nullptr);
      thrown = &tent->gameObject();
    } else {
      HandItem(c.handItem).SetActive(true);
      Level().isHandNotEmpty = true;
      Ui().ThrowButton->SetActive(true);
      Frame();
      const std::size_t before = engine().objectCount();
      EXPECT_TRUE(Click(Ui().ThrowButton.get()));
      ASSERT_GT(engine().objectCount(), before);
      // The can leaves no handle to the thrown object, so it is found as a Pickable directly under
      // the player's chunk.
      for (const auto& child : chunk->children()) {
        if (child->GetComponent<Pickable>()) thrown = child.get();
      }
    }
    ASSERT_NE(thrown, nullptr) << "nothing was put into the player's chunk";
    EXPECT_EQ(thrown->parent(), chunk);
    const eng::Ref<eng::GameObject> item(*thrown);
    const glm::vec3 where = thrown->transform().position();
    // The next chunk: the one behind is laid down again ahead; the thrown thing stays put.
    Road().CheckCurrentChunk(1);
    Frame();
    ASSERT_TRUE(item) << "gone at the next crossing";
    EXPECT_LT(glm::length(item->transform().position() - where), 1.f) << "moved away with another chunk";
    // Two more: its own chunk is laid down again ahead, and it goes with it.
    Road().CheckCurrentChunk(1);
    Frame();
    Road().CheckCurrentChunk(1);
    Frame();
    EXPECT_FALSE(item) << "still there after its chunk was rebuilt ahead";
  }
}

TEST_F(Camp, TheCampingStretchHoldsBackTheCampQuestAndTheHungerOffer) {
  struct Case {
    const char* what;
    int quest3, gasStation, hunt;
    const char* tag;
    bool questForCamp, hunting, hungryInside, startedInside, hungryAfter;
  };
  // Before each case: Hungry set, no quest started.
  const Case cases[] = {
      {"after the lessons", 1, 1, 1, "Camping", true, true, true, false, true},
      {"during the hunt lesson", 0, 1, 0, "Camping", false, true, false, true, true},
      {"before the gas-station lesson", 1, 0, 0, "Camping", true, false, true, false, true},
      {"something else passing", 1, 1, 0, "Player", false, false, true, false, true},
  };
  eng::GameObject& enter = *engine().Find("CampingZone");
  eng::GameObject& exit = *engine().Find("CampingZoneExit");
  eng::GameObject& car = *Cars().playerCar->gameObject().FindChild("CampingCollider");
  eng::Collider& touch = *car.GetComponent<eng::Collider>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::Set(PrefKeys::Quest_Tutorial3, c.quest3);
    Prefs::Set(PrefKeys::Gas_StationTutorial, c.gasStation);
    Prefs::Set(PrefKeys::Hunt_Tutorial, c.hunt);
    const std::string tag = car.tag;
    car.tag = c.tag;
    Q().QuestForCamp = Q().hunting = Q().isQuestStarted = false;
    Q().Hungry = true;
    // The handlers are called directly with the car's collider, so no driving or physics step
    // decides when the zone is entered or left.
    enter.GetComponent<TriggerForCamping>()->OnTriggerEnter(touch);
    EXPECT_EQ(Q().QuestForCamp, c.questForCamp);
    EXPECT_EQ(Q().hunting, c.hunting);
    EXPECT_EQ(Q().Hungry, c.hungryInside);
    EXPECT_EQ(Q().isQuestStarted, c.startedInside);
    exit.GetComponent<TriggerForCampingExit>()->OnTriggerExit(touch);
    EXPECT_FALSE(Q().QuestForCamp);
    EXPECT_FALSE(Q().hunting);
    EXPECT_EQ(Q().Hungry, c.hungryAfter);
    EXPECT_FALSE(Q().isQuestStarted);
    // The collider belongs to the shared car, so its own tag is restored before the next case.
    car.tag = tag;
  }
}

}  // namespace
