#pragma once
// The Bullet side of the physics world. Only the physics .cpp files include this; game code sees
// PhysicsWorld.h and the components, never a Bullet type.
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace eng {

inline constexpr std::uint32_t kNoId = 0xFFFFFFFFu;

// What a btCollisionObject's user index says it is; user index 2 is the record id.
enum class ObjectKind : int { None = 0, Collider = 1, Body = 2 };

// Contact distances. A pair starts touching within kEnterSlop and keeps touching up to kStaySlop, so
// a resting contact that breathes by a millimetre does not flicker between exit and enter.
inline constexpr float kEnterSlop = 0.005f;
inline constexpr float kStaySlop = 0.02f;
// Rays longer than this lose precision in Bullet's fractions; infinite rays are cut here.
inline constexpr float kMaxRayLength = 1.0e5f;

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Equal, counting NaN as equal to itself, so a bad value is reported once rather than every step.
inline bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Everything Bullet needs to keep a collider's shape alive. Members are destroyed bottom-up: the
// outer shape before the mesh shape it wraps, before the triangle data both point into.
struct ShapeSet {
  std::vector<float> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::unique_ptr<btCollisionShape> base;
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0.f;
  explicit operator bool() const { return shape != nullptr; }
};

struct ColliderRec {
  Collider* collider = nullptr;  // null: free slot
  std::uint32_t serial = 0;      // changes with every registration; buffered events carry it
  std::uint32_t body = kNoId;    // the body it is attached to
  std::uint32_t listIndex = kNoId;  // position in the statics list when static
  int childIndex = -1;              // compound child of its body (solid colliders on a body)
  bool valid = false;               // has a shape in the world
  bool trigger = false;
  bool shapeDirty = false;  // queued for a rebuild
  bool poseError = false;   // a non-finite pose was reported and not yet fixed
  int layer = 0;      // as used (0 when the object's layer is out of range)
  int layerSeen = 0;  // the object's layer when it was attached
  const GameObject* parentSeen = nullptr;  // and its parent: a new parent may mean a new body
  std::uint64_t movedAtStep = ~0ull;
  ShapeSet shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers on bodies
  glm::vec3 scale{1.f};                       // lossy scale baked into the shape
  // On a body: pose in the body object's frame (unscaled), and what it was computed from.
  glm::vec3 relPos{0.f};
  glm::quat relRot{1.f, 0.f, 0.f, 0.f};
  glm::mat4 lastChain{0.f};
  glm::vec3 lastBodyScale{0.f};
  glm::vec3 lastLocalPos{0.f}, lastLocalScale{0.f};  // of its own object, when that is a direct child
  glm::quat lastLocalRot{0.f, 0.f, 0.f, 0.f};
  std::string lastError;  // logged once per distinct problem
};

struct BodyRec {
  Rigidbody* rb = nullptr;  // null: free slot
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // null when one centred collider is the shape itself
  std::unique_ptr<btEmptyShape> empty;
  std::vector<std::uint32_t> solids;            // attached solid colliders (valid or not)
  std::vector<std::uint32_t> triggers;          // attached trigger colliders, own objects
  std::vector<std::uint32_t> compoundChildren;  // collider id per compound child, as built
  std::uint32_t listIndex = kNoId;
  bool dirty = false;
  bool inWorld = false;
  bool wasActive = true;
  std::uint32_t layerBits = 0;  // layers of its solid colliders
  // Values as last applied, to notice writes to the component's fields.
  float massSeen = 0.f;
  float massUsed = 1.f;
  bool kinematic = false;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  bool customCom = false;
  glm::vec3 customComValue{0.f};
  glm::vec3 com{0.f};  // centre of mass in the body object's frame, unscaled
  glm::vec3 lastPos{0.f};
  glm::quat lastRot{1.f, 0.f, 0.f, 0.f};
  glm::vec3 lastVel{0.f}, lastAngVel{0.f};
  glm::vec3 preVel{0.f};  // velocity going into the step, for relative velocities of contacts
  std::uint64_t triggersAt = ~0ull;  // the step count when its triggers last followed it
  bool pendingMoveApplied = false;
  glm::vec3 moveTargetPos{0.f};
  glm::quat moveTargetRot{1.f, 0.f, 0.f, 0.f};
};

struct PairRec {
  std::uint64_t key;
  std::uint32_t a, b;  // a < b
  bool trigger;
};

// One touching collider pair found in a step, with its contact points. A Bullet manifold holds at
// most four points and a collider pair lives in one manifold, so the points fit inline.
struct PairCandidate {
  static constexpr int kMaxPoints = 4;
  struct Point {
    glm::vec3 point;
    glm::vec3 normal;  // towards a
    float distance;
  };
  std::uint64_t key;
  std::uint32_t a, b;  // a < b
  float minDistance;
  int count;
  Point points[kMaxPoints];
};

enum class EventKind : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

struct ContactEvent {
  EventKind kind;
  std::uint32_t a, b;
  std::uint32_t serialA, serialB;
  std::uint32_t candidate;  // its points, for collision enters; kNoId otherwise
  glm::vec3 velA, velB;
};

// A pair ended by a collider leaving the world, delivered outside the step.
struct ExitNote {
  Ref<Collider> a, b;
  bool trigger;
};

// Bullet's broadphase keeps resting proxies in one tree and moving ones in another. A box change
// moves a proxy to the moving tree and, two steps later, back, allocating tree nodes each way.
// Road chunks are static and moved often, so a static collider's box is updated in place in the
// resting tree instead: no allocation, and the pairs it gains are found at once.
//
// Moving proxies keep Bullet's scheme (a leaf padded a little, the trees searched when the box leaves
// it) with a leaf that also reaches a few steps ahead along the motion.
struct StaticAwareBroadphase final : btDbvtBroadphase {
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;

 private:
  void MoveDynamic(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);
};
inline constexpr float kDynamicLeafMargin = 0.05f;  // metres, as Bullet pads
inline constexpr float kLeafStepsAhead = 3.f;       // the last step's motion, this many times

// Bullet's world with two passes of its step narrowed to what moves. As Bullet has them, both walk
// every collision object, hundreds of resting colliders among them, each step:
// - the boxes: only bodies move in a step; the triggers that ride on them follow in WriteBack (or
//   SetBodyPose) as soon as the body moves, so only those not refreshed since the last step are
//   done here;
// - the kinematic bodies' poses saved for their velocities: only bodies can be kinematic, and a
//   body changes kind only by leaving the world and coming back (RebuildBody).
class StepWorld final : public btDiscreteDynamicsWorld {
 public:
  StepWorld(PhysicsWorldImpl& w, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
            btConstraintSolver* solver, btCollisionConfiguration* config)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), w_(w) {}
  void updateAabbs() override;

 protected:
  void saveKinematicState(btScalar timeStep) override;

 private:
  PhysicsWorldImpl& w_;
};

// Pairs of boxes and spheres with a trigger on one side get a cheap overlap test in place of
// Bullet's contact generation; pairs of solids go on to Bullet's algorithm (TriggerOverlap.cpp).
struct TriggerOverlapCreateFunc final : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* solids = nullptr;  // Bullet's for the same shapes
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override;
};
struct TriggerOverlaps {
  TriggerOverlapCreateFunc funcs[3];  // box-box, sphere-box, box-sphere
  void Install(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
};

class PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(PhysicsWorldImpl& w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

 private:
  PhysicsWorldImpl& w_;
};

struct PhysicsWorldImpl {
  PhysicsWorldImpl(PhysicsWorld& owner, Engine& engine);
  ~PhysicsWorldImpl();

  PhysicsWorld& owner;
  Engine& engine;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  TriggerOverlaps triggerOverlaps;
  std::unique_ptr<StaticAwareBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<StepWorld> world;
  PairFilter filter{*this};

  std::vector<ColliderRec> colliders;
  std::vector<std::uint32_t> freeColliders;
  std::vector<BodyRec> bodies;
  std::vector<std::uint32_t> freeBodies;
  // Colliders without a body, and what the per-step check reads, packed so that a pass over a
  // few hundred resting colliders stays in cache.
  struct StaticEntry {
    const Transform* transform;
    const GameObject* object;
    const GameObject* parent;
    std::uint32_t id;
    int layerSeen;
    glm::mat4 lastWorld;
  };
  std::vector<std::uint32_t> statics;
  std::vector<StaticEntry> staticEntries;  // same order as statics
  std::vector<std::uint32_t> bodyList;
  std::vector<std::uint32_t> dirtyColliders;
  std::vector<std::uint32_t> dirtyBodies;
  std::vector<ShapeSet> retired;  // shapes a stale compound may still point at, freed after rebuilds
  bool structureDirty = false;

  std::array<std::uint32_t, kLayerCount> layerMatrix{};
  glm::vec3 gravity{0.f, -9.81f, 0.f};
  std::uint64_t steps = 0;
  bool staticMoved = false;

  std::vector<PairRec> prev, cur;
  std::vector<PairCandidate> candidates;
  std::vector<ContactEvent> events;
  std::vector<ExitNote> exitQueue, exitScratch, deferredExits;
  std::vector<ExitNote> exitBatch;  // the exits being delivered; kept so a delivery allocates nothing
  bool deliveringExits = false;
  bool unloading = false;
  Collision collision;  // reused by every collision delivery of a step

  // Objects near a batch of rays (RaycastNearby) and their boxes in the broadphase.
  struct Nearby {
    const btCollisionObject* object;
    btVector3 lo, hi;
  };
  std::vector<Nearby> nearby;
  std::uint32_t queryStamp = 0;
  std::vector<std::uint32_t> queryStamps;  // per collider id
  std::unique_ptr<btSphereShape> querySphere;
  std::unique_ptr<btCollisionObject> queryObject;

  // ---- registration (PhysicsWorldRegistry.cpp)
  void RegisterCollider(Collider& c);
  void UnregisterCollider(Collider& c);
  void ForgetCollider(Collider& c);  // destructor path: no events
  void ColliderChanged(Collider& c);
  void RegisterBody(Rigidbody& rb);
  void UnregisterBody(Rigidbody& rb);
  void ForgetBody(Rigidbody& rb);
  std::uint32_t FindBody(const Collider& c) const;
  Rigidbody* BodyOf(const Collider& c) const;
  Aabb ColliderBounds(const Collider& c);
  bool ColliderUsable(const Collider& c);

  void Attach(std::uint32_t id);
  void Detach(std::uint32_t id);
  void MarkColliderDirty(std::uint32_t id);
  void MarkBodyDirty(std::uint32_t id);
  void FlushStructure();
  void RebuildBody(std::uint32_t id);
  void RefreshAllProxies();
  void ReportColliderError(ColliderRec& r, const std::string& message);

  // ---- per step (PhysicsWorld.cpp)
  void Step(float dt);
  void SyncPoses();
  void CheckBodyValues(std::uint32_t id);
  void CheckBodyChildren(std::uint32_t id);
  void SyncStatics();
  void SyncStatic(std::uint32_t id);  // its Transform changed
  void SyncBodyPose(std::uint32_t id);
  void ApplyBodyInputs(std::uint32_t id, float dt);
  void WriteBack(std::uint32_t id);
  void WakeBodiesOnMovedStatics();
  void SetBodyPose(BodyRec& b, const glm::vec3& pos, const glm::quat& rot, bool teleport);
  void UpdateBodyTriggers(BodyRec& b);
  btTransform BodyObjectFrame(const BodyRec& b) const;

  // ---- contacts (PhysicsContacts.cpp)
  void ScanContacts();
  void DeliverStepContacts();
  void EndPairsOf(std::uint32_t id);
  void FlushExitQueue();
  void DeliverExit(const ExitNote& n);
  void DeliverEvent(const ContactEvent& e);

  // ---- queries and filtering (PhysicsQueries.cpp)
  std::uint32_t Resolve(const btCollisionObject* obj, int childIndex) const;
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
  bool LayersCollide(std::uint32_t a, std::uint32_t b) const;
  bool QueryObjectPasses(const btCollisionObject* obj, std::uint32_t mask, QueryTriggers triggers) const;
  bool QueryColliderPasses(std::uint32_t id, std::uint32_t mask, QueryTriggers triggers) const;
  bool OfBody(const btCollisionObject* obj, std::uint32_t body) const;  // the body, or a collider on it
  void PrepareQuery();
  void FillHit(RaycastHit& hit, std::uint32_t id, const glm::vec3& point, const glm::vec3& normal,
               float distance) const;

  bool Alive(std::uint32_t id, std::uint32_t serial) const {
    return id < colliders.size() && colliders[id].collider && colliders[id].serial == serial;
  }
  std::uint32_t BodyIdOf(const Rigidbody* rb) const {
    return rb && rb->link_.world == &owner ? rb->link_.id : kNoId;
  }
  glm::vec3 BodyVelocity(std::uint32_t colliderId) const {
    const ColliderRec& r = colliders[colliderId];
    return r.body == kNoId ? glm::vec3(0.f) : bodies[r.body].preVel;
  }
};

// Routes Bullet's allocations through recycled size classes (BulletAllocator.cpp). Idempotent.
void InstallBulletAllocator();

// Builds the Bullet shape of a collider at a given lossy scale. Returns an empty set and fills
// `error` when the values cannot make a shape. (PhysicsShapes.cpp)
ShapeSet BuildShape(const Collider& c, const glm::vec3& scale, bool onBody, std::string& error);
// Inertia of the shape about its own centre, for unit mass.
btVector3 UnitInertia(const btCollisionShape& shape);

// Pose of `g` in the frame of its ancestor `bodyObject` (scaled, as a local matrix), and the
// rotation alone. Built from local values only, so it is bit-identical from step to step unless
// something under the body really moved.
// False when `g` is no longer below `bodyObject`.
bool ChainToBody(const GameObject& g, const GameObject& bodyObject, glm::mat4& chain, glm::quat& rotation);

// True while the object is going away: inactive, or it or an ancestor is queued for destruction.
bool Leaving(const GameObject& g);

}  // namespace eng
