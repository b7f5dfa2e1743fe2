#include "world/DoorOpen.h"

#include <glm/gtc/quaternion.hpp>

#include "foundation/ReferenceManager.h"
#include "frontend/AudioPause.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "vehicle/CarManager.h"

namespace {

constexpr float kDefaultOpenDelay = 2.f;  // a door that starts open swings once the scene has settled
constexpr float kDoorHearingDistance = 50.f;

glm::quat Euler(const glm::vec3& degrees) { return glm::quat(glm::radians(degrees)); }

}  // namespace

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
  if (!go.GetComponent<eng::Collider>()) {
    // Something the use ray can hit: the door's drawn shape, or a thin slab when it draws nothing.
    glm::vec3 size{0.1f, 1.f, 1.f};
    glm::vec3 centre{0.f};
    if (const auto* mesh = go.GetComponent<eng::MeshRenderer>(); mesh && mesh->mesh) {
      const eng::Bounds b = mesh->worldBounds();
      const glm::vec3 scale = MyTransform().lossyScale();
      size = (b.max - b.min) / glm::max(scale, glm::vec3(1e-4f));
      centre = MyTransform().InverseTransformPoint((b.min + b.max) * 0.5f);
    }
    auto& box = go.AddComponent<eng::BoxCollider>(size + glm::vec3(0.1f));  // inflated like a skin
    box.SetCenter(centre);
  }
  if (isDefultOpen && !isOpen) PickUpItem();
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
  const float dt = gameObject().engine() ? gameObject().engine()->clock().deltaTime : 0.f;
  eng::Transform& t = MyTransform();
  glm::quat goal;
  float factor = dt * speed;
  if (isCarTrunk) {
    goal = Euler({target, _currentRot.y, _currentRot.z});
  } else {
    goal = Euler({_currentRot.x, target, _currentRot.z});
    if (isCar) factor = dt;
  }
  // Shortest way round, blended and normalised.
  glm::quat from = t.localRotation();
  if (glm::dot(from, goal) < 0.f) goal = -goal;
  t.SetLocalRotation(glm::normalize(glm::lerp(from, goal, glm::clamp(factor, 0.f, 1.f))));
}

void DoorOpen::OffAnimation() {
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
    MyTransform().SetLocalEulerAngles(_currentRot);
  }
  _doorOpenGr = isOpen;
}
