#pragma once
// A station pump: the player on foot takes its nozzle into the hand, carries it to the car's
// filler (the car handler then starts the refuelling dial) and the nozzle flies back to the pump
// when the dial is done. Every move of the nozzle is a flight along an arc. During the station
// lesson the same steps move the lesson on (instructions, markers, the doors it opens).
#include <vector>

#include "platform/character/IUsable.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"

class GasPumpScript : public eng::Component, public eng::IUsable {
 public:
  static constexpr int kDefaultLayer = 0;
  static constexpr int kGunLayer = 10;  // drawn by the weapon camera with the hand-held items

  eng::Ref<eng::GameObject> actualTransform;          // the nozzle's rest point on the pump
  eng::Ref<eng::GameObject> handTransform;            // the point in the player's hand
  eng::Ref<eng::GameObject> currentCarPumpTransform;  // the nozzle seat at the car's filler
  eng::Ref<eng::GameObject> pumpHandle;               // the nozzle that flies (with a glow component)
  eng::Ref<eng::GameObject> Arrows, GreenLight;  // the lesson's arrows after fuelling, the pump's green marker
  std::vector<eng::Ref<eng::GameObject>> Gas_Station_Colliders;  // lesson triggers, off once the nozzle is in
  bool grabbed = false;
  std::vector<eng::Ref<eng::Collider>> capsuleColliders;  // nozzle and hose, off while carried
  // Height of the arc over the flight fraction 0..1, as evenly spaced samples.
  std::vector<float> newCurve{0.f, 0.35f, 0.5f, 0.35f, 0.f};
  float Max_Amplitude = 1.f;
  float speed = 0.1f;  // distance units per second
  float startTime = 0.f, journeyLength = 0.f, fractionOfJourney = 0.f, distCovered = 0.f;
  bool puttingInCar = false;

  // The hose: a chain of segments from the pump's outlet to the nozzle, laid out again whenever
  // either end moves. It hangs in a sag while it has slack and runs straight when pulled taut.
  eng::Ref<eng::GameObject> hoseAnchor;                   // the outlet on the pump
  std::vector<eng::Ref<eng::GameObject>> hoseSegments;    // each a unit piece centred on itself, along +Y
  float hoseLength = 3.5f;                                // metres of hose
  float hoseRadius = 0.025f;
  float hoseGround = 0.f;  // lowest height the hose lies at, above the pump's base

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  void PickUpItem() override { GrabPump(); }
  void GrabPump();
  void PutInCurrentCar();
  void BackFromCarToPump();
  void AutoUngrab();

  // The arc's height at flight fraction f.
  float CurveAt(float f) const;
  // Point t (0 at the outlet, 1 at the nozzle) of a hose of `length` between `from` and `to`: a
  // parabola whose sag takes up the slack, never below `ground`.
  static glm::vec3 HosePoint(glm::vec3 from, glm::vec3 to, float t, float length, float ground);
  // Lays the hose's segments between the outlet and the nozzle now.
  void LayHose();
  // A flight is in the air.
  bool isFlying() const { return flights_ > 0; }

  static void Reflect(eng::Reflector<GasPumpScript>& r);

 private:
  enum class Dest { Pump, Hand, Car };
  eng::Routine RepositionIt(glm::vec3 startPos, glm::vec3 endPos, glm::quat startRot, glm::quat endRot, Dest dest);
  eng::Routine WholeProcess();
  eng::Routine AddGlowOnThePump();
  void Fly(const eng::Ref<eng::GameObject>& from, const eng::Ref<eng::GameObject>& to, Dest dest);
  void SetCollidersEnabled(bool on);
  void SetNozzleGlow(bool on);
  void SetCorkGlow(bool on);
  void SetNozzleLayer(int layer);
  float Now() const;
  class RCCCarHandler* Handler() const;

  int flights_ = 0;
  glm::vec3 hoseFrom_{0.f}, hoseTo_{0.f};  // the ends the hose was last laid between
  bool hoseLaid_ = false;
};
