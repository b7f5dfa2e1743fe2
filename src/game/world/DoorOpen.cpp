/*
 * Swings a door or trunk lid between two angles, and calls the car manager once a driver's door
 * has opened. PickUpItem toggles with sound and OpenDoor asks for a given state silently; both go
 * through StartSwing, which lets Update turn the door until the delayed OffAnimation ends the
 * swing. OffAnimation flips isOpen at that end, so during a swing the flag still names the state
 * being left, and requests made meanwhile are dropped. Start has to come first, because it records
 * the rest angles the targets are built on and schedules AddComponents.
 */
#include "world/DoorOpen.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "foundation/ReferenceManager.h"
#include "frontend/AudioPause.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "vehicle/CarManager.h"

namespace {

constexpr float kDefaultOpenDelay = 2.f;  // a door that starts open swings once the scene has settled
constexpr float kDoorHearingDistance = 50.f;

glm::quat Euler(const glm::vec3& degrees) { return glm::quat(glm::radians(degrees)); }

}  // namespace

// _myTransform is missing from the list because it caches a pointer to the original's own
// Transform; copied along, it would make the duplicate turn the original door.
DoorOpen::DoorOpen(const DoorOpen& other)
    : Component(other),
      doorTyp(other.doorTyp),
      isEnterinCar(other.isEnterinCar),
      isCar(other.isCar),
      isCarTrunk(other.isCarTrunk),
      isCarCrok(other.isCarCrok),
      isOpen(other.isOpen),
      isDefultOpen(other.isDefultOpen),
      playDoorAnimation(other.playDoorAnimation),
      isDoorOpnedFirstTime(other.isDoorOpnedFirstTime),
      speed(other.speed),
      doorDiraction(other.doorDiraction),
      doorFinalYOpenPos(other.doorFinalYOpenPos),
      doorFinalYClosePos(other.doorFinalYClosePos),
      _doorOpenGr(other._doorOpenGr),
      _currentRot(other._currentRot) {}

eng::Transform& DoorOpen::MyTransform() {
  if (!_myTransform) _myTransform = &transform();
  return *_myTransform;
}

void DoorOpen::Start() {
  _currentRot = MyTransform().localEulerAngles();
  _doorOpenGr = isOpen;
  Invoke("AddComponents", kDefaultOpenDelay, [this] { AddComponents(); });
}

void DoorOpen::AddComponents() {
  eng::GameObject& go = gameObject();
  eng::AudioSource* audio = go.GetComponent<eng::AudioSource>();
  if (!audio) {
    audio = &go.AddComponent<eng::AudioSource>();
    audio->playOnAwake = false;
    audio->spatialBlend = 1.f;
    audio->rolloff = eng::AudioRolloff::Linear;
    audio->maxDistance = kDoorHearingDistance;
  }
  if (!go.GetComponent<AudioPause>()) go.AddComponent<AudioPause>().isSound = true;
  if (!go.GetComponent<eng::Collider>()) AddHullCollider();
  // The default opening goes through PickUpItem, so it sounds and swings like one the player asked
  // for; a door already open is skipped, since the toggle would close it.
  if (isDefultOpen && !isOpen) PickUpItem();
}

void DoorOpen::AddHullCollider() {
  // The door's space, not the world's: a door on a turned car or station gets the same hull.
  eng::Transform& self = MyTransform();
  const glm::mat4 toDoor = glm::inverse(self.localToWorld());
  std::vector<glm::vec3> points;
  std::vector<std::uint32_t> indices;
  for (const eng::MeshRenderer* r : gameObject().GetComponentsInChildren<eng::MeshRenderer>(true)) {
    if (!r->mesh) continue;
    const glm::mat4 m = toDoor * r->transform().localToWorld();
    // Each mesh numbers its vertices from 0, so its indices are shifted by the points already
    // gathered: after a first mesh of 8 vertices, index 0 of the second becomes 8.
    const auto base = static_cast<std::uint32_t>(points.size());
    for (const eng::Vertex& v : r->mesh->vertices) points.push_back(glm::vec3(m * glm::vec4(v.position, 1.f)));
    for (std::uint32_t i : r->mesh->indices) indices.push_back(base + i);
  }
  if (points.empty()) {
    eng::log::Error("DoorOpen '" + gameObject().name + "' draws no mesh to make its collider from; it has none");
    return;
  }
  // Inflated by the skin: every point moves out from the middle along each axis it lies off it.
  glm::vec3 lo = points.front(), hi = points.front();
  for (const glm::vec3& p : points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec3 middle = (lo + hi) * 0.5f;
  // The sign is taken per axis: with lo 0 and hi 2 the middle is 1, so a point at 0 moves down by
  // the skin, one at 2 moves up by it, and one at exactly 1 stays.
  for (glm::vec3& p : points) p += glm::sign(p - middle) * kColliderSkin;
  auto& hull = gameObject().AddComponent<eng::MeshCollider>();
  hull.SetConvex(true);
  hull.SetMesh(std::move(points), std::move(indices));
}

void DoorOpen::StartSwing() {
  playDoorAnimation = true;
  Invoke("OffAnimation", kSwingTime, [this] { OffAnimation(); });
}

void DoorOpen::PickUpItem() {
  // The UI lesson of the tutorial handler would get a say here, but that lesson never starts (its
  // key is set before play), so a door answers only to its own swing state.
  if (playDoorAnimation) return;
  isDoorOpnedFirstTime = true;
  auto* audio = gameObject().GetComponent<eng::AudioSource>();
  SoundManager* sound = SoundManager::Instance();
  const bool carPart = isCar || isCarTrunk || isCarCrok;
  if (isOpen) {
    if (sound) carPart ? sound->PlayCarDoorCloseSound(audio) : sound->PlayDoorCloseSound(audio);
  } else {
    if (isEnterinCar) {
      // The on-foot controls go away while the player climbs in.
      if (ReferenceManager* refs = ReferenceManager::Instance(); refs && refs->FpsCanvas) {
        refs->FpsCanvas->SetActive(false);
      }
    }
    if (sound) carPart ? sound->PlayCarDoorOpenSound(audio) : sound->PlayDoorOpenSound(audio);
  }
  StartSwing();
}

void DoorOpen::OpenDoor(bool value) {
  if (playDoorAnimation) return;
  if (value != isOpen) StartSwing();
}

void DoorOpen::Update() {
  if (!playDoorAnimation) return;
  const float target = (isOpen ? doorFinalYClosePos : doorFinalYOpenPos) * doorDiraction;
  // Without an engine the step is zero and the door stays where it is.
  const float dt = gameObject().engine() ? gameObject().engine()->clock().deltaTime : 0.f;
  eng::Transform& t = MyTransform();
  glm::quat goal;
  float factor = dt * speed;
  // A trunk turns about its local X axis and the others about Y, each keeping the two remaining
  // rest angles. A door marked isCar, unless it is also a trunk, ignores speed and covers dt of
  // the remaining way each frame, 2% at 0.02 s.
  if (isCarTrunk) {
    goal = Euler({target, _currentRot.y, _currentRot.z});
  } else {
    goal = Euler({_currentRot.x, target, _currentRot.z});
    if (isCar) factor = dt;
  }
  // Shortest way round, blended and normalised.
  glm::quat from = t.localRotation();
  if (glm::dot(from, goal) < 0.f) goal = -goal;
  // The clamp keeps a long frame from overshooting the goal, and normalising is needed because a
  // straight blend of two unit quaternions comes out shorter than 1.
  t.SetLocalRotation(glm::normalize(glm::lerp(from, goal, glm::clamp(factor, 0.f, 1.f))));
}

void DoorOpen::OffAnimation() {
  // Cleared before anything else, since PickUpItem below returns at once while a swing is marked
  // as running.
  playDoorAnimation = false;
  isOpen = !isOpen;
  if (isOpen && isEnterinCar) {
    if (CarManager* cars = CarManager::Instance()) {
      cars->registerRCCCar(0);
    } else {
      eng::log::Error("DoorOpen: the driver's door opened but the scene has no CarManager");
    }
    PickUpItem();  // closes again (unless getting in already started the closing swing)
  } else if (!isOpen && (doorTyp == DoorType::CarDoor || doorTyp == DoorType::HomeDoor)) {
    // The easing only approaches the closed angle, so these doors are set exactly to their rest
    // angles, which keeps small errors from adding up over many swings.
    MyTransform().SetLocalEulerAngles(_currentRot);
  }
  _doorOpenGr = isOpen;
}
