// The station lesson's rings in the real gameplay scene, at the road's first station: the ring at
// the pump holds the player until the nozzle is taken; the ring at the filler puts the carried
// nozzle into the car through the fuelling start alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Text.h"
#include "stations/GasPumpScript.h"
#include "stations/RefuelingManager.h"
#include "tutorial/FillingTutorial.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"

namespace {

using eng::GameObject;

class FillingRing : public foundation_test::GameFixture {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;
  void SetUp() override {
    GameFixture::SetUp();
    StartGameplay();
    Prefs::Set(PrefKeys::Car_Tutorials, 1);
    Prefs::Set(PrefKeys::Movement_Tutorial, 1);
    Prefs::Set(PrefKeys::Gas_StationTutorial, 0);
    Run(0.2);
    car().fuelTank = 50.f;
    Prefs::Set(PrefKeys::totalCash, 5000);
    const glm::vec3 at = pump().transform().position();
    ReferenceManager::Instance()->FpsPlayer->transform().SetPosition(at + glm::vec3(0.f, 1.f, 1.5f));
    // The car stands clear of the lesson's pump trigger, which would start the lesson's pump step.
    car().transform().SetPosition(at + glm::vec3(9.f, 0.9f, 3.5f));
    Run(0.1);
  }
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) engine().Tick(kFrame);
  }
  void Land() {
    for (int i = 0; i < 3000 && pump().isFlying(); ++i) engine().Tick(kFrame);
  }
  GasPumpScript& pump() { return *engine().FindObjectsOfType<GasPumpScript>().front(); }
  CarController& car() { return *CarManager::Instance()->playerCar; }
  RCCCarHandler& handler() { return *car().gameObject().GetComponent<RCCCarHandler>(); }
  void TakeNozzle() {
    pump().PickUpItem();
    Land();
    ASSERT_TRUE(pump().grabbed);
  }
  std::string PopUp() {
    GameObject* p = UIManager::Instance()->popUpPanel.get();
    if (!p || !p->activeInHierarchy()) return {};
    return p->child(1)->child(0)->GetComponent<eng::Text>()->text;
  }
  FillingTutorial& Ring(bool atPump) {
    GameObject& go = engine().CreateObject("FillingRing");
    auto& ring = go.AddComponent<FillingTutorial>();
    ring.Green_Ring = &engine().CreateObject("GreenRing");
    if (atPump) {
      ring.pumpHandle = &engine().CreateObject("Handle");
      ring.Gas_Station_Colliders.emplace_back(&engine().CreateObject("Gate"));
      ring.Gas_Station_Colliders[0]->SetActive(false);
    }
    return ring;
  }
};

TEST_F(FillingRing, AtThePumpTheHandleBecomesUsableAndThePlayerWaitsForIt) {
  FillingTutorial& ring = Ring(true);
  ring.Enter();
  EXPECT_EQ(ring.pumpHandle->tag, "Usable");
  EXPECT_TRUE(TutorialsManager::Instance()->restrictPlayerMovement);
  EXPECT_TRUE(ring.Gas_Station_Colliders[0]->activeSelf());
  EXPECT_FALSE(ring.Green_Ring->activeSelf());
  EXPECT_FALSE(ring.gameObject().activeSelf());
}

TEST_F(FillingRing, AfterTheStationLessonTheRingOnlyGoesAway) {
  Prefs::Set(PrefKeys::Gas_StationTutorial, 1);
  FillingTutorial& ring = Ring(true);
  ring.Enter();
  EXPECT_NE(ring.pumpHandle->tag, "Usable");
  EXPECT_FALSE(TutorialsManager::Instance()->restrictPlayerMovement);
  EXPECT_FALSE(ring.Green_Ring->activeSelf());
  EXPECT_FALSE(ring.gameObject().activeSelf());
}

TEST_F(FillingRing, AtTheFillerTheCarriedNozzleGoesInOnceAndTheDialStarts) {
  TakeNozzle();
  FillingTutorial& ring = Ring(false);
  ring.Enter();
  EXPECT_TRUE(RefuelingManager::Instance()->refuelingMode);
  EXPECT_TRUE(pump().puttingInCar);
  Land();
  EXPECT_EQ(pump().pumpHandle->parent(), handler().gasPumpPosition.get());
  EXPECT_TRUE(ReferenceManager::Instance()->setPosition_Rotation_InTutorial);
}

// The ring used to put the nozzle into the car itself before starting the fuelling, which puts it
// in too: with the fuelling refused the nozzle went into the car anyway, with no dial to take it
// back; and with no nozzle carried it reached for a pump that was not there.
TEST_F(FillingRing, AtTheFillerARefusedFuellingLeavesTheNozzleInTheHand) {
  TakeNozzle();
  Prefs::Set(PrefKeys::totalCash, 0);
  Ring(false).Enter();
  Land();
  EXPECT_FALSE(RefuelingManager::Instance()->refuelingMode);
  EXPECT_FALSE(pump().puttingInCar);
  EXPECT_TRUE(pump().grabbed);
  EXPECT_EQ(pump().pumpHandle->parent(), pump().handTransform.get());
}

TEST_F(FillingRing, AtTheFillerWithNoNozzleNothingIsPutInAndNothingIsAsked) {
  ASSERT_EQ(handler()._currentGasPump.get(), nullptr);
  FillingTutorial& ring = Ring(false);
  ring.Enter();
  Run(0.2);
  EXPECT_FALSE(RefuelingManager::Instance()->refuelingMode);
  EXPECT_EQ(PopUp(), "");  // not the gasoline can's "pick one up first"
  EXPECT_FALSE(ring.gameObject().activeSelf());
}

// The scene's ring beside the first station's pump: once the lesson shows it, the player standing
// within reach of the pump is held there with the pump made usable.
TEST_F(FillingRing, TheStationsRingHoldsThePlayerInReachOfTheUsablePump) {
  // The live road's station, not the road's template of it.
  GameObject* gameplay = engine().Find("Gameplay");
  ASSERT_NE(gameplay, nullptr);
  GameObject* live = gameplay->FindChild("Road/Chunks/Chunk_0/Patch_0/GasStation/StationLesson/MagicRingGreen");
  ASSERT_NE(live, nullptr);
  auto* found = live->GetComponentInChildren<FillingTutorial>(true);
  ASSERT_NE(found, nullptr);
  FillingTutorial& ring = *found;
  EXPECT_EQ(ring.pumpHandle.get(), &pump().gameObject());
  ASSERT_TRUE(ring.Green_Ring);
  EXPECT_NE(pump().gameObject().tag, "Usable");
  // As the lesson's pump trigger does when the car stops there.
  TutorialsManager::Instance()->picked_PumpHandle = true;
  ring.Green_Ring->SetActive(true);
  Run(0.2);
  EXPECT_EQ(pump().gameObject().tag, "Usable");
  EXPECT_TRUE(TutorialsManager::Instance()->restrictPlayerMovement);
  EXPECT_FALSE(ring.Green_Ring->activeSelf());
  TakeNozzle();
  EXPECT_FALSE(TutorialsManager::Instance()->restrictPlayerMovement);
}

}  // namespace
