#include "scenes/TutorialBuild.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiBuild.h"
#include "stations/GasPumpScript.h"
#include "tutorial/EnteranceColliderDetector.h"
#include "tutorial/FillingTutorial.h"
#include "tutorial/GasStationTutorialEnterance.h"
#include "tutorial/HungerTutorial.h"
#include "tutorial/Gas_Station_Exit.h"
#include "tutorial/Gas_Tutorial.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"
#include "world/PatchObjects.h"

namespace scenes {

namespace {

using eng::GameObject;

constexpr glm::vec4 kGreen{0.2f, 0.95f, 0.35f, 1.f};
constexpr glm::vec4 kArrowYellow{1.f, 0.82f, 0.1f, 1.f};
constexpr glm::vec4 kBlockerRed{0.9f, 0.2f, 0.15f, 1.f};

GameObject& Child(GameObject& parent, std::string name, glm::vec3 at) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(at);
  return go;
}

void Paint(GameObject& go, const char* mesh, glm::vec3 scale, glm::vec4 color, glm::vec3 euler = glm::vec3(0.f)) {
  eng::MeshRenderer& r = eng::AddMesh(go, mesh);
  for (auto& m : r.materials) m.color = color;
  go.transform().SetLocalScale(scale);
  if (euler != glm::vec3(0.f)) go.transform().SetLocalEulerAngles(euler);
}

// A flat ring on the ground where the player or the car should go.
GameObject& Ring(GameObject& parent, std::string name, glm::vec3 at, float radius, glm::vec4 color) {
  GameObject& ring = Child(parent, std::move(name), at);
  Paint(ring, "cylinder", {radius, 0.02f, radius}, color);
  return ring;
}

// An arrow floating at `at`: a shaft and a broad head along its local up, flat in its local x, turned
// by `euler`. A cone pointing the way the car goes is seen base-on and reads as a blob: the arrows
// point across the driver's view with their broad side to the car, in a bright colour with a glow
// of their own that keeps them lit against the sun or at dusk.
GameObject& Arrow(GameObject& parent, std::string name, glm::vec3 at, glm::vec3 euler) {
  GameObject& arrow = Child(parent, std::move(name), at);
  if (euler != glm::vec3(0.f)) arrow.transform().SetLocalEulerAngles(euler);
  Paint(Child(arrow, "Head", {0.f, 0.2f, 0.f}), "cone", {0.3f, 1.f, 1.2f}, kArrowYellow);
  Paint(Child(arrow, "Shaft", {0.f, -0.35f, 0.f}), "box", {0.22f, 1.1f, 0.4f}, kArrowYellow);
  for (auto* r : arrow.GetComponentsInChildren<eng::MeshRenderer>(true)) r->SetGlow(true, kArrowYellow);
  return arrow;
}

GameObject& Zone(GameObject& parent, std::string name, glm::vec3 at, glm::vec3 size) {
  GameObject& zone = Child(parent, std::move(name), at);
  zone.AddComponent<eng::BoxCollider>(size).SetIsTrigger(true);
  return zone;
}

// A red bar across the way, so that a closed way reads as closed. It stops no car: a player who
// drives on anyway must not be stuck on the endless road's first chunk.
GameObject& Blocker(GameObject& parent, std::string name, glm::vec3 at, glm::vec3 size) {
  GameObject& wall = Child(parent, std::move(name), at);
  GameObject& look = Child(wall, "Look", glm::vec3(0.f));
  Paint(look, "box", {size.x, 0.6f, size.z}, kBlockerRed);
  return wall;
}

// The car carries the collider the lesson triggers know the tutorial car by.
void TutorialColliderOnCar(CarController& car) {
  GameObject& c = Child(car.gameObject(), "CarTutorialCollider", glm::vec3(0.f));
  c.tag = "Tutorial";
  c.AddComponent<eng::BoxCollider>(glm::vec3(1.6f, 0.8f, 3.8f)).SetIsTrigger(true);
}

// Station-local layout (the car starts some 30 m before the station): the road runs along +x at z 16, the forecourt gate is at (-6, 0, 8), the
// pumps at x -1.8 and 1.8, the shop behind them at z -9.
void StationLesson(GameObject& station, TutorialsManager& tm, CarController& car, PatchObjects* chunk) {
  GameObject& lesson = Child(station, "StationLesson", glm::vec3(0.f));

  // Arrows beside the road before the turn, pointing right into the forecourt, and over the gate
  // pointing down at it: both show their broad side to a car coming along the road (+x).
  GameObject& direction = Child(lesson, "Direction_Arrows", glm::vec3(0.f));
  for (int i = 0; i < 3; ++i) {
    Arrow(direction, "Arrow_" + std::to_string(i), {-18.f + 5.f * static_cast<float>(i), 1.2f, 12.5f}, {-90.f, 0.f, 0.f});
  }
  direction.SetActive(false);
  GameObject& towards = Child(lesson, "Arrows_Towards_Gas_Station", glm::vec3(0.f));
  Arrow(towards, "Arrow", {-6.f, 4.5f, 8.f}, {180.f, 0.f, 0.f});
  towards.SetActive(false);

  // The road behind closes once the lesson's car is past the detector; the road ahead stays
  // closed until the lesson is over.
  GameObject& behind = Blocker(lesson, "EnteranceCollider", {-26.f, 1.5f, 16.f}, {0.6f, 3.f, 14.f});
  behind.SetActive(false);
  GameObject& ahead = Blocker(lesson, "Blocker", {14.f, 1.5f, 16.f}, {0.6f, 3.f, 14.f});
  auto& detector = Zone(lesson, "EnteranceColliderDetector", {-22.f, 1.5f, 16.f}, {2.f, 3.f, 14.f})
                       .AddComponent<EnteranceColliderDetector>();
  detector.EnteranceCollider = &behind;

  GameObject& pumpRing = Ring(lesson, "PumpRing", {0.f, 0.03f, 3.6f}, 3.f, kGreen);
  pumpRing.SetActive(false);
  GameObject& staged = Child(station, "StagedObjects", glm::vec3(0.f));
  GameObject* stages[3];
  const glm::vec3 stagePlaces[3] = {{-4.f, 2.2f, -5.5f}, {0.f, 3.6f, -5.8f}, {4.f, 2.2f, -5.5f}};
  const glm::vec4 stageColors[3] = {{0.95f, 0.85f, 0.2f, 1.f}, {0.95f, 0.95f, 0.95f, 1.f}, {0.2f, 0.6f, 0.95f, 1.f}};
  const char* stageNames[3] = {"PriceBoard", "StationSign", "OpenSign"};
  for (int i = 0; i < 3; ++i) {
    GameObject& s = Child(staged, stageNames[i], stagePlaces[i]);
    Paint(s, "box", {2.2f, 1.f, 0.15f}, stageColors[i]);
    s.SetActive(false);
    stages[i] = &s;
  }
  auto& entrance = Zone(lesson, "EnteranceTrigger", {-6.f, 1.5f, 9.f}, {8.f, 3.f, 6.f})
                       .AddComponent<GasStationTutorialEnterance>();
  entrance.Direction_Arrows = &direction;
  entrance.Arrows_Towards_Gas_Station = &towards;
  entrance.ring = &pumpRing;
  entrance.EnteranceTrigger = &entrance.gameObject();
  entrance.Blocker = &ahead;
  entrance.first = stages[0];
  entrance.second = stages[1];
  entrance.third = stages[2];

  // At the pump: the car parks alongside both pumps, its left side to the road.
  GameObject* pump = station.FindChild("Pump_0");
  GasPumpScript* gas = pump ? pump->GetComponent<GasPumpScript>() : nullptr;
  // Where to stand for the nozzle; its zone is built with the other lesson zones.
  GameObject& standHere = Child(lesson, "MagicRingGreen", {-1.8f, 0.03f, 1.3f});
  Ring(standHere, "Ring", glm::vec3(0.f), 0.7f, kGreen);
  standHere.SetActive(false);
  // With the nozzle in hand, the ring on the way back to the car puts the player beside its filler
  // (on the car's far side) and the nozzle goes in.
  GameObject& toFiller = Child(lesson, "FillerRing", {-1.8f, 0.03f, 3.4f});
  Ring(toFiller, "Ring", glm::vec3(0.f), 0.7f, kGreen);
  toFiller.AddComponent<eng::BoxCollider>(glm::vec3(1.4f, 2.f, 1.4f)).SetCenter({0.f, 1.f, 0.f});
  toFiller.GetComponent<eng::BoxCollider>()->SetIsTrigger(true);
  toFiller.AddComponent<FillingTutorial>().Green_Ring = &toFiller;
  toFiller.SetActive(false);
  if (auto* handler = car.gameObject().GetComponent<RCCCarHandler>()) {
    handler->playerPositionAfterFillingGasInTutorial = &Child(car.gameObject(), "BesideTheFiller", {-1.9f, 0.1f, -1.4f});
  }
  auto& atPump = Zone(lesson, "Gas_Trigger", {0.f, 1.5f, 3.6f}, {6.f, 3.f, 3.f}).AddComponent<Gas_Tutorial>();
  atPump.ring = &pumpRing;
  atPump.magicRingGreen = &standHere;
  tm.Gas_Trigger = &atPump.gameObject();

  // Over the car's fuel cork while the nozzle is in hand: where to use it.
  if (auto* handler = car.gameObject().GetComponent<RCCCarHandler>(); handler && handler->fuelCork) {
    GameObject& mark = Arrow(*handler->fuelCork, "Green_Light", {0.f, 0.9f, 0.f}, {180.f, 0.f, 0.f});
    for (auto* r : mark.GetComponentsInChildren<eng::MeshRenderer>(true)) {
      for (auto& m : r->materials) m.color = kGreen;
    }
    mark.SetActive(false);
    tm.Green_Light = &mark;
  }

  // The way out, back onto the road past the closed part.
  GameObject& exitArrows = Child(lesson, "ExitArrows", glm::vec3(0.f));
  // Pointing left, back to the road, to a car leaving the pumps along +x.
  Arrow(exitArrows, "Arrow_0", {6.f, 1.2f, 5.f}, {90.f, 0.f, 0.f});
  Arrow(exitArrows, "Arrow_1", {10.f, 1.2f, 9.f}, {90.f, 0.f, 0.f});
  exitArrows.SetActive(false);
  auto& exit = Zone(lesson, "Gas_Station_Exit", {10.f, 1.5f, 12.f}, {4.f, 3.f, 8.f}).AddComponent<Gas_Station_Exit>();
  exit.Arrows = &exitArrows;
  exit.Direction_Arrows = &direction;
  exit.Arrows_Towards_Gas_Station = &towards;
  exit.Blocker = &ahead;
  exit.EnteranceBlocker = &behind;
  if (chunk) exit.Vehicle_Patch_0 = chunk->Vehicle_patch_0;
  // On the road past the exit and the camping stretch: the car that reaches it is on its way from
  // the station, so the hunt lesson's quest is offered on the drive after it.
  tm.HungerTrigger = &Zone(lesson, "HungerTrigger", {30.f, 1.5f, 16.f}, {2.f, 3.f, 14.f}).AddComponent<HungerTutorial>().gameObject();
  if (gas) {
    // The pump ring's zone (scenes/TutorialHintsBuild.cpp) opens these once the player stands there.
    gas->Gas_Station_Colliders.emplace_back(&toFiller);
    atPump.pumpBlink = gas->pumpHandle;
    exit.pumpHandle = &gas->gameObject();
    gas->Arrows = &exitArrows;
    gas->GreenLight = &standHere;
  }
}

// The walking lesson's footprints and ring; start_Tutorial lays them out between wherever the road
// put the player and the car.
void WalkingLesson(GameObject& root, TutorialsManager& tm, UIManager& ui) {
  GameObject& walk = Child(root, "WalkingLesson", glm::vec3(0.f));
  GameObject& footsteps = Child(walk, "Footsteps", glm::vec3(0.f));
  for (int i = 0; i < 12; ++i) {
    Paint(Child(footsteps, "Step_" + std::to_string(i), glm::vec3(0.f)), "box", {0.18f, 0.02f, 0.32f},
          {1.f, 1.f, 1.f, 0.9f});
  }
  footsteps.SetActive(false);
  tm.Footsteps = &footsteps;
  GameObject& ring = Child(walk, "MagicRing", glm::vec3(0.f));
  Ring(ring, "Ring", glm::vec3(0.f), 0.8f, {0.35f, 0.75f, 1.f, 1.f});
  ring.SetActive(false);
  tm.MagicRing = &ring;
  // The detector stands in the ring and goes with it once the player has looked round.
  // The lesson's gating places (the path's sides, its back, and the zone the detector opens). They
  // carry no solid collider: walls by the car would catch the car and the player getting out.
  for (const char* name : {"LeftSide", "RightSide", "Back", "Door"}) {
    GameObject& place = Child(walk, std::string("TutorialCollider_") + name, glm::vec3(0.f));
    place.SetActive(false);
    tm.TutorialColliders.emplace_back(&place);
  }

  // The hand at the use button once the door is what to use.
  if (GameObject* use = ui.UseButton.get()) {
    GameObject& hand = ui::Element(*use, "Hand", {0.f, 60.f}, {90.f, 90.f}, ui::kTop);
    ui::AddImage(hand, {1.f, 0.86f, 0.25f, 0.95f}, "icon_hand").raycastTarget = false;
    hand.SetActive(false);
    tm.HandButtonInteractionForCar = &hand;
  }
}

GameObject* FindByName(GameObject& under, std::string_view name) {
  for (const auto& child : under.children()) {
    if (child->name == name) return child.get();
    if (GameObject* found = FindByName(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void BuildTutorial(GameplayScene& s) {
  TutorialsManager* tm = s.managers ? s.managers->GetComponentInChildren<TutorialsManager>(true) : nullptr;
  if (!tm || !s.playerCar || !s.root || !s.ui) {
    eng::log::Error("BuildTutorial: the scene has no TutorialsManager, car or UI; the tutorial has no scene objects");
    return;
  }
  TutorialColliderOnCar(*s.playerCar);
  // The engine-oil and coolant lessons make the bonnet glow: it is the next thing to open.
  if (GameObject* bonnet = tm->frontBonnet.get(); bonnet && !bonnet->GetComponent<GlowingMaterial_Setting>()) {
    auto& glow = bonnet->AddComponent<GlowingMaterial_Setting>();
    for (eng::MeshRenderer* r : bonnet->GetComponentsInChildren<eng::MeshRenderer>(true)) glow.all_Renders.emplace_back(r);
  }
  WalkingLesson(*s.root, *tm, *s.ui);
  // The hunt lesson's animal: a deer of the hunt's templates, in the field left of the car.
  if (GameObject* templates = FindByName(*s.root, "AnimalTemplates")) tm->AnimalTemplate = templates->FindChild("Deer");
  GameObject& animalPoint = Child(s.playerCar->gameObject(), "TutorialAnimalPoint", {-9.f, 0.f, 6.f});
  tm->TutorialAnimalPoint = &animalPoint;
  GameObject* station = FindByName(*s.root, "GasStation");
  if (!station) {
    eng::log::Error("BuildTutorial: no GasStation on the road; the station lesson has no triggers");
    return;
  }
  PatchObjects* chunk = station->GetComponentInParent<PatchObjects>();
  StationLesson(*station, *tm, *s.playerCar, chunk);
}

}  // namespace scenes
