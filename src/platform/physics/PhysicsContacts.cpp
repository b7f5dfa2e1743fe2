// Touching pairs after a step, compared with the previous step's, and their delivery to components.
// Both pair lists are sorted vectors of collider-id keys that keep their storage between steps, so a
// steady step allocates nothing here.
#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {
namespace {

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) { return (std::uint64_t(a) << 32) | b; }

// Calls `fn` on every component of the collider's object and, when the collider sits below its
// body's object, of that object too. Objects going away are skipped; `keepGoing` is asked after
// every call so a callback that removes one of the colliders ends the delivery.
template <class Fn, class Keep>
void ForEachReceiver(Collider& collider, Rigidbody* body, Fn&& fn, Keep&& keepGoing) {
  GameObject* objects[2] = {&collider.gameObject(), nullptr};
  if (body && &body->gameObject() != objects[0]) objects[1] = &body->gameObject();
  for (GameObject* g : objects) {
    if (!g) continue;
    const std::size_t n = g->components().size();  // components added by a callback wait for the next event
    for (std::size_t i = 0; i < n && i < g->components().size(); ++i) {
      if (Leaving(*g)) break;
      Component* c = g->components()[i].get();
      if (c->isDestroyed()) continue;
      fn(*c);
      if (!keepGoing()) return;
    }
  }
}

}  // namespace

void PhysicsWorldImpl::ScanContacts() {
  candidates.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Only a compound body has points that belong to different colliders.
    const bool per0 = o0->getCollisionShape()->isCompound();
    const bool per1 = o1->getCollisionShape()->isCompound();
    const std::uint32_t fixed0 = per0 ? kNoId : Resolve(o0, -1);
    const std::uint32_t fixed1 = per1 ? kNoId : Resolve(o1, -1);
    const std::size_t first = candidates.size();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      const float d = p.getDistance();
      if (d > kStaySlop) continue;
      const std::uint32_t c0 = per0 ? Resolve(o0, p.m_index0) : fixed0;
      const std::uint32_t c1 = per1 ? Resolve(o1, p.m_index1) : fixed1;
      if (c0 == kNoId || c1 == kNoId || c0 == c1) continue;
      const bool flip = c1 < c0;
      const std::uint32_t a = flip ? c1 : c0, b = flip ? c0 : c1;
      const std::uint64_t key = PairKey(a, b);
      std::size_t k = first;
      while (k < candidates.size() && candidates[k].key != key) ++k;
      if (k == candidates.size()) {
        if (!LayersCollide(a, b)) continue;
        candidates.push_back({key, a, b, d, 0, {}});
      }
      PairCandidate& c = candidates[k];
      c.minDistance = std::min(c.minDistance, d);
      if (c.count < PairCandidate::kMaxPoints) {
        const glm::vec3 normal = ToGlm(p.m_normalWorldOnB);  // from body 1 towards body 0
        c.points[c.count++] = {ToGlm((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f), flip ? -normal : normal, d};
      }
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const PairCandidate& x, const PairCandidate& y) { return x.key < y.key; });

  cur.clear();
  events.clear();
  auto event = [&](EventKind kind, std::uint32_t a, std::uint32_t b, std::uint32_t candidate) {
    events.push_back({kind, a, b, colliders[a].serial, colliders[b].serial, candidate, BodyVelocity(a), BodyVelocity(b)});
  };
  auto exitOf = [&](const PairRec& p) {
    event(p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, p.a, p.b, kNoId);
  };
  std::size_t i = 0, j = 0;
  const std::size_t nc = candidates.size();
  while (i < nc || j < prev.size()) {
    if (i >= nc || (j < prev.size() && prev[j].key < candidates[i].key)) {
      exitOf(prev[j++]);
      continue;
    }
    const PairCandidate& c = candidates[i];
    const bool trigger = colliders[c.a].trigger || colliders[c.b].trigger;
    const bool was = j < prev.size() && prev[j].key == c.key;
    if (c.minDistance <= (was ? kStaySlop : kEnterSlop)) {
      if (was && prev[j].trigger == trigger) {
        if (trigger) event(EventKind::TriggerStay, c.a, c.b, kNoId);
      } else {
        if (was) exitOf(prev[j]);  // turned from trigger to solid or back
        event(trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, c.a, c.b, static_cast<std::uint32_t>(i));
      }
      cur.push_back({c.key, c.a, c.b, trigger});
    } else if (was) {
      exitOf(prev[j]);
    }
    if (was) ++j;
    ++i;
  }
  prev.swap(cur);
}

void PhysicsWorldImpl::DeliverStepContacts() {
  if (!deferredExits.empty()) {
    exitScratch.clear();
    exitScratch.swap(deferredExits);
    exitQueue.insert(exitQueue.end(), exitScratch.begin(), exitScratch.end());
    exitScratch.clear();
    FlushExitQueue();
  }
  // A callback cannot run a step, so `events` stays put while we walk it.
  for (std::size_t k = 0; k < events.size(); ++k) DeliverEvent(events[k]);
  events.clear();
}

void PhysicsWorldImpl::DeliverEvent(const ContactEvent& e) {
  if (!Alive(e.a, e.serialA) || !Alive(e.b, e.serialB)) return;
  Collider& A = *colliders[e.a].collider;
  Collider& B = *colliders[e.b].collider;
  auto alive = [&] { return Alive(e.a, e.serialA) && Alive(e.b, e.serialB); };
  Rigidbody* bodyA = BodyOf(A);
  Rigidbody* bodyB = BodyOf(B);

  switch (e.kind) {
    case EventKind::TriggerEnter:
    case EventKind::TriggerStay:
    case EventKind::TriggerExit: {
      auto hook = e.kind == EventKind::TriggerEnter  ? &Component::OnTriggerEnter
                  : e.kind == EventKind::TriggerStay ? &Component::OnTriggerStay
                                                     : &Component::OnTriggerExit;
      ForEachReceiver(A, bodyA, [&](Component& c) { (c.*hook)(B); }, alive);
      if (!alive()) return;
      ForEachReceiver(B, BodyOf(B), [&](Component& c) { (c.*hook)(A); }, alive);
      return;
    }
    case EventKind::CollisionEnter:
    case EventKind::CollisionExit: {
      const bool enter = e.kind == EventKind::CollisionEnter;
      auto fill = [&](Collider& self, Collider& other, Rigidbody* otherBody, glm::vec3 rel, float sign) {
        collision.collider = &other;
        collision.rigidbody = otherBody;
        collision.gameObject = &other.gameObject();
        collision.relativeVelocity = rel;
        collision.contacts.clear();
        if (e.candidate == kNoId) return;
        const PairCandidate& c = candidates[e.candidate];
        for (int k = 0; k < c.count; ++k) {
          const PairCandidate::Point& p = c.points[k];
          collision.contacts.push_back({p.point, p.normal * sign, p.distance, &self, &other});
        }
      };
      fill(A, B, bodyB, e.velA - e.velB, 1.f);
      ForEachReceiver(A, bodyA, [&](Component& c) { enter ? c.OnCollisionEnter(collision) : c.OnCollisionExit(collision); },
                      alive);
      if (!alive()) return;
      bodyA = BodyOf(A);
      fill(B, A, bodyA, e.velB - e.velA, -1.f);
      ForEachReceiver(B, BodyOf(B), [&](Component& c) { enter ? c.OnCollisionEnter(collision) : c.OnCollisionExit(collision); },
                      alive);
      return;
    }
  }
}

void PhysicsWorldImpl::EndPairsOf(std::uint32_t id) {
  auto ends = [id](const PairRec& p) { return p.a == id || p.b == id; };
  if (std::none_of(prev.begin(), prev.end(), ends)) return;
  for (const PairRec& p : prev) {
    if (!ends(p) || unloading) continue;
    ExitNote note{Ref<Collider>(colliders[p.a].collider), Ref<Collider>(colliders[p.b].collider), p.trigger};
    // Between frames a callback could destroy objects synchronously under the engine's feet, so
    // those exits wait for the next delivery.
    (engine.inFrame() ? exitQueue : deferredExits).push_back(note);
  }
  prev.erase(std::remove_if(prev.begin(), prev.end(), ends), prev.end());
}

void PhysicsWorldImpl::FlushExitQueue() {
  if (deliveringExits) return;  // the outer call picks up what callbacks add
  deliveringExits = true;
  // Swapped with the queue, so both keep their storage and callbacks that end more pairs append
  // to the emptied queue.
  std::vector<ExitNote>& batch = exitBatch;
  while (!exitQueue.empty()) {
    batch.clear();
    batch.swap(exitQueue);
    for (const ExitNote& n : batch) DeliverExit(n);
  }
  batch.clear();
  deliveringExits = false;
}

void PhysicsWorldImpl::DeliverExit(const ExitNote& n) {
  Collider* a = n.a.get();
  Collider* b = n.b.get();
  if (!a || !b || a->isDestroyed() || b->isDestroyed()) return;
  auto alive = [&] { return n.a.get() && n.b.get(); };
  if (n.trigger) {
    ForEachReceiver(*a, a->attachedRigidbody(), [&](Component& c) { c.OnTriggerExit(*b); }, alive);
    if (!alive()) return;
    ForEachReceiver(*b, b->attachedRigidbody(), [&](Component& c) { c.OnTriggerExit(*a); }, alive);
    return;
  }
  auto send = [&](Collider& self, Collider& other) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.gameObject = &other.gameObject();
    const Rigidbody* mine = self.attachedRigidbody();
    col.relativeVelocity = (mine ? mine->velocity : glm::vec3(0.f)) - (col.rigidbody ? col.rigidbody->velocity : glm::vec3(0.f));
    ForEachReceiver(self, self.attachedRigidbody(), [&](Component& c) { c.OnCollisionExit(col); }, alive);
  };
  send(*a, *b);
  if (alive()) send(*b, *a);
}

}  // namespace eng
