#pragma once
// An animal on the road side: walks between random walk points, and when the player comes near a
// shy one runs back to its walk point while an aggressive one charges the player (or the car the
// player drives) and attacks within 2 units. Killed by a weapon it leaves meat after 2 s; run over
// by the car it leaves nothing. The walk is a per-frame state, not a routine, so a roaming animal
// costs no allocation.
#include <cstdint>

#include "animals/BasicCheractor.h"
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/physics/PhysicsTypes.h"
#include "world/ChunkAnimal.h"

enum class AnimalBehaviour : int { curious = 0, Attacking = 1 };

class AnimalAI : public BasicCheractor, public ChunkAnimal {
 public:
  AnimalBehaviour _animalBehaviour = AnimalBehaviour::curious;
  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::GameObject> waypoints;  // parent of the walk points
  eng::Ref<eng::GameObject> _currentPoint;
  int _currentWaypointIndex = -1;
  float _speed = 2.f;
  bool playerInRange = false;
  eng::Ref<eng::GameObject> meatPiece;  // template of the meat a weapon kill leaves
  float _waitTime = 2.f;
  bool once = false;
  bool _isDie = false;
  float attackDistance = 2.f;

  int groundMask = -1;  // layers (bits) the animal stands on; bodies (player, car, animals) are not ground

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void StartMoving() override;
  void SetWalkPoints(eng::GameObject& parent) override { waypoints = &parent; }
  // Puts the animal on the ground under it (spawn points give only a rough height).
  void SnapToGround();
  void Take_Damage(glm::vec3 point, int damage, bool isGun) override;
  void TogglePlayerInrange(bool _value);
  void DestroyAfter();
  bool isKilledWithGun() const { return isKillWithGun; }
  bool isMoving() const { return state_ == State::Moving; }

  static void Reflect(eng::Reflector<AnimalAI>& r);

 private:
  enum class State : std::uint8_t { Idle, Moving, Waiting };
  bool PickWaypoint();
  eng::GameObject* ChargeTarget() const;
  void SetAnim(bool walking, bool running, bool attacking);
  void Step(float dt);
  float GroundHeight(const glm::vec3& at, float fallback, bool reuse);
  std::vector<eng::RaycastHit> groundHits_;
  bool groundKnown_ = false;
  bool groundMissed_ = false;  // the last cast found no ground (an animal left behind by the road's chunks)
  glm::vec2 groundAt_{0.f};    // x, z of the last ground cast
  float groundY_ = 0.f;
  const eng::Animator* animSet_ = nullptr;  // the animator the flags below were last set on
  int animFlags_ = -1;
  State state_ = State::Idle;
  double waitUntil_ = 0.0;
  bool isKillWithGun = false;
  bool attackHintShown_ = false;  // instruction 11 once per approach
  bool emptyWaypointsLogged_ = false;
  std::uint32_t rng_ = 0x9e3779b9u;
};
