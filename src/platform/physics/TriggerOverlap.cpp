// Narrow phase for pairs with a trigger on one side (a zone on the road and the car's panels, the
// car's sensors and the traffic). A trigger only needs to know whether it touches; Bullet's
// box-box and general convex tests work out full contact patches for a solver that never sees
// them, at several times the cost. Here boxes against boxes are a separating-axis test and a
// sphere against a box is a closest point, each reporting one contact point into the pair's
// persistent manifold, so touching, staying and parting read exactly as before (PhysicsContacts).
// Pairs of solids keep Bullet's algorithms.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>

#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {
namespace {

// Whether two boxes (centre, axes, half sizes) overlap on all fifteen separating axes. On overlap,
// `depth` is the smallest penetration over the axes (as a negative distance) and `normal` that
// axis, pointing from b towards a. The tests and their tolerances are those of Bullet's own
// box-box detector, so a pair touches here exactly when it would touch there.
bool BoxesOverlap(const btTransform& ta, const btVector3& ha, const btTransform& tb, const btVector3& hb,
                  btScalar& depth, btVector3& normal) {
  const btVector3 a[3] = {ta.getBasis().getColumn(0), ta.getBasis().getColumn(1), ta.getBasis().getColumn(2)};
  const btVector3 b[3] = {tb.getBasis().getColumn(0), tb.getBasis().getColumn(1), tb.getBasis().getColumn(2)};
  const btVector3 d = tb.getOrigin() - ta.getOrigin();
  btScalar r[3][3], q[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = a[i].dot(b[j]);
      q[i][j] = std::fabs(r[i][j]);
    }
  }
  const btScalar p[3] = {d.dot(a[0]), d.dot(a[1]), d.dot(a[2])};  // b's centre in a's axes

  btScalar best = -BT_LARGE_FLOAT;
  btVector3 axis(0, 0, 0);  // from a towards b
  auto face = [&](btScalar proj, btScalar reach, const btVector3& along) {
    const btScalar s = std::fabs(proj) - reach;
    if (s > 0) return false;
    if (s > best) {
      best = s;
      axis = proj < 0 ? -along : along;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    if (!face(p[i], ha[i] + hb[0] * q[i][0] + hb[1] * q[i][1] + hb[2] * q[i][2], a[i])) return false;
  }
  for (int j = 0; j < 3; ++j) {
    if (!face(d.dot(b[j]), ha[0] * q[0][j] + ha[1] * q[1][j] + ha[2] * q[2][j] + hb[j], b[j])) return false;
  }
  // Edge against edge: the axes are not unit length, and nearly parallel edges give no axis.
  constexpr btScalar kSlack = btScalar(1.0e-5);  // keeps edges of parallel faces from deciding
  constexpr btScalar kPreferFaces = btScalar(1.05);
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar proj = p[i2] * r[i1][j] - p[i1] * r[i2][j];
      const btScalar reach = ha[i1] * (q[i2][j] + kSlack) + ha[i2] * (q[i1][j] + kSlack) +
                             hb[j1] * (q[i][j2] + kSlack) + hb[j2] * (q[i][j1] + kSlack);
      btScalar s = std::fabs(proj) - reach;
      if (s > SIMD_EPSILON) return false;
      const btVector3 along = a[i].cross(b[j]);
      const btScalar len = along.length();
      if (len <= SIMD_EPSILON) continue;
      s /= len;
      if (s * kPreferFaces > best) {
        best = s;
        axis = (proj < 0 ? -along : along) / len;
      }
    }
  }
  depth = best;
  normal = -axis;
  return true;
}

// Distance from a sphere to a box with rounded edges (Bullet's box: a core grown by its margin),
// negative when they overlap. `normal` points from the box towards the sphere's centre and
// `onBox` is the box's nearest surface point.
btScalar SphereBoxDistance(const btVector3& centre, btScalar radius, const btTransform& box, const btVector3& core,
                           btScalar margin, btVector3& normal, btVector3& onBox) {
  const btVector3 local = box.invXform(centre);
  btVector3 clamped = local;
  clamped.setMax(-core);
  clamped.setMin(core);
  const btVector3 out = local - clamped;
  const btScalar gap = out.length();
  btVector3 n(0, 0, 0);
  btScalar distance;
  if (gap > btScalar(1e-6)) {
    n = out / gap;
    distance = gap - radius - margin;
    onBox = box(clamped + n * margin);
  } else {  // the centre is inside the core: out through the nearest face
    int k = 0;
    btScalar room = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
      const btScalar r = core[i] - std::fabs(local[i]);
      if (r < room) {
        room = r;
        k = i;
      }
    }
    n[k] = local[k] < 0 ? btScalar(-1) : btScalar(1);
    distance = -(room + radius + margin);
    btVector3 surface = local;
    surface[k] = n[k] * (core[k] + margin);
    onBox = box(surface);
  }
  normal = box.getBasis() * n;
  return distance;
}

class TriggerOverlapAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                          const btCollisionObjectWrapper* w1)
      : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(ci.m_manifold) {
    if (!manifold_ && m_dispatcher->needsCollision(w0->getCollisionObject(), w1->getCollisionObject())) {
      manifold_ = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      ownManifold_ = true;
    }
  }
  ~TriggerOverlapAlgorithm() override {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    if (!manifold_) return;
    result->setPersistentManifold(manifold_);
    const btCollisionShape* s0 = w0->getCollisionShape();
    const btCollisionShape* s1 = w1->getCollisionShape();
    const btTransform& t0 = w0->getWorldTransform();
    const btTransform& t1 = w1->getWorldTransform();
    if (s0->getShapeType() == BOX_SHAPE_PROXYTYPE && s1->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar depth;
      btVector3 normal;
      if (BoxesOverlap(t0, static_cast<const btBoxShape*>(s0)->getHalfExtentsWithMargin(), t1,
                       static_cast<const btBoxShape*>(s1)->getHalfExtentsWithMargin(), depth, normal)) {
        result->addContactPoint(normal, (t0.getOrigin() + t1.getOrigin()) * btScalar(0.5), depth);
      }
    } else {
      const bool sphereFirst = s0->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
      const auto* sphere = static_cast<const btSphereShape*>(sphereFirst ? s0 : s1);
      const auto* box = static_cast<const btBoxShape*>(sphereFirst ? s1 : s0);
      const btTransform& ts = sphereFirst ? t0 : t1;
      const btTransform& tb = sphereFirst ? t1 : t0;
      btVector3 normal, onBox;  // normal: box towards sphere
      const btScalar distance = SphereBoxDistance(ts.getOrigin(), sphere->getRadius(), tb,
                                                  box->getHalfExtentsWithoutMargin(), box->getMargin(), normal, onBox);
      // The manifold keeps points up to its breaking distance, as it would from Bullet's own test.
      if (sphereFirst) {
        result->addContactPoint(normal, onBox, distance);
      } else {
        result->addContactPoint(-normal, ts.getOrigin() - normal * sphere->getRadius(), distance);
      }
    }
    if (ownManifold_) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // triggers are not swept
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
};

bool IsTrigger(const btCollisionObjectWrapper* w) { return !w->getCollisionObject()->hasContactResponse(); }

}  // namespace

btCollisionAlgorithm* TriggerOverlapCreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                        const btCollisionObjectWrapper* w0,
                                                                        const btCollisionObjectWrapper* w1) {
  if (!IsTrigger(w0) && !IsTrigger(w1)) return solids->CreateCollisionAlgorithm(ci, w0, w1);
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerOverlapAlgorithm));
  return new (memory) TriggerOverlapAlgorithm(ci, w0, w1);
}

void TriggerOverlaps::Install(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config) {
  const int pairs[3][2] = {{BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                           {SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                           {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}};
  for (int i = 0; i < 3; ++i) {
    funcs[i].solids = config.getCollisionAlgorithmCreateFunc(pairs[i][0], pairs[i][1]);
    dispatcher.registerCollisionCreateFunc(pairs[i][0], pairs[i][1], &funcs[i]);
  }
}

}  // namespace eng
