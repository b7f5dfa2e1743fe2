// The engine-oil and coolant lessons at the car in the real gameplay scene: the bonnet covers the
// two lids until it is opened, the lesson's pour ends the lesson, and the player the lesson's
// purchase puts out of the car keeps standing beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "economy/ShopManager.h"
#include "foundation/ReferenceManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/input/TouchControls.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "quests/QuestsManager.h"
#include "survival/PickupObjectBehaviour.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/DoorOpen.h"
#include "world/GlowingMaterial_Setting.h"

namespace {

using eng::GameObject;

constexpr double kFrame = 1.0 / 60.0;

class LidLessons : public foundation_test::GameFixture {
 protected:
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) engine().Tick(kFrame);
  }
  using Keys = std::vector<std::pair<const IntPref*, int>>;
  void Start(const Keys& keys) {
    StartGameplay();  // the first run writes its defaults
    for (auto [k, v] : keys) Prefs::Set(*k, v);
    StartGameplay();
    Run(0.1);
  }
  TutorialsManager& Tm() { return *TutorialsManager::Instance(); }
  CarController& Car() { return *CarManager::Instance()->playerCar; }
  RCCCarHandler& Handler() { return *Car().gameObject().GetComponent<RCCCarHandler>(); }
  LevelManager& Level() { return *LevelManager::Instance(); }
  ReferenceManager& Refs() { return *ReferenceManager::Instance(); }
  GameObject& Part(const char* name) { return *Car().gameObject().FindChild(name); }
  void Hold(int index, float litres) {
    GameObject* model = Refs().PickUpObjects->child(static_cast<std::size_t>(index));
    model->SetActive(true);
    model->GetComponent<PickupObjectBehaviour>()->quantity = litres;
    Level().isHandNotEmpty = true;
    Level().currentPickUpID = index;
  }
  // What a player's use ray meets first, from standing eyes beside the car's right front wheel
  // towards the named part.
  std::string FirstHitTowards(const char* part) {
    const eng::Transform& car = Car().transform();
    const glm::vec3 eye = car.TransformPoint({2.2f, 0.88f, 1.6f});
    const glm::vec3 to = Part(part).transform().position() - eye;
    std::vector<eng::RaycastHit> hits;
    eng::PhysicsWorld::Of(engine()).RaycastAll(eye, glm::normalize(to), 4.f, hits);
    for (const eng::RaycastHit& h : hits) {
      if (h.gameObject && !h.gameObject->CompareTag("Player")) return h.gameObject->name;
    }
    return "nothing";
  }
};

const std::vector<std::pair<const IntPref*, int>> kAfterTheHunt = {
    {&PrefKeys::Movement_Tutorial, 1}, {&PrefKeys::Car_Tutorials, 1}, {&PrefKeys::Gas_StationTutorial, 1},
    {&PrefKeys::Quest_Tutorial, 1},   {&PrefKeys::Hunt_Tutorial, 1}, {&PrefKeys::HunTutorialPart, 1}};

TEST_F(LidLessons, TheBonnetIsAPanelOverBothLidsThatSwingsClearOfThem) {
  Start(kAfterTheHunt);
  GameObject& bonnet = Part("Bonnet");
  bonnet.tag = "Usable";
  const auto* glow = bonnet.GetComponent<GlowingMaterial_Setting>();
  ASSERT_TRUE(glow);
  EXPECT_FALSE(glow->all_Renders.empty()) << "the lesson's glow has a panel to draw on";
  for (const char* lid : {"WaterLid", "EngineoilLid"}) EXPECT_EQ(FirstHitTowards(lid), "Bonnet") << lid << ", closed";

  bonnet.GetComponent<DoorOpen>()->PickUpItem();
  Run(DoorOpen::kSwingTime + 0.2);
  ASSERT_TRUE(bonnet.GetComponent<DoorOpen>()->isOpen);
  EXPECT_GT(bonnet.transform().TransformDirection({0.f, 0.f, -1.f}).y -
                Car().transform().TransformDirection({0.f, 0.f, -1.f}).y,
            0.9f)
      << "the back edge is up";
  for (const char* lid : {"WaterLid", "EngineoilLid"}) EXPECT_EQ(FirstHitTowards(lid), lid) << "open";

  bonnet.GetComponent<DoorOpen>()->PickUpItem();
  Run(DoorOpen::kSwingTime + 0.2);
  EXPECT_FALSE(bonnet.GetComponent<DoorOpen>()->isOpen);
  EXPECT_EQ(FirstHitTowards("EngineoilLid"), "Bonnet") << "shut flat again";
}

// Pouring the lesson's can ends the lesson: its key, the car parts it locked, the store's rows, and
// the hand on THROW for the empty can; once the hand is empty the hint is back to driving on.
TEST_F(LidLessons, TheLessonsPourEndsTheLesson) {
  struct Row {
    const char* name;
    bool coolant;
    const IntPref* key;
    std::vector<const char*> unlocked;  // TutorialsManager parts made usable again
    std::vector<std::size_t> rows;      // store rows made pressable
    bool closeButton;
  };
  const Row rows[] = {
      {"engine oil", false, &PrefKeys::Quest_Tutorial2, {"Door", "bonnet", "WaterLid", "GasolinePoint"}, {2}, false},
      {"coolant", true, &PrefKeys::Quest_Tutorial3, {"Door", "bonnet", "EngineOilLid", "GasolinePoint"}, {0, 1, 2}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Keys keys = kAfterTheHunt;
    if (r.coolant) keys.emplace_back(&PrefKeys::Quest_Tutorial2, 1);
    Start(keys);
    TutorialsManager& tm = Tm();
    const std::pair<const char*, GameObject*> parts[] = {{"Door", tm.Door.get()},
                                                         {"bonnet", tm.bonnet.get()},
                                                         {"WaterLid", tm.WaterLid.get()},
                                                         {"EngineOilLid", tm.EngineOilLid.get()},
                                                         {"GasolinePoint", tm.GasolinePoint.get()}};
    for (auto [name, go] : parts) go->tag = "Untagged";  // as the lesson's quest start leaves them
    for (const auto& b : tm.shopBtns) b->interactable = false;
    tm.close_Btn->SetActive(false);
    QuestsManager::Instance()->ManuallyStartedQuest = true;
    Car()._currentEngineOil = 20.f;
    Car()._currentWaterCoolent = 20.f;
    Hold(r.coolant ? 0 : 1, r.coolant ? 2.f : 4.f);
    {
      eng::Engine::DeferScope defer(engine());
      r.coolant ? Handler().CoolantFilling(0) : Handler().EngineOilFilling(1);
    }
    Run(0.1);
    EXPECT_EQ(Prefs::Get(*r.key), 1);
    EXPECT_FALSE(QuestsManager::Instance()->ManuallyStartedQuest);
    for (auto [name, go] : parts) {
      if (std::find(r.unlocked.begin(), r.unlocked.end(), std::string(name)) != r.unlocked.end()) {
        EXPECT_EQ(go->tag, "Usable") << name;
      }
    }
    for (std::size_t i : r.rows) EXPECT_TRUE(tm.shopBtns[i]->interactable) << "store row " << i;
    EXPECT_EQ(tm.close_Btn->activeSelf(), r.closeButton);
    // (On THROW, which comes back with the on-foot controls once the pour has been shown.)
    EXPECT_TRUE(tm.weaponDropHand->activeSelf()) << "the hand points at THROW";
    EXPECT_EQ(InstructionManager::Instance()->curIndex, 36);

    // The empty can thrown away: the door glows and the hint is back to driving on.
    Refs().PickUpObjects->child(r.coolant ? 0 : 1)->GetComponent<PickupObjectBehaviour>()->DropPickedObject();
    Run(0.1);
    EXPECT_FALSE(tm.weaponDropHand->activeSelf());
    EXPECT_EQ(InstructionManager::Instance()->curIndex, 0);
  }
}

// A purchase in the car puts the player out beside it and hands the controls back, the player's
// body with them; standing there and walking on must leave the player upright, eyes above the feet.
TEST_F(LidLessons, ThePlayerPutOutOfTheCarByAPurchaseStaysUpright) {
  Start(kAfterTheHunt);
  {
    eng::Engine::DeferScope defer(engine());
    CarManager::Instance()->registerRCCCar(0);
  }
  Run(1.0);
  ASSERT_TRUE(Level().isPlayerInCar);
  Prefs::Set(PrefKeys::totalCash, 5000);
  {
    eng::Engine::DeferScope defer(engine());
    ShopManager::Instance()->BuyMaintenanceItem(1);
  }
  ASSERT_FALSE(Level().isPlayerInCar);
  eng::FirstPersonController& fps = *Refs().FpsPlayer->GetComponent<eng::FirstPersonController>();
  auto& stick = engine().system<eng::TouchControls>();
  Run(2.0);
  for (double t = 0.0; t < 3.0; t += kFrame) {
    // The stick pushes into the car's side.
    glm::vec3 to = Car().transform().position() - fps.transform().position();
    to.y = 0.f;
    glm::vec3 f = fps.transform().forward();
    f.y = 0.f;
    const glm::vec3 right = glm::cross(glm::vec3(0.f, 1.f, 0.f), f);
    stick.SetJoystick(eng::InputSource::Script, glm::normalize(glm::vec2(glm::dot(to, right), glm::dot(to, f))));
    engine().Tick(kFrame);
  }
  stick.SetJoystick(eng::InputSource::Script, glm::vec2(0.f));
  Run(0.5);
  EXPECT_GT(fps.transform().up().y, 0.99f) << "the body stands upright";
  EXPECT_GT(fps.cameraObject->transform().position().y, fps.transform().position().y + 0.5f);
}

}  // namespace

namespace {

// The lessons' quests come up with the sump and the coolant tank nearly full: the lid's read-out
// must show the level rise the pour makes, so a level short of full never reads as full.
TEST_F(LidLessons, TheLidReadOutShowsTheLessonsPourRaiseTheLevel) {
  struct Row {
    const char* lid;
    bool coolant;
    float level;  // units before the pour
    const char *before, *after;
  };
  const Row rows[] = {
      {"EngineoilLid", false, 49.6f, "Car Engine Oil\n3.9 / 4L", "Car Engine Oil\n4.0 / 4L"},
      {"EngineoilLid", false, 41.5f, "Car Engine Oil\n3.3 / 4L", "Car Engine Oil\n4.0 / 4L"},
      {"EngineoilLid", false, 30.f, "Car Engine Oil\n2.4 / 4L", "Car Engine Oil\n4.0 / 4L"},
      {"WaterLid", true, 39.7f, "Coolant\n1.9 / 2L", "Coolant\n2.0 / 2L"},
      {"WaterLid", true, 30.f, "Coolant\n1.5 / 2L", "Coolant\n2.0 / 2L"},
  };
  Start(kAfterTheHunt);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.lid) + " at " + std::to_string(r.level));
    (r.coolant ? Car()._currentWaterCoolent : Car()._currentEngineOil) = r.level;
    EXPECT_EQ(Handler().LidReadOut(r.lid), r.before);
    Hold(r.coolant ? 0 : 1, r.coolant ? 2.f : 4.f);
    r.coolant ? Handler().CoolantFilling(0) : Handler().EngineOilFilling(1);
    EXPECT_EQ(Handler().LidReadOut(r.lid), r.after);
    Run(7.0);  // the pour's gauge and follow-up have played out
  }
}

}  // namespace
