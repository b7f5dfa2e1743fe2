// The tutorial's trigger relays and highlights on their own, each in a bare scene with only what it
// touches: a tagged collider that enters, the tutorial manager's objects it switches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "quests/QuestsManager.h"
#include "tutorial/ActionReceiver.h"
#include "tutorial/DownArrowEffect.h"
#include "tutorial/EdgeClimbTriggerActivate.h"
#include "tutorial/HungerTutorial.h"
#include "tutorial/TriggerEventsExtended.h"
#include "tutorial/TrrigerEvents.h"
#include "tutorial/TutorialDetector.h"
#include "tutorial/TutorialsManager.h"
#include "tutorial/Tutorial_Check.h"
#include "tutorial/UiPanelHighLighter.h"

namespace {

using eng::GameObject;

// Fixture of one bare engine holding only the tutorials manager. A test sets the preference keys,
// hands the manager the objects it needs, then calls a component's trigger handler directly with a
// tagged collider, so no test has to wait for physics to report an overlap.
class TriggerComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    tm = &engine->CreateObject("TutorialsManager").AddComponent<TutorialsManager>();
    // The manager gets one frame before any test body runs, so its first tick is over before a
    // test writes its fields.
    Frame();
  }
  void Frame(double dt = 1.0 / 60.0) { engine->Tick(dt); }
  void Run(double seconds, double dt = 1.0 / 60.0) {
    // The end is measured on the engine's own clock, so the loop finishes only if that clock
    // advances. The 1e-9 slack absorbs rounding in the summed frame times: without it, sixty
    // frames of 1/60 s could land a hair below 1.0 and add a sixty-first.
    const double end = engine->clock().time + seconds;
    while (engine->clock().time < end - 1e-9) Frame(dt);
  }
  // A collider on an object with this tag, as the car's, the player's or the camp's would be.
  eng::Collider& Visitor(const std::string& tag) {
    GameObject& go = engine->CreateObject("Visitor_" + tag);
    go.tag = tag;
    return go.AddComponent<eng::BoxCollider>(glm::vec3(1.f));
  }
  GameObject& Shown(const std::string& name, bool on = true) {
    // The starting state has to be the opposite of the one a test expects the component to set,
    // otherwise the check would pass with nothing done.
    GameObject& go = engine->CreateObject(name);
    go.SetActive(on);
    return go;
  }
  template <class C>
  C& Zone(const std::string& name) {
    GameObject& go = engine->CreateObject(name);
    // The collider is in place before the component under test is added, so the component never
    // exists without its trigger.
    go.AddComponent<eng::BoxCollider>(glm::vec3(2.f)).SetIsTrigger(true);
    return go.AddComponent<C>();
  }

  // Declared before the engine on purpose: members are destroyed in reverse order, so the engine
  // goes first and never holds a pointer to a dead store.
  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
  TutorialsManager* tm = nullptr;
};

TEST_F(TriggerComponents, DetectorHandsTheCarLessonFromTheBrakeToTheAcceleratorOnlyWhileItRuns) {
  struct Case {
    int movementTutorial, carTutorials;
    bool lessonStep;
  };
  // Before the walk is done the car only stands by; after the car lesson it drives freely.
  for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{1, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.movementTutorial) + std::to_string(c.carTutorials));
    Prefs::Set(PrefKeys::Movement_Tutorial, c.movementTutorial);
    Prefs::Set(PrefKeys::Car_Tutorials, c.carTutorials);
    // Brake hand and both gates begin on and the gas hand begins off, so the lesson step has to
    // flip all four. With keys 1 and 0 they end off, off, off and on; with 0,0 or 1,1 each keeps
    // the state given here.
    tm->CarBrakeHandInteractionButton = &Shown("BrakeHand");
    tm->AccelerationHandInteraction = &Shown("GasHand", false);
    tm->TutorialCollider = &Shown("RoadGate");
    tm->TutorialCarReverseCollider = &Shown("ReverseGate");
    auto& detector = Zone<TutorialDetector>("Detector");
    detector.OnTriggerEnter(Visitor("Tutorial"));
    EXPECT_EQ(tm->CarBrakeHandInteractionButton->activeSelf(), !c.lessonStep);
    EXPECT_EQ(tm->AccelerationHandInteraction->activeSelf(), c.lessonStep);
    EXPECT_EQ(tm->TutorialCollider->activeSelf(), !c.lessonStep);
    EXPECT_EQ(tm->TutorialCarReverseCollider->activeSelf(), !c.lessonStep);
    // The car never counts as the walking player.
    EXPECT_FALSE(tm->OffTheMovement);
  }
}

TEST_F(TriggerComponents, DetectorStopsTheWalkAndOpensTheFourthZoneWhenTheListHasIt) {
  for (std::size_t n : {0u, 3u, 4u, 6u}) {
    SCOPED_TRACE(n);
    // The manager is shared by all four list sizes, so its flag and its list are reset or a later
    // pass would see what an earlier one left.
    tm->OffTheMovement = false;
    tm->TutorialColliders.clear();
    for (std::size_t i = 0; i < n; ++i) tm->TutorialColliders.emplace_back(&Shown("Gate" + std::to_string(i), false));
    eng::LogCapture log;
    Zone<TutorialDetector>("Detector").OnTriggerEnter(Visitor("Player"));
    EXPECT_TRUE(tm->OffTheMovement);
    // Only index 3 may open. With 6 gates, 4 and 5 stay shut; with 3 gates none opens, and that is
    // the one size here that must log the error.
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(tm->TutorialColliders[i]->activeSelf(), i == 3) << i;
    // A short list is a scene fault: said, not indexed. No list at all is a walk without gates.
    EXPECT_EQ(log.contains(eng::LogLevel::Error, "no entry 3"), n > 0 && n < 4);
  }
}

TEST_F(TriggerComponents, HungerZoneGoesOnceTheHuntHasBegunAndOtherwiseWaitsForTheCar) {
  // The key is stored before the zone's first frame, and no visitor is sent, so the zone has to
  // switch itself off from the key alone.
  Prefs::Set(PrefKeys::Hunt_Tutorial, 1);
  GameObject& done = Zone<HungerTutorial>("DoneHunger").gameObject();
  Frame();
  EXPECT_FALSE(done.activeSelf());

  Prefs::Set(PrefKeys::Hunt_Tutorial, 0);
  tm->HungerTrigger = &Shown("HungerTrigger");
  auto& zone = Zone<HungerTutorial>("Hunger");
  // The second zone gets its first frame with the key back at 0. It must survive that frame, or
  // the visits below would test a zone that is already off.
  Frame();
  ASSERT_TRUE(zone.gameObject().activeSelf());
  zone.OnTriggerEnter(Visitor("Player"));  // the player on foot is not the car
  EXPECT_FALSE(tm->Hungery);
  EXPECT_TRUE(zone.gameObject().activeSelf());
  zone.OnTriggerEnter(Visitor("Tutorial"));
  EXPECT_TRUE(tm->Hungery);
  // The car's visit uses the zone up: both the zone and the manager's HungerTrigger object go off
  // with it.
  EXPECT_FALSE(zone.gameObject().activeSelf());
  EXPECT_FALSE(tm->HungerTrigger->activeSelf());
}

TEST_F(TriggerComponents, CampZoneMakesThePlayerHungryOnlyAfterTheStationLesson) {
  auto& quests = engine->CreateObject("QuestsManager").AddComponent<QuestsManager>();
  Frame();
  struct Case {
    int station;
    const char* tag;
    bool hungry;
  };
  // Each of the first two rows fails one condition: the right tag before the station lesson, then
  // the wrong tag after it. Only the last row meets both.
  for (const Case c : {Case{0, "Camping", false}, Case{1, "Player", false}, Case{1, "Camping", true}}) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.station));
    quests.Hungry = false;
    Prefs::Set(PrefKeys::Gas_StationTutorial, c.station);
    Zone<Tutorial_Check>("CampCheck").OnTriggerEnter(Visitor(c.tag));
    EXPECT_EQ(quests.Hungry, c.hungry);
  }
}

TEST_F(TriggerComponents, RelaysFireTheirSlotsForThePlayerOnly) {
  auto& relay = Zone<TrrigerEvents>("Relay");
  // One list for all three slots records order as well as number. Of the seven calls below, only
  // the enter, the stay after its flag is set and the exit after its flag is set again may add an
  // entry.
  std::vector<std::string> fired;
  relay.TriggerEnterEvent.AddListener([&] { fired.push_back("enter"); });
  relay.TriggerStayEvent.AddListener([&] { fired.push_back("stay"); });
  relay.TriggerExitEvent.AddListener([&] { fired.push_back("exit"); });
  eng::Collider& player = Visitor("Player");
  relay.OnTriggerEnter(Visitor("Untagged"));
  relay.OnTriggerEnter(player);
  relay.OnTriggerStay(player);  // stay is off by default
  relay.triggerStay = true;
  relay.OnTriggerStay(player);
  relay.triggerExit = false;
  relay.OnTriggerExit(player);
  relay.triggerExit = true;
  relay.OnTriggerExit(player);
  EXPECT_EQ(fired, (std::vector<std::string>{"enter", "stay", "exit"}));
}

TEST_F(TriggerComponents, StayingInTheExtendedZoneFiresItsStaySlotTwiceThenNeverAgain) {
  auto& zone = Zone<TriggerEventsExtended>("StayZone");
  std::vector<double> stays;
  zone.EventCallOnStayTime.AddListener([&] { stays.push_back(engine->clock().time); });
  eng::Collider& player = Visitor("Player");
  const double first = engine->clock().time;
  // A contact every fixed step for 40 s.
  for (int i = 0; i < 2000; ++i) {
    zone.OnTriggerStay(player);
    Frame(0.02);
  }
  ASSERT_EQ(stays.size(), 2u);
  // The slot fires 10 s after the first contact and again 3 s later. The 0.05 s tolerance allows
  // for two and a half steps.
  EXPECT_NEAR(stays[0] - first, 10.0, 0.05);
  EXPECT_NEAR(stays[1] - first, 13.0, 0.05);
}

TEST_F(TriggerComponents, LeavingTheExtendedZoneBeforeTheIntervalCheckCancelsTheStay) {
  auto& zone = Zone<TriggerEventsExtended>("StayZone");
  int stays = 0, exits = 0;
  zone.EventCallOnStayTime.AddListener([&] { ++stays; });
  zone.TriggerExitEvent.AddListener([&] { ++exits; });
  zone.triggerExit = false;  // leaving fires the exit slot whatever this says
  eng::Collider& player = Visitor("Player");
  zone.OnTriggerStay(player);
  Run(1.0);
  zone.OnTriggerExit(player);
  // Together with the first second this passes both the 10 s and the 13 s marks, so a stay that
  // was merely delayed by the exit would still show up.
  Run(20.0);
  EXPECT_EQ(stays, 0);
  EXPECT_EQ(exits, 1);
}

TEST_F(TriggerComponents, ActionReceiverFiresItsSlotOrSaysItIsNotConfigured) {
  auto& receiver = engine->CreateObject("Lever").AddComponent<ActionReceiver>();
  eng::LogCapture log;
  receiver.PickUpItem();
  EXPECT_TRUE(log.contains(eng::LogLevel::Debug, "ActionReceiver is Not Configured"));
  int fired = 0;
  receiver.Event.AddListener([&] { ++fired; });
  // The earlier message has to be dropped, otherwise the last check would find it and fail
  // although the second pick-up logged nothing.
  log.clear();
  receiver.PickUpItem();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(log.contains(eng::LogLevel::Debug, "ActionReceiver is Not Configured"));
}

TEST_F(TriggerComponents, EdgeZoneSwitchesItsColliderOn) {
  auto& zone = Zone<EdgeClimbTriggerActivate>("Edge");
  auto& ledge = engine->CreateObject("Ledge").AddComponent<eng::BoxCollider>(glm::vec3(1.f));
  ledge.SetEnabled(false);
  zone.triggerToActivate = &ledge;
  // An untagged visitor is enough, since unlike the relays this zone does not ask who enters.
  zone.OnTriggerEnter(Visitor("Untagged"));
  EXPECT_TRUE(ledge.enabled());
}

// ---- highlights

class Highlights : public TriggerComponents {};

TEST_F(Highlights, GlowClimbsToItsMaximumThenFallsToItsMinimumInHundredths) {
  GameObject& go = engine->CreateObject("Glow");
  eng::Image& image = go.AddComponent<eng::Image>();
  auto& glow = go.AddComponent<UiPanelHighLighter>();
  glow.glowMinValue = 0.2f;
  glow.glowMaxValue = 0.7f;
  glow.color = {0.1f, 0.5f, 0.9f, 1.f};
  // Frames of exactly one step each.
  std::vector<float> seen;
  // 70 steps of 0.01 climb from 0 to 0.7, 50 fall from 0.7 to 0.2, and 5 more show it rising
  // again. The first climb starts below the minimum, which bounds only the later falls.
  for (int i = 0; i < 70 + 50 + 5; ++i) {
    Frame(0.01);
    seen.push_back(glow.value());
  }
  EXPECT_NEAR(seen[0], 0.01f, 1e-4f);
  EXPECT_NEAR(seen[69], 0.7f, 1e-4f);   // up from 0 to the maximum
  EXPECT_NEAR(seen[70], 0.69f, 1e-4f);  // and straight back down
  EXPECT_NEAR(seen[119], 0.2f, 1e-4f);  // to the minimum
  EXPECT_NEAR(seen[120], 0.21f, 1e-4f);
  // The glow drives only the alpha, which here replaces the 1 in its colour, while red and blue
  // are copied unchanged.
  EXPECT_NEAR(image.color.a, glow.value(), 1e-6f);
  EXPECT_FLOAT_EQ(image.color.r, 0.1f);
  EXPECT_FLOAT_EQ(image.color.b, 0.9f);
}

TEST_F(Highlights, GlowKeepsItsPaceThroughLongFramesAndAFrozenGameAndResumesWhereItStopped) {
  GameObject& go = engine->CreateObject("Glow");
  go.AddComponent<eng::Image>();
  auto& glow = go.AddComponent<UiPanelHighLighter>();
  // The time scale is set through a static call rather than on this engine, so the test puts it
  // back to 1 at the end.
  eng::Time::SetTimeScale(0.f);  // a store open over a frozen game
  Frame(0.1);                    // ten steps in one frame
  EXPECT_NEAR(glow.value(), 0.1f, 1e-4f);
  go.SetActive(false);
  // A full second while inactive, worth 100 steps. The value must go on from 0.1 to 0.11
  // afterwards, so none of that time may be caught up.
  for (int i = 0; i < 60; ++i) Frame();
  go.SetActive(true);
  Frame(0.01);
  EXPECT_NEAR(glow.value(), 0.11f, 1e-4f);
  eng::Time::SetTimeScale(1.f);
}

TEST_F(Highlights, ArrowBobsBetweenItsStartAndItsTargetAndHoldsWhilePaused) {
  GameObject& go = engine->CreateObject("Arrow");
  go.transform().SetLocalPosition({0.f, 2.f, 1.f});
  auto& arrow = go.AddComponent<DownArrowEffect>();
  arrow.zPosition = 3.f;
  Frame();
  EXPECT_EQ(arrow.animationId(), DownArrowEffect::kNoAnimation);  // waits for PlayEffect
  arrow.PlayEffect();
  ASSERT_NE(arrow.animationId(), DownArrowEffect::kNoAnimation);
  // Both start outside the arrow's range of 1 to 3, so the first sample replaces them. One second
  // of frames has to be long enough to reach both ends.
  float lo = 10.f, hi = -10.f;
  for (int i = 0; i < 100; ++i) {
    Frame(0.01);
    lo = std::min(lo, go.transform().localPosition().z);
    hi = std::max(hi, go.transform().localPosition().z);
  }
  EXPECT_NEAR(lo, 1.f, 0.01f);
  EXPECT_NEAR(hi, 3.f, 0.01f);
  EXPECT_FLOAT_EQ(go.transform().localPosition().y, 2.f);
  arrow.PauseEffect();
  const float held = go.transform().localPosition().z;
  Run(0.3);
  EXPECT_FLOAT_EQ(go.transform().localPosition().z, held);
  arrow.ResumeEffect();
  Run(0.2);
  // Only a change is asked for, not a direction, because the arrow may have been moving either way
  // when it was paused.
  EXPECT_NE(go.transform().localPosition().z, held);
}

TEST_F(Highlights, AnAutoPlayingArrowIgnoresPlayAndFacesItsTarget) {
  GameObject& go = engine->CreateObject("Arrow");
  auto& arrow = go.AddComponent<DownArrowEffect>();
  arrow.autoPlayEffect = true;
  arrow.zPosition = 0.5f;
  GameObject& player = engine->CreateObject("Player");
  player.transform().SetPosition({10.f, 0.f, 0.f});
  arrow._Player = &player;
  // The first frame starts the animation without PlayEffect. The unchanged id after the call below
  // shows that no second animation was started over it.
  Frame();
  const int id = arrow.animationId();
  ASSERT_NE(id, DownArrowEffect::kNoAnimation);
  arrow.PlayEffect();
  EXPECT_EQ(arrow.animationId(), id);
  Frame();
  // The direction is worked out from the arrow's current position because the bobbing moves it. A
  // dot product above 0.99 means it faces within about 8 degrees of the player.
  const glm::vec3 toPlayer = glm::normalize(player.transform().position() - go.transform().position());
  EXPECT_GT(glm::dot(go.transform().forward(), toPlayer), 0.99f);
}

}  // namespace
