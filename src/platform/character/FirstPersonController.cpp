/*
 * Drives a first-person body. Update gathers input, refreshes life and death, turns the body and
 * camera, and casts the ray that finds what can be used; FixedUpdate moves the capsule by sphere
 * sweeps and never leaves the motion to physics. The two meet in shared fields: input and Jump set
 * moveInput and velocity.y, which the next fixed step consumes, while isGrounded decides between
 * snapping to the ground and falling. Use acts on the target of the last ray, and Fire sends out a
 * projectile or casts a ray of its own.
 */
#include "platform/character/FirstPersonController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/character/IUsable.h"
#include "platform/character/Projectile.h"
#include "platform/character/Weapon.h"
#include "platform/input/TouchControls.h"
#include "platform/log/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace eng {

namespace {

constexpr glm::vec3 kUp{0.f, 1.f, 0.f};
// Sweeps per MoveAcross call. The first may meet a wall and the next a second wall in a corner;
// whatever is left after the third is dropped.
constexpr int kSlideIterations = 3;
// Caps the fall, and with it the length of the downward sweep: at a 0.02 s step the body drops 1 m
// at most.
constexpr float kMaxFallSpeed = 50.f;
constexpr float kLandingTolerance = 0.05f;  // m a landing may lift the feet (out of the ground they sank into)

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// ------------------------------------------------------------------ set-up

void FirstPersonController::Awake() {
  GameObject& go = gameObject();
  rigid_ = go.GetComponent<Rigidbody>();
  // A dynamic body would be moved by physics as well as by FixedMove. FixedMove repeats this
  // check, because the flag can be changed later.
  if (Rigidbody* rb = rigid_.get(); rb && !rb->isKinematic) {
    log::Error("FirstPersonController on '" + go.name + "' moves its body itself; its Rigidbody is made kinematic");
    rb->isKinematic = true;
  }
  // Sweep clears this layer's bit from collisionMask, so the body passes through everything on the
  // layer, not just itself. The range check also keeps the bit shift valid.
  if (bodyLayer < 1 || bodyLayer >= kLayerCount) {
    log::Error("FirstPersonController on '" + go.name + "': bodyLayer must be 1.." + std::to_string(kLayerCount - 1) +
               ", got " + std::to_string(bodyLayer) + "; 8 is used");
    bodyLayer = 8;
  }
  go.layer = bodyLayer;
  capsule_ = go.GetComponent<CapsuleCollider>();
  // A collider on the object overrides the radius and height fields, so the sweeps match its
  // shape. Without one the field values stand and centre_ keeps its initial value.
  if (const CapsuleCollider* c = capsule_.get()) {
    radius = c->radius();
    height = c->height();
    centre_ = c->center();
  }
  if (!cameraObject) {
    // Takes the direct child whose subtree holds a Camera, not the camera's own object, so pitch
    // turns that whole branch. With no camera found, the first child serves; with no children,
    // CameraTransform falls back to the body.
    for (const auto& child : go.children()) {
      if (child->GetComponentInChildren<Camera>(true)) {
        cameraObject = child.get();
        break;
      }
    }
    if (!cameraObject && go.childCount() > 0) cameraObject = go.child(0);
  }
  rayHits_.reserve(16);
}

void FirstPersonController::Start() {
  const glm::vec3 f = transform().forward();
  // Yaw is measured from +Z towards +X: facing +Z is 0 degrees, facing +X is 90.
  yaw = glm::degrees(std::atan2(f.x, f.z));
  // Brings the objects in line with currentWeapon without raising the switch events, which belong
  // to SelectWeapon.
  for (std::size_t i = 0; i < weaponOrder.size(); ++i) {
    if (GameObject* w = weaponOrder[i].get()) w->SetActive(static_cast<int>(i) == currentWeapon);
  }
}

bool FirstPersonController::IsOwn(const GameObject* go) const {
  return go && (go == &gameObject() || go->IsChildOf(gameObject()));
}

Transform* FirstPersonController::CameraTransform() const {
  GameObject* cam = cameraObject.get();
  return cam ? &cam->transform() : &transform();
}

// ------------------------------------------------------------------ frame

void FirstPersonController::Update() {
  // Input comes first so this frame's look delta is applied by UpdateLook below, and the use ray
  // comes last so it follows the new view. A Use or Fire pressed here therefore still works from
  // the target and camera pose of before this turn.
  UpdateDeviceInput();
  UpdateHealth();
  UpdateLook();
  UpdateUseRay();
}

void FirstPersonController::UpdateDeviceInput() {
  if (!readDeviceInput) return;
  Engine* e = gameObject().engine();
  const TouchControls* tc = e ? e->findSystem<TouchControls>() : nullptr;
  if (!tc) return;
  // Movement is overwritten with the stick's value, while look is added, so turns from AddLook in
  // the same frame are kept.
  moveInput = tc->joystick();
  sprintInput = tc->GetButton(controls::kSprint);
  look_ += tc->lookDelta();
  if (!useControl.empty() && tc->GetButtonDown(useControl)) Use();
  if (!fireControl.empty() && tc->GetButtonDown(fireControl)) Fire();
  if (!jumpControl.empty() && tc->GetButtonDown(jumpControl)) Jump();
}

bool FirstPersonController::Jump() {
  Engine* e = gameObject().engine();
  if (!e || !isGrounded || !canWalk || isDead || !Finite(jumpHeight) || jumpHeight <= 0.f) return false;
  // Only the vertical part of gravity counts, and it must pull down; otherwise the height formula
  // below has no answer.
  const float g = -PhysicsWorld::Of(*e).gravity().y;
  if (!(g > 0.f)) return false;
  // Leaving the ground here keeps the next step from snapping the body back onto it.
  isGrounded = false;
  // Launch speed from v² = 2gh: with g 9.81 and a height of 1 m it is about 4.43 m/s.
  velocity.y = std::sqrt(2.f * g * jumpHeight);
  return true;
}

void FirstPersonController::AddLook(glm::vec2 degrees) {
  // look_ is a running sum, so a single NaN would spoil all turns added to it before the next
  // UpdateLook.
  if (!Finite(degrees.x) || !Finite(degrees.y)) {
    log::Error("FirstPersonController: AddLook got a non-finite turn; ignored");
    return;
  }
  look_ += degrees;
}

void FirstPersonController::UpdateLook() {
  Transform& body = transform();
  Transform* cam = CameraTransform();
  const glm::vec2 turn = look_ * lookSensitivity;
  // Emptied even when looking is disabled or the player is dead, so stored turns do not swing the
  // view once control returns.
  look_ = glm::vec2(0.f);
  // Read the pose back first: the game may turn the body or the camera itself.
  const glm::vec3 f = body.forward();
  yaw = glm::degrees(std::atan2(f.x, f.z));
  if (cam != &body) {
    // The height of the local forward vector is the sine of the pitch, positive when looking up.
    // The clamp keeps rounding from pushing asin out of its domain.
    const glm::vec3 lf = cam->localRotation() * glm::vec3(0.f, 0.f, 1.f);
    pitch = glm::degrees(std::asin(std::clamp(lf.y, -1.f, 1.f)));
  }
  // Leaves after the read-back, so yaw and pitch stay current while a pose set by the game is not
  // rewritten without a turn.
  if (!canLook || isDead || (turn.x == 0.f && turn.y == 0.f)) return;
  yaw = std::fmod(yaw + turn.x, 360.f);
  // Built from yaw alone, which also removes any tilt the body had; pitch goes to the camera.
  body.SetRotation(glm::angleAxis(glm::radians(yaw), kUp));
  if (cam != &body) {
    pitch = std::clamp(pitch + turn.y, minimumPitch, maximumPitch);
    // A positive angle about +X tips forward (+Z) downwards, hence the minus sign for a pitch that
    // is positive upwards.
    cam->SetLocalRotation(glm::angleAxis(glm::radians(-pitch), glm::vec3(1.f, 0.f, 0.f)));
  }
}

void FirstPersonController::UpdateUseRay() {
  // Results are cleared before the checks, so an early return leaves no stale target. useHitPoint
  // is not cleared and has meaning only while useTarget is set.
  useTarget.reset();
  useTargetUsable = false;
  useHitDistance = 0.f;
  if (!Finite(reachDistance) || reachDistance < 0.f) {
    // Logged once per run of bad values: this is called each frame, and a valid reach rearms the
    // message.
    if (!badReachLogged_) {
      log::Error("FirstPersonController on '" + gameObject().name + "': reachDistance must be 0 or more, got " +
                 std::to_string(reachDistance));
      badReachLogged_ = true;
    }
    return;
  }
  badReachLogged_ = false;
  Engine* e = gameObject().engine();
  if (!e || reachDistance == 0.f) return;
  const Transform* cam = CameraTransform();
  PhysicsWorld::Of(*e).RaycastAll(cam->position(), cam->forward(), reachDistance, rayHits_,
                                  static_cast<std::uint32_t>(useLayerMask));
  // The first hit outside the player's own hierarchy is taken, which relies on the hits being
  // ordered by distance. It is taken whether usable or not, so an object in front hides a usable
  // one behind it.
  for (const RaycastHit& hit : rayHits_) {
    if (IsOwn(hit.gameObject)) continue;
    useTarget = hit.gameObject;
    useTargetUsable = hit.gameObject->CompareTag("Usable");
    useHitPoint = hit.point;
    useHitDistance = hit.distance;
    break;
  }
}

bool FirstPersonController::UseTargetChanged() {
  // Handles are compared, not pointers, so no reference to the old target is needed. Calling this
  // consumes the change: a second call returns false until the target or its usable state differs
  // again, so it suits a single caller.
  const ObjectHandle now = useTarget ? useTarget->handle() : ObjectHandle{};
  if (now == reportedTarget_ && useTargetUsable == reportedUsable_) return false;
  reportedTarget_ = now;
  reportedUsable_ = useTargetUsable;
  return true;
}

bool FirstPersonController::Use() {
  GameObject* target = useTarget.get();
  if (!target || !useTargetUsable || isDead) return false;
  // Collected first: a receiver may add or remove components while it runs.
  receivers_.clear();
  // Climbs from the hit object to the root, so a ray that hits a child part still reaches
  // receivers on its parents, nearest first.
  for (GameObject* o = target; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (!c->isDestroyed() && dynamic_cast<IUsable*>(c.get())) receivers_.emplace_back(c.get());
    }
  }
  // All receivers get PickUpItem before the first gets ActivateObject. Each reference is looked up
  // again before its call, since an earlier receiver may have destroyed a later one.
  for (const Ref<Component>& r : receivers_) {
    if (Component* c = r.get()) dynamic_cast<IUsable*>(c)->PickUpItem();
  }
  for (const Ref<Component>& r : receivers_) {
    if (Component* c = r.get()) dynamic_cast<IUsable*>(c)->ActivateObject();
  }
  return true;
}

// ------------------------------------------------------------------ health

void FirstPersonController::TakeDamage(float damage) {
  // A negative amount would heal past the maximum, and NaN would make every later comparison of
  // hitPoints false, so death could not be detected.
  if (!Finite(damage) || damage < 0.f) {
    log::Error("FirstPersonController: TakeDamage needs a finite amount of 0 or more, got " + std::to_string(damage));
    return;
  }
  if (isDead) return;
  hitPoints -= damage;
  CheckDeath();
}

void FirstPersonController::HealPlayer(float amount) {
  if (!Finite(amount) || amount < 0.f) {
    log::Error("FirstPersonController: HealPlayer needs a finite amount of 0 or more, got " + std::to_string(amount));
    return;
  }
  // The outer max keeps healing from lowering points already above the maximum. With a maximum of
  // 100, 90 + 20 gives 100, while 120 + 10 stays 120.
  hitPoints = std::max(hitPoints, std::min(hitPoints + amount, maxHitPoints));
  // Run at once so that healing a dead player to 1 point or more revives them without waiting for
  // the next Update.
  UpdateHealth();
}

void FirstPersonController::CheckDeath() {
  // Death comes below 1 point, not at 0, so 0.5 left is dead. The isDead test keeps onDeath to one
  // call per death.
  if (!isDead && hitPoints < 1.f) Die();
}

void FirstPersonController::UpdateHealth() {
  // Polled from Update, so points written straight into the field also revive or kill.
  if (isDead && hitPoints >= 1.f) {
    isDead = false;  // restored by the game (a repair, a restart)
    return;
  }
  CheckDeath();
}

void FirstPersonController::Die() {
  // Set before the event, so a handler that deals more damage is turned away by TakeDamage and
  // does not start a second death.
  isDead = true;
  velocity = glm::vec3(0.f);
  onDeath.Invoke();
}

// ------------------------------------------------------------------ weapons

bool FirstPersonController::SelectWeapon(int index) {
  // Slot 0 is accepted even when weaponOrder is empty, so it can always be selected; Fire treats
  // it as having nothing to shoot.
  if (index != 0 && (index < 0 || index >= static_cast<int>(weaponOrder.size()))) {
    log::Error("FirstPersonController: no weapon slot " + std::to_string(index) + " (there are " +
               std::to_string(weaponOrder.size()) + ")");
    return false;
  }
  if (index != 0) {
    GameObject* go = weaponOrder[static_cast<std::size_t>(index)].get();
    const Weapon* w = go ? go->GetComponent<Weapon>() : nullptr;
    // An empty slot is refused, as is a Weapon not yet owned. An object without a Weapon component
    // passes, but Fire will not shoot with it.
    if (!go || (w && !w->haveWeapon)) {
      log::Debug("FirstPersonController: weapon slot " + std::to_string(index) + " is not owned");
      return false;
    }
  }
  for (std::size_t i = 0; i < weaponOrder.size(); ++i) {
    if (GameObject* w = weaponOrder[i].get()) w->SetActive(static_cast<int>(i) == index);
  }
  // Stored before the hook and the event, so both see the new slot as current.
  currentWeapon = index;
  OnWeaponSwitched();
  onWeaponSwitched.Invoke(index);
  return true;
}

bool FirstPersonController::Fire() {
  Engine* e = gameObject().engine();
  if (!e || isDead || currentWeapon <= 0 || currentWeapon >= static_cast<int>(weaponOrder.size())) return false;
  GameObject* go = weaponOrder[static_cast<std::size_t>(currentWeapon)].get();
  Weapon* w = go ? go->GetComponent<Weapon>() : nullptr;
  const double now = e->clock().time;
  if (!w || !w->CanFire(now)) return false;
  // Marked before the shot is worked out, so one that hits nothing still counts as fired. The same
  // holds for the true returned below.
  w->MarkFired(now);
  const Transform* cam = CameraTransform();
  const glm::vec3 origin = cam->position();
  const glm::vec3 dir = cam->forward();

  if (const GameObject* tmpl = w->projectileTemplate.get()) {
    // Spawned radius + 0.1 ahead of the camera, so it starts clear of the body: 0.5 m for a radius
    // of 0.4.
    GameObject& shot = e->Instantiate(*tmpl, origin + dir * (radius + 0.1f), cam->rotation());
    Projectile* p = shot.GetComponent<Projectile>();
    if (!p) {
      log::Error("FirstPersonController: projectile template '" + tmpl->name + "' has no Projectile");
      e->Destroy(shot);
      return true;
    }
    p->velocity = dir * w->projectileSpeed;
    p->damage = w->damage;
    p->owner = &gameObject();
    p->hitMask = w->hitMask;
    // The projectile can outlive its shooter, so the callback holds a Ref and checks it on impact;
    // a captured this could dangle.
    Ref<FirstPersonController> self(this);
    p->onHit = [self](Projectile& proj, const RaycastHit& hit) {
      FirstPersonController* c = self.get();
      if (!c || !c->onWeaponHit) return;
      c->onWeaponHit(WeaponHit{hit.gameObject, hit.point, hit.normal, proj.damage, true});
    };
    return true;
  }

  // Without a template the shot lands instantly. As in UpdateUseRay, the first hit that is not the
  // player's own stops it. Damage is not applied here but handed to onWeaponHit.
  PhysicsWorld::Of(*e).RaycastAll(origin, dir, std::max(w->range, 0.f), rayHits_, static_cast<std::uint32_t>(w->hitMask));
  for (const RaycastHit& hit : rayHits_) {
    if (IsOwn(hit.gameObject)) continue;
    if (onWeaponHit) onWeaponHit(WeaponHit{hit.gameObject, hit.point, hit.normal, w->damage, false});
    break;
  }
  return true;
}

// ------------------------------------------------------------------ movement

void FirstPersonController::FixedUpdate() { FixedMove(); }

bool FirstPersonController::Sweep(const glm::vec3& origin, const glm::vec3& dir, float distance, RaycastHit& hit) {
  // Clears the body's own layer, for example bit 8 (0x100), or the sweep would meet the player's
  // own capsule.
  const std::uint32_t mask = static_cast<std::uint32_t>(collisionMask) & ~(1u << bodyLayer);
  return PhysicsWorld::Of(*gameObject().engine()).SphereCast(origin, radius, dir, distance, hit, mask);
}

void FirstPersonController::MoveAcross(glm::vec3& pos, glm::vec3 move) {
  // Distance from the capsule's middle to the centre of either end sphere: height 1.8 and radius
  // 0.4 give 0.5. A capsule shorter than its diameter is handled as one sphere.
  const float half = std::max(height * 0.5f - radius, 0.f);
  const float cosLimit = std::cos(glm::radians(slopeLimit));
  for (int iter = 0; iter < kSlideIterations; ++iter) {
    const float len = glm::length(move);
    if (len < 1e-6f) return;
    const glm::vec3 dir = move / len;
    const glm::vec3 centre = pos + centre_;
    // The capsule as three spheres: the bottom one lifted by the step height, so steps pass under.
    // Only feet on the ground step up: in the air the whole body has to clear what it meets, so a
    // jump reaches no higher than the jump (not onto a car's bonnet, into its cabin).
    const float stepUp = isGrounded ? std::min(stepOffset, 2.f * half) : 0.f;
    // The cap of 2 * half on the lift keeps the bottom probe from rising above the top one. The
    // obstacle it passes over is climbed afterwards, in MoveVertically.
    const glm::vec3 probes[3] = {centre - kUp * (half - stepUp), centre, centre + kUp * half};
    // Sweeps look skinWidth further than the move, and the stop is pulled back by as much, leaving
    // a gap to the surface. With a move of 0.1, a skin of 0.02 and a hit at 0.05, the body travels
    // 0.03 and 0.07 remains.
    float nearest = len + skinWidth;
    glm::vec3 normal(0.f);
    bool blocked = false;
    for (const glm::vec3& o : probes) {
      RaycastHit hit;
      if (Sweep(o, dir, len + skinWidth, hit) && hit.distance < nearest) {
        nearest = hit.distance;
        normal = hit.normal;
        blocked = true;
      }
    }
    if (!blocked) {
      pos += move;
      return;
    }
    const float travel = std::max(0.f, nearest - skinWidth);
    pos += dir * travel;
    glm::vec3 rest = dir * (len - travel);
    if (normal.y >= cosLimit) {
      // Removes the part that points into the slope. On a 30 degree slope a remaining 1 m forward
      // becomes 0.75 forward and 0.43 up, so the climb follows the surface.
      rest -= normal * glm::dot(rest, normal);  // up a walkable slope
      // In the air a slope (or the rounded top edge of a box) met from the side lifts nobody: the
      // jump alone says how high the body gets.
      if (!isGrounded) rest.y = std::min(rest.y, 0.f);
    } else {
      // The normal is flattened, so a slope too steep to walk acts as an upright wall and cannot
      // push the body up.
      glm::vec3 wall(normal.x, 0.f, normal.z);
      const float wl = glm::length(wall);
      // A normal that is almost vertical here belongs to an overhang; it gives no sideways
      // direction to slide in, so the move ends.
      if (wl < 1e-4f) return;
      wall /= wl;
      const float into = glm::dot(rest, wall);
      // Only motion into the wall is removed: (1, 1) against a wall facing -X keeps (0, 1). Motion
      // away from it is left alone.
      if (into < 0.f) rest -= wall * into;  // slide along the wall
    }
    move = rest;
  }
}

void FirstPersonController::MoveVertically(glm::vec3& pos, float dt) {
  const float half = std::max(height * 0.5f - radius, 0.f);
  if (velocity.y > 0.f) {
    // Rising: up until the head meets something, which ends the rise there.
    const float rise = velocity.y * dt;
    RaycastHit hit;
    if (Sweep(pos + centre_ + kUp * half, kUp, rise + skinWidth, hit)) {
      pos.y += std::max(0.f, hit.distance - skinWidth);
      velocity.y = 0.f;
    } else {
      pos.y += rise;
    }
    isGrounded = false;
    return;
  }
  // The downward sweep starts this much higher, so it can find a step top or ground the feet have
  // sunk into, not just ground below.
  const float lift = std::min(stepOffset, 2.f * half);
  const float cosLimit = std::cos(glm::radians(slopeLimit));
  const float fall = std::max(0.f, -velocity.y * dt);
  const glm::vec3 probe = pos + centre_ - kUp * (half - lift);
  // Covers the lift, the skin and this step's fall. Grounded feet also search groundSnapDistance
  // further, so walking downhill or down a step keeps contact instead of starting a fall.
  const float reach = lift + skinWidth + fall + (isGrounded ? groundSnapDistance : 0.f);
  RaycastHit hit;
  if (!Sweep(probe, -kUp, reach, hit)) {
    isGrounded = false;
    // A body that was grounded has a fall of 0 here: stepping off a ledge only clears isGrounded,
    // and gravity starts with the next fixed step.
    pos.y -= fall;
    return;
  }
  // How far the bottom sphere may go down before it rests on the ground (negative: up a step).
  const float drop = hit.distance - lift - skinWidth;
  if (hit.normal.y >= cosLimit) {
    const float feet = pos.y + centre_.y - half - radius;
    // Grounded feet may be lifted by a whole step: with a lift of 0.3, a skin of 0.02 and a hit at
    // 0.2, drop is -0.12 and the body rises 0.12. In the air the touched point may be at most
    // kLandingTolerance above the feet.
    if (isGrounded || hit.point.y <= feet + kLandingTolerance) {
      pos.y -= drop;
      isGrounded = true;
      velocity.y = 0.f;
      return;
    }
    // In the air, ground touched above the feet is ground only if it lies under the body's middle
    // (the body came down into it, or was put there): then it stands on it. A touch off to the
    // side is the top edge of whatever the body is coming down beside; standing on that would lift
    // a jump past its height, so the body slides off it as off a slope too steep to stand on.
    RaycastHit under;
    const glm::vec3 axis = pos + centre_;
    const std::uint32_t mask = static_cast<std::uint32_t>(collisionMask) & ~(1u << bodyLayer);
    // Cast down the body's axis from the height of the lift, with the same mask as Sweep. The
    // ground it finds must be walkable as well.
    if (PhysicsWorld::Of(*gameObject().engine())
            .Raycast({axis.x, feet + lift, axis.z}, -kUp, lift + skinWidth + fall, under, mask) &&
        under.normal.y >= cosLimit) {
      // Places the feet skinWidth above the point under the axis, not at the height of the side
      // contact.
      pos.y += under.point.y + skinWidth - feet;
      isGrounded = true;
      velocity.y = 0.f;
      return;
    }
  }
  // Too steep to stand on: slide down along it.
  isGrounded = false;
  // Straight down with its part along the normal removed, which leaves the direction of steepest
  // descent. On level ground it shrinks to zero, hence the length check before dividing.
  glm::vec3 downhill = -kUp - hit.normal * glm::dot(-kUp, hit.normal);
  const float dl = glm::length(downhill);
  // Drops no further than the contact and never upwards, then spends the length of the fall along
  // the slope. velocity.y is kept, so the slide goes on gaining speed.
  pos.y -= std::min(fall, std::max(drop, 0.f));
  if (dl > 1e-4f) MoveAcross(pos, downhill / dl * fall);
}

void FirstPersonController::FixedMove() {
  Engine* e = gameObject().engine();
  if (!e) return;
  const float dt = e->clock().fixedDeltaTime;
  // Written so that a NaN step is refused too. Non-finite speeds skip the whole step, as they
  // would otherwise end up in the body's position.
  if (!(dt > 0.f) || !Finite(walkSpeed) || !Finite(sprintSpeed) || !Finite(hungerSpeedFactor)) return;
  Transform& t = transform();
  glm::vec3 pos = t.position();
  const glm::vec3 start = pos;
  if (Rigidbody* rb = rigid_.get(); rb && !rb->isKinematic) {
    // The game hands the player's body back to physics whenever the controls come back (after a
    // panel, a purchase, getting out). The walk is worked out here, so the body goes back to
    // kinematic at once and keeps no gravity, momentum or spin of its own: a dynamic capsule
    // leaning on the car topples (the camera ends up at the feet, upside down) and one left to
    // gravity between steps pulls a jump down to a quarter of its height.
    rb->isKinematic = true;
    rb->velocity = glm::vec3(0.f);
    rb->angularVelocity = glm::vec3(0.f);
  }

  // Without permission to walk, or when dead, the input becomes zero but the step goes on, so the
  // body still falls and lands.
  glm::vec2 in = (canWalk && !isDead && Finite(moveInput.x) && Finite(moveInput.y)) ? moveInput : glm::vec2(0.f);
  // Keeps diagonals from being faster: (1, 1) becomes about (0.71, 0.71). Shorter input is left as
  // it is, so a half-pushed stick walks at half speed.
  if (glm::length(in) > 1.f) in = glm::normalize(in);
  const float speedNow = std::max(0.f, (sprintInput ? sprintSpeed : walkSpeed) * hungerSpeedFactor);
  glm::vec3 f = t.forward();
  // Flattened so that a tilted body does not lose ground speed; a body facing straight up or down
  // falls back to +Z.
  f.y = 0.f;
  f = glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 r = glm::cross(kUp, f);
  const glm::vec3 across = (f * in.y + r * in.x) * speedNow;

  // On the ground the snap in MoveVertically holds the body down, so no fall speed builds up. In
  // the air gravity is added before the move: about -0.2 m/s per step at 9.81 and 0.02 s.
  if (isGrounded) {
    velocity.y = 0.f;
  } else {
    velocity.y = std::max(velocity.y + PhysicsWorld::Of(*e).gravity().y * dt, -kMaxFallSpeed);
  }
  // Across first, then vertical, because the ground must be searched for under the new place. This
  // order lets the body pass over a step edge and then be raised onto it.
  MoveAcross(pos, across * dt);
  MoveVertically(pos, dt);

  // Horizontal velocity is what was really covered, so walking into a wall reads 0. The next step
  // works from the input again, not from these values. velocity.y is left out because it carries
  // the jump or fall between steps.
  const glm::vec3 moved = (pos - start) / dt;
  velocity.x = moved.x;
  velocity.z = moved.z;
  // An active body is moved through physics; otherwise the transform is set directly.
  if (Rigidbody* rb = rigid_.get(); rb && rb->isActiveAndEnabled()) {
    rb->MovePosition(pos);
  } else {
    t.SetPosition(pos);
  }
}

// ------------------------------------------------------------------ fields

void FirstPersonController::Reflect(Reflector<FirstPersonController>& r) {
  // The strings are the names under which fields and operations are reached, so renaming a member
  // need not change them. moveInput goes through a property because it is exposed as a vec3: z
  // reads as 0 and is ignored when written.
  r.field("walkSpeed", &FirstPersonController::walkSpeed)
      .field("sprintSpeed", &FirstPersonController::sprintSpeed)
      .field("hungerSpeedFactor", &FirstPersonController::hungerSpeedFactor)
      .field("canWalk", &FirstPersonController::canWalk)
      .field("readDeviceInput", &FirstPersonController::readDeviceInput)
      .property(
          "moveInput", [](const FirstPersonController& c) { return glm::vec3(c.moveInput, 0.f); },
          [](FirstPersonController& c, glm::vec3 v) { c.moveInput = glm::vec2(v.x, v.y); })
      .field("sprintInput", &FirstPersonController::sprintInput)
      .field("slopeLimit", &FirstPersonController::slopeLimit)
      .field("stepOffset", &FirstPersonController::stepOffset)
      .field("skinWidth", &FirstPersonController::skinWidth)
      .field("groundSnapDistance", &FirstPersonController::groundSnapDistance)
      .field("collisionMask", &FirstPersonController::collisionMask)
      .field("bodyLayer", &FirstPersonController::bodyLayer)
      .field("radius", &FirstPersonController::radius)
      .field("height", &FirstPersonController::height)
      .field("isGrounded", &FirstPersonController::isGrounded)
      .field("velocity", &FirstPersonController::velocity)
      .field("jumpHeight", &FirstPersonController::jumpHeight)
      .field("jumpControl", &FirstPersonController::jumpControl)
      .field("canLook", &FirstPersonController::canLook)
      .field("lookSensitivity", &FirstPersonController::lookSensitivity)
      .field("minimumPitch", &FirstPersonController::minimumPitch)
      .field("maximumPitch", &FirstPersonController::maximumPitch)
      .field("yaw", &FirstPersonController::yaw)
      .field("pitch", &FirstPersonController::pitch)
      .field("cameraObject", &FirstPersonController::cameraObject)
      .field("reachDistance", &FirstPersonController::reachDistance)
      .field("useLayerMask", &FirstPersonController::useLayerMask)
      .field("useControl", &FirstPersonController::useControl)
      .field("fireControl", &FirstPersonController::fireControl)
      .field("useTarget", &FirstPersonController::useTarget)
      .field("useTargetUsable", &FirstPersonController::useTargetUsable)
      .field("useHitPoint", &FirstPersonController::useHitPoint)
      .field("useHitDistance", &FirstPersonController::useHitDistance)
      .field("hitPoints", &FirstPersonController::hitPoints)
      .field("maxHitPoints", &FirstPersonController::maxHitPoints)
      .field("isDead", &FirstPersonController::isDead)
      .field("hungerPoints", &FirstPersonController::hungerPoints)
      .field("maxHungerPoints", &FirstPersonController::maxHungerPoints)
      .field("hungerInterval", &FirstPersonController::hungerInterval)
      .field("usePlayerHunger", &FirstPersonController::usePlayerHunger)
      .field("weaponOrder", &FirstPersonController::weaponOrder)
      .field("currentWeapon", &FirstPersonController::currentWeapon)
      .op("Use", &FirstPersonController::Use)
      .op("TakeDamage", &FirstPersonController::TakeDamage)
      .op("HealPlayer", &FirstPersonController::HealPlayer)
      .op("SelectWeapon", &FirstPersonController::SelectWeapon)
      .op("Fire", &FirstPersonController::Fire)
      .op("Jump", &FirstPersonController::Jump);
}

}  // namespace eng
