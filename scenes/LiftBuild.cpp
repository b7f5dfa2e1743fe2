#include "scenes/LiftBuild.h"

#include <string>

#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "lift/CandidateBehavior.h"
#include "lift/Check_If_Quest_Enable.h"
#include "lift/HikerPose.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace scenes {

namespace {

using eng::GameObject;

GameObject& Child(GameObject& parent, std::string name, glm::vec3 position = glm::vec3(0.f)) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(position);
  return go;
}

struct Clothes {
  glm::vec3 shirt, trousers, hair;
};
constexpr Clothes kClothes[kHitchHikerKinds] = {
    {{0.75f, 0.35f, 0.25f}, {0.22f, 0.28f, 0.42f}, {0.25f, 0.17f, 0.1f}},
    {{0.25f, 0.55f, 0.35f}, {0.35f, 0.3f, 0.25f}, {0.08f, 0.07f, 0.06f}},
    {{0.85f, 0.75f, 0.3f}, {0.2f, 0.2f, 0.22f}, {0.7f, 0.55f, 0.3f}},
};

// Paints the first material of a library mesh; the rest keep their defaults.
void Part(GameObject& go, const char* mesh, glm::vec3 first, const glm::vec3* third = nullptr) {
  eng::MeshRenderer& r = eng::AddMesh(go, mesh);
  if (!r.materials.empty()) r.materials[0].color = glm::vec4(first, 1.f);
  if (third && r.materials.size() > 2) r.materials[2].color = glm::vec4(*third, 1.f);
}

// The gestures the lift asks of a hitch-hiker. "Lift" waves at the car: half-way through it calls the
// driver ("Wave"), at its end it goes back to idle ("Idle").
eng::AnimatorController HikerMotions() {
  using eng::AnimatorParameterType;
  const auto trigger = AnimatorParameterType::Trigger;
  return eng::AnimatorController{
      .parameters = {{"Lift", trigger}, {"LiftToWalk", trigger}, {"BackToIdle", trigger}, {"Sit", trigger},
                     {"Walk", trigger}, {"WalkToBye", trigger}},
      .states = {{"Idle", 4.f, true}, {"Lift", 4.f}, {"Walk", 0.9f, true}, {"Sit", 0.5f}, {"Bye", 1.2f, true}},
      .transitions = {{"*", "Lift", {{"Lift"}}},
                      {"*", "Walk", {{"LiftToWalk"}}},
                      {"*", "Walk", {{"Walk"}}},
                      {"*", "Sit", {{"Sit"}}},
                      {"*", "Bye", {{"WalkToBye"}}},
                      {"*", "Idle", {{"BackToIdle"}}}},
      .events = {{"Lift", 0.5f, "Wave"}, {"Lift", 1.f, "Idle"}},
  };
}

}  // namespace

GameObject& HitchHiker(GameObject& parent, int kind, glm::vec3 localPosition, float yawDegrees) {
  const Clothes& c = kClothes[static_cast<std::size_t>(kind) % kHitchHikerKinds];
  GameObject& figure = Child(parent, "HitchHiker_" + std::to_string(kind), localPosition);
  figure.transform().SetLocalEulerAngles({0.f, yawDegrees, 0.f});
  figure.tag = "People";
  Child(figure, "LookTarget", {0.f, 1.5f, 0.f});  // child 0: where the scene camera looks
  Part(Child(figure, "Body"), "hiker_body", c.shirt, &c.hair);
  HikerPose& pose = figure.AddComponent<HikerPose>();
  GameObject& leftArm = Child(figure, "LeftArm", {-0.29f, 1.43f, 0.f});
  GameObject& rightArm = Child(figure, "RightArm", {0.29f, 1.43f, 0.f});
  GameObject& leftLeg = Child(figure, "LeftLeg", {-0.1f, 0.86f, 0.f});
  GameObject& rightLeg = Child(figure, "RightLeg", {0.1f, 0.86f, 0.f});
  for (GameObject* arm : {&leftArm, &rightArm}) Part(*arm, "hiker_arm", c.shirt);
  for (GameObject* leg : {&leftLeg, &rightLeg}) Part(*leg, "hiker_leg", c.trousers);
  pose.leftArm = &leftArm;
  pose.rightArm = &rightArm;
  pose.leftLeg = &leftLeg;
  pose.rightLeg = &rightLeg;
  eng::Animator& anim = figure.AddComponent<eng::Animator>();
  anim.SetController(HikerMotions());
  pose._anim = &anim;
  CandidateBehavior& who = figure.AddComponent<CandidateBehavior>();
  who._anim = &anim;
  who.ID = kind;
  return figure;
}

Bus_Candidates_List& FitBusStop(GameObject& stop, GameObject& people, int figures) {
  auto& list = stop.AddComponent<Bus_Candidates_List>();
  list.parent_Candidates = &people;
  // They stand in front of the bench facing the road, a little turned toward each other.
  for (int i = 0; i < figures; ++i) {
    const float f = static_cast<float>(i);
    list.candidates_List.emplace_back(&HitchHiker(people, i, {-1.1f + 1.1f * f, 0.f, 0.f}, -20.f + 20.f * f));
  }
  // The scene camera stands by the road's edge, level with the stop, and turns toward the people.
  GameObject& view = Child(stop, "CameraMovement", {4.5f, 1.7f, 7.5f});
  view.transform().LookAt(people.transform().position() + glm::vec3(0.f, 1.1f, 0.f));
  list.Camera_Movement_Transform = &view;
  GameObject& check = Child(stop, "StopTrigger", {0.f, 1.5f, 3.f});
  auto& box = check.AddComponent<eng::BoxCollider>();
  box.SetSize({8.f, 3.f, 5.f});
  box.SetIsTrigger(true);
  Check_If_Quest_Enable& zone = check.AddComponent<Check_If_Quest_Enable>();
  zone._bus_Candidates = &list;
  // A green post at the kerb marks an open stop.
  GameObject& light = Child(check, "GreenLight", {3.2f, -0.3f, 1.8f});
  light.transform().SetLocalScale({0.25f, 2.4f, 0.25f});
  eng::MeshRenderer& post = eng::AddMesh(light, "cylinder");
  if (!post.materials.empty()) post.materials[0].color = {0.2f, 0.95f, 0.3f, 1.f};
  post.SetGlow(true, {0.2f, 1.f, 0.3f, 1.f});
  zone.Green_Light_Off = &light;
  check.SetActive(false);
  list._check_Collider = &check;
  return list;
}

void BuildLift(GameObject& root, CarController& car, CarManager& cars, LevelManager& level) {
  GameObject& body = car.gameObject();
  // Car-local: +Z ahead, +X the driver's side (the kerb, where the stops are), the ground about
  // kGround below the body's origin.
  constexpr float kGround = -0.88f;
  GameObject& anchors = Child(body, "LiftAnchors");
  cars.first_Destination = &Child(anchors, "FirstDestination", {1.7f, kGround, 1.4f});
  cars.second_Destination = &Child(anchors, "SecondDestination", {0.f, kGround, 3.3f});
  cars.third_Destination = &Child(anchors, "ThirdDestination", {-1.7f, kGround, 1.4f});
  // Seats: the seated figure's hips (0.86 x 0.9 above its feet) on the cushion, its head under the roof.
  cars.Front_Seat_Transform = &Child(anchors, "FrontSeat", {-0.35f, -1.2f, 0.15f});
  cars.Right_Back_Seat_Transform = &Child(anchors, "RightBackSeat", {0.35f, -1.2f, -0.75f});
  cars.Left_Back_Seat_Transform = &Child(anchors, "LeftBackSeat", {-0.35f, -1.2f, -0.75f});
  cars.Candidates_Taker_Parent = &Child(anchors, "CandidatesTaker");
  // Across the road, ahead of the car: the walk round the car's front is in view.
  GameObject& spot2 = Child(anchors, "CutSceneCameraPosition2", {-3.5f, 2.4f, 9.5f});
  spot2.transform().LookAt(body.transform().TransformPoint({0.8f, -0.5f, 2.f}));
  cars.cut_Scene_Camera_Position2 = &spot2;
  GameObject& handView = Child(anchors, "HandCameraPosition", {3.f, 0.7f, 2.2f});
  handView.transform().LookAt(body.transform().TransformPoint({0.9f, 0.2f, 0.3f}));
  cars.hand_Anim_Camera_Transform_Pos = &handView;
  // The driver's hand waving out of the window.
  GameObject& hand = Child(anchors, "DriverHand", {0.9f, 0.f, 0.3f});
  GameObject& arm = Child(hand, "Arm");
  Part(arm, "hiker_arm", {0.3f, 0.3f, 0.35f});
  HikerPose& wave = hand.AddComponent<HikerPose>();
  wave.rightArm = &arm;
  eng::Animator& waving = hand.AddComponent<eng::Animator>();
  waving.SetController(eng::AnimatorController{.states = {{"Bye", 1.2f, true}}});
  wave._anim = &waving;
  hand.SetActive(false);
  cars.Hand_Obj = &hand;

  GameObject& camera = Child(root, "CutSceneCamera");
  eng::Camera& lens = camera.AddComponent<eng::Camera>();
  lens.farClipPlane = 600.f;
  lens.fieldOfView = 55.f;
  camera.SetActive(false);
  cars.cut_Scene_Camera = &camera;

  // Seated models, one per kind, copied into the seats.
  GameObject& templates = Child(root, "SeatedHitchHikers");
  templates.SetActive(false);
  for (int k = 0; k < kHitchHikerKinds; ++k) level.Sitting_Candidates_List.emplace_back(&HitchHiker(templates, k, {}, 0.f));
}

}  // namespace scenes
