#pragma once
// The engine: the loaded scene, the frame clock, routines, delayed calls and the systems that
// hook into the frame. One engine runs on one thread.
//
// Order of one frame (Tick), the only place it is defined:
//   1. clocks advance: real time by the frame's real length, game time by that times timeScale
//   2. Start of components that have not started yet
//   3. fixed steps, each 0.02 s of game time, counted in integer ticks (none while timeScale is 0):
//        FixedUpdate of all components, systems' fixed step (physics), systems' contact delivery
//        (trigger and collision hooks), routines waiting for a fixed step
//   4. Start of components created during the fixed steps
//   5. Update
//   6. routines resumed: next frame, game-time waits, real-time waits, predicates
//   7. delayed calls that are due (game time)
//   8. LateUpdate
//   9. systems' frame work (drawing in the window)
//  10. end of frame: queued destroys, then a pending scene load; the settings store's write-behind
// While a FrameHold holds (a full-screen advert), only 1 (real time; game time stands), 9 and 10 run.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/time/Routine.h"

namespace eng {

class SettingsStore;
class DataFolder;

// A facility that takes part in the frame (physics, drawing, audio).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void FixedStep(float dt) {}
  virtual void DeliverContacts() {}
  virtual void Frame() {}
  // The scene is about to be replaced (objects are still alive).
  virtual void BeforeSceneUnload() {}
};

// Something that covers the whole screen and stops the game underneath, as a phone's full-screen
// advert does. While it holds, a frame advances only the real clock and runs the systems' frame
// work (drawing, and the holder itself) and the end of the frame: no fixed steps, updates, routines
// or delayed calls, so real-time waits come due on the first frame after the hold.
class FrameHold {
 public:
  virtual ~FrameHold() = default;
  virtual bool Holding() const = 0;
};

struct FrameClock {
  double time = 0.0;            // game seconds
  double unscaledTime = 0.0;    // real seconds since the engine started
  float deltaTime = 0.f;        // game seconds of this frame (fixedDeltaTime inside fixed steps)
  float unscaledDeltaTime = 0.f;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.f;
  float maximumDeltaTime = 1.f / 3.f;  // cap on one frame's game-time advance
  std::uint64_t frameCount = 0;
  std::uint64_t fixedTicks = 0;
  bool inFixedStep = false;
};

class AsyncSceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  int sceneIndex() const { return index_; }

 private:
  friend class Engine;
  int index_ = 0;
  float progress_ = 0.f;
  bool done_ = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread (the most recently created one that is still alive).
  static Engine* Current();

  // ---- scenes
  using SceneBuilder = std::function<void(Engine&)>;
  void RegisterScene(int index, std::string name, SceneBuilder builder);
  bool HasScene(int index) const;
  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const;
  // Replaces the scene at the end of the current frame, or at once when called between frames.
  // Returns false (and logs) for an unknown index.
  bool LoadScene(int index);
  // Loads over several frames; progress runs from 0 to 0.9, then the scene is replaced on a later frame.
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int index);
  std::uint64_t sceneLoadCount() const { return sceneLoads_; }
  // The object (a root) moves to every next scene instead of being destroyed.
  void DontDestroyOnLoad(GameObject& go);

  // ---- objects
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Copies `original` (a live object or a detached template) with its children and components.
  // References among the copied objects are rebound to the copies.
  GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                          GameObject* parent = nullptr);
  // Destroyed at the end of the frame (after `delay` game seconds when given).
  void Destroy(GameObject& go, float delay = 0.f);
  void Destroy(Component& c);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    return static_cast<T*>(FindComponent(TypeInfo::Of<T>(), includeInactive));
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObjectOfType<T>([&](T& c) { out.push_back(&c); return true; }, includeInactive);
    return out;
  }
  // The same components, in the same order, handed to `fn` (which returns false to stop) without
  // building a list: for code that runs every frame and must not touch the heap.
  template <class T, class Fn>
  void ForEachObjectOfType(Fn&& fn, bool includeInactive = false) const {
    auto it = byType_.find(&TypeInfo::Of<T>());
    if (it == byType_.end()) return;
    const std::vector<Component*>& list = it->second;
    for (std::size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (c->destroyed_ || !(includeInactive || c->owner_->activeInHierarchy_)) continue;
      if (!fn(*static_cast<T*>(c))) return;
    }
  }
  // Exact-type lookups through the per-type registry, in creation order.
  Component* FindComponent(const TypeInfo& type, bool includeInactive = false) const;
  std::vector<Component*> FindComponents(const TypeInfo& type, bool includeInactive = false) const;
  GameObject* Find(std::string_view name) const;  // first active object of that name
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  std::size_t objectCount() const;

  // ---- time
  void Tick(double realDelta);
  // At most one; null removes it. The holder must outlive its registration.
  void SetFrameHold(FrameHold* hold) { hold_ = hold; }
  bool frameHeld() const { return hold_ && hold_->Holding(); }
  FrameClock& clock() { return clock_; }
  const FrameClock& clock() const { return clock_; }
  RoutineScheduler& routines() { return *routines_; }
  bool inFrame() const { return inFrame_; }
  // Between frames, destroys and scene loads happen at once, unless a DeferScope is open: then they
  // wait for the outermost scope to close. Code that calls into components from outside a frame
  // (a UI click from the sim or the window, a console command) opens one, so a handler can destroy
  // its own object or load a scene without pulling the ground from under itself.
  class DeferScope {
   public:
    explicit DeferScope(Engine& e) : e_(e) { ++e_.deferDepth_; }
    ~DeferScope() {
      if (--e_.deferDepth_ == 0 && !e_.inFrame_) e_.ApplyPending();
    }
    DeferScope(const DeferScope&) = delete;
    DeferScope& operator=(const DeferScope&) = delete;

   private:
    Engine& e_;
  };
  bool deferring() const { return inFrame_ || deferDepth_ > 0; }

  // ---- systems and services
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);
  // The engine's own instance of a system, created on first use (S is constructed from Engine&)
  // and kept until the engine goes, across scene loads.
  template <class S>
  S& system() {
    if (S* s = findSystem<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S& ref = *owned;
    systemKeys_.push_back({SystemKey<S>(), &ref});
    ownedSystems_.push_back(std::move(owned));
    AddSystem(&ref);
    return ref;
  }
  // The system that system<S>() made, by its exact type; null before it was made. Components ask
  // every frame, so this compares one address per system instead of casting.
  template <class S>
  S* findSystem() const {
    for (const OwnedSystem& k : systemKeys_) {
      if (k.key == SystemKey<S>()) return static_cast<S*>(k.system);
    }
    return nullptr;
  }
  void SetSettings(SettingsStore* store) { settings_ = store; }
  SettingsStore* settings() const { return settings_; }
  // The persistent data folder of the application (saves, logs of services).
  void SetDataFolder(const DataFolder* folder) { dataFolder_ = folder; }
  const DataFolder* dataFolder() const { return dataFolder_; }
  // Application pause (focus lost, minimised) and resume: components hear of it, the store flushes.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  // Ends the run: components get OnApplicationQuit, the store flushes. The app then stops ticking.
  void Quit();
  bool quitRequested() const { return quit_; }

  // ---- used by GameObject and Component
  void OnComponentAdded(Component& c);
  void OnActiveChanged(GameObject& go);
  void OnEnabledChanged(Component& c);
  void AddDelayedCall(Component& owner, std::string name, double delay, double interval, std::function<void()> fn);
  void CancelDelayedCalls(const Component& owner, std::string_view name, bool all);
  bool HasDelayedCall(const Component& owner, std::string_view name) const;
  void AdoptRoot(std::unique_ptr<GameObject> go);
  std::unique_ptr<GameObject> ReleaseRoot(GameObject& go);

 private:
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct DelayedCall {
    ObjectHandle owner;
    std::string name;
    double due;
    double interval;  // 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };
  struct TimedDestroy {
    ObjectHandle object;
    double due;
  };

  void ApplyPending();
  void RunStarts();
  void FixedStep();
  // The components one hook pass calls, and only those: started, enabled, active, not destroyed and
  // not known to leave the hook empty, in execution order then creation order. Each change of one
  // of those states patches the list at once, so a pass never walks the thousands of sleeping
  // components of inactive chunks and templates, and a hook's change is seen by the rest of its pass.
  struct PassKey {
    int order;
    std::uint64_t seq;
    friend bool operator<(const PassKey& a, const PassKey& b) {
      return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    }
  };
  struct HookPass {
    std::vector<Component*> live;
    std::vector<PassKey> keys;  // in step with live, so finding a place reads no component
    std::uint64_t version = 0;  // bumped by every patch: a running pass then finds its place again
    bool Component::*skip;      // set by the base hook: the component does not override it
    std::uint8_t bit;
  };
  // Brings c's place in the three passes in line with its state.
  void Relist(Component& c);
  void Patch(HookPass& pass, Component& c, bool want);
  template <class Hook>
  void RunHook(HookPass& pass, Hook hook);
  void RunDelayedCalls();
  void EndOfFrame();
  void FlushDestroys();
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void Unregister(Component& c);
  void ReplaceScene(int index);
  void AwakeAndEnable(std::span<Component* const> comps);
  void CollectComponents(GameObject& go, std::vector<Component*>& out, bool onlyActive);
  void RemapCopy(GameObject& copy, std::unordered_map<std::uint64_t, ObjectHandle>& map);
  std::unique_ptr<GameObject> CloneTree(const GameObject& src, std::unordered_map<std::uint64_t, ObjectHandle>& map,
                                        std::vector<Component*>& created);
  void Sort(std::vector<Component*>& list);
  std::vector<ObjectHandle> LiveComponentsInOrder() const;

  // Working lists of activation, destruction and start-up, reused so that turning a road chunk on
  // or off in play touches no heap. Hooks called from that work may activate or destroy more, so
  // there is one set per nesting level, taken and given back by a ScratchLease.
  struct Scratch {
    std::vector<GameObject*> objects;
    std::vector<Component*> components;
    std::vector<ObjectHandle> handles;
  };
  class ScratchLease;
  std::vector<std::unique_ptr<Scratch>> scratch_;
  std::size_t scratchDepth_ = 0;
  std::vector<Component*> startBatch_;
  std::vector<ObjectHandle> startHandles_;
  std::vector<std::size_t> dueCalls_;
  std::vector<TimedDestroy> timedKeep_;
  std::vector<ObjectHandle> timedNow_;
  std::vector<ObjectHandle> flushObjects_, flushComponents_;

  FrameClock clock_;
  double fixedTime_ = 0.0;  // game time covered by fixed steps so far
  RoutineClock routineClock_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::map<int, SceneEntry> scenes_;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  std::shared_ptr<AsyncSceneLoad> asyncLoad_;
  std::uint64_t sceneLoads_ = 0;
  bool building_ = false;
  std::vector<Component*> builtComponents_;

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::unordered_map<const TypeInfo*, std::vector<Component*>> byType_;
  std::vector<Component*> pendingStart_;
  HookPass fixedPass_{{}, {}, 0, &Component::noFixedUpdate_, 1};
  HookPass updatePass_{{}, {}, 0, &Component::noUpdate_, 2};
  HookPass latePass_{{}, {}, 0, &Component::noLateUpdate_, 4};
  std::vector<Component*> newBehaviours_;  // joined to the hook passes at the next safe point
  std::vector<ObjectHandle> destroyQueue_;
  std::vector<ObjectHandle> componentDestroyQueue_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<DelayedCall> delayed_;
  std::vector<DelayedCall> newDelayed_;
  std::vector<EngineSystem*> systems_;
  std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
  struct OwnedSystem {
    const void* key;
    EngineSystem* system;
  };
  std::vector<OwnedSystem> systemKeys_;  // in step with ownedSystems_
  template <class S>
  static const void* SystemKey() {
    static const char key = 0;
    return &key;
  }
  std::uint64_t nextSeq_ = 1;
  SettingsStore* settings_ = nullptr;
  const DataFolder* dataFolder_ = nullptr;
  Engine* previous_ = nullptr;
  bool inFrame_ = false;
  int deferDepth_ = 0;
  bool flushing_ = false;
  bool paused_ = false;
  bool quit_ = false;
  bool listsDirty_ = false;
  FrameHold* hold_ = nullptr;
};

// Conveniences for game code: the current engine's clock and objects.
namespace Time {
inline FrameClock& clock() { return Engine::Current()->clock(); }
inline float deltaTime() { return clock().deltaTime; }
inline float unscaledDeltaTime() { return clock().unscaledDeltaTime; }
inline float fixedDeltaTime() { return clock().fixedDeltaTime; }
inline double time() { return clock().time; }
inline double unscaledTime() { return clock().unscaledTime; }
inline double realtimeSinceStartup() { return clock().unscaledTime; }
inline float timeScale() { return clock().timeScale; }
inline void SetTimeScale(float s) { clock().timeScale = s < 0.f ? 0.f : s; }
inline std::uint64_t frameCount() { return clock().frameCount; }
}  // namespace Time

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  Engine* e = Engine::Current();
  return e ? e->FindObjectOfType<T>(includeInactive) : nullptr;
}

}  // namespace eng
