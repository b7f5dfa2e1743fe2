/*
 * Walks an animal between randomly chosen walk points and, while the player is in range, makes it
 * run on to its walk point or charge, until damage kills it. Update is the per-frame entry:
 * Waiting runs out into StartMoving, which picks a point, and Moving runs Step, which chooses the
 * goal, moves the animal and sets its flags. Idle is left only through StartMoving, called here
 * from OnEnable when walk points are already set. Once Take_Damage sets _isDie nothing moves the
 * animal again, and DestroyAfter removes it two seconds later.
 */
#include "animals/AnimalAI.h"

#include <cmath>
#include <string>

#include "animals/BloodReactivator.h"
#include "economy/ShopLinks.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "gameplay/LevelManager.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "tutorial/InstructionManager.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"

namespace {
// Metres from the goal at which it counts as reached.
constexpr float kReached = 0.05f;
constexpr int kAttackHint = 11;
constexpr float kGroundReuse = 0.1f;  // metres
}  // namespace

void AnimalAI::Awake() { groundHits_.reserve(8); }

// The height of the ground under `at`, leaving out the animal's own colliders. A walking animal
// moves a couple of centimetres a frame, so what the last cast found within kGroundReuse (the
// ground, or that there is none) is used again instead of casting every frame.
float AnimalAI::GroundHeight(const glm::vec3& at, float fallback, bool reuse) {
  if (reuse && (groundKnown_ || groundMissed_)) {
    // groundAt_ holds world x and z, so its y is compared with at.z. At 1 m/s and 60 frames a
    // second the animal moves about 0.017 m a frame, so one cast serves about six frames.
    const glm::vec2 d(at.x - groundAt_.x, at.z - groundAt_.y);
    if (glm::dot(d, d) <= kGroundReuse * kGroundReuse) return groundKnown_ ? groundY_ : fallback;
  }
  eng::Engine* e = gameObject().engine();
  if (!e) return fallback;
  // The ray starts 3 m above `at` and is 8 m long, so ground is found from 3 m above to 5 m below:
  // for a height of 10, between 13 and 5.
  eng::PhysicsWorld::Of(*e).RaycastAll(at + glm::vec3(0.f, 3.f, 0.f), {0.f, -1.f, 0.f}, 8.f, groundHits_,
                                       static_cast<std::uint32_t>(groundMask));
  for (const eng::RaycastHit& h : groundHits_) {
    // Anything with a Rigidbody on itself or on a parent is passed over, so the animal does not
    // step up onto moving bodies either. The first hit left decides the height.
    if (!h.gameObject || h.gameObject->GetComponentInParent<eng::Rigidbody>()) continue;
    groundKnown_ = true;
    groundMissed_ = false;
    groundAt_ = glm::vec2(at.x, at.z);
    groundY_ = h.point.y;
    return h.point.y;
  }
  groundKnown_ = false;
  groundMissed_ = true;
  groundAt_ = glm::vec2(at.x, at.z);
  return fallback;
}

void AnimalAI::OnEnable() {
  if (!_anim) _anim = gameObject().GetComponentInChildren<eng::Animator>(true);
  animSet_ = nullptr;  // switched off and on: set the flags again
  // The remembered height may belong to the place where the animal stood before it was switched
  // off.
  groundKnown_ = groundMissed_ = false;
  // Switched on again with its patch: a new walk point.
  if (waypoints && !_isDie) StartMoving();
}

// Idle also makes the next StartMoving snap the animal to the ground, which it does not do after a
// wait.
void AnimalAI::OnDisable() { state_ = State::Idle; }

// Casts afresh, since the animal may have been moved any distance; with no ground found it keeps
// its height.
void AnimalAI::SnapToGround() {
  glm::vec3 p = transform().position();
  p.y = GroundHeight(p, p.y, /*reuse=*/false);
  transform().SetPosition(p);
}

void AnimalAI::StartMoving() {
  if (_isDie) return;
  if (state_ == State::Idle) SnapToGround();
  state_ = PickWaypoint() ? State::Moving : State::Idle;
  if (state_ == State::Idle) SetAnim(false, false, false);
}

// Picks a random child of `waypoints` and keeps both its index and the object, because Step looks
// the point up again by index. The same point can come up twice running. With no points it logs
// once per animal and returns false, which leaves the animal idle.
bool AnimalAI::PickWaypoint() {
  eng::GameObject* parent = waypoints.get();
  if (!parent || parent->childCount() == 0) {
    if (!emptyWaypointsLogged_) {
      emptyWaypointsLogged_ = true;
      eng::log::Error("AnimalAI: " + name() + " has " + (parent ? "a walk-point parent with no walk points" : "no walk points") +
                      "; it stands idle");
    }
    _currentPoint = nullptr;
    return false;
  }
  // A xorshift step: rng_ must not be zero, or it stays zero and child 0 is picked every time.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  _currentWaypointIndex = static_cast<int>(rng_ % parent->childCount());
  _currentPoint = parent->child(static_cast<std::size_t>(_currentWaypointIndex));
  return true;
}

// The car while the player drives, otherwise the player on foot, who also stands in when no car is
// set. Null makes Step idle the animal.
eng::GameObject* AnimalAI::ChargeTarget() const {
  LevelManager* level = LevelManager::Instance();
  if (level && level->isPlayerInCar) {
    CarManager* cars = CarManager::Instance();
    if (CarController* car = cars ? cars->playerCar.get() : nullptr) return &car->gameObject();
  }
  ReferenceManager* refs = ReferenceManager::Instance();
  return refs ? refs->FpsPlayer.get() : nullptr;
}

void AnimalAI::SetAnim(bool walking, bool running, bool attacking) {
  eng::Animator* a = _anim.get();
  if (!a) return;
  // The same flags frame after frame: the animator already holds them (its parameters are found by name).
  const int flags = (walking ? 1 : 0) | (running ? 2 : 0) | (attacking ? 4 : 0);
  // Running alone packs to 2, for example. The animator is compared as well, so a replaced one, or
  // the null set by OnEnable, gets its flags written again.
  if (a == animSet_ && flags == animFlags_) return;
  animSet_ = a;
  animFlags_ = flags;
  a->SetBool("Walking", walking);
  a->SetBool("Running", running);
  a->SetBool("Attacking", attacking);
  a->SetBool("Idle", !walking && !running && !attacking);
}

void AnimalAI::Update() {
  if (state_ == State::Idle || _isDie) return;
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  if (state_ == State::Waiting) {
    // Step does not run during the wait, so a player coming into range has no effect until it is
    // over.
    if (e->clock().time >= waitUntil_) StartMoving();
    return;
  }
  Step(e->clock().deltaTime);
}

void AnimalAI::Step(float dt) {
  LevelManager* level = LevelManager::Instance();
  if (level && level->isGameOver) {
    state_ = State::Idle;
    return;
  }
  // Looked up each step with the index checked, since children may have gone since the pick; null
  // leads to the idle branch below.
  eng::GameObject* walkPoint = waypoints && _currentWaypointIndex >= 0 &&
                                       static_cast<std::size_t>(_currentWaypointIndex) < waypoints->childCount()
                                   ? waypoints->child(static_cast<std::size_t>(_currentWaypointIndex))
                                   : nullptr;
  if (playerInRange) {
    _speed = 4.f;
    if (_animalBehaviour == AnimalBehaviour::curious) {
      SetAnim(false, true, false);
      // Set once per approach; later points come from PickWaypoint, which sets _currentPoint
      // itself.
      if (!once) {
        _currentPoint = walkPoint;
        once = true;
      }
    } else {
      eng::GameObject* target = ChargeTarget();
      _currentPoint = target;
      if (target && glm::distance(target->transform().position(), transform().position()) < attackDistance) {
        // The hint shows once per approach: the flag is cleared when the player is out of range.
        if (!attackHintShown_) {
          attackHintShown_ = true;
          if (InstructionManager* hints = InstructionManager::Instance()) {
            hints->ShowSimpleInstrucion(kAttackHint);
            hints->curIndex = kAttackHint;
          }
        }
        SetAnim(false, false, true);
        return;
      }
      SetAnim(false, true, false);
    }
  } else {
    // A charge leaves the waypoint index alone, so the animal goes back to the point it was
    // heading for.
    _currentPoint = walkPoint;
    once = false;
    attackHintShown_ = false;
    _speed = 1.f;
    SetAnim(true, false, false);
  }
  eng::GameObject* goal = _currentPoint.get();
  if (!goal) {
    state_ = State::Idle;
    SetAnim(false, false, false);
    return;
  }
  eng::Transform& t = transform();
  const glm::vec3 pos = t.position();
  const glm::vec3 to = goal->transform().position();
  const glm::vec3 d = to - pos;
  const float dist = glm::length(d);
  // Returning here also keeps the division by dist below away from zero. Only a walk point starts
  // a wait; at a charge target the animal just stays in Moving.
  if (dist <= kReached) {
    if (goal == walkPoint) {
      state_ = State::Waiting;
      waitUntil_ = gameObject().engine()->clock().time + _waitTime;
    }
    return;
  }
  // Capped at the distance left so that a long frame cannot overshoot the goal.
  const float stepLen = std::min(dist, _speed * dt);
  glm::vec3 next = pos + d / dist * stepLen;
  next.y = GroundHeight(next, next.y, /*reuse=*/true);
  t.SetPosition(next);
  // Looking at the goal from the animal's own height turns it without tilting it. With the goal
  // straight above or below there is no direction to face, so the turn is skipped.
  const glm::vec3 look(to.x, next.y, to.z);
  if (glm::distance(look, next) > 1e-4f) t.LookAt(look);
  // Arrival is judged by what the step leaves: with 0.06 m to go and a step of 0.02 m, 0.04 m
  // remains, within kReached, and the wait starts in this frame.
  if (stepLen >= dist - kReached && goal == walkPoint) {
    state_ = State::Waiting;
    waitUntil_ = gameObject().engine()->clock().time + _waitTime;
  }
}

void AnimalAI::TogglePlayerInrange(bool _value) { playerInRange = _value; }

void AnimalAI::Take_Damage(glm::vec3 point, int damage, bool isGun) {
  if (ReferenceManager* refs = ReferenceManager::Instance()) {
    if (eng::GameObject* blood = refs->bloodParticle.get()) {
      // One blood object is shared through the ReferenceManager; switching it off and on restarts
      // it at the new point. This comes before the _isDie check, so hits on a dead animal still
      // bleed.
      blood->SetActive(false);
      blood->transform().SetPosition(point);
      blood->SetActive(true);
      if (auto* b = blood->GetComponent<BloodReactivator>()) b->PlayBlood();
    }
  }
  // Keeps hits during the two seconds before removal from counting the kill again.
  if (_isDie) return;
  // Negative damage cannot heal.
  if (damage > 0) hitPoints -= static_cast<float>(damage);
  if (hitPoints > 0.f) return;
  isKillWithGun = isGun;
  state_ = State::Idle;
  _isDie = true;
  if (eng::Animator* a = _anim.get()) a->SetTrigger("Dead");
  if (LevelManager* level = LevelManager::Instance()) level->AnimalKilled(isGun);
  Invoke("DestroyAfter", 2.f, [this] { DestroyAfter(); });
}

void AnimalAI::DestroyAfter() {
  eng::Engine* e = gameObject().engine();
  if (!e) return;
  // Only a gun kill leaves meat; any other kill just removes the animal.
  if (isKillWithGun) {
    if (const eng::GameObject* meat = meatPiece.get()) {
      eng::GameObject& piece = e->Instantiate(*meat, transform().position(), glm::quat(1.f, 0.f, 0.f, 0.f));
      // Switches the copy on even if the template is kept inactive.
      piece.SetActive(true);
    } else {
      eng::log::Error("AnimalAI: " + name() + " has no meat template; the kill leaves nothing");
    }
    // The saved flag limits the event to one send, and it is set only when analytics are present,
    // so an earlier kill without them does not use it up.
    if (shoplinks::AnalyticsPresent() && Prefs::Get(PrefKeys::Tutorial_Animal_Kill) == 0) {
      Prefs::Set(PrefKeys::Tutorial_Animal_Kill, 1);
      shoplinks::SendEvent("T_13_AnimalKilled");
    }
  }
  e->Destroy(gameObject());
}

void AnimalAI::Reflect(eng::Reflector<AnimalAI>& r) {
  // Any value other than 1 reads as curious. Writing health does not kill: at 0 the animal lives
  // until the next Take_Damage.
  r.property(
       "_animalBehaviour", [](const AnimalAI& a) { return static_cast<int>(a._animalBehaviour); },
       [](AnimalAI& a, int v) { a._animalBehaviour = v == 1 ? AnimalBehaviour::Attacking : AnimalBehaviour::curious; })
      .property(
          "health", [](const AnimalAI& a) { return static_cast<int>(a.hitPoints); },
          [](AnimalAI& a, int v) { a.hitPoints = static_cast<float>(v); })
      .field("waypoints", &AnimalAI::waypoints)
      .field("_currentPoint", &AnimalAI::_currentPoint)
      .field("_currentWaypointIndex", &AnimalAI::_currentWaypointIndex)
      .field("_speed", &AnimalAI::_speed)
      .field("playerInRange", &AnimalAI::playerInRange)
      .field("meatPiece", &AnimalAI::meatPiece)
      .field("_waitTime", &AnimalAI::_waitTime)
      .field("once", &AnimalAI::once)
      .field("_isDie", &AnimalAI::_isDie)
      .op("StartMoving", &AnimalAI::StartMoving)
      .op("TogglePlayerInrange", &AnimalAI::TogglePlayerInrange)
      .op("Take_Damage", &AnimalAI::Take_Damage);
}
