#pragma once
// A door, boot lid or filler lid that swings open and shut when the player uses it. The driver's
// door (isEnterinCar) puts the player into the car when its opening swing ends and then closes.
#include <glm/glm.hpp>

#include "platform/character/IUsable.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

enum class DoorType { CarDoor = 0, CarTrunk = 1, HomeDoor = 2 };

class DoorOpen : public eng::Component, public eng::IUsable {
 public:
  // How long one swing takes before the state flips.
  static constexpr float kSwingTime = 2.f;
  // How far the collider AddComponents makes stands out of the door's drawn shape.
  static constexpr float kColliderSkin = 0.05f;

  DoorOpen() = default;
  // A copy (a station laid with its chunk) is a door of its own: it finds its own transform and
  // remembers its own start rotation.
  DoorOpen(const DoorOpen& other);

  DoorType doorTyp = DoorType::HomeDoor;
  bool isEnterinCar = false;
  bool isCar = false, isCarTrunk = false, isCarCrok = false;
  bool isOpen = false;
  bool isDefultOpen = false;
  bool playDoorAnimation = false;
  bool isDoorOpnedFirstTime = false;
  float speed = 0.1f;
  float doorDiraction = 1.f;
  float doorFinalYOpenPos = 90.f;
  float doorFinalYClosePos = -12.f;

  void Start() override;
  void Update() override;

  // The use action: starts an opening or closing swing with its sound; ignored mid-swing.
  void PickUpItem() override;
  // Silent swing towards the requested state (scene events).
  void OpenDoor(bool value);
  // End of a swing: the state flips; the driver's door seats the player and closes again.
  void OffAnimation();
  // Sound source and collider the door needs, added once the scene has settled. The collider is the
  // convex hull of the meshes drawn by the door and its children, in the door's own space.
  void AddComponents();

  static void Reflect(eng::Reflector<DoorOpen>& r) {
    using D = DoorOpen;
    r.field("doorTyp", &D::doorTyp)
        .field("isEnterinCar", &D::isEnterinCar)
        .field("isCar", &D::isCar)
        .field("isCarTrunk", &D::isCarTrunk)
        .field("isCarCrok", &D::isCarCrok)
        .field("isOpen", &D::isOpen)
        .field("isDefultOpen", &D::isDefultOpen)
        .field("playDoorAnimation", &D::playDoorAnimation)
        .field("isDoorOpnedFirstTime", &D::isDoorOpnedFirstTime)
        .field("speed", &D::speed)
        .field("doorDiraction", &D::doorDiraction)
        .field("doorFinalYOpenPos", &D::doorFinalYOpenPos)
        .field("doorFinalYClosePos", &D::doorFinalYClosePos)
        .op("PickUpItem", &D::PickUpItem)
        .op("OpenDoor", &D::OpenDoor)
        .op("OffAnimation", &D::OffAnimation)
        .op("AddComponents", &D::AddComponents);
  }

 private:
  void StartSwing();
  void AddHullCollider();
  eng::Transform& MyTransform();

  bool _doorOpenGr = false;
  glm::vec3 _currentRot{0.f};
  eng::Transform* _myTransform = nullptr;
};
