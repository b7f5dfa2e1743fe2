/*
 * Moves one nozzle between the pump, the player's hand and the car's filler, and lays the hose
 * after it. The public steps set the grabbed and puttingInCar flags, restart the shared flight
 * clock and hand over to Fly, which starts RepositionIt for the motion itself; BackFromCarToPump
 * gets there through WholeProcess, after a short wait. A grab also registers the pump with the
 * car's handler, which is where the refuelling dial finds it when the nozzle has to go home.
 * LateUpdate works apart from these steps and watches the two ends of the hose.
 */
#include "stations/GasPumpScript.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "frontend/SoundManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "stations/StationLinks.h"
#include "tutorial/InstructionManager.h"
#include "services/AnalyticsInitialize.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "vehicle/RCCCarHandler.h"
#include "world/GlowingMaterial_Setting.h"

void GasPumpScript::Reflect(eng::Reflector<GasPumpScript>& r) {
  using G = GasPumpScript;
  r.field("actualTransform", &G::actualTransform)
      .field("handTransform", &G::handTransform)
      .field("currentCarPumpTransform", &G::currentCarPumpTransform)
      .field("pumpHandle", &G::pumpHandle)
      // Listed so that a copy of the station (the road copies its chunks) points at its own.
      .field("Arrows", &G::Arrows)
      .field("GreenLight", &G::GreenLight)
      .field("Gas_Station_Colliders", &G::Gas_Station_Colliders)
      .field("grabbed", &G::grabbed)
      .field("puttingInCar", &G::puttingInCar)
      .field("speed", &G::speed)
      .field("fractionOfJourney", &G::fractionOfJourney)
      .field("hoseAnchor", &G::hoseAnchor)
      .field("hoseSegments", &G::hoseSegments)
      .field("hoseLength", &G::hoseLength)
      .field("hoseRadius", &G::hoseRadius)
      .field("hoseGround", &G::hoseGround)
      .property("isFlying", [](const G& g) { return g.isFlying(); })
      .op("PickUpItem", &G::PickUpItem)
      .op("GrabPump", &G::GrabPump)
      .op("PutInCurrentCar", &G::PutInCurrentCar)
      .op("BackFromCarToPump", &G::BackFromCarToPump)
      .op("AutoUngrab", &G::AutoUngrab);
}

// Looked up afresh on every call, so a change of player car is followed. Null when there is no
// manager, car or handler, which callers must check.
RCCCarHandler* GasPumpScript::Handler() const {
  CarManager* cars = CarManager::Instance();
  CarController* car = cars ? cars->playerCar.get() : nullptr;
  return car ? car->gameObject().GetComponent<RCCCarHandler>() : nullptr;
}

float GasPumpScript::Now() const {
  const eng::Engine* e = gameObject().engine();
  return e ? static_cast<float>(e->clock().time) : 0.f;
}

void GasPumpScript::OnEnable() {
  // A hand point already assigned is kept. Otherwise the second child of the first weapon is used,
  // and the pick-up point after that.
  if (!handTransform) {
    ReferenceManager* refs = ReferenceManager::Instance();
    eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
    auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
    eng::GameObject* first = fps && !fps->weaponOrder.empty() ? fps->weaponOrder.front().get() : nullptr;
    if (first && first->child(1)) handTransform = first->child(1);
    // Without a weapon set the nozzle is held where the hand items are.
    if (!handTransform && refs) handTransform = refs->PickUpObjects;
  }
  // Fly needs this seat for both the trip into the car and the trip back out of it.
  if (!currentCarPumpTransform) {
    if (RCCCarHandler* h = Handler()) currentCarPumpTransform = h->gasPumpPosition;
  }
  // While the station lesson is still open the pump starts untagged; AddGlowOnThePump tags it
  // again later.
  if (Prefs::Get(PrefKeys::Gas_StationTutorial) == 0) gameObject().tag = "Untagged";
}

void GasPumpScript::Start() {
  SetNozzleGlow(true);
  StartRoutine(AddGlowOnThePump());
}

// Runs for as long as the component's routines do. Because it checks once every 40 seconds, a pump
// left untagged by the lesson can take up to that long to become usable after the pref turns 1.
eng::Routine GasPumpScript::AddGlowOnThePump() {
  while (true) {
    co_await eng::Wait(40.f);
    if (Prefs::Get(PrefKeys::Gas_StationTutorial) == 1) {
      gameObject().tag = "Usable";
      // A nozzle in the hand or the car still counts as grabbed, so it is not made to glow.
      if (!grabbed) SetNozzleGlow(true);
    }
  }
}

namespace {

// The station lesson's nozzle step is running.
TutorialsManager* NozzleLesson() {
  // Returns the manager only when all three conditions hold, so callers use the result both as the
  // test for the lesson and as the object to change.
  TutorialsManager* tm = TutorialsManager::Instance();
  return tm && tm->picked_PumpHandle && Prefs::Get(PrefKeys::Gas_StationTutorial) == 0 ? tm : nullptr;
}

void Instruct(int k) {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(k);
    im->curIndex = k;
  }
}

// The player may look round and walk again.
void FreePlayer() {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  if (auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr) {
    fps->canLook = true;
    fps->canWalk = true;
  }
}

void Tag(const eng::Ref<eng::GameObject>& go, const char* tag) {
  if (eng::GameObject* g = go.get()) g->tag = tag;
}

}  // namespace

// Linear interpolation between the samples. With the five defaults, f = 0.3 gives x = 1.2, so
// sample 1 (0.35) is blended 20% towards sample 2 (0.5), which makes 0.38.
float GasPumpScript::CurveAt(float f) const {
  if (newCurve.empty()) return 0.f;
  if (newCurve.size() == 1) return newCurve.front();
  const float x = std::clamp(f, 0.f, 1.f) * static_cast<float>(newCurve.size() - 1);
  // Capped at the last interval: f = 1 gives x = 4 with five samples, and i = 3 with t = 1 reads
  // the final sample without indexing past the end.
  const auto i = std::min(static_cast<std::size_t>(x), newCurve.size() - 2);
  const float t = x - static_cast<float>(i);
  return newCurve[i] + (newCurve[i + 1] - newCurve[i]) * t;
}

// For a 3.5 m hose with its ends 2.1 m apart, the sag is half the root of 12.25 - 4.41, which is
// 1.4 m. The parabola drops by that much at t = 0.5 and by 1.05 m at t = 0.25. Once the ends are
// as far apart as the hose is long, the max makes the sag zero and the points lie on a straight
// line.
glm::vec3 GasPumpScript::HosePoint(glm::vec3 from, glm::vec3 to, float t, float length, float ground) {
  const float d = glm::length(to - from);
  // A V of two straight halves of the hose would sag this far below the chord's middle; the
  // parabola through the same lowest point is close enough to a hanging hose.
  const float sag = 0.5f * std::sqrt(std::max(0.f, length * length - d * d));
  glm::vec3 p = from + (to - from) * t;
  p.y -= 4.f * sag * t * (1.f - t);
  // Applied to each point by itself, so slack that would hang too low lies flat at this height.
  // The end points are raised too if they are below it.
  p.y = std::max(p.y, ground);
  return p;
}

void GasPumpScript::LateUpdate() {
  if (hoseSegments.empty()) return;
  const eng::GameObject* outlet = hoseAnchor.get();
  const eng::GameObject* nozzle = pumpHandle.get();
  if (!outlet || !nozzle) return;
  const glm::vec3 from = outlet->transform().position(), to = nozzle->transform().position();
  // The hose only moves with its ends: a pump nobody touches costs one comparison a frame.
  if (hoseLaid_ && glm::all(glm::lessThan(glm::abs(from - hoseFrom_), glm::vec3(1e-4f))) &&
      glm::all(glm::lessThan(glm::abs(to - hoseTo_), glm::vec3(1e-4f)))) {
    return;
  }
  // Only the ends are compared above, so after a change to the hose's length, radius or ground
  // height LayHose has to be called directly unless an end moves as well.
  LayHose();
}

void GasPumpScript::LayHose() {
  const eng::GameObject* outlet = hoseAnchor.get();
  const eng::GameObject* nozzle = pumpHandle.get();
  if (!outlet || !nozzle || hoseSegments.empty()) return;
  const glm::vec3 from = outlet->transform().position(), to = nozzle->transform().position();
  // Remembered before laying, as these are the positions the next LateUpdate compares against.
  hoseFrom_ = from;
  hoseTo_ = to;
  hoseLaid_ = true;
  const float n = static_cast<float>(hoseSegments.size());
  // The points describe the hose's centre line, so the radius is added to let its underside rest
  // at hoseGround.
  const float ground = transform().position().y + hoseGround + hoseRadius;
  glm::vec3 a = HosePoint(from, to, 0.f, hoseLength, ground);
  for (std::size_t i = 0; i < hoseSegments.size(); ++i) {
    const glm::vec3 b = HosePoint(from, to, static_cast<float>(i + 1) / n, hoseLength, ground);
    eng::GameObject* seg = hoseSegments[i].get();
    // An empty slot still uses up its share of the curve. Moving a on to b leaves a gap there,
    // instead of stretching the next piece across it.
    if (!seg) {
      a = b;
      continue;
    }
    const glm::vec3 step = b - a;
    const float len = glm::length(step);
    // Two equal points, for instance when both ends coincide on the ground, have no direction;
    // dividing by their length would give NaN, so the piece stands upright with zero length.
    const glm::vec3 dir = len > 1e-5f ? step / len : glm::vec3(0.f, 1.f, 0.f);
    const glm::vec3 up(0.f, 1.f, 0.f);
    // The piece's +Y turned onto the segment; straight down needs an axis of its own.
    const float c = glm::dot(up, dir);
    // A cosine of -0.9999 is within about 0.8 degrees of straight down, where the cross product of
    // the two directions is too small to give a steady axis.
    const glm::quat turn = c < -0.9999f ? glm::angleAxis(glm::pi<float>(), glm::vec3(1.f, 0.f, 0.f))
                                        : glm::rotation(up, dir);
    eng::Transform& t = seg->transform();
    t.SetPositionAndRotation((a + b) * 0.5f, turn);
    const eng::GameObject* parent = seg->parent();
    const glm::vec3 parentScale = parent ? parent->transform().lossyScale() : glm::vec3(1.f);
    // The size wanted is in world units while the scale is local, so the parent's scale is divided
    // out: under a parent scaled by 2, a 0.05 m thickness is set as 0.025. The lower bound avoids
    // a division by zero.
    t.SetLocalScale(glm::vec3(hoseRadius * 2.f, len, hoseRadius * 2.f) / glm::max(parentScale, glm::vec3(1e-4f)));
    a = b;
  }
}

void GasPumpScript::SetCollidersEnabled(bool on) {
  for (const auto& c : capsuleColliders) {
    if (eng::Collider* col = c.get()) col->SetEnabled(on);
  }
}

// Does nothing when there is no nozzle or it carries no glow component.
void GasPumpScript::SetNozzleGlow(bool on) {
  eng::GameObject* nozzle = pumpHandle.get();
  auto* glow = nozzle ? nozzle->GetComponent<GlowingMaterial_Setting>() : nullptr;
  if (!glow) return;
  if (on) {
    glow->Add_Glowing();
  } else {
    glow->Remove_Glowing();
  }
}

void GasPumpScript::SetCorkGlow(bool on) {
  RCCCarHandler* h = Handler();
  eng::GameObject* cork = h ? h->fuelCork.get() : nullptr;
  auto* glow = cork ? cork->GetComponent<GlowingMaterial_Setting>() : nullptr;
  if (!glow) return;
  if (on) {
    glow->Add_Glowing();
  } else {
    glow->Remove_Glowing();
  }
}

// Reaches the nozzle and its direct children; objects nested deeper keep the layer they have.
void GasPumpScript::SetNozzleLayer(int layer) {
  if (eng::GameObject* nozzle = pumpHandle.get()) {
    nozzle->layer = layer;
    for (const auto& ch : nozzle->children()) ch->layer = layer;
  }
}

// Both ends are read once, here, and passed by value: the flight does not follow a hand or car
// that moves in the meantime. The caller must have reset startTime and fractionOfJourney first,
// since RepositionIt reads them without setting them at its start.
void GasPumpScript::Fly(const eng::Ref<eng::GameObject>& from, const eng::Ref<eng::GameObject>& to, Dest dest) {
  eng::GameObject* a = from.get();
  eng::GameObject* b = to.get();
  if (!a || !b || !pumpHandle) {
    eng::log::Error("GasPumpScript: a nozzle flight is missing its start, end or nozzle");
    return;
  }
  StartRoutine(RepositionIt(a->transform().position(), b->transform().position(), a->transform().rotation(),
                            b->transform().rotation(), dest));
}

// Works as a toggle: one use takes the nozzle into the hand, the next sends it back to the pump.
void GasPumpScript::GrabPump() {
  // While the nozzle is going into or sitting in the car the dial owns it; taking it back now would
  // leave the dial without a pump to return it to.
  if (puttingInCar) return;
  grabbed = !grabbed;
  if (SoundManager* s = SoundManager::Instance()) s->NozzleSoundPlay();
  RCCCarHandler* h = Handler();
  if (grabbed) {
    startTime = Now();
    fractionOfJourney = 0.f;
    SetCollidersEnabled(false);
    SetNozzleGlow(false);
    // This link is how the refuelling dial reaches BackFromCarToPump at the end, so it has to stay
    // set while the nozzle is in the car.
    if (h) h->_currentGasPump = this;
    puttingInCar = false;
    Fly(actualTransform, handTransform, Dest::Hand);
    SetNozzleLayer(kGunLayer);
    SetCorkGlow(true);
    // From here on the lesson alone is affected. The pump is untagged so that a second use cannot
    // put the nozzle back in the middle of the lesson.
    if (TutorialsManager* tm = NozzleLesson()) {
      gameObject().tag = "Untagged";
      Instruct(20);
      if (ReferenceManager* refs = ReferenceManager::Instance()) refs->rotationDone = true;
      stations::SetShown(tm->Green_Light, true);
      stations::SetShown(GreenLight, false);
      tm->inGasStation = false;
      tm->restrictPlayerMovement = false;
      tm->AfterPickingHandle = true;
      FreePlayer();
      if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance()) analytics->Tutorial_5_PickedNozzle();
    }
  } else {
    SetNozzleGlow(true);
    // Taken off the hand before the flight, so that the hand's own movement no longer carries the
    // nozzle along.
    if (eng::GameObject* nozzle = pumpHandle.get(); nozzle && actualTransform) {
      nozzle->SetParent(actualTransform.get(), true);
    }
    SetCorkGlow(false);
    startTime = Now();
    fractionOfJourney = 0.f;
    puttingInCar = false;
    Fly(handTransform, actualTransform, Dest::Pump);
    // With the nozzle going home by hand, the car has no pump to return it to.
    if (h) h->_currentGasPump = {};
    SetNozzleLayer(kDefaultLayer);
  }
}

// Leaves grabbed set: together with puttingInCar it marks a nozzle that is out of its pump but no
// longer in the hand. BackFromCarToPump and WholeProcess clear the two flags.
void GasPumpScript::PutInCurrentCar() {
  if (SoundManager* s = SoundManager::Instance()) s->NozzleSoundPlay();
  startTime = Now();
  fractionOfJourney = 0.f;
  SetCollidersEnabled(false);
  if (TutorialsManager* tm = NozzleLesson()) {
    SetCorkGlow(false);
    tm->forGasSTation = false;
    stations::SetShown(tm->Green_Light, false);
    for (const auto& c : Gas_Station_Colliders) stations::SetShown(c, false);
  }
  // From this point GrabPump and AutoUngrab return early, which leaves the nozzle to the dial
  // until WholeProcess clears the flag.
  puttingInCar = true;
  Instruct(30);
  SetNozzleGlow(false);
  Fly(handTransform, currentCarPumpTransform, Dest::Car);
}

// Called by the dial once the fuel is in the tank. The flight home and the glow changes happen on
// every refuelling; everything after the lesson check belongs to the station lesson.
void GasPumpScript::BackFromCarToPump() {
  grabbed = false;
  SetCollidersEnabled(false);
  StartRoutine(WholeProcess());
  SetNozzleGlow(true);
  SetCorkGlow(false);
  TutorialsManager* tm = NozzleLesson();
  if (!tm) return;
  stations::SetShown(Arrows, true);
  tm->fuelUp = true;
  Tag(tm->GasolinePoint, "Untagged");
  Tag(tm->Door, "Usable");
  // The size is checked first because index 2 needs at least three doors in the list.
  if (RCCCarHandler* h = Handler(); h && h->openableDoor.size() > 2 && h->openableDoor[2]) {
    h->openableDoor[2]->gameObject().tag = "Usable";
  }
  if (ReferenceManager* refs = ReferenceManager::Instance()) refs->setPosition_Rotation_InTutorial = true;
  // The next start treats the station lesson as done.
  Prefs::Set(PrefKeys::GasHasBeenFilled, 1);
  Instruct(28);
  if (auto* box = gameObject().GetComponent<eng::BoxCollider>()) {
    box->SetCenter({-0.34f, box->center().y, box->center().z});
    box->SetSize({4.57f, 1.7f, 1.f});
  }
  tm->AfterPickingHandle = false;
  FreePlayer();
  if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance()) analytics->Tutorial_7_FuelingCompleted();
  // The analytics object is looked up again when the call fires, so no pointer has to stay valid
  // over the half second.
  Invoke("GasStationFuelFilled_T", 0.5f, [] {
    if (AnalyticsInitialize* analytics = AnalyticsInitialize::Instance()) analytics->SF_T_GasStation_Filled();
  });
}

// puttingInCar stays set through the wait, so the nozzle cannot be grabbed before its flight home
// starts. The clock is restarted after the wait; otherwise the half second would count as distance
// already flown.
eng::Routine GasPumpScript::WholeProcess() {
  startTime = Now();
  fractionOfJourney = 0.f;
  co_await eng::Wait(0.5f);
  startTime = Now();
  fractionOfJourney = 0.f;
  puttingInCar = false;
  SetNozzleLayer(kDefaultLayer);
  Fly(currentCarPumpTransform, actualTransform, Dest::Pump);
}

// Puts a nozzle held in the hand back without the player using the pump. It does nothing when the
// nozzle is on the pump or has been handed over to the car.
void GasPumpScript::AutoUngrab() {
  if (!grabbed || puttingInCar) return;
  grabbed = false;
  SetCollidersEnabled(true);
  SetNozzleGlow(true);
  if (eng::GameObject* nozzle = pumpHandle.get(); nozzle && actualTransform) {
    nozzle->SetParent(actualTransform.get(), true);
  }
  startTime = Now();
  fractionOfJourney = 0.f;
  puttingInCar = false;
  Fly(handTransform, actualTransform, Dest::Pump);
  SetNozzleLayer(kDefaultLayer);
  SetCorkGlow(false);
  // Cleared only if it still names this pump, so a link to another pump survives.
  if (RCCCarHandler* h = Handler(); h && h->_currentGasPump.get() == this) h->_currentGasPump = {};
}

eng::Routine GasPumpScript::RepositionIt(glm::vec3 startPos, glm::vec3 endPos, glm::quat startRot, glm::quat endRot,
                                         Dest dest) {
  // A count and not a flag, so isFlying stays true until the last of several overlapping flights
  // has landed.
  ++flights_;
  journeyLength = glm::distance(startPos, endPos);
  // A flight to where the nozzle already is has nothing to cover: it lands at once (the fraction
  // would be a division by zero).
  if (journeyLength > 0.f && speed > 0.f) {
    while (fractionOfJourney <= 1.f) {
      // Distance covered, not time: at speed 0.1 a path of 0.5 units takes 5 seconds.
      const float t = (Now() - startTime) * speed;
      fractionOfJourney = t / journeyLength;
      distCovered = t;
      const float c = std::clamp(fractionOfJourney, 0.f, 1.f);
      if (eng::GameObject* nozzle = pumpHandle.get()) {
        eng::Transform& tr = nozzle->transform();
        // The lift is added to the end point and then scaled by c along with the rest of the path.
        // Halfway, with the default curve and amplitude, the nozzle is 0.5 * 0.5 = 0.25 above the
        // straight line. The curve's last sample should be 0, or the nozzle would drop when it
        // lands.
        const glm::vec3 lifted = endPos + glm::vec3(0.f, CurveAt(fractionOfJourney) * Max_Amplitude, 0.f);
        tr.SetPositionAndRotation(startPos + (lifted - startPos) * c, glm::normalize(glm::slerp(startRot, endRot, c)));
        // Shrinks the nozzle from full to half size over the flight; the landing sets it back to
        // 1.
        tr.SetLocalScale(glm::vec3(1.f + (0.5f - 1.f) * c));
      }
      // Leaves before the wait, so the landing below happens in the same frame as the last step.
      if (fractionOfJourney > 1.f) break;
      co_await eng::NextFrame();
    }
  }
  if (eng::GameObject* nozzle = pumpHandle.get()) {
    // Sets the exact end pose, which also covers a flight that skipped the loop.
    nozzle->transform().SetPositionAndRotation(endPos, endRot);
    eng::GameObject* parent = dest == Dest::Hand ? handTransform.get()
                              : dest == Dest::Car ? currentCarPumpTransform.get()
                                                  : actualTransform.get();
    // The new parent is taken at landing, so the nozzle follows the hand or car from then on. The
    // scale is set afterwards because it is relative to that parent.
    if (parent) nozzle->SetParent(parent, true);
    nozzle->transform().SetLocalScale({1.f, 1.f, 1.f});
  }
  fractionOfJourney = 0.f;
  startTime = 0.f;
  --flights_;
}
