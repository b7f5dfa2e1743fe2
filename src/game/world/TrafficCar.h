#pragma once
// The game's side of a traffic car's driver: it keeps the car in place at the end of its path while
// the player can see it, sounds the horn once per meeting with someone on foot, switches the engine
// and idle sounds as the car drives and stands (quiet while a full-screen panel is open) and turns
// the lights on when it is not day.
#include "platform/environment/TrafficDriver.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Object.h"
#include "world/LightReferenceForCar.h"
#include "world/TrafficSoundScript.h"

class TrafficCar : public eng::Component, public eng::TrafficDriverListener {
 public:
  TrafficCar() = default;
  TrafficCar(const TrafficCar& other) : eng::Component(other) {}

  eng::Ref<eng::MeshRenderer> m_Renderer;
  bool isVisible = false;  // held at the end of its path because it is on screen
  bool Horn_One_Time = false;
  eng::Ref<TrafficSoundScript> soundScript;
  eng::Ref<LightReferenceForCar> lightScript;
  bool stopSound = false;  // its sounds are muted
  bool stopCar = false;    // it is standing

  void Awake() override;
  void Start() override;
  void Update() override;
  void Horn_Sound();

  // The driver's moments.
  bool HoldAtPathEnd(eng::TrafficDriver& driver) override;
  void OnObstacle(eng::TrafficDriver& driver, eng::GameObject& what) override;
  void OnWayClear(eng::TrafficDriver& driver) override;
  void AfterStep(eng::TrafficDriver& driver) override;
  void OnReleased(eng::TrafficDriver& driver) override;
  void OnParked(eng::TrafficDriver& driver) override;

  // Whether the renderer is inside the view of the main camera; overridable by tests through
  // `visibleOverride` (-1: ask the camera, 0: hidden, 1: seen).
  bool RendererVisible() const;
  int visibleOverride = -1;

  static void Reflect(eng::Reflector<TrafficCar>& r);

 private:
  void UpdateSounds(const eng::TrafficDriver& driver);
  eng::TrafficDriver* driver_ = nullptr;
};
