// Refuelling at a station and pouring cans at the car, in the real gameplay scene: the pump's
// nozzle, the car's fillers, the dial's return and the cans the player carries and throws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"
#include "stations/GasPumpScript.h"
#include "stations/RefuelingManager.h"
#include "survival/Pickable.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "survival/PickupObjectBehaviour.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

using eng::GameObject;

// Plays refuelling, can pouring, throwing and picking up, the hunger warning and the station
// lesson by calling the game objects directly and ticking the engine in fixed frames. On the main
// path the pump gives its nozzle to the hand, the car's handler takes it and starts the shared
// dial, and the dial settles; timed steps then take the bill, send the nozzle back and reset the
// dial. Many checks therefore depend on how long after the settle they run. The fixture's helpers
// look up the pump, car, dial and UI on each call, because the table tests rebuild the scene
// between rows.
constexpr double kFrame = 1.0 / 60.0;

class Station : public foundation_test::GameFixture {
 public:  // the table rows' set-ups reach the helpers
  // Each test starts from 5000 cash and 20 litres in the tank, with both tutorials marked done.
  // Cash and fuel are set after the scene has run for 0.2 s, so whatever start-up does to them is
  // overwritten.
  void SetUp() override {
    GameFixture::SetUp();
    StartGameplay();
    Prefs::Set(PrefKeys::Car_Tutorials, 1);
    Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
    Run(0.2);
    Prefs::Set(PrefKeys::totalCash, 5000);
    car().fuelTank = 20.f;
    // The player stands at the pump, the car's filler beside it.
    const glm::vec3 at = pump().transform().position();
    ReferenceManager::Instance()->FpsPlayer->transform().SetPosition(at + glm::vec3(0.f, 1.f, 1.5f));
    car().transform().SetPosition(at + glm::vec3(0.f, 0.9f, 3.5f));
    Run(0.1);
  }
  // Lets the nozzle's flights land.
  void Land() {
    // The cap of 3000 frames, 50 s of game time, ends the wait for a nozzle that never lands; the
    // checks that follow then report it instead of the test hanging.
    for (int i = 0; i < 3000 && pump().isFlying(); ++i) engine().Tick(kFrame);
  }
  void Run(double seconds) {
    // Runs whole frames, so the time covered can pass `seconds` by about a frame; Run(0.5) is some
    // 30 ticks.
    for (double t = 0.0; t < seconds; t += kFrame) engine().Tick(kFrame);
  }
  GasPumpScript& pump() {
    // The tests use whichever pump the search lists first, both to take the nozzle and to check on
    // it afterwards.
    auto pumps = engine().FindObjectsOfType<GasPumpScript>();
    EXPECT_FALSE(pumps.empty()) << "the road's first station has pumps";
    return *pumps.front();
  }
  CarController& car() { return *CarManager::Instance()->playerCar; }
  RCCCarHandler& handler() { return *car().gameObject().GetComponent<RCCCarHandler>(); }
  RefuelingManager& meter() { return *RefuelingManager::Instance(); }
  UIManager& ui() { return *UIManager::Instance(); }
  // The shared pop-up's message while it is up, else empty.
  std::string PopUp() {
    // A panel under an inactive parent counts as down. The text is found by position, as the first
    // child of the panel's second child, so reordering the panel's children breaks this helper and
    // the checks built on it.
    GameObject* p = ui().popUpPanel.get();
    if (!p || !p->activeInHierarchy()) return {};
    return p->child(1)->child(0)->GetComponent<eng::Text>()->text;
  }
  // A can of kind `index` in the hand with `litres` in it.
  PickupObjectBehaviour& Hold(int index, float litres) {
    // Fills the hand without going through a Pickable, so the model, its quantity and both
    // LevelManager fields have to be set together. The index is the model's place under
    // PickUpObjects and also the kind: 0 is water, 1 engine oil, 2 gasoline.
    GameObject* model = ReferenceManager::Instance()->PickUpObjects->child(static_cast<std::size_t>(index));
    model->SetActive(true);
    auto* can = model->GetComponent<PickupObjectBehaviour>();
    can->quantity = litres;
    LevelManager::Instance()->isHandNotEmpty = true;
    LevelManager::Instance()->currentPickUpID = index;
    return *can;
  }
  // Takes the nozzle and lets its flight land.
  void TakeNozzle() {
    pump().PickUpItem();
    Land();
    ASSERT_TRUE(pump().grabbed);
  }
  // Holds the fuel button until the dial settles (past its upper limit at the latest).
  void FillUntilSettled() {
    // The dial needs a moment to come up before a press counts. The button is then held with no
    // release inside the window, so the needle runs on until the dial stops itself and clears
    // workAble; the mark is zero and the bill covers the whole order.
    Run(0.3);
    meter().PressFueling();
    for (int i = 0; i < 5000 && meter().workAble; ++i) engine().Tick(kFrame);
    meter().UnPressFueling();
  }
};

// Each row sets up one reason to refuse, uses a filler once and expects that reason's message,
// with the dial down and the three levels and the cash as they were.
TEST_F(Station, RefusalsShowTheirPopUpAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(Station&)> setUp;
    std::function<void(RCCCarHandler&)> use;
    const char* message;
  };
  const Case cases[] = {
      {"no nozzle and no can at the filler", [](Station&) {}, [](RCCCarHandler& h) { h.FuelingStart(); },
       "PickUp Gasoline Can First."},
      {"nozzle, full tank",
       [](Station& s) {
         s.TakeNozzle();
         s.car().fuelTank = s.car().fuelTankCapacity;
       },
       [](RCCCarHandler& h) { h.FuelingStart(); }, "Your Gasoline Tank is Full"},
      {"nozzle, exactly enough cash is not enough",
       [](Station& s) {
         s.TakeNozzle();
         // Ten litres of room at 25 a litre cost 250, the very sum set as cash below: the player
         // has to own more than the price.
         s.car().fuelTank = s.car().fuelTankCapacity - 10.f;
         Prefs::Set(PrefKeys::totalCash, 250);
       },
       [](RCCCarHandler& h) { h.FuelingStart(); }, "You don't have enough cash"},
      {"empty gasoline can", [](Station& s) { s.Hold(2, 0.f); }, [](RCCCarHandler& h) { h.FuelingStart(); },
       "Gasoline Can is empty."},
      {"gasoline can, full tank",
       [](Station& s) {
         s.Hold(2, 5.f);
         s.car().fuelTank = s.car().fuelTankCapacity;
       },
       [](RCCCarHandler& h) { h.FuelingStart(); }, "Your Fuel Tank is Full"},
      {"no oil can", [](Station&) {}, [](RCCCarHandler& h) { h.EngineOilFilling(1); }, "PickUp Engine Oil Can First."},
      {"oil can, full sump",
       [](Station& s) {
         s.Hold(1, 4.f);
         s.car()._currentEngineOil = s.car().engineOilAmount;
       },
       [](RCCCarHandler& h) { h.EngineOilFilling(1); }, "Your Engine Oil Tank is Full"},
      {"empty oil can",
       [](Station& s) {
         s.Hold(1, 0.f);
         // The sump has room, so the empty can is the only reason left to refuse.
         s.car()._currentEngineOil = 10.f;
       },
       [](RCCCarHandler& h) { h.EngineOilFilling(1); }, "Engine oil can is empty"},
      {"no water can", [](Station&) {}, [](RCCCarHandler& h) { h.CoolantFilling(0); }, "PickUp Water Can First."},
      {"water can, full tank",
       [](Station& s) {
         s.Hold(0, 2.f);
         s.car()._currentWaterCoolent = s.car().waterCoolentAmount;
       },
       [](RCCCarHandler& h) { h.CoolantFilling(0); }, "Your Coolent Tank is Full"},
      {"empty water bottle",
       [](Station& s) {
         s.Hold(0, 0.f);
         s.car()._currentWaterCoolent = 5.f;
       },
       [](RCCCarHandler& h) { h.CoolantFilling(0); }, "Water bottle is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture has already set up a scene before the test body starts, so each row tears down
    // the current one first; the last row's scene is left to the fixture's own TearDown.
    TearDown();
    SetUp();
    c.setUp(*this);
    // Taken after the row's set-up, which itself changes cash and levels, and before the use, so a
    // difference can only come from the use or the 0.1 s after it.
    const float fuel = car().fuelTank, oil = car()._currentEngineOil, water = car()._currentWaterCoolent;
    const int cash = Prefs::Get(PrefKeys::totalCash);
    c.use(handler());
    Run(0.1);
    EXPECT_EQ(PopUp(), c.message);
    EXPECT_FALSE(meter().refuelingMode);
    EXPECT_FLOAT_EQ(car().fuelTank, fuel);
    EXPECT_FLOAT_EQ(car()._currentEngineOil, oil);
    EXPECT_FLOAT_EQ(car()._currentWaterCoolent, water);
    EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), cash);
  }
}

TEST_F(Station, PouringACanAddsWhatFitsAndTheCanKeepsTheRest) {
  struct Case {
    const char* name;
    int kind;
    float canLitres;
    float level;  // before, in the tank's units
    float added;
    float canAfter;
    std::string_view key;
  };
  // Oil and coolant levels are not in litres. The sump's 50 units match a 4 L can, 12.5 a litre,
  // so the missing 20 units take 1.6 L and leave 2.4. Coolant counts 20 units a litre, so 2 L give
  // 40. Gasoline is one to one: a tank of 62 at 57 takes 5 L and the can keeps 5.
  const Case cases[] = {
      {"4 L of oil into a sump at 30 of 50", 1, 4.f, 30.f, 20.f, 2.4f, PrefKeys::carEngineOil.key},
      {"2 L of coolant into an empty tank", 0, 2.f, 0.f, 40.f, 0.f, PrefKeys::carCoolent.key},
      {"10 L of gasoline into 5 L of room", 2, 10.f, 57.f, 5.f, 5.f, PrefKeys::carFuel.key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // Bound only after SetUp, since the rebuilt scene has its own car; as a reference into that
    // car it shows the level after the pour without being read again.
    float& level = c.kind == 0 ? car()._currentWaterCoolent : c.kind == 1 ? car()._currentEngineOil : car().fuelTank;
    level = c.level;
    PickupObjectBehaviour& can = Hold(c.kind, c.canLitres);
    if (c.kind == 0) handler().CoolantFilling(0);
    if (c.kind == 1) handler().EngineOilFilling(1);
    if (c.kind == 2) handler().FuelingStart();
    EXPECT_EQ(PopUp(), "");
    EXPECT_NEAR(level, c.level + c.added, 1e-4f);
    EXPECT_NEAR(can.quantity, c.canAfter, 1e-4f);
    // No frame has run since the pour, so the new level must be saved within the call itself.
    EXPECT_NEAR(Prefs::GetFloat(c.key), c.level + c.added, 1e-4f);
    Run(6.0);
    EXPECT_TRUE(ReferenceManager::Instance()->FpsPlayer->activeSelf()) << "back on foot after the gauge";
  }
}

TEST_F(Station, TheNozzleGoesIntoTheCarTheBillComesOffOnceAndTheNozzleFliesBack) {
  TakeNozzle();
  GameObject* nozzle = pump().pumpHandle.get();
  EXPECT_EQ(nozzle->parent(), pump().handTransform.get());
  auto* corkGlow = handler().fuelCork->GetComponent<GlowingMaterial_Setting>();
  EXPECT_TRUE(corkGlow->isGlowing()) << "the fuel cork glows while the nozzle is carried";
  handler().FuelingStart();
  EXPECT_TRUE(meter().refuelingMode);
  // The order is the room left in the tank: 62 less the 20 set in SetUp.
  EXPECT_FLOAT_EQ(meter().fuelOrdered, 42.f);
  Land();
  EXPECT_EQ(nozzle->parent(), handler().gasPumpPosition.get());
  FillUntilSettled();
  // Both figures are kept before the run below, during which the dial resets.
  const float poured = meter().currentFuelAmount;
  const int bill = meter().totalEarned;
  // Holding past the upper limit pours more than was ordered, but the bill stops at the order: 42
  // litres at 25 make 1050. The tank check further down uses the litres poured, not those billed.
  EXPECT_EQ(bill, 42 * 25);
  Run(6.0);
  Land();
  EXPECT_EQ(Prefs::Get(PrefKeys::totalCash), 5000 - bill);
  EXPECT_NEAR(car().fuelTank, 20.f + poured, 1e-4f);
  EXPECT_NEAR(Prefs::Get(PrefKeys::carFuel), car().fuelTank, 1e-4f);
  EXPECT_FALSE(pump().grabbed);
  EXPECT_EQ(nozzle->parent(), pump().actualTransform.get()) << "the nozzle is back on the pump";
  EXPECT_FALSE(corkGlow->isGlowing());
  EXPECT_FALSE(meter().refuelingMode);
  EXPECT_FALSE(ui().refillMeterPanel->activeSelf());
}

// Using the pump while its nozzle sat in the car cleared the car's pump, and the dial's return then
// had no pump to send the nozzle back to.
TEST_F(Station, UsingThePumpWhileItsNozzleIsInTheCarDoesNothing) {
  TakeNozzle();
  handler().FuelingStart();
  Run(1.0);
  pump().PickUpItem();
  // A nozzle in the car still counts as taken; grabbed goes back to false only with its return to
  // the pump.
  EXPECT_TRUE(pump().grabbed);
  EXPECT_EQ(handler()._currentGasPump.get(), &pump());
  FillUntilSettled();
  Run(6.0);
  Land();
  EXPECT_EQ(pump().pumpHandle->parent(), pump().actualTransform.get());
  EXPECT_FALSE(meter().refuelingMode);
}

// With the car's pump reference cleared, the return has no nozzle to send back. It must log that
// and still reset the dial and put the player on foot, or the player would be stuck at the filler.
TEST_F(Station, TheDialFinishesWhenNoPumpIsSet) {
  TakeNozzle();
  handler().FuelingStart();
  handler()._currentGasPump = {};
  FillUntilSettled();
  // Started after the settle, because the message belongs to the timed return and not to the fill.
  eng::LogCapture log;
  Run(6.0);
  EXPECT_TRUE(log.contains(eng::LogLevel::Debug, "no pump to send the nozzle back to"));
  EXPECT_FALSE(meter().refuelingMode);
  EXPECT_TRUE(ReferenceManager::Instance()->FpsPlayer->activeSelf());
}

// The player is on foot 2 s before the dial's reset; a refuelling started then was wiped by it and
// left the dial up with a dead button.
TEST_F(Station, TheFillerDoesNothingUntilTheDialHasReset) {
  TakeNozzle();
  handler().FuelingStart();
  FillUntilSettled();
  Run(3.2);  // on foot with the nozzle back on the pump; the reset comes 4.5 s after the settle
  ASSERT_TRUE(meter().refuelingMode);
  // Makes room in the tank again, so that a full tank cannot be what stops the next use; only the
  // pending reset can.
  car().fuelTank = 20.f;
  pump().PickUpItem();
  Run(0.3);
  ASSERT_TRUE(meter().refuelingMode);
  // About 3.5 s after the settle, a second short of the reset. The 3 s that follow carry the scene
  // past it, and if this use had started a refuelling the dial would still be up.
  handler().FuelingStart();
  Run(3.0);
  EXPECT_FALSE(meter().refuelingMode);
  EXPECT_FALSE(ui().refillMeterPanel->activeSelf());
  // The nozzle picked up before the reset is still in the hand, so the same call that did nothing
  // above now starts an order.
  handler().FuelingStart();
  EXPECT_TRUE(meter().refuelingMode) << "a refuelling after the reset starts";
  Run(0.5);
  EXPECT_TRUE(ui().refillMeterPanel->activeSelf());
}

// A flight's fraction is its time over its length: a flight to where the nozzle already is divided
// by zero.
TEST_F(Station, AFlightToWhereTheNozzleIsLandsAtOnce) {
  // Making the pump's own resting place the hand's gives a flight of no length. A fraction of 0
  // over 0 would be NaN and would spread to the nozzle's position, hence the finite checks below.
  pump().handTransform = pump().actualTransform;
  pump().PickUpItem();
  GameObject* nozzle = pump().pumpHandle.get();
  // No frame has run since PickUpItem, so the landing has to happen inside that call.
  EXPECT_FALSE(pump().isFlying());
  EXPECT_EQ(nozzle->parent(), pump().actualTransform.get());
  const glm::vec3 p = nozzle->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_FLOAT_EQ(nozzle->transform().localScale().x, 1.f);
}

TEST_F(Station, AThrownCanKeepsItsContentsAndIsPickedUpAgainWithThem) {
  PickupObjectBehaviour& can = Hold(1, 1.5f);
  can.DropPickedObject();
  engine().Tick(kFrame);
  EXPECT_FALSE(LevelManager::Instance()->isHandNotEmpty);
  EXPECT_EQ(LevelManager::Instance()->currentPickUpID, -1);
  Pickable* thrown = nullptr;
  // Items in the car's boot are Pickables too, so they are passed over to leave the loose can of
  // the thrown kind.
  for (Pickable* p : engine().FindObjectsOfType<Pickable>()) {
    if (!p->isCarBootObject && p->pickableIndex == 1) thrown = p;
  }
  ASSERT_NE(thrown, nullptr);
  EXPECT_FLOAT_EQ(thrown->quantity, 1.5f);
  // A listed item that went with its road chunk reads as empty and is passed over.
  ReferenceManager::Instance()->dropObjects.emplace_back();
  thrown->PickUpItem();
  engine().Tick(kFrame);
  EXPECT_TRUE(LevelManager::Instance()->isHandNotEmpty);
  // `can` is the hand's own model, hidden and shown again rather than made anew, so the reference
  // from Hold still serves and must have got its 1.5 litres back from the thrown item.
  EXPECT_FLOAT_EQ(can.quantity, 1.5f);
  EXPECT_TRUE(can.gameObject().activeSelf());
}

// The hand must stay empty for an index with no model behind it: marked full, it would hold
// nothing and still turn away the next item.
TEST_F(Station, APickableOfAnUnknownKindIsRefusedWithALoggedError) {
  GameObject& item = engine().CreateObject("OddItem");
  auto& p = item.AddComponent<Pickable>();
  p.pickableIndex = 9;
  engine().Tick(kFrame);
  eng::LogCapture log;
  p.PickUpItem();
  EXPECT_FALSE(LevelManager::Instance()->isHandNotEmpty);
  EXPECT_TRUE(log.contains(eng::LogLevel::Error, "there is no hand item 9"));
}

TEST_F(Station, PickingUpWithAFullHandShowsThePopUpAndLeavesBothItems) {
  Hold(2, 3.f);
  GameObject& item = engine().CreateObject("Bottle");
  auto& p = item.AddComponent<Pickable>();
  p.pickableIndex = 0;
  p.quantity = 2.f;
  engine().Tick(kFrame);
  p.PickUpItem();
  engine().Tick(kFrame);
  EXPECT_EQ(PopUp(), "Drop already picked item");
  EXPECT_EQ(LevelManager::Instance()->currentPickUpID, 2);
  // A queued destroy would mean the bottle had been used up although the hand still holds the
  // gasoline can.
  EXPECT_FALSE(item.isDestroyQueued());
}

TEST_F(Station, ReadOutsOfCansAndLids) {
  struct Case {
    int kind;
    float litres;
    const char* text;
  };
  // Cans read in whole litres, rounded to the nearest: 1.6 goes up to 2 and 2.4 down to 2.
  for (const Case& c : {Case{0, 1.6f, "Water\n2 / 2L"}, Case{1, 2.4f, "Engine Oil\n2 / 4L"},
                        Case{2, 7.f, "Gasoline\n7 / 10L"}}) {
    EXPECT_EQ(RCCCarHandler::CanReadOut(c.kind, c.litres), c.text);
  }
  car()._currentWaterCoolent = 30.f;
  car()._currentEngineOil = 25.f;
  // Lids turn the tank's units into litres with one decimal: 30 units at 20 a litre read 1.5, and
  // 25 units of oil at 12.5 a litre read 2.0. A part that is no fluid lid reads as empty.
  EXPECT_EQ(handler().LidReadOut("WaterLid"), "Coolant\n1.5 / 2L");
  EXPECT_EQ(handler().LidReadOut("EngineoilLid"), "Car Engine Oil\n2.0 / 4L");
  EXPECT_EQ(handler().LidReadOut("Bonnet"), "");
}

}  // namespace

namespace {

// The hunger warning: on foot its own pop-up, while driving the fluid warning's pop-up carries it,
// and once fed the driving pop-up's size is put back and the alert cleared.
TEST_F(Station, TheHungerWarningOnFootWhileDrivingAndWhenFed) {
  auto* fps = ReferenceManager::Instance()->FpsPlayer->GetComponent<eng::FirstPersonController>();
  GameObject* driving = ReferenceManager::Instance()->drivingControlsCanvas.get();
  auto textOf = [](const eng::Ref<GameObject>& go) { return go->GetComponent<eng::Text>(); };
  // Read before the first warning, because the driving case sets this shared text to size 40 and
  // the last check needs the size from before.
  const float usualSize = textOf(ui().lubricantTextPopUp)->fontSize;

  fps->hungerPoints = 15.f;
  driving->SetActive(false);
  Run(0.3);
  EXPECT_TRUE(ui().HungerTextPopUp->activeSelf());
  EXPECT_EQ(textOf(ui().HungerTextPopUp)->text, "HUNGER IS GETTING DOWN SO HUNT ANIMALS");
  EXPECT_FALSE(ui().lubricantTextPopUp->activeSelf());
  EXPECT_TRUE(car()._lubAlert);

  // Cleared by hand so that the driving case starts with no alert, not with the one raised on
  // foot.
  car()._lubAlert = false;
  driving->SetActive(true);
  Run(0.3);
  EXPECT_FALSE(ui().HungerTextPopUp->activeSelf());
  EXPECT_TRUE(ui().lubricantTextPopUp->activeSelf());
  EXPECT_EQ(textOf(ui().lubricantTextPopUp)->text, "HUNGER IS GETTING DOWN SO HUNT ANIMALS");
  EXPECT_FLOAT_EQ(textOf(ui().lubricantTextPopUp)->fontSize, 40.f);

  fps->hungerPoints = 60.f;
  Run(0.3);
  EXPECT_FALSE(car()._lubAlert);
  EXPECT_FLOAT_EQ(textOf(ui().lubricantTextPopUp)->fontSize, usualSize);
}

}  // namespace

namespace {

// In the station lesson the nozzle's steps move the lesson on; the return marks the lesson's
// refuelling done for the exit trigger and for the next start.
TEST_F(Station, TheLessonsNozzleStepsMoveTheLessonOn) {
  // SetUp marked the station lesson as done; at 0 the nozzle's steps count as part of the lesson
  // again.
  Prefs::Set(PrefKeys::Gas_StationTutorial, 0);
  auto* lesson = TutorialsManager::Instance();
  ASSERT_NE(lesson, nullptr);
  // Puts the lesson at the point where the player is held at the pump and is about to take the
  // nozzle; taking it must release the player.
  lesson->picked_PumpHandle = true;
  lesson->restrictPlayerMovement = true;
  TakeNozzle();
  EXPECT_TRUE(lesson->AfterPickingHandle);
  EXPECT_FALSE(lesson->restrictPlayerMovement);
  EXPECT_EQ(pump().gameObject().tag, "Untagged") << "the lesson's pump is used once";
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 20);
  EXPECT_FALSE(lesson->fuelUp);
  handler().FuelingStart();
  FillUntilSettled();
  // By the timing noted above, the player is back on foot about 2.5 s after the settle and the
  // dial resets at 4.5 s, so these 4 s take in the return but stop short of the reset.
  Run(4.0);
  EXPECT_TRUE(lesson->fuelUp);
  EXPECT_FALSE(lesson->AfterPickingHandle);
  EXPECT_EQ(Prefs::Get(PrefKeys::GasHasBeenFilled), 1);
  EXPECT_EQ(handler().openableDoor[2]->gameObject().tag, "Usable");
  EXPECT_EQ(InstructionManager::Instance()->curIndex, 28);
}

}  // namespace
