// The hitch-hiker lift: the pick-up scene at a stop (the figures signal, the driver waves them in,
// they walk round the car and take their seats), the ride counted on the car's odometer, and the drop
// scene at a later stop that hands the quest to its completion.
#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "lift/CandidateBehavior.h"
#include "lift/Check_If_Quest_Enable.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/VehicleCamera.h"
#include "quests/QuestRecords.h"
#include "quests/QuestsManager.h"
#include "tutorial/InstructionManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {

using Obj = eng::Ref<eng::GameObject>;

// Time for one straight walk between two points, whatever its length, so a longer leg is walked
// faster. The boarding and drop scenes are timed in multiples of it.
constexpr float kLegSeconds = 3.f;
constexpr int kPickHint = 39;
constexpr int kDropHint = 40;
constexpr int kDriveOnHint = 1;

CarController* Car() {
  CarManager* cars = CarManager::Instance();
  return cars ? cars->playerCar.get() : nullptr;
}

// Calls SetActive only when the object's own flag differs, so repeated calls cost nothing. An
// empty reference is ignored.
void Show(const Obj& go, bool active) {
  if (eng::GameObject* g = go.get(); g && g->activeSelf() != active) g->SetActive(active);
}

// Records the index in curIndex as well as showing the hint, so the instruction manager's current
// index matches what is on screen.
void Hint(int index) {
  if (InstructionManager* hints = InstructionManager::Instance()) {
    hints->ShowSimpleInstrucion(index);
    hints->curIndex = index;
  }
}

SoundManager* Sound() { return SoundManager::Instance(); }

// Reaches the animator through the figure's CandidateBehavior. A missing object, component or
// animator gives null, which Trigger turns into doing nothing.
eng::Animator* AnimOf(const Obj& figure) {
  eng::GameObject* f = figure.get();
  CandidateBehavior* who = f ? f->GetComponent<CandidateBehavior>() : nullptr;
  return who ? who->_anim.get() : nullptr;
}

void Trigger(const Obj& figure, const char* name) {
  if (eng::Animator* anim = AnimOf(figure)) anim->SetTrigger(name);
}

// A missing object counts as the world origin, so callers that must not walk or measure towards
// the origin have to test the reference first, as MoveTo does with its target.
glm::vec3 PositionOf(const Obj& go) {
  eng::GameObject* g = go.get();
  return g ? g->transform().position() : glm::vec3(0.f);
}

// Turns the figure about the vertical to look at `at`.
void Face(const Obj& figure, glm::vec3 at) {
  eng::GameObject* f = figure.get();
  if (!f) return;
  const glm::vec3 from = f->transform().position();
  // Levelling the target with the figure keeps LookAt from tilting the body up or down.
  at.y = from.y;
  // A target on the same spot gives no direction to look in, so the figure keeps its rotation.
  if (glm::distance(at, from) > 1e-3f) f->transform().LookAt(at);
}

// The figure walks in a straight line to where `to` is now, at an even pace.
eng::Routine MoveTo(Obj figure, Obj to, float seconds) {
  eng::GameObject* f = figure.get();
  if (!f || !to) co_return;
  const glm::vec3 from = f->transform().position();
  // The end point is taken once at the start; a target that moves during the walk is not followed.
  const glm::vec3 end = PositionOf(to);
  float elapsed = 0.f;
  while (elapsed < seconds) {
    co_await eng::NextFrame{};
    // The figure may have been destroyed while the routine was suspended, so the pointer is
    // fetched again after each frame.
    f = figure.get();
    if (!f || !f->engine()) co_return;
    elapsed += f->engine()->clock().deltaTime;
    // Position comes from the elapsed share of the whole path, not from added steps: at 1.5 of 3
    // seconds the figure is halfway. The clamp makes a last frame at 3.02 seconds land exactly on
    // the end point.
    f->transform().SetPosition(glm::mix(from, end, std::min(elapsed / seconds, 1.f)));
  }
}

// Face the point, then walk there.
eng::Routine Leg(Obj figure, Obj to) {
  // The turn has to come first, since MoveTo changes only the position and would otherwise slide
  // the figure along facing its old way.
  Face(figure, PositionOf(to));
  co_await MoveTo(figure, to, kLegSeconds);
}

// The first of first_Destination / third_Destination the figure is strictly nearer to; the third on a tie.
Obj NearerSide(const Obj& figure, const CarManager& cars) {
  const glm::vec3 at = PositionOf(figure);
  const float first = glm::distance(at, PositionOf(cars.first_Destination));
  const float third = glm::distance(at, PositionOf(cars.third_Destination));
  return first < third ? cars.first_Destination : cars.third_Destination;
}

// The index of the last seated model of the figure's kind; `previous` when there is none.
int SeatModelIndex(const Obj& figure, const std::vector<Obj>& models, int previous) {
  eng::GameObject* f = figure.get();
  const CandidateBehavior* who = f ? f->GetComponent<CandidateBehavior>() : nullptr;
  if (!who) return previous;
  int found = previous;
  // The loop does not stop at a match, so the last one wins: for a figure with ID 4, models with
  // IDs 4, 7, 4 give index 2.
  for (std::size_t i = 0; i < models.size(); ++i) {
    eng::GameObject* m = models[i].get();
    const CandidateBehavior* model = m ? m->GetComponent<CandidateBehavior>() : nullptr;
    if (model && model->ID == who->ID) found = static_cast<int>(i);
  }
  return found;
}

// Copies both position and rotation of the spot. If the camera or the spot is missing, the camera
// stays where it is.
void PlaceCamera(const Obj& at) {
  CarManager* cars = CarManager::Instance();
  eng::GameObject* cam = cars ? cars->cut_Scene_Camera.get() : nullptr;
  if (eng::GameObject* spot = at.get(); cam && spot) {
    cam->transform().SetPositionAndRotation(spot->transform().position(), spot->transform().rotation());
  }
}

}  // namespace

// ------------------------------------------------------------------ entering a stop

void LevelManager::StopEntered(Check_If_Quest_Enable& zone) {
  // picked_Candidates alone decides the meaning of a stop. BoardingComplete sets it and
  // setActiveOtherThings clears it, so a stop entered while figures are still boarding goes to
  // PickUpAt and is turned away there.
  if (picked_Candidates) {
    DropAt(zone);
  } else {
    PickUpAt(zone);
  }
}

void LevelManager::PickUpAt(Check_If_Quest_Enable& zone) {
  if (!isPlayerInCar || !Lift_Quest_Started) return;
  // A pick-up under way takes no second stop.
  if (_Ref_Candidates) return;
  Bus_Candidates_List* stop = zone._bus_Candidates.get();
  CarManager* cars = CarManager::Instance();
  CarController* car = Car();
  // This check and the next come before any state changes or the car is stopped, so a refused stop
  // leaves the player driving.
  if (!stop || !cars || !car) {
    eng::log::Error("LevelManager: the lift's stop '" + zone.gameObject().name +
                    "' has no stop, or the scene has no car; nobody picked up");
    return;
  }
  if (stop->candidates_List_After_Shuffling.empty()) {
    eng::log::Error("LevelManager: nobody waits at the stop '" + stop->gameObject().name + "'; the car drives on");
    return;
  }
  // Claims the stop for the whole scene. While this is set, neither another pick-up nor a drop can
  // begin; the boarding methods also find their figures through it.
  _Ref_Candidates = stop;
  car->StopCar();
  // check_Patch_For_Candidates boards nobody until this flag is set, and boarding_ below must be
  // cleared with it so that the first wave of this stop counts.
  zone._Hurdle_Point = true;
  boarding_ = false;
  // FillSeat refuses a seat whose flag is set, so the flags start clear for each pick-up.
  check_If_Added_Person = check_If_Added_Person1 = check_If_Added_Person2 = false;
  if (eng::GameObject* cam = cars->cut_Scene_Camera.get()) {
    // The turn starts from the way the player was looking.
    ReferenceManager* refs = _referenceManager ? _referenceManager.get() : ReferenceManager::Instance();
    eng::VehicleCamera* chase = refs ? refs->activePlayerCamera.get() : nullptr;
    eng::Camera* lens = chase ? chase->gameObject().GetComponentInChildren<eng::Camera>() : nullptr;
    // The rotation is copied before CutSceneView hides the player's camera, and before the turn
    // starts from it.
    if (lens) cam->transform().SetRotation(lens->transform().rotation());
    if (eng::GameObject* spot = stop->Camera_Movement_Transform.get()) {
      cam->transform().SetPosition(spot->transform().position());
    }
    stop->StartCameraTurn(*cam);
  }
  CutSceneView(true);
  stop->Candidates_Lift_Animation_Start();
  Hint(kDriveOnHint);
  zone.HideGreenLightSoon();
}

// ------------------------------------------------------------------ boarding

void LevelManager::check_Patch_For_Candidates(int val) {
  Bus_Candidates_List* stop = _Ref_Candidates.get();
  Check_If_Quest_Enable* zone = stop ? stop->zone() : nullptr;
  // Every figure's wave ends here; only the first one boards anybody.
  if (!zone || !zone->_Hurdle_Point || boarding_) return;
  const auto& shown = stop->candidates_List_After_Shuffling;
  // A negative index becomes a huge unsigned number in the cast, so this one test refuses it too.
  if (static_cast<std::size_t>(val) >= shown.size()) return;
  boarding_ = true;
  eng::GameObject* lead = shown[static_cast<std::size_t>(val)].get();
  // LiftCameraTargets aims at the lead's first child while check_Rotation is on. A lead without
  // children leaves the target empty and the camera is not turned.
  figureLookTarget = lead && lead->childCount() > 0 ? lead->child(0) : nullptr;
  // The whole group is entered at once, without duplicates, before anyone walks. The size of
  // candidates_List later selects the form of the drop.
  for (const Obj& f : shown) {
    if (std::find(candidates_List.begin(), candidates_List.end(), f) == candidates_List.end()) candidates_List.push_back(f);
  }
  walks_[0] = StartRoutine(LeadWalk(shown[static_cast<std::size_t>(val)]));
}

void LevelManager::check_Patch_For_Candidates_1(int val) {
  Bus_Candidates_List* stop = _Ref_Candidates.get();
  if (!stop || stop->candidates_List_After_Shuffling.empty()) return;
  // LeadWalk asks for index 1 whatever the group size; a stop with a single figure ends here and
  // no follower starts.
  if (static_cast<std::size_t>(val) >= stop->candidates_List_After_Shuffling.size()) return;
  walks_[1] = StartRoutine(FollowerWalk(stop->candidates_List_After_Shuffling[static_cast<std::size_t>(val)], 1));
}

void LevelManager::check_Patch_For_Candidates_2(int val) {
  Bus_Candidates_List* stop = _Ref_Candidates.get();
  // Needs at least three figures, which covers index 2, the value LeadWalk passes.
  if (!stop || stop->candidates_List_After_Shuffling.size() <= 2) return;
  walks_[2] = StartRoutine(FollowerWalk(stop->candidates_List_After_Shuffling[static_cast<std::size_t>(val)], 2));
}

eng::Routine LevelManager::LeadWalk(Obj figure) {
  co_await eng::Wait{0.5f};
  CarManager* cars = CarManager::Instance();
  if (!cars || !figure) co_return;
  // The seat model is chosen now but used only in BoardingComplete, when the lead has finished its
  // walk. With no matching model the earlier ID stays.
  ID = SeatModelIndex(figure, Sitting_Candidates_List, ID);
  PlaceCamera(cars->cut_Scene_Camera_Position2);
  Trigger(figure, "LiftToWalk");
  if (SoundManager* s = Sound()) s->FootSteps_On();
  Show(cars->Hand_Obj, false);
  check_Rotation = true;
  const Obj first = NearerSide(figure, *cars);
  // The lead ends at the side opposite to where it began, which takes it by way of
  // second_Destination instead of straight across.
  const Obj last = first == cars->first_Destination ? cars->third_Destination : cars->first_Destination;
  co_await Leg(figure, first);
  // Followers start once the lead has finished its first leg, about 3.5 seconds in. With their own
  // waits of 1.2 and 2.6 seconds and one leg each, they are seated at about 7.7 and 9.1 seconds,
  // before the lead completes boarding at about 9.5.
  check_Patch_For_Candidates_1(1);
  check_Patch_For_Candidates_2(2);
  co_await Leg(figure, cars->second_Destination);
  // The camera follows the lead for the first two legs and holds still for the last.
  check_Rotation = false;
  co_await Leg(figure, last);
  BoardingComplete(figure);
}

eng::Routine LevelManager::FollowerWalk(Obj figure, int seat) {
  // Different waits keep the two followers from walking in step: the second sets off 1.4 seconds
  // after the first.
  co_await eng::Wait{seat == 1 ? 1.2f : 2.6f};
  CarManager* cars = CarManager::Instance();
  if (!cars || !figure) co_return;
  // Each follower keeps its model index in its own member, so the two overlapping walks do not
  // overwrite each other or the lead's ID.
  int& model = seat == 1 ? ID1 : ID2;
  model = SeatModelIndex(figure, Sitting_Candidates_List, model);
  PlaceCamera(cars->cut_Scene_Camera_Position2);
  Trigger(figure, "LiftToWalk");
  co_await Leg(figure, NearerSide(figure, *cars));
  // The seated copy appears at the end of the first leg in both cases; the figure for seat 1 then
  // walks one leg more before it idles.
  if (seat == 1) {
    Instantiate_On_The_Right_Back_Seat(ID1);
    co_await Leg(figure, cars->second_Destination);
  } else {
    Instantiate_On_The_Left_Back_Seat(ID2);
  }
  Trigger(figure, "BackToIdle");
}

void LevelManager::FillSeat(const Obj& seat, int _ID, bool& filled) {
  // One passenger per seat and pick-up: a repeated call for a filled seat adds no second copy.
  if (filled) return;
  eng::GameObject* anchor = seat.get();
  eng::GameObject* model = _ID >= 0 && static_cast<std::size_t>(_ID) < Sitting_Candidates_List.size()
                               ? Sitting_Candidates_List[static_cast<std::size_t>(_ID)].get()
                               : nullptr;
  eng::Engine* engine = gameObject().engine();
  // The seat is marked filled only after this check, so a failed attempt leaves it free for
  // another call.
  if (!anchor || !model || !engine) {
    eng::log::Error("LevelManager: no seat or seated model " + std::to_string(_ID) + " for a passenger");
    return;
  }
  filled = true;
  eng::GameObject& copy = engine->Instantiate(*model, anchor);
  // The copy hangs under the seat anchor, so a zero offset and no rotation put it exactly on the
  // seat, at nine tenths of the anchor's scale, and it rides along with the car.
  copy.transform().SetLocalPosition(glm::vec3(0.f));
  copy.transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
  copy.transform().SetLocalScale(glm::vec3(0.9f));
  copy.SetActive(true);
  Trigger(&copy, "Sit");
  // Kept so that Destroy_Candidates_On_Drop can remove the copies when the passengers get out.
  Seated_Candidates_In_Car_List.emplace_back(&copy);
}

void LevelManager::Instantiate_On_The_Front_Back_Seat(int _ID) {
  if (CarManager* cars = CarManager::Instance()) FillSeat(cars->Front_Seat_Transform, _ID, check_If_Added_Person);
}

void LevelManager::Instantiate_On_The_Right_Back_Seat(int _ID) {
  if (CarManager* cars = CarManager::Instance()) FillSeat(cars->Right_Back_Seat_Transform, _ID, check_If_Added_Person1);
}

void LevelManager::Instantiate_On_The_Left_Back_Seat(int _ID) {
  if (CarManager* cars = CarManager::Instance()) FillSeat(cars->Left_Back_Seat_Transform, _ID, check_If_Added_Person2);
}

void LevelManager::BoardingComplete(Obj lead) {
  CarManager* cars = CarManager::Instance();
  Bus_Candidates_List* stop = _Ref_Candidates.get();
  if (!cars || !stop) return;
  if (eng::GameObject* group = stop->parent_Candidates.get()) {
    // The stop and the group's local position must be saved before the group is moved under the
    // car, because setActiveOtherThings needs both to put it back.
    carriedFrom_ = stop;
    carriedHome_ = group->transform().localPosition();
    group->SetParent(cars->Candidates_Taker_Parent.get(), true);
  }
  Trigger(lead, "BackToIdle");
  Instantiate_On_The_Front_Back_Seat(ID);
  CutSceneView(false);
  RestartDrive();
  // Must be set before Mileage starts, as its loop runs only while this is true. From here on an
  // entered stop is treated as a drop.
  picked_Candidates = true;
  if (QuestsManager* quests = QuestsManager::Instance()) quests->All_The_Patches_For_Pick_Up_Set(false);
  if (SoundManager* s = Sound()) {
    s->FootSteps_Off();
    s->Door_Open_On_Pick_Sound();
    s->BG_Sound_On_Again();
  }
  // The ride is counted from the odometer at this moment, whatever the frame rate.
  CarController* car = Car();
  // The odometer is never reset; this reading is the ride's zero point. With 120 miles here and
  // 125 later, RideMiles gives 5.
  boardingMiles_ = car ? car->_TotalMiles : 0.f;
  _Check_Miles_For_Dropping_Candidates = 0.f;
  // A running count is not started twice; setActiveOtherThings stops it at the end of the lift.
  if (!_Miles_Co) _Miles_Co = StartRoutine(Mileage());
  // Holding the stop for five more seconds keeps DropAt closed right after boarding.
  Invoke("set_Reference_For_Candidates", 5.f, [this] { set_Reference_For_Candidates(); });
  Invoke("set_Everything_After_Pickup", 7.f, [this] { set_Everything_After_Pickup(); });
}

void LevelManager::set_Reference_For_Candidates() { _Ref_Candidates = nullptr; }

void LevelManager::set_Everything_After_Pickup() {
  check_If_Added_Person = check_If_Added_Person1 = check_If_Added_Person2 = false;
}

void LevelManager::Stop_Pick_Instruction() {
  QuestsManager* quests = QuestsManager::Instance();
  // The hint changes only if the pick-up instruction was really running; otherwise whatever is on
  // screen stays.
  if (quests && quests->_Pick_Co.IsRunning()) {
    quests->Stop_Pick_Up_Instruction();
    Hint(kDriveOnHint);
  }
}

void LevelManager::CutSceneView(bool on) {
  ReferenceManager* refs = _referenceManager ? _referenceManager.get() : ReferenceManager::Instance();
  if (refs) {
    // Controls and the player's camera always get the opposite state of the scene camera, so each
    // call with true needs a later call with false or the player is left without controls.
    Show(refs->drivingControlsCanvas, !on);
    Show(refs->touchControlsCanvas, !on);
    if (eng::VehicleCamera* cam = refs->activePlayerCamera.get()) Show(&cam->gameObject(), !on);
  }
  if (CarManager* cars = CarManager::Instance()) Show(cars->cut_Scene_Camera, on);
}

void LevelManager::RestartDrive() {
  if (CarController* car = Car()) {
    // Undoes the StopCar of the pick-up or drop: control is given back and the engine started
    // again.
    car->canControl = true;
    car->StartEngine();
  }
  Stop_Pick_Instruction();
}

// ------------------------------------------------------------------ the ride

float LevelManager::RideMiles() const {
  const CarController* car = Car();
  // Without a car the distance is 0, which keeps a drop from being allowed.
  return car ? car->_TotalMiles - boardingMiles_ : 0.f;
}

eng::Routine LevelManager::Mileage() {
  while (picked_Candidates) {
    _Check_Miles_For_Dropping_Candidates = RideMiles();
    // Called on every frame past the limit; the flag inside setGreenHighlighterForDrop lets only
    // the first call act.
    if (_Check_Miles_For_Dropping_Candidates > kLiftMiles) setGreenHighlighterForDrop();
    co_await eng::NextFrame{};
  }
}

void LevelManager::setGreenHighlighterForDrop() {
  if (check_IF_8_miles_are_Completed) return;
  check_IF_8_miles_are_Completed = true;
  // The handle is kept because DropInstruction loops without end and setActiveOtherThings has to
  // stop it.
  _Drop_Instruct = StartRoutine(DropInstruction());
  Bus_Candidates_List::SetAllOnRoad(false, 1);
}

eng::Routine LevelManager::DropInstruction() {
  co_await eng::Wait{0.5f};
  while (true) {
    Hint(kDropHint);
    // With the first wait of half a second, the hint comes at about 0.5, 7.5 and 14.5 seconds, and
    // so on until the routine is stopped.
    co_await eng::Wait{7.f};
  }
}

// ------------------------------------------------------------------ the drop

void LevelManager::DropAt(Check_If_Quest_Enable& zone) {
  Bus_Candidates_List* stop = zone._bus_Candidates.get();
  // A drop needs the eight miles done, counted afresh from the odometer, and another stop than the
  // passengers came from; a second stop during a drop is not a second drop.
  if (!stop || !check_IF_8_miles_are_Completed || RideMiles() <= kLiftMiles || _Ref_Candidates) return;
  // The stop where this group got in is refused, even after enough miles.
  if (stop == carriedFrom_.get()) return;
  CarManager* cars = CarManager::Instance();
  CarController* car = Car();
  if (!cars || !car) return;
  // The seated copies go before the walking figures are shown again, so no passenger is seen
  // twice.
  Destroy_Candidates_On_Drop();
  _Ref_Candidates = stop;
  car->StopCar();
  // check_Drop_Patch_For_Candidate_Last returns at once unless the zone carries this flag, so it
  // is set before that call.
  zone.dropped = true;
  if (SoundManager* s = Sound()) s->Door_Close_On_Drop_Sound();
  CutSceneView(true);
  PlaceCamera(cars->cut_Scene_Camera_Position2);
  check_Drop_Patch_For_Candidate_Last(0);
  Hint(kDriveOnHint);
  zone.HideGreenLightSoon();
}

void LevelManager::Destroy_Candidates_On_Drop() {
  eng::Engine* engine = gameObject().engine();
  for (const Obj& seated : Seated_Candidates_In_Car_List) {
    // Only the objects are destroyed here; the list is cleared after the loop, so it is not
    // changed while being walked through.
    if (eng::GameObject* s = seated.get(); s && engine) engine->Destroy(*s);
  }
  Seated_Candidates_In_Car_List.clear();
}

void LevelManager::check_Drop_Patch_For_Candidate_Last(int val) {
  Bus_Candidates_List* stop = _Ref_Candidates.get();
  Check_If_Quest_Enable* zone = stop ? stop->zone() : nullptr;
  if (!zone || !zone->dropped) return;
  // The figures belonging to the drop stop serve as markers: their positions are the spots the
  // passengers walk to.
  for (const Obj& f : stop->candidates_List) {
    if (std::find(candidates_Drop_List.begin(), candidates_Drop_List.end(), f) == candidates_Drop_List.end()) {
      candidates_Drop_List.push_back(f);
    }
  }
  const std::size_t p = candidates_List.size();
  if (p == 0 || candidates_Drop_List.empty()) {
    eng::log::Error("LevelManager: a drop with nobody aboard or no drop spots at '" + stop->gameObject().name + "'");
    // The car is already stopped and the controls hidden, so even this failed drop runs the full
    // ending; otherwise the player would be stuck in the scene.
    setActiveOtherThings();
    return;
  }
  const glm::vec3 spot0 = PositionOf(candidates_Drop_List[static_cast<std::size_t>(val)]);
  auto nearer = [&](std::size_t a, std::size_t b) {
    return glm::distance(PositionOf(candidates_List[a]), spot0) < glm::distance(PositionOf(candidates_List[b]), spot0);
  };
  // Spots past the stop's own figures fall back to its last one.
  auto spot = [&](int k) { return std::min<int>(k, static_cast<int>(candidates_Drop_List.size()) - 1); };
  if (p >= 3) {
    // The nearer of the two outer passengers leads and takes the direct way; the other takes the
    // long way by both destinations. On a tie passenger 0 leads. The middle one goes second in
    // either case.
    const std::size_t a = nearer(2, 0) ? 2 : 0;
    const std::size_t c = a == 2 ? 0 : 2;
    dropLookTarget = candidates_List[a].get() && candidates_List[a]->childCount() > 0 ? candidates_List[a]->child(0) : nullptr;
    // The lead arrives after about 3.5 seconds and cleans up 9 seconds later, at about 12.5. The
    // others need about 7.2 and 11 seconds, so all three have finished by then.
    walks_[0] = StartRoutine(DropWalk(candidates_List[a], 0.5f, 0, spot(0), 9.f));
    walks_[1] = StartRoutine(DropWalk(candidates_List[1], 1.2f, 1, spot(1), 0.f));
    walks_[2] = StartRoutine(DropWalk(candidates_List[c], 2.f, 2, spot(2), 0.f));
  } else if (p == 2) {
    std::size_t a = 0, b = 1;
    if (nearer(1, 0)) {
      a = 1;
      b = 0;
    } else {
      // Set when passenger 0 leads, which includes a tie. It selects path 0 for the lead below;
      // with passenger 1 in front the flag stays clear and the lead takes path 3.
      check_If_Wrong_Drop = true;
    }
    dropLookTarget = candidates_List[a].get() && candidates_List[a]->childCount() > 0 ? candidates_List[a]->child(0) : nullptr;
    walks_[0] = StartRoutine(DropWalk(candidates_List[a], 0.5f, check_If_Wrong_Drop ? 0 : 3, spot(0), 7.f));
    // This walk has three legs and ends after about 11 seconds. A lead on path 0 cleans up at
    // about 10.5 and cuts it short; a lead on path 3 does so at about 13.5.
    walks_[1] = StartRoutine(DropWalk(candidates_List[b], 2.f, 2, spot(2), 0.f));
  } else {
    // One passenger (a stop built with fewer figures): it steps out to spot 0.
    dropLookTarget = candidates_List[0].get() && candidates_List[0]->childCount() > 0 ? candidates_List[0]->child(0) : nullptr;
    walks_[0] = StartRoutine(DropWalk(candidates_List[0], 0.5f, 0, spot(0), 7.f));
  }
}

// path 0: straight to the spot; 1: first_Destination, then the spot; 2: second_Destination,
// first_Destination, then the spot; 3: as 1, for the lead of a two-passenger drop. A lead (cleanUpAfter
// above 0) shows the carried group again and hands the quest on when it has waved.
eng::Routine LevelManager::DropWalk(Obj figure, float wait, int path, int spot, float cleanUpAfter) {
  co_await eng::WaitRealtime{wait};
  CarManager* cars = CarManager::Instance();
  if (!cars || !figure) co_return;
  // The clean-up delay doubles as the mark of the lead, so a follower must be given exactly 0 or
  // the ending would be scheduled more than once.
  const bool lead = cleanUpAfter > 0.f;
  if (lead) {
    if (SoundManager* s = Sound()) s->FootSteps_On();
    Show(cars->Candidates_Taker_Parent, true);
    if (eng::GameObject* taker = cars->Candidates_Taker_Parent.get(); taker && taker->childCount() > 0) {
      taker->child(0)->SetActive(true);
    }
    lookTowardPlayer = true;
  }
  Trigger(figure, "Walk");
  // The tests build on each other: path 2 passes both and walks three legs, paths 1 and 3 pass
  // only the next one and walk two, and path 0 goes directly to its spot.
  if (path == 2) co_await Leg(figure, cars->second_Destination);
  if (path >= 1) co_await Leg(figure, cars->first_Destination);
  // An index beyond the list gives an empty reference and the final leg is left out; the figure
  // still turns to the car and waves.
  const Obj to = spot < static_cast<int>(candidates_Drop_List.size()) ? candidates_Drop_List[static_cast<std::size_t>(spot)] : Obj{};
  if (to) co_await Leg(figure, to);
  if (CarController* car = Car()) Face(figure, car->transform().position());
  Trigger(figure, "WalkToBye");
  if (SoundManager* s = Sound()) s->Bye_Sound_On_Drop();
  if (lead) Invoke("setActiveOtherThings", cleanUpAfter, [this] { setActiveOtherThings(); });
}

void LevelManager::setActiveOtherThings() {
  Prefs::Set(PrefKeys::LiftService, 0);
  lookTowardPlayer = check_If_Wrong_Drop = false;
  CutSceneView(false);
  RestartDrive();
  // Ends the Mileage loop and makes the next stop entered a pick-up again.
  picked_Candidates = false;
  QuestsManager* quests = QuestsManager::Instance();
  if (quests) quests->All_The_Patches_For_Pick_Up_Set(false);
  // A walker still on its way (the second of a two-passenger drop) stops where it is.
  for (eng::RoutineHandle& walk : walks_) {
    // The walks have to stop before the figures are put back, or MoveTo would go on overwriting
    // their positions.
    if (walk) StopRoutine(walk);
  }
  // The group goes back to its stop, each figure where it stood, hidden until the next lift.
  if (Bus_Candidates_List* home = carriedFrom_.get()) {
    if (eng::GameObject* group = home->parent_Candidates.get()) {
      // Attached without keeping the world position, then given the local offset saved at
      // boarding, the group stands at its stop again wherever the car has driven.
      group->SetParent(&home->gameObject(), false);
      group->transform().SetLocalPosition(carriedHome_);
      group->transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
      for (const Obj& f : home->candidates_List) {
        eng::GameObject* figure = f.get();
        CandidateBehavior* who = figure ? figure->GetComponent<CandidateBehavior>() : nullptr;
        if (!who) continue;
        figure->transform().SetLocalPosition(who->homePosition);
        figure->transform().SetLocalRotation(who->homeRotation);
        if (eng::Animator* anim = who->_anim.get()) anim->Play("Idle");
      }
      group->SetActive(false);
    }
  }
  carriedFrom_ = nullptr;
  _Check_Miles_For_Dropping_Candidates = 0.f;
  check_IF_8_miles_are_Completed = false;
  if (quests) {
    // The completion reads the quest on offer; at night that is the camp's, so the lift names itself.
    quests->countQuest = QuestIndex::Lift;
    // countQuest must name the lift before this call, since the completion works on that index.
    quests->QuestCompleted();
  }
  // PickUpAt takes nobody until the lift quest is started again.
  Lift_Quest_Started = false;
  if (_Drop_Instruct) StopRoutine(_Drop_Instruct);
  // Both lists only grow during a lift. Left filled, the next drop would count old passengers and
  // walk to the old stop's spots.
  candidates_Drop_List.clear();
  candidates_List.clear();
  if (SoundManager* s = Sound()) {
    s->FootSteps_Off();
    s->BG_Sound_On_Again();
  }
  if (_Miles_Co) StopRoutine(_Miles_Co);
  // Releases the stop last; until then PickUpAt and DropAt both refuse a new scene.
  _Ref_Candidates = nullptr;
}

// ------------------------------------------------------------------ the scene camera, every frame

void LevelManager::LiftCameraTargets() {
  // Outside the walking scenes neither flag is set and the camera keeps the pose it was given.
  if (!check_Rotation && !lookTowardPlayer) return;
  CarManager* cars = CarManager::Instance();
  eng::GameObject* cam = cars ? cars->cut_Scene_Camera.get() : nullptr;
  if (!cam) return;
  // The figure moves, so the aim is renewed at each call; only the rotation changes, not the
  // camera's place.
  if (check_Rotation) {
    if (eng::GameObject* t = figureLookTarget.get()) cam->transform().LookAt(t->transform().position());
  }
  // Runs second, so if both flags were set the drop's target would decide the final view.
  if (lookTowardPlayer) {
    if (eng::GameObject* t = dropLookTarget.get()) cam->transform().LookAt(t->transform().position());
  }
}
