// Colliders and bodies joining and leaving the Bullet world, and rebuilding a body's compound shape.
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {
namespace {

// Compound children of one body may sit on layers that ignore each other's partners; Bullet asks
// per child pair through these global hooks. Shapes carry their world and collider id.
bool ChildShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
  auto* wa = static_cast<PhysicsWorldImpl*>(a->getUserPointer());
  auto* wb = static_cast<PhysicsWorldImpl*>(b->getUserPointer());
  if (!wa || wa != wb) return true;
  const int ia = a->getUserIndex();
  const int ib = b->getUserIndex();
  if (ia < 0 || ib < 0) return true;
  return wa->LayersCollide(static_cast<std::uint32_t>(ia), static_cast<std::uint32_t>(ib));
}

glm::mat4 LocalMatrix(const Transform& t) {
  return glm::translate(glm::mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
         glm::scale(glm::mat4(1.f), t.localScale());
}

template <class T>
bool EraseValue(std::vector<T>& v, const T& value) {
  auto it = std::find(v.begin(), v.end(), value);
  if (it == v.end()) return false;
  v.erase(it);
  return true;
}

}  // namespace

bool ChainToBody(const GameObject& g, const GameObject& bodyObject, glm::mat4& chain, glm::quat& rotation) {
  chain = glm::mat4(1.f);
  rotation = glm::quat(1.f, 0.f, 0.f, 0.f);
  const GameObject* o = &g;
  for (; o && o != &bodyObject; o = o->parent()) {
    chain = LocalMatrix(o->transform()) * chain;
    rotation = o->transform().localRotation() * rotation;
  }
  return o == &bodyObject;
}

namespace {
// The broadphase's lists of proxies by the step they last moved in (as Bullet keeps them).
void ListAppend(btDbvtProxy* item, btDbvtProxy*& list) {
  item->links[0] = nullptr;
  item->links[1] = list;
  if (list) list->links[0] = item;
  list = item;
}
void ListRemove(btDbvtProxy* item, btDbvtProxy*& list) {
  if (item->links[0]) {
    item->links[0]->links[1] = item->links[1];
  } else {
    list = item->links[1];
  }
  if (item->links[1]) item->links[1]->links[0] = item->links[0];
}
}  // namespace

void StaticAwareBroadphase::MoveDynamic(btDbvtProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
  ATTRIBUTE_ALIGNED16(btDbvtVolume) volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  bool search = false;
  ++m_updates_call;
  if (!Intersect(proxy->leaf->volume, volume)) {  // teleported
    m_sets[DYNAMIC_SET].update(proxy->leaf, volume);
    search = true;
  } else if (!proxy->leaf->volume.Contain(volume)) {
    // Out of its padded leaf: the new leaf reaches a few steps ahead along the motion, so a car
    // at speed searches the trees every few steps rather than every step.
    const btVector3 motion = (aabbMin - proxy->m_aabbMin) * kLeafStepsAhead;
    volume.Expand(btVector3(kDynamicLeafMargin, kDynamicLeafMargin, kDynamicLeafMargin));
    volume.SignedExpand(motion);
    m_sets[DYNAMIC_SET].update(proxy->leaf, volume);
    search = true;
  }
  if (search) ++m_updates_done;
  ListRemove(proxy, m_stageRoots[proxy->stage]);
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  proxy->stage = m_stageCurrent;
  ListAppend(proxy, m_stageRoots[m_stageCurrent]);
  if (!search) return;
  m_needcleanup = true;
  struct NewPairs final : btDbvt::ICollide {
    StaticAwareBroadphase* bp;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
      auto* pa = static_cast<btDbvtProxy*>(a->data);
      auto* pb = static_cast<btDbvtProxy*>(b->data);
      if (pa == pb) return;
      if (pa > pb) std::swap(pa, pb);  // as Bullet orders a pair
      bp->m_paircache->addOverlappingPair(pa, pb);
      ++bp->m_newpairs;
    }
  } pairs;
  pairs.bp = this;
  m_sets[FIXED_SET].collideTTpersistentStack(m_sets[FIXED_SET].m_root, proxy->leaf, pairs);
  m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, proxy->leaf, pairs);
}

void StaticAwareBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                    btDispatcher* dispatcher) {
  auto* proxy = static_cast<btDbvtProxy*>(absproxy);
  const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (proxy->stage != STAGECOUNT && !m_deferedcollide) {
    MoveDynamic(proxy, aabbMin, aabbMax);
    return;
  }
  if (proxy->stage != STAGECOUNT || !obj || !obj->isStaticObject() ||
      obj->getInternalType() != btCollisionObject::CO_COLLISION_OBJECT) {
    btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
    return;
  }
  ATTRIBUTE_ALIGNED16(btDbvtVolume) volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
  m_sets[FIXED_SET].update(proxy->leaf, volume);  // reuses the tree's nodes
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  struct NewPairs final : btDbvt::ICollide {
    StaticAwareBroadphase* bp;
    btDbvtProxy* moved;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
      if (a == b) return;
      bp->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data), static_cast<btDbvtProxy*>(b->data));
      ++bp->m_newpairs;
    }
    void Process(const btDbvtNode* n) override { Process(n, moved->leaf); }
  } pairs;
  pairs.bp = this;
  pairs.moved = proxy;
  // Sleeping bodies rest in the fixed tree too, so both trees are searched.
  m_sets[DYNAMIC_SET].collideTTpersistentStack(m_sets[DYNAMIC_SET].m_root, proxy->leaf, pairs);
  m_sets[FIXED_SET].collideTTpersistentStack(m_sets[FIXED_SET].m_root, proxy->leaf, pairs);
  m_needcleanup = true;  // pairs it left are dropped by the broadphase's cleanup pass
}

bool Leaving(const GameObject& g) {
  if (!g.activeInHierarchy()) return true;
  for (const GameObject* o = &g; o; o = o->parent()) {
    if (o->isDestroyQueued()) return true;
  }
  return false;
}

namespace {

// The solver's work lists, sized for a busy scene up front: the first time the car meets more
// contacts than ever before (a collision with traffic) they would otherwise grow in the middle of
// play. The lists keep their room from step to step.
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  ReservedSolver() {
    constexpr int kContacts = 256;
    constexpr int kBodies = 128;
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);  // one or two per contact
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
  }
};

}  // namespace

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& o, Engine& e) : owner(o), engine(e) {
  InstallBulletAllocator();
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  triggerOverlaps.Install(*dispatcher, *config);
  broadphase = std::make_unique<StaticAwareBroadphase>();
  solver = std::make_unique<ReservedSolver>();
  world = std::make_unique<StepWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(ToBt(gravity));
  // Static colliders are never active; their boxes are updated by hand when code moves them, so a
  // step does not touch hundreds of resting objects.
  world->setForceUpdateAllAabbs(false);
  world->getPairCache()->setOverlapFilterCallback(&filter);
  gCompoundChildShapePairCallback = &ChildShapesMayCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
  layerMatrix.fill(kAllLayers);
  querySphere = std::make_unique<btSphereShape>(1.f);
  queryObject = std::make_unique<btCollisionObject>();
  queryObject->setCollisionShape(querySphere.get());
  // The contact bookkeeping keeps its buffers from step to step; room for a busy scene up front, so
  // that a new record number of touching pairs does not allocate in the middle of play.
  constexpr std::size_t kContactRoom = 512;
  prev.reserve(kContactRoom);
  cur.reserve(kContactRoom);
  candidates.reserve(kContactRoom);
  events.reserve(kContactRoom);
  retired.reserve(kContactRoom);
  // Likewise the pairs that end when a collider is switched off (a trigger the car is inside).
  nearby.reserve(64);  // what lies around a car's wheels, many times over
  constexpr std::size_t kExitRoom = 64;
  for (auto* exits : {&exitQueue, &exitScratch, &deferredExits, &exitBatch}) exits->reserve(kExitRoom);
  // A collider pair's points fit one manifold; the first collision of a run then allocates nothing.
  collision.contacts.reserve(PairCandidate::kMaxPoints);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  // Components that outlive the world (they should not) must not reach back into it.
  for (ColliderRec& r : colliders) {
    if (r.collider) r.collider->link_ = {};
    if (r.object) world->removeCollisionObject(r.object.get());
  }
  for (BodyRec& b : bodies) {
    if (b.rb) b.rb->link_ = {};
    if (b.inWorld) world->removeRigidBody(b.body.get());
  }
  world.reset();
}

void PhysicsWorldImpl::ReportColliderError(ColliderRec& r, const std::string& message) {
  if (message == r.lastError) return;
  r.lastError = message;
  log::Error("physics: collider on '" + r.collider->gameObject().name + "': " + message +
             "; it is left out of the physics world");
}

std::uint32_t PhysicsWorldImpl::FindBody(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
    const Rigidbody* rb = o->GetComponent<Rigidbody>();
    if (rb && rb->link_.world == &owner) return rb->link_.id;
  }
  return kNoId;
}

Rigidbody* PhysicsWorldImpl::BodyOf(const Collider& c) const {
  if (c.link_.world != &owner) return nullptr;
  const ColliderRec& r = colliders[c.link_.id];
  std::uint32_t body = r.body;
  if (r.shapeDirty) body = FindBody(c);  // not built yet: where it will go
  return body == kNoId ? nullptr : bodies[body].rb;
}

bool PhysicsWorldImpl::ColliderUsable(const Collider& c) {
  FlushStructure();
  if (c.link_.world != &owner) return false;
  const ColliderRec& r = colliders[c.link_.id];
  return r.valid && (r.object || (r.body != kNoId && !r.trigger));
}

void PhysicsWorldImpl::MarkColliderDirty(std::uint32_t id) {
  ColliderRec& r = colliders[id];
  if (!r.shapeDirty) {
    r.shapeDirty = true;
    dirtyColliders.push_back(id);
  }
  structureDirty = true;
}

void PhysicsWorldImpl::MarkBodyDirty(std::uint32_t id) {
  BodyRec& b = bodies[id];
  if (!b.dirty) {
    b.dirty = true;
    dirtyBodies.push_back(id);
  }
  structureDirty = true;
}

void PhysicsWorldImpl::RegisterCollider(Collider& c) {
  if (c.link_.world) return;
  unloading = false;  // the first registration after an unload belongs to the new scene
  std::uint32_t id;
  if (!freeColliders.empty()) {
    id = freeColliders.back();
    freeColliders.pop_back();
  } else {
    id = static_cast<std::uint32_t>(colliders.size());
    colliders.emplace_back();
    queryStamps.push_back(0);
  }
  ColliderRec& r = colliders[id];
  const std::uint32_t serial = r.serial + 1;
  r = ColliderRec{};
  r.serial = serial;
  r.collider = &c;
  c.link_.world = &owner;
  c.link_.id = id;
  // Built at the next step or query: values set right after AddComponent then cost one build and
  // no spurious errors about the defaults.
  MarkColliderDirty(id);
}

void PhysicsWorldImpl::Attach(std::uint32_t id) {
  ColliderRec& r = colliders[id];
  Collider& c = *r.collider;
  GameObject& go = c.gameObject();
  r.layer = go.layer;
  r.layerSeen = go.layer;
  r.parentSeen = go.parent();
  if (r.layer < 0 || r.layer >= kLayerCount) {
    ReportColliderError(r, "layer " + std::to_string(go.layer) + " is outside 0..31");
    r.layer = 0;
  }
  r.trigger = c.isTrigger();
  r.body = FindBody(c);
  r.scale = c.transform().lossyScale();
  std::string error;
  r.shape = BuildShape(c, r.scale, r.body != kNoId, error);
  r.valid = static_cast<bool>(r.shape);
  if (!r.valid) {
    ReportColliderError(r, error);
  } else {
    r.shape.shape->setUserPointer(this);
    r.shape.shape->setUserIndex(static_cast<int>(id));
  }

  if (r.body != kNoId) {
    BodyRec& b = bodies[r.body];
    const GameObject& bodyObject = b.rb->gameObject();
    glm::quat rot;
    glm::mat4 chain;
    ChainToBody(go, bodyObject, chain, rot);
    const glm::vec3 bodyScale = b.rb->transform().lossyScale();
    r.lastChain = chain;
    r.lastBodyScale = bodyScale;
    r.lastLocalPos = go.transform().localPosition();
    r.lastLocalRot = go.transform().localRotation();
    r.lastLocalScale = go.transform().localScale();
    r.relPos = bodyScale * glm::vec3(chain * glm::vec4(c.center(), 1.f));
    r.relRot = rot;
    if (r.trigger) {
      b.triggers.push_back(id);
      if (r.valid) {
        // Triggers get their own object: Bullet's "no contact response" is per object, not per
        // compound child. It follows the body and never sleeps.
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.shape.get());
        r.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        r.object->forceActivationState(DISABLE_DEACTIVATION);
        r.object->setUserIndex(static_cast<int>(ObjectKind::Collider));
        r.object->setUserIndex2(static_cast<int>(id));
        r.object->setWorldTransform(BodyObjectFrame(b) * btTransform(ToBt(r.relRot), ToBt(r.relPos)));
        world->addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
      }
    } else {
      b.solids.push_back(id);
      MarkBodyDirty(r.body);
    }
    return;
  }

  r.listIndex = static_cast<std::uint32_t>(statics.size());
  statics.push_back(id);
  const Transform& t = c.transform();
  staticEntries.push_back({&t, &go, go.parent(), id, r.layerSeen, t.localToWorld()});
  if (!r.valid) return;
  const glm::vec3 pos = t.position();
  const glm::quat rot = t.rotation();
  if (!Finite(pos) || !Finite(rot)) {
    r.poseError = true;
    log::Error("physics: collider on '" + go.name + "' has a non-finite position; it waits out of the world");
    return;
  }
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  r.object->setCollisionFlags(flags);
  // Static colliders sleep so a step neither updates their boxes nor wakes sleeping bodies with
  // them. (A trigger moved onto a sleeping body therefore notices it when the body wakes.)
  r.object->forceActivationState(ISLAND_SLEEPING);
  r.object->setFriction(c.friction());
  r.object->setRestitution(c.bounciness());
  r.object->setUserIndex(static_cast<int>(ObjectKind::Collider));
  r.object->setUserIndex2(static_cast<int>(id));
  r.object->setWorldTransform(btTransform(ToBt(rot), ToBt(pos + rot * (r.scale * c.center()))));
  world->addCollisionObject(r.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorldImpl::Detach(std::uint32_t id) {
  ColliderRec& r = colliders[id];
  if (r.object) {
    world->removeCollisionObject(r.object.get());
    r.object.reset();
  }
  if (r.shape) {
    // A body's compound may still point at the shape until its rebuild.
    retired.push_back(std::move(r.shape));
    r.shape = ShapeSet{};
    structureDirty = true;
  }
  r.valid = false;
  r.poseError = false;
  if (r.body != kNoId) {
    BodyRec& b = bodies[r.body];
    if (EraseValue(b.solids, id)) {
      MarkBodyDirty(r.body);
    } else {
      EraseValue(b.triggers, id);
    }
    r.body = kNoId;
    r.childIndex = -1;
  } else if (r.listIndex != kNoId) {
    const std::uint32_t last = statics.back();
    statics[r.listIndex] = last;
    staticEntries[r.listIndex] = staticEntries.back();
    colliders[last].listIndex = r.listIndex;
    statics.pop_back();
    staticEntries.pop_back();
    r.listIndex = kNoId;
  }
}

void PhysicsWorldImpl::UnregisterCollider(Collider& c) {
  if (c.link_.world != &owner) return;
  const std::uint32_t id = c.link_.id;
  EndPairsOf(id);
  Detach(id);
  ColliderRec& r = colliders[id];
  r.collider = nullptr;
  r.shapeDirty = false;
  r.lastError.clear();
  freeColliders.push_back(id);
  c.link_ = {};
  FlushExitQueue();
}

void PhysicsWorldImpl::ForgetCollider(Collider& c) {
  if (c.link_.world != &owner) return;
  const std::uint32_t id = c.link_.id;
  prev.erase(std::remove_if(prev.begin(), prev.end(), [id](const PairRec& p) { return p.a == id || p.b == id; }),
             prev.end());
  Detach(id);
  ColliderRec& r = colliders[id];
  r.collider = nullptr;
  r.shapeDirty = false;
  r.lastError.clear();
  freeColliders.push_back(id);
  c.link_ = {};
}

void PhysicsWorldImpl::ColliderChanged(Collider& c) {
  if (c.link_.world == &owner) MarkColliderDirty(c.link_.id);
}

void PhysicsWorldImpl::RegisterBody(Rigidbody& rb) {
  if (rb.link_.world) return;
  unloading = false;
  std::uint32_t id;
  if (!freeBodies.empty()) {
    id = freeBodies.back();
    freeBodies.pop_back();
  } else {
    id = static_cast<std::uint32_t>(bodies.size());
    bodies.emplace_back();
  }
  BodyRec& b = bodies[id];
  b = BodyRec{};
  b.rb = &rb;
  rb.link_.world = &owner;
  rb.link_.id = id;
  b.listIndex = static_cast<std::uint32_t>(bodyList.size());
  bodyList.push_back(id);
  b.empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, b.empty.get(), btVector3(1.f, 1.f, 1.f));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(static_cast<int>(ObjectKind::Body));
  b.body->setUserIndex2(static_cast<int>(id));
  const Transform& t = rb.transform();
  b.lastPos = t.position();
  b.lastRot = t.rotation();
  if (Finite(b.lastPos) && Finite(b.lastRot)) {
    b.body->setWorldTransform(btTransform(ToBt(b.lastRot), ToBt(b.lastPos)));
  }
  // Colliders already in the world below this object now move with it, unless a nearer body owns them.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
    if (c->link_.world != &owner) continue;
    const std::uint32_t cid = c->link_.id;
    if (colliders[cid].shapeDirty) continue;  // will find this body when it is built
    if (colliders[cid].body != id && FindBody(*c) == id) {
      Detach(cid);
      Attach(cid);
    }
  }
  MarkBodyDirty(id);
}

void PhysicsWorldImpl::UnregisterBody(Rigidbody& rb) {
  if (rb.link_.world != &owner) return;
  const std::uint32_t id = rb.link_.id;
  if (bodies[id].inWorld) {
    world->removeRigidBody(bodies[id].body.get());
    bodies[id].inWorld = false;
  }
  rb.link_ = {};  // FindBody no longer sees it: its colliders go to an outer body or become static
  std::vector<std::uint32_t> attached = bodies[id].solids;
  attached.insert(attached.end(), bodies[id].triggers.begin(), bodies[id].triggers.end());
  for (std::uint32_t cid : attached) {
    Collider* c = colliders[cid].collider;
    if (Leaving(c->gameObject())) {
      // Going away with the body; its own OnDisable will find it gone already.
      EndPairsOf(cid);
      Detach(cid);
      ColliderRec& r = colliders[cid];
      r.collider = nullptr;
      r.shapeDirty = false;
      r.lastError.clear();
      freeColliders.push_back(cid);
      c->link_ = {};
    } else {
      Detach(cid);
      Attach(cid);
    }
  }
  BodyRec& b = bodies[id];
  const std::uint32_t last = bodyList.back();
  bodyList[b.listIndex] = last;
  bodies[last].listIndex = b.listIndex;
  bodyList.pop_back();
  b.body.reset();
  b.compound.reset();
  b.empty.reset();
  b.rb = nullptr;
  b.dirty = false;
  freeBodies.push_back(id);
  FlushExitQueue();
}

void PhysicsWorldImpl::ForgetBody(Rigidbody& rb) {
  if (rb.link_.world != &owner) return;
  const std::uint32_t id = rb.link_.id;
  prev.erase(std::remove_if(prev.begin(), prev.end(),
                            [&](const PairRec& p) {
                              return colliders[p.a].body == id || colliders[p.b].body == id;
                            }),
             prev.end());
  if (bodies[id].inWorld) world->removeRigidBody(bodies[id].body.get());
  bodies[id].inWorld = false;
  rb.link_ = {};
  std::vector<std::uint32_t> attached = bodies[id].solids;
  attached.insert(attached.end(), bodies[id].triggers.begin(), bodies[id].triggers.end());
  for (std::uint32_t cid : attached) {
    Detach(cid);
    Attach(cid);
  }
  BodyRec& b = bodies[id];
  const std::uint32_t last = bodyList.back();
  bodyList[b.listIndex] = last;
  bodies[last].listIndex = b.listIndex;
  bodyList.pop_back();
  b.body.reset();
  b.compound.reset();
  b.empty.reset();
  b.rb = nullptr;
  b.dirty = false;
  freeBodies.push_back(id);
}

void PhysicsWorldImpl::FlushStructure() {
  if (!structureDirty) return;
  structureDirty = false;
  // Indices, not iterators: a rebuild may queue more work.
  for (std::size_t i = 0; i < dirtyColliders.size(); ++i) {
    const std::uint32_t id = dirtyColliders[i];
    ColliderRec& r = colliders[id];
    if (!r.collider || !r.shapeDirty) continue;
    r.shapeDirty = false;
    Detach(id);
    Attach(id);
  }
  dirtyColliders.clear();
  for (std::size_t i = 0; i < dirtyBodies.size(); ++i) {
    const std::uint32_t id = dirtyBodies[i];
    if (bodies[id].rb && bodies[id].dirty) RebuildBody(id);
  }
  dirtyBodies.clear();
  retired.clear();
  structureDirty = false;
}

void PhysicsWorldImpl::RebuildBody(std::uint32_t id) {
  BodyRec& b = bodies[id];
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  b.dirty = false;
  if (b.inWorld) {
    world->removeRigidBody(&body);
    b.inWorld = false;
  }

  float mass = rb.mass;
  if (!(std::isfinite(mass) && mass > 0.f)) {
    if (!SameFloat(mass, b.massSeen) || b.massSeen == 0.f) {
      log::Error("physics: Rigidbody on '" + rb.gameObject().name + "' has mass " + std::to_string(mass) +
                 "; a body needs a positive mass, 1 is used");
    }
    mass = 1.f;
  }
  b.massSeen = rb.mass;
  b.massUsed = mass;

  const glm::vec3 bodyScale = rb.transform().lossyScale();
  float totalVolume = 0.f;
  for (std::uint32_t cid : b.solids) {
    if (colliders[cid].valid) totalVolume += std::max(colliders[cid].shape.volume, 1e-9f);
  }
  glm::vec3 com(0.f);
  if (totalVolume > 0.f) {
    for (std::uint32_t cid : b.solids) {
      const ColliderRec& r = colliders[cid];
      if (r.valid) com += r.relPos * (std::max(r.shape.volume, 1e-9f) / totalVolume);
    }
  }
  b.customCom = rb.hasCustomCenterOfMass_;
  b.customComValue = rb.customCenterOfMass_;
  if (b.customCom) com = rb.customCenterOfMass_ * bodyScale;
  b.com = com;

  // Inertia: each shape's own about its centre, turned into body axes and moved to the centre of
  // mass. Only the diagonal goes to Bullet, which keeps bodies in their own axes.
  glm::mat3 tensor(0.f);
  for (std::uint32_t cid : b.solids) {
    const ColliderRec& r = colliders[cid];
    if (!r.valid) continue;
    const float m = mass * std::max(r.shape.volume, 1e-9f) / totalVolume;
    const glm::vec3 j = ToGlm(UnitInertia(*r.shape.shape)) * m;
    const glm::mat3 rot = glm::mat3_cast(r.relRot);
    tensor += rot * glm::mat3(j.x, 0.f, 0.f, 0.f, j.y, 0.f, 0.f, 0.f, j.z) * glm::transpose(rot);
    const glm::vec3 d = r.relPos - com;
    tensor += m * (glm::dot(d, d) * glm::mat3(1.f) - glm::outerProduct(d, d));
  }
  glm::vec3 inertia = totalVolume > 0.f ? glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]) : glm::vec3(mass / 6.f);
  inertia = glm::max(inertia, glm::vec3(1e-6f * mass));

  b.compound.reset();
  b.compoundChildren.clear();
  b.layerBits = 0;
  int children = 0;
  float friction = 0.f, restitution = 0.f;
  for (std::uint32_t cid : b.solids) children += colliders[cid].valid ? 1 : 0;
  const std::uint32_t only = children == 1 ? *std::find_if(b.solids.begin(), b.solids.end(), [&](std::uint32_t cid) {
    return colliders[cid].valid;
  }) : kNoId;
  if (only != kNoId && colliders[only].relRot == glm::quat(1.f, 0.f, 0.f, 0.f) && colliders[only].relPos == com) {
    // One collider centred on the centre of mass is the body's shape itself: a compound would cost a
    // child algorithm (and its allocations) for every pair the body makes.
    ColliderRec& r = colliders[only];
    r.childIndex = 0;
    b.compoundChildren.push_back(only);
    b.layerBits = 1u << r.layer;
    friction = r.collider->friction();
    restitution = r.collider->bounciness();
    body.setCollisionShape(r.shape.shape.get());
  } else if (children > 0) {
    b.compound = std::make_unique<btCompoundShape>(children > 4, children);
    for (std::uint32_t cid : b.solids) {
      ColliderRec& r = colliders[cid];
      if (!r.valid) continue;
      r.childIndex = static_cast<int>(b.compoundChildren.size());
      b.compoundChildren.push_back(cid);
      b.compound->addChildShape(btTransform(ToBt(r.relRot), ToBt(r.relPos - com)), r.shape.shape.get());
      b.layerBits |= 1u << r.layer;
      friction += r.collider->friction();
      restitution += r.collider->bounciness();
    }
    friction /= static_cast<float>(children);
    restitution /= static_cast<float>(children);
    body.setCollisionShape(b.compound.get());
  } else {
    friction = 0.6f;
    body.setCollisionShape(b.empty.get());
  }
  body.setFriction(friction);
  body.setRestitution(restitution);

  const bool kinematic = rb.isKinematic;
  body.setMassProps(kinematic ? 0.f : mass, kinematic ? btVector3(0, 0, 0) : ToBt(inertia));
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  // A kinematic body stays out of Bullet's static list so it gets a velocity from its moves.
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  body.setDamping(0.f, 0.f);  // drag is applied by the world, per step, with the component's values
  body.setSleepingThresholds(0.2f, 0.2f);

  glm::vec3 lin(1.f), ang(1.f);
  const RigidbodyConstraints c = rb.constraints;
  if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) lin.x = 0.f;
  if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) lin.y = 0.f;
  if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) lin.z = 0.f;
  if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) ang.x = 0.f;
  if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) ang.y = 0.f;
  if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) ang.z = 0.f;
  body.setLinearFactor(ToBt(lin));
  body.setAngularFactor(ToBt(ang));

  if (rb.collisionDetectionMode == CollisionDetectionMode::Continuous && children > 0) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = hi - lo;
    const float minExtent = std::max(1e-3f, std::min({ext.x(), ext.y(), ext.z()}));
    body.setCcdMotionThreshold(0.5f * minExtent);
    body.setCcdSweptSphereRadius(0.4f * minExtent);
  } else {
    body.setCcdMotionThreshold(0.f);
  }

  // The Transform is the truth for the pose (it is what the last step wrote, or a teleport since).
  const Transform& t = rb.transform();
  const glm::vec3 pos = t.position();
  const glm::quat rot = t.rotation();
  if (Finite(pos) && Finite(rot)) {
    b.lastPos = pos;
    b.lastRot = rot;
  }
  SetBodyPose(b, b.lastPos, b.lastRot, true);
  if (!Finite(rb.velocity) || !Finite(rb.angularVelocity)) {
    log::Error("physics: Rigidbody on '" + rb.gameObject().name + "' has a non-finite velocity; it starts at rest");
    rb.velocity = glm::vec3(0.f);
    rb.angularVelocity = glm::vec3(0.f);
  }
  body.setLinearVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb.velocity) * body.getLinearFactor());
  body.setAngularVelocity(kinematic ? btVector3(0, 0, 0) : ToBt(rb.angularVelocity) * body.getAngularFactor());
  b.lastVel = rb.velocity;
  b.lastAngVel = rb.angularVelocity;

  // The pair filter reads these while the body is being added.
  b.kinematic = kinematic;
  b.useGravity = rb.useGravity;
  b.constraints = rb.constraints;
  b.ccd = rb.collisionDetectionMode;
  world->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
  if (!kinematic && rb.useGravity) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body.setDeactivationTime(0.f);
  body.updateInertiaTensor();
  b.wasActive = true;
  rb.sleeping_ = false;
  rb.computedCenterOfMass_ = glm::vec3(bodyScale.x != 0.f ? com.x / bodyScale.x : 0.f,
                                       bodyScale.y != 0.f ? com.y / bodyScale.y : 0.f,
                                       bodyScale.z != 0.f ? com.z / bodyScale.z : 0.f);
  rb.inertiaTensor_ = inertia;
  UpdateBodyTriggers(b);
}

void PhysicsWorldImpl::RefreshAllProxies() {
  for (ColliderRec& r : colliders) {
    if (r.collider && r.object) world->refreshBroadphaseProxy(r.object.get());
  }
  for (BodyRec& b : bodies) {
    if (b.rb && b.inWorld) world->refreshBroadphaseProxy(b.body.get());
  }
}

Aabb PhysicsWorldImpl::ColliderBounds(const Collider& c) {
  FlushStructure();
  const glm::vec3 p = c.transform().position();
  if (c.link_.world != &owner) return {p, p};
  const ColliderRec& r = colliders[c.link_.id];
  if (!r.valid) return {p, p};
  btVector3 lo, hi;
  if (r.object) {
    r.shape.shape->getAabb(r.object->getWorldTransform(), lo, hi);
  } else if (r.body != kNoId && r.childIndex >= 0) {
    const BodyRec& b = bodies[r.body];
    const btTransform t = b.compound ? b.body->getWorldTransform() * b.compound->getChildTransform(r.childIndex)
                                     : b.body->getWorldTransform();
    r.shape.shape->getAabb(t, lo, hi);
  } else {
    return {p, p};
  }
  return {ToGlm(lo), ToGlm(hi)};
}

}  // namespace eng
