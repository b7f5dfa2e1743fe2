/*
 * Owns the object trees, drives the component hooks frame by frame and frees what was destroyed.
 * Tick sets the order: starts, fixed steps, updates, routines, delayed calls, late updates,
 * systems, then the end of the frame, where destroys and scene changes take effect. Destruction
 * has two phases: hooks run and components are marked, then FlushDestroys clears the lists and
 * frees the memory. Hooks may create, destroy or switch off objects while a loop runs, so many
 * loops walk handles and resolve each one again before use.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/log/Log.h"
#include "platform/store/SettingsStore.h"

namespace eng {
namespace {
thread_local Engine* g_current = nullptr;
}  // namespace

// Engines nest on a thread: the newest becomes current and remembers the one before, which its
// destructor puts back.
Engine::Engine() : routines_(std::make_unique<RoutineScheduler>(routineClock_)), previous_(g_current) {
  g_current = this;
}

Engine::~Engine() {
  // Tear the scene down with the usual hooks so components can release what they hold.
  std::vector<GameObject*> all;
  // Copied first, because the hooks that DestroyNow runs may change roots_.
  for (auto& r : roots_) all.push_back(r.get());
  for (GameObject* go : all) DestroyNow(*go);
  FlushDestroys();
  roots_.clear();
  // Systems go after the components, whose OnDestroy hooks may still use them. This list is
  // emptied before the systems it points to are freed.
  systems_.clear();
  while (!ownedSystems_.empty()) {  // newest first
    systemKeys_.pop_back();
    ownedSystems_.pop_back();
  }
  routines_.reset();
  if (g_current == this) g_current = previous_;
}

Engine* Engine::Current() { return g_current; }

// Takes the scratch lists of the next nesting level, empty, and gives them back on leaving.
class Engine::ScratchLease {
 public:
  explicit ScratchLease(Engine& e) : e_(e) {
    // Scratch objects sit behind pointers, so growing this vector for a deeper level leaves the
    // lists of the outer leases where they are. Leases must end in reverse order of creation, as
    // the destructor just steps the depth back.
    if (e_.scratchDepth_ == e_.scratch_.size()) e_.scratch_.push_back(std::make_unique<Scratch>());
    s_ = e_.scratch_[e_.scratchDepth_++].get();
    s_->objects.clear();
    s_->components.clear();
    s_->handles.clear();
  }
  ~ScratchLease() { --e_.scratchDepth_; }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch* operator->() const { return s_; }

 private:
  Engine& e_;
  Scratch* s_;
};

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int index, std::string name, SceneBuilder builder) {
  scenes_[index] = SceneEntry{std::move(name), std::move(builder)};
}

bool Engine::HasScene(int index) const { return scenes_.count(index) != 0; }

const std::string& Engine::sceneName() const {
  static const std::string none;
  auto it = scenes_.find(sceneIndex_);
  return it == scenes_.end() ? none : it->second.name;
}

bool Engine::LoadScene(int index) {
  if (!HasScene(index)) {
    log::Error("LoadScene: there is no scene with index " + std::to_string(index));
    return false;
  }
  // A direct load cancels an asynchronous one still under way.
  asyncLoad_.reset();
  if (deferring()) {
    // Held until the end of the frame or ApplyPending; a later request overwrites this one. The
    // true result then means that the load was accepted, not that the scene is there.
    pendingScene_ = index;
  } else {
    ReplaceScene(index);
  }
  return true;
}

std::shared_ptr<AsyncSceneLoad> Engine::LoadSceneAsync(int index) {
  if (!HasScene(index)) {
    log::Error("LoadSceneAsync: there is no scene with index " + std::to_string(index));
    return nullptr;
  }
  // A new request replaces the previous one, whose progress then no longer moves.
  asyncLoad_ = std::make_shared<AsyncSceneLoad>();
  asyncLoad_->index_ = index;
  return asyncLoad_;
}

void Engine::DontDestroyOnLoad(GameObject& go) {
  GameObject* root = &go;
  if (go.parent()) {
    // Only whole trees travel between scenes: take this object out of its parent first.
    go.SetParent(nullptr, true);
  }
  root->persistent_ = true;
}

void Engine::ReplaceScene(int index) {
  auto it = scenes_.find(index);
  if (it == scenes_.end()) return;
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeSceneUnload();
  if (settings_) settings_->Flush();
  // Gathered before any teardown, since OnDisable and OnDestroy hooks may add or remove roots
  // during the walk.
  std::vector<GameObject*> doomed;
  for (auto& r : roots_) {
    if (!r->persistent_) doomed.push_back(r.get());
  }
  for (GameObject* go : doomed) DestroyNow(*go);
  FlushDestroys();
  for (auto& d : timedDestroys_) d.due = -1;  // timers of the old scene die with it
  timedDestroys_.clear();
  // Cleared before the build and not after it, so a request stored while the builder runs
  // survives.
  pendingScene_ = -1;
  sceneIndex_ = index;
  ++sceneLoads_;

  // While this is set, new components are collected instead of woken. The whole scene therefore
  // stands before the first Awake, and one sorted pass covers components in execution order rather
  // than in the order the builder made them.
  building_ = true;
  builtComponents_.clear();
  SceneBuilder builder = it->second.builder;  // the builder may register scenes itself
  builder(*this);
  building_ = false;
  std::vector<Component*> built;
  // Takes the list away from the member, which stays empty for the next build.
  built.swap(builtComponents_);
  AwakeAndEnable(built);
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
  auto go = std::make_unique<GameObject>(std::move(name));
  go->engine_ = this;
  GameObject& ref = *go;
  if (parent && parent->engine_ == this) {
    go->parent_ = parent;
    // Set before any component is added, so nothing attached under an inactive parent wakes early.
    go->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(go));
  } else {
    // A parent from another engine is logged and ignored: the object becomes a root and the caller
    // still gets a valid reference.
    if (parent) log::Error("CreateObject: the parent of '" + ref.name + "' is not in this scene");
    roots_.push_back(std::move(go));
  }
  return ref;
}

void Engine::AdoptRoot(std::unique_ptr<GameObject> go) { roots_.push_back(std::move(go)); }

std::unique_ptr<GameObject> Engine::ReleaseRoot(GameObject& go) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](const auto& p) { return p.get() == &go; });
  if (it == roots_.end()) return nullptr;
  auto self = std::move(*it);
  roots_.erase(it);
  return self;
}

std::unique_ptr<GameObject> Engine::CloneTree(const GameObject& src,
                                              std::unordered_map<std::uint64_t, ObjectHandle>& map,
                                              std::vector<Component*>& created) {
  // Packs both halves of a handle into one map key: slot 3, generation 7 gives 3 * 2^32 + 7 =
  // 12884901895. The remap in Instantiate must build its key the same way.
  auto key = [](ObjectHandle h) { return (std::uint64_t(h.slot) << 32) | h.generation; };
  auto copy = std::make_unique<GameObject>(src.name);
  copy->tag = src.tag;
  copy->layer = src.layer;
  copy->activeSelf_ = src.activeSelf_;
  copy->transform_.SetLocalPosition(src.transform_.localPosition());
  copy->transform_.SetLocalRotation(src.transform_.localRotation());
  copy->transform_.SetLocalScale(src.transform_.localScale());
  map[key(src.handle())] = copy->handle();
  for (const auto& c : src.components_) {
    if (c->destroyed_) continue;
    // A component that cannot be copied is logged and left out; the rest of the tree is still
    // cloned.
    if (!c->clone_) {
      log::Error("Instantiate: component " + c->type().name() + " on '" + src.name + "' cannot be copied");
      continue;
    }
    std::unique_ptr<Component> cc = c->clone_(*c);
    // The copy constructor of Component carries over just the enabled flag, so owner, type, clone
    // function and order are set here. Without clone_, a copy could not itself be copied.
    cc->owner_ = copy.get();
    cc->type_ = c->type_;
    cc->clone_ = c->clone_;
    cc->order_ = c->order_;
    map[key(c->handle())] = cc->handle();
    created.push_back(cc.get());
    copy->components_.push_back(std::move(cc));
  }
  for (const auto& ch : src.children_) {
    auto cc = CloneTree(*ch, map, created);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, GameObject* parent) {
  std::unordered_map<std::uint64_t, ObjectHandle> map;
  std::vector<Component*> created;
  std::unique_ptr<GameObject> copy = CloneTree(original, map, created);
  const HandleRemap remap = [&](ObjectHandle h) {
    auto it = map.find((std::uint64_t(h.slot) << 32) | h.generation);
    return it == map.end() ? h : it->second;
  };
  // Runs once the whole tree is copied, because a reference may point to an object cloned later.
  // Handles inside the tree move to their copies; those to outside objects are not in the map and
  // stay as they are.
  for (Component* c : created) c->type().RemapRefs(*c, remap);

  GameObject& ref = *copy;
  std::vector<GameObject*> stack{&ref};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // The engine pointer has to reach the entire copy before any hook runs, since components find
    // their engine through their owner.
    g->engine_ = this;
    for (auto& ch : g->children_) stack.push_back(ch.get());
  }
  if (parent && parent->engine_ == this) {
    copy->parent_ = parent;
    parent->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  std::vector<GameObject*> changed;
  ref.activeInHierarchy_ = !ref.activeSelf_;  // force a full refresh of the cached state
  ref.RefreshActive(ref.parent_ ? ref.parent_->activeInHierarchy_ : true, changed);
  ref.transform_.MarkDirty();

  // CloneTree lists an object's components before those of its children, so with equal execution
  // orders the parent's come first.
  for (Component* c : created) {
    c->seq_ = nextSeq_++;
    byType_[c->type_].push_back(c);
    newBehaviours_.push_back(c);
  }
  if (building_) {
    builtComponents_.insert(builtComponents_.end(), created.begin(), created.end());
  } else {
    AwakeAndEnable(created);
  }
  return ref;
}

GameObject& Engine::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                GameObject* parent) {
  GameObject& go = Instantiate(original, parent);
  // Outside a scene build, Awake and OnEnable have already run here, so they see the local
  // placement copied from the original.
  go.transform().SetPositionAndRotation(position, rotation);
  return go;
}

void Engine::Destroy(GameObject& go, float delay) {
  if (go.engine_ != this || go.destroyQueued_) return;
  if (delay > 0.f) {
    // Only a handle is kept, so the object may be destroyed earlier by other means; its handle
    // then no longer resolves and the timer has no effect.
    timedDestroys_.push_back({go.handle(), clock_.time + delay});
    return;
  }
  go.destroyQueued_ = true;
  destroyQueue_.push_back(go.handle());
  // Outside a frame the object is freed before this returns, so the caller must not touch the
  // reference afterwards.
  if (!deferring() && !flushing_) FlushDestroys();
}

void Engine::Destroy(Component& c) {
  if (c.destroyed_ || !c.owner_ || c.owner_->engine_ != this) return;
  // Queueing a component twice does no harm: DestroyComponentNow returns at once for one already
  // destroyed.
  componentDestroyQueue_.push_back(c.handle());
  if (!deferring() && !flushing_) FlushDestroys();
}

void Engine::CollectComponents(GameObject& go, std::vector<Component*>& out, bool onlyActive) {
  if (onlyActive && !go.activeInHierarchy_) return;
  for (auto& c : go.components_) out.push_back(c.get());
  for (auto& ch : go.children_) CollectComponents(*ch, out, onlyActive);
}

void Engine::DestroyNow(GameObject& go) {
  ScratchLease scratch(*this);
  std::vector<Component*>& comps = scratch->components;
  CollectComponents(go, comps, false);
  // The whole tree hears OnDisable before any of it hears OnDestroy. The flag is cleared ahead of
  // the call so that a hook which comes back here cannot cause a second OnDisable.
  for (Component* c : comps) {
    if (c->enabledCalled_ && !c->destroyed_) {
      c->enabledCalled_ = false;
      c->OnDisable();
    }
  }
  for (Component* c : comps) {
    if (c->destroyed_) continue;
    // OnDestroy pairs with Awake: a component on an object that was never active gets neither.
    if (c->awoken_) c->OnDestroy();
    Unregister(*c);
  }
  std::vector<GameObject*>& stack = scratch->objects;
  stack.push_back(&go);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // Marks descendants as well, so lookups skip them and a later Destroy on one returns early.
    // Memory stays until FlushDestroys prunes the tree.
    g->destroyQueued_ = true;
    for (auto& ch : g->children_) stack.push_back(ch.get());
  }
  listsDirty_ = true;  // an object without components still has to be freed
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  if (c.awoken_) c.OnDestroy();
  Unregister(c);
}

void Engine::Unregister(Component& c) {
  // Set first, because Relist reads it to take the component out of the three hook passes. Its
  // routines and delayed calls end here too.
  c.destroyed_ = true;
  Relist(c);
  routines_->StopAllOf(c.handle());
  CancelDelayedCalls(c, {}, true);
  listsDirty_ = true;
}

void Engine::FlushDestroys() {
  // A Destroy from an OnDisable/OnDestroy hook only queues: this loop picks it up, so no nested
  // flush frees a tree that an outer one is still walking.
  if (flushing_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(flushing_);
  // OnDestroy may destroy more objects; keep going until nothing new is queued.
  for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
    // Swapped with kept buffers: what the hooks queue meanwhile lands in the emptied ones.
    std::vector<ObjectHandle>& objects = flushObjects_;
    std::vector<ObjectHandle>& comps = flushComponents_;
    objects.clear();
    comps.clear();
    objects.swap(destroyQueue_);
    comps.swap(componentDestroyQueue_);
    for (ObjectHandle h : comps) {
      if (auto* c = static_cast<Component*>(Object::Resolve(h))) DestroyComponentNow(*c);
    }
    // Parent and child may both be queued. The second visit finds components already marked as
    // destroyed and calls no hook again.
    for (ObjectHandle h : objects) {
      if (auto* go = static_cast<GameObject*>(Object::Resolve(h))) {
        DestroyNow(*go);
      }
    }
  }
  // With nothing destroyed, the walk over the lists and the object trees is skipped.
  if (!listsDirty_) return;
  // Drop destroyed components from every list before their memory goes.
  auto dead = [](Component* c) { return c->destroyed_; };
  for (auto* list : {&pendingStart_, &newBehaviours_, &builtComponents_}) {
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  }
  for (auto& [type, list] : byType_) list.erase(std::remove_if(list.begin(), list.end(), dead), list.end());
  listsDirty_ = false;

  // Free destroyed objects (whole trees) and destroyed components on surviving objects.
  std::function<void(std::vector<std::unique_ptr<GameObject>>&)> prune =
      [&](std::vector<std::unique_ptr<GameObject>>& list) {
        // Dropping an object frees its subtree with it, so only the survivors are searched
        // further.
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& g) { return g->destroyQueued_; }),
                   list.end());
        for (auto& g : list) {
          auto& cs = g->components_;
          cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return c->destroyed_; }), cs.end());
          prune(g->children_);
        }
      };
  prune(roots_);
}

// ---------------------------------------------------------------- lookups

Component* Engine::FindComponent(const TypeInfo& type, bool includeInactive) const {
  // Matches this exact type record; components of a derived type are filed under their own. The
  // lists grow in creation order, so the oldest match is returned.
  auto it = byType_.find(&type);
  if (it == byType_.end()) return nullptr;
  for (Component* c : it->second) {
    if (c->destroyed_) continue;
    if (includeInactive || c->owner_->activeInHierarchy_) return c;
  }
  return nullptr;
}

std::vector<Component*> Engine::FindComponents(const TypeInfo& type, bool includeInactive) const {
  std::vector<Component*> out;
  auto it = byType_.find(&type);
  if (it == byType_.end()) return out;
  for (Component* c : it->second) {
    if (!c->destroyed_ && (includeInactive || c->owner_->activeInHierarchy_)) out.push_back(c);
  }
  return out;
}

namespace {
template <class Pred>
GameObject* FindFirst(const std::vector<std::unique_ptr<GameObject>>& list, Pred& pred) {
  for (const auto& g : list) {
    // An inactive or doomed object hides everything below it. The search goes depth first, with an
    // object tested before its children.
    if (!g->activeInHierarchy() || g->isDestroyQueued()) continue;
    if (pred(*g)) return g.get();
    if (GameObject* r = FindFirst(g->children(), pred)) return r;
  }
  return nullptr;
}
template <class Pred>
void FindEvery(const std::vector<std::unique_ptr<GameObject>>& list, Pred& pred, std::vector<GameObject*>& out) {
  for (const auto& g : list) {
    if (!g->activeInHierarchy() || g->isDestroyQueued()) continue;
    if (pred(*g)) out.push_back(g.get());
    FindEvery(g->children(), pred, out);
  }
}
std::size_t CountTree(const std::vector<std::unique_ptr<GameObject>>& list) {
  std::size_t n = 0;
  for (const auto& g : list) n += 1 + CountTree(g->children());
  return n;
}
}  // namespace

GameObject* Engine::Find(std::string_view name) const {
  auto pred = [&](const GameObject& g) { return g.name == name; };
  return FindFirst(roots_, pred);
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  auto pred = [&](const GameObject& g) { return g.tag == tag; };
  return FindFirst(roots_, pred);
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto pred = [&](const GameObject& g) { return g.tag == tag; };
  FindEvery(roots_, pred, out);
  return out;
}

std::size_t Engine::objectCount() const { return CountTree(roots_); }

// ---------------------------------------------------------------- lifecycle

void Engine::Sort(std::vector<Component*>& list) {
  // Every component has its own sequence number, so the order is total and std::sort gives what a
  // stable sort would, without the stable sort's temporary buffer.
  std::sort(list.begin(), list.end(), [](const Component* a, const Component* b) {
    // Order -1 with sequence 9 runs before order 0 with sequence 2; the sequence decides only
    // between equal orders.
    if (a->order_ != b->order_) return a->order_ < b->order_;
    return a->seq_ < b->seq_;
  });
}

void Engine::OnComponentAdded(Component& c) {
  c.seq_ = nextSeq_++;
  byType_[c.type_].push_back(&c);
  // The component joins the hook passes at the next RunStarts, not in the middle of a running
  // pass.
  newBehaviours_.push_back(&c);
  if (building_) {
    builtComponents_.push_back(&c);
    return;
  }
  Component* const one = &c;
  AwakeAndEnable({&one, 1});
}

void Engine::AwakeAndEnable(std::span<Component* const> comps) {
  ScratchLease scratch(*this);
  std::vector<Component*>& list = scratch->components;
  // Works on a copy, since hooks may change the list the caller passed in.
  list.assign(comps.begin(), comps.end());
  Sort(list);
  std::vector<ObjectHandle>& handles = scratch->handles;
  for (Component* c : list) handles.push_back(c->handle());
  // Hooks may destroy or deactivate what follows; re-check every component before calling it.
  for (ObjectHandle h : handles) {
    auto* c = static_cast<Component*>(Object::Resolve(h));
    if (!c || c->destroyed_ || !c->owner_->activeInHierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      // Awake may have destroyed its own object, and outside a frame that frees it at once.
      c = static_cast<Component*>(Object::Resolve(h));
      if (!c) continue;
    }
    if (c->destroyed_ || !c->owner_->activeInHierarchy_) continue;
    if (c->enabled_ && !c->enabledCalled_) {
      c->enabledCalled_ = true;
      c->OnEnable();
      c = static_cast<Component*>(Object::Resolve(h));
      if (!c || c->destroyed_) continue;
    }
    // A disabled component gets Awake but neither OnEnable nor Start; OnEnabledChanged makes up
    // for both when it is switched on.
    if (c->enabled_ && !c->started_) pendingStart_.push_back(c);
  }
}

void Engine::OnActiveChanged(GameObject& go) {
  ScratchLease scratch(*this);
  std::vector<GameObject*>& changed = scratch->objects;
  go.RefreshActive(go.parent_ ? go.parent_->activeInHierarchy_ : true, changed);
  // All of the tree has changed before any hook hears of it, so the passes follow at once too.
  for (GameObject* g : changed) {
    for (auto& c : g->components_) Relist(*c);
  }
  // During a build only the cached state changes. The pass at the end of ReplaceScene reads the
  // final state and calls the hooks.
  if (building_ || changed.empty()) return;
  std::vector<Component*>& activated = scratch->components;
  for (GameObject* g : changed) {
    if (g->activeInHierarchy_) {
      for (auto& c : g->components_) activated.push_back(c.get());
    } else {
      for (auto& c : g->components_) {
        Component* comp = c.get();
        if (comp->destroyed_) continue;
        // Routines stop even where OnEnable was never delivered. Delayed calls are left alone and
        // go on while the object is inactive.
        routines_->StopAllOf(comp->handle());
        if (comp->enabledCalled_) {
          comp->enabledCalled_ = false;
          comp->OnDisable();
        }
      }
    }
  }
  if (!activated.empty()) AwakeAndEnable(activated);
}

void Engine::OnEnabledChanged(Component& c) {
  Relist(c);
  // Before Awake, only the flag counts: AwakeAndEnable reads it later and delivers OnEnable
  // itself.
  if (building_ || c.destroyed_ || !c.owner_->activeInHierarchy_ || !c.awoken_) return;
  if (c.enabled_) {
    if (!c.enabledCalled_) {
      c.enabledCalled_ = true;
      c.OnEnable();
    }
    if (!c.started_) pendingStart_.push_back(&c);
  } else if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
}

void Engine::RunStarts() {
  if (!newBehaviours_.empty()) {
    for (Component* c : newBehaviours_) {
      if (c->destroyed_) continue;
      c->listed_ = true;
      Relist(*c);
    }
    newBehaviours_.clear();
  }
  // A Start may create components whose own Start then runs in the next round. In a chain of ten
  // where each creates the next, eight start here and two at the next RunStarts, so an endless
  // chain cannot hang the frame.
  for (int round = 0; round < 8 && !pendingStart_.empty(); ++round) {
    std::vector<Component*>& list = startBatch_;
    list.clear();
    list.swap(pendingStart_);
    Sort(list);
    std::vector<ObjectHandle>& handles = startHandles_;
    handles.clear();
    for (Component* c : list) handles.push_back(c->handle());
    for (ObjectHandle h : handles) {
      auto* c = static_cast<Component*>(Object::Resolve(h));
      // Switching a component off and on again can queue it twice, and started_ stops the second
      // entry. One that is disabled now is dropped, and enabling it queues it anew.
      if (!c || c->destroyed_ || c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
      c->started_ = true;
      Relist(*c);
      c->Start();
    }
  }
}

void Engine::Relist(Component& c) {
  // The one rule for being in a pass. Code that changes any of these flags on a listed component
  // has to call Relist afterwards, or the passes go on with the old state.
  const bool runs = c.listed_ && c.started_ && c.enabled_ && !c.destroyed_ && c.owner_->activeInHierarchy_;
  Patch(fixedPass_, c, runs && !c.noFixedUpdate_);
  Patch(updatePass_, c, runs && !c.noUpdate_);
  Patch(latePass_, c, runs && !c.noLateUpdate_);
}

void Engine::Patch(HookPass& pass, Component& c, bool want) {
  // Nothing to do if the bit already agrees, so repeated calls are harmless and leave the version
  // unchanged.
  if (want == ((c.inPasses_ & pass.bit) != 0)) return;
  const PassKey key{c.order_, c.seq_};
  // The keys and live lists run in parallel, sorted by order and then sequence. Removal finds its
  // entry by key, so neither value may change while the component is in a pass.
  const auto at = std::lower_bound(pass.keys.begin(), pass.keys.end(), key);
  const auto index = at - pass.keys.begin();
  if (want) {
    // Grows only past the largest live set so far; a steady drive toggles chunks within it.
    pass.keys.insert(at, key);
    pass.live.insert(pass.live.begin() + index, &c);
    c.inPasses_ |= pass.bit;
  } else {
    pass.keys.erase(at);
    pass.live.erase(pass.live.begin() + index);
    c.inPasses_ &= static_cast<std::uint8_t>(~pass.bit);
  }
  // Tells a RunHook in progress that its index may be stale.
  ++pass.version;
}

template <class Hook>
void Engine::RunHook(HookPass& pass, Hook hook) {
  // Walks by place, not by index: after a hook patched the list, the pass goes on with the first
  // component after the one it just called, so those turned on behind it wait for the next frame
  // and those turned off ahead of it are skipped. Components are freed only at the end of the
  // frame, so the one just called is still there to ask.
  std::size_t i = 0;
  while (i < pass.live.size()) {
    Component* c = pass.live[i];
    const std::uint64_t version = pass.version;
    hook(c);
    // The base hook has just set its skip flag, so the component leaves this pass for good.
    if (c->*pass.skip) Patch(pass, *c, false);
    if (pass.version == version) {
      ++i;
    } else {
      const PassKey key{c->order_, c->seq_};
      // With sequences 1, 2, 3 and equal orders, if 2 takes itself out, the search for the first
      // key above 2 gives index 1, where 3 now stands. A plain ++i would have skipped it.
      i = std::upper_bound(pass.keys.begin(), pass.keys.end(), key) - pass.keys.begin();
    }
  }
}

void Engine::FixedStep() {
  clock_.inFixedStep = true;
  const float frameDelta = clock_.deltaTime;
  // Code that reads deltaTime inside a fixed step gets the step length; the frame's value is put
  // back at the end.
  clock_.deltaTime = clock_.fixedDeltaTime;
  ++clock_.fixedTicks;
  routineClock_.fixedTick = clock_.fixedTicks;
  RunHook(fixedPass_, [](Component* c) { c->FixedUpdate(); });
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(clock_.fixedDeltaTime);
  // A loop of its own, so every system has finished its step before the first contact reaches a
  // component.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->DeliverContacts();
  routines_->ResumeFixedStep();
  clock_.deltaTime = frameDelta;
  clock_.inFixedStep = false;
}

void Engine::AddDelayedCall(Component& owner, std::string name, double delay, double interval,
                            std::function<void()> fn) {
  // Waits in the new list until the next RunDelayedCalls. A negative delay counts as zero, and the
  // due time is in game time, so it stands still when the game does.
  newDelayed_.push_back(DelayedCall{owner.handle(), std::move(name), clock_.time + std::max(0.0, delay), interval,
                                    std::move(fn)});
}

void Engine::CancelDelayedCalls(const Component& owner, std::string_view name, bool all) {
  for (auto* list : {&delayed_, &newDelayed_}) {
    for (auto& d : *list) {
      // Only marked, because RunDelayedCalls may be walking the list; that function erases marked
      // entries once its loop is over.
      if (d.owner == owner.handle() && (all || d.name == name)) d.cancelled = true;
    }
  }
}

bool Engine::HasDelayedCall(const Component& owner, std::string_view name) const {
  for (const auto* list : {&delayed_, &newDelayed_}) {
    for (const auto& d : *list) {
      if (!d.cancelled && d.owner == owner.handle() && d.name == name) return true;
    }
  }
  return false;
}

void Engine::RunDelayedCalls() {
  for (auto& d : newDelayed_) delayed_.push_back(std::move(d));
  newDelayed_.clear();
  std::vector<std::size_t>& due = dueCalls_;
  due.clear();
  for (std::size_t i = 0; i < delayed_.size(); ++i) {
    if (!delayed_[i].cancelled && delayed_[i].due <= clock_.time + 1e-9) due.push_back(i);
  }
  // Ties keep the order the calls were made in; sorting by index as well makes that total.
  std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
    return delayed_[a].due != delayed_[b].due ? delayed_[a].due < delayed_[b].due : a < b;
  });
  for (std::size_t i : due) {
    // Calls added meanwhile go to newDelayed_, so delayed_ does not move under us.
    DelayedCall& d = delayed_[i];
    if (d.cancelled) continue;
    auto* owner = static_cast<Component*>(Object::Resolve(d.owner));
    if (!owner || owner->destroyed_) {
      d.cancelled = true;
      continue;
    }
    if (d.interval > 0.0) {
      // Counts from the due time, not from now, so the rhythm does not drift. A late call catches
      // up once per frame: due at 1.0 with interval 0.1, at time 1.35 it runs once and is next due
      // at 1.1.
      d.due += d.interval;
    } else {
      d.cancelled = true;
    }
    auto fn = d.fn;  // the call may cancel itself
    fn();
  }
  delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const DelayedCall& d) { return d.cancelled; }),
                 delayed_.end());
}

void Engine::ApplyPending() {
  FlushDestroys();
  if (pendingScene_ >= 0) ReplaceScene(pendingScene_);
}

void Engine::EndOfFrame() {
  if (!timedDestroys_.empty()) {
    std::vector<TimedDestroy>& keep = timedKeep_;
    std::vector<ObjectHandle>& now = timedNow_;
    keep.clear();
    now.clear();
    for (const auto& d : timedDestroys_) (d.due <= clock_.time + 1e-9 ? now.push_back(d.object) : keep.push_back(d));
    // The remaining timers are back in place before any object is destroyed.
    timedDestroys_.swap(keep);
    for (ObjectHandle h : now) {
      if (auto* go = static_cast<GameObject*>(Object::Resolve(h))) Destroy(*go);
    }
  }
  FlushDestroys();
  if (asyncLoad_ && !asyncLoad_->done_) {
    // Progress rises by 0.3 a frame: from 0 it reaches 0.9 after three frames, and the scene is
    // replaced in the fourth.
    if (asyncLoad_->progress_ >= 0.9f - 1e-6f) {
      // Keeps the operation alive, since hooks or the builder may start another load during the
      // replacement; the reset below then leaves that newer one alone.
      auto op = asyncLoad_;
      ReplaceScene(op->index_);
      op->progress_ = 1.f;
      op->done_ = true;
      if (asyncLoad_ == op) asyncLoad_.reset();
    } else {
      asyncLoad_->progress_ = std::min(0.9f, asyncLoad_->progress_ + 0.3f);
    }
  }
  // Comes after the asynchronous load, so a scene requested while that one was built is loaded in
  // the same frame.
  if (pendingScene_ >= 0) ReplaceScene(pendingScene_);
  if (settings_) settings_->Tick(clock_.unscaledTime);
}

void Engine::Tick(double realDelta) {
  if (realDelta < 0.0) realDelta = 0.0;
  inFrame_ = true;
  ++clock_.frameCount;
  clock_.unscaledDeltaTime = static_cast<float>(realDelta);
  clock_.unscaledTime += realDelta;
  // The cap applies after scaling. With a scale of 1 and a maximum of 0.1, a two-second hitch
  // moves game time by 0.1 s, which also limits how many fixed steps follow.
  const double scaled = std::min<double>(realDelta * clock_.timeScale, clock_.maximumDeltaTime);
  clock_.deltaTime = static_cast<float>(scaled);
  clock_.time += scaled;
  routineClock_.frame = clock_.frameCount;
  routineClock_.gameTime = clock_.time;
  routineClock_.realTime = clock_.unscaledTime;
  if (frameHeld()) {
    // The game stands still under the hold; game time does not move.
    clock_.time -= scaled;
    clock_.deltaTime = 0.f;
    routineClock_.gameTime = clock_.time;
    // Systems and the end-of-frame work still run under the hold; component hooks, routines and
    // delayed calls do not.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Frame();
    EndOfFrame();
    inFrame_ = false;
    return;
  }

  RunStarts();
  const double fixedDt = clock_.fixedDeltaTime;
  // Fixed time trails game time and the remainder carries over: with a step of 0.02, game time
  // 0.05 gives two steps and leaves 0.01. The small tolerance keeps rounding from losing a step
  // that is just due.
  while (fixedDt > 0.0 && fixedTime_ + fixedDt <= clock_.time + 1e-9) {
    fixedTime_ += fixedDt;
    FixedStep();
  }
  // Components created during the fixed steps start here, ahead of this frame's Update.
  RunStarts();
  RunHook(updatePass_, [](Component* c) { c->Update(); });
  routines_->ResumeFrame();
  RunDelayedCalls();
  RunHook(latePass_, [](Component* c) { c->LateUpdate(); });
  // By index: a system's hook may create another system.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Frame();
  EndOfFrame();
  inFrame_ = false;
}

// ---------------------------------------------------------------- systems and application

void Engine::AddSystem(EngineSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

std::vector<ObjectHandle> Engine::LiveComponentsInOrder() const {
  std::vector<Component*> all;
  for (const auto& [t, list] : byType_) {
    for (Component* c : list) {
      if (!c->destroyed_ && c->awoken_) all.push_back(c);
    }
  }
  // The map by type has no useful order, so creation order is restored here. Inactive and disabled
  // components are included once they are awake.
  std::sort(all.begin(), all.end(), [](const Component* a, const Component* b) { return a->seq_ < b->seq_; });
  std::vector<ObjectHandle> out;
  for (Component* c : all) out.push_back(c->handle());
  return out;
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  for (ObjectHandle h : LiveComponentsInOrder()) {
    if (auto* c = static_cast<Component*>(Object::Resolve(h))) c->OnApplicationPause(paused);
  }
  // After the hooks, so that settings they change are written as well.
  if (paused && settings_) settings_->Flush();
}

void Engine::Quit() {
  // Set before the hooks run, so a Quit called from one of them returns at once.
  if (quit_) return;
  quit_ = true;
  for (ObjectHandle h : LiveComponentsInOrder()) {
    if (auto* c = static_cast<Component*>(Object::Resolve(h))) c->OnApplicationQuit();
  }
  if (settings_) settings_->Flush();
}

}  // namespace eng
