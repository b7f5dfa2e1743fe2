// The engine's object model, frame order, routines, delayed calls and scene loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

using namespace eng;

namespace {

// Drives a real Engine one Tick at a time and compares the hooks, waits and loads it performs with
// exact expected sequences. The fixture points g_trace at its own vector for the length of a test,
// so components and coroutines can log through Trace without holding a reference to the test.
// Calls made between ticks take effect at once, while destroys and scene loads requested during a
// tick wait for its end, and many tests turn on that difference. Tests usually run a frame or
// clear the trace first, so that only the hooks under study remain.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  // Outside SetUp and TearDown the pointer is null and the line is dropped, so a hook that fires
  // then does not write into a fixture's vector.
  if (g_trace) g_trace->push_back(s);
}

// Records every hook it receives, tagged with its object's name.
class Recorder : public Component {
 public:
  void Awake() override { Trace(name() + ".Awake"); }
  void OnEnable() override { Trace(name() + ".OnEnable"); }
  void Start() override { Trace(name() + ".Start"); }
  void FixedUpdate() override { Trace(name() + ".FixedUpdate"); }
  void Update() override { Trace(name() + ".Update"); }
  void LateUpdate() override { Trace(name() + ".LateUpdate"); }
  void OnDisable() override { Trace(name() + ".OnDisable"); }
  void OnDestroy() override { Trace(name() + ".OnDestroy"); }
};

class EarlyRecorder : public Recorder {
 public:
  // Lower values run earlier. With -10 this component goes ahead of a plain Recorder even when its
  // object was created later.
  static constexpr int kExecutionOrder = -10;
};

class Counter : public Component {
 public:
  int updates = 0;
  Ref<GameObject> target;
  Ref<Counter> peer;
  void Update() override { ++updates; }
  // The strings are the keys the inspector test passes to TypeInfo::field, so renaming one here
  // breaks lookups by name without a compile error.
  static void Reflect(Reflector<Counter>& r) {
    r.field("updates", &Counter::updates).field("target", &Counter::target).field("peer", &Counter::peer);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  // The default of 1/60 s is shorter than the 0.02 s fixed step, so some frames run no fixed step
  // at all. Tests that need exactly one pass 0.02.
  void Frame(double dt = 1.0 / 60.0) { engine.Tick(dt); }
  // The trace without fixed steps, whose number per frame depends on the frame length.
  std::vector<std::string> FrameHooks() const {
    std::vector<std::string> out;
    for (const auto& t : trace) {
      // At 1/60 s per frame, 60 frames hold 50 fixed steps, so whether a given frame logs
      // FixedUpdate depends on the time left over from earlier ones. Dropping those lines lets a
      // test state one exact list.
      if (t.find("FixedUpdate") == std::string::npos) out.push_back(t);
    }
    return out;
  }
  // Declared before engine, so it is destroyed after it: members go in reverse order of
  // declaration.
  std::vector<std::string> trace;
  Engine engine;
};

TEST_F(EngineTest, HooksRunInFrameOrderWithExecutionOrder) {
  // The object named b is created first on purpose. If creation order alone decided, b would wake
  // first, so seeing a in front proves that the execution order of -10 wins.
  engine.RegisterScene(0, "test", [](Engine& e) {
    e.CreateObject("b").AddComponent<Recorder>();
    e.CreateObject("a").AddComponent<EarlyRecorder>();
  });
  ASSERT_TRUE(engine.LoadScene(0));
  // Built scenes wake after the builder returns, ordered by execution order then creation.
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  trace.clear();
  Frame(0.02);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                             "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// The whole frame, as the comment above Engine::Tick writes it down.
TEST_F(EngineTest, OneFrameRunsEveryStageInTheDocumentedOrder) {
  // Logs from each of the three system callbacks, so the expected list can show where systems fall
  // between component hooks and routines.
  struct System : EngineSystem {
    void FixedStep(float) override { Trace("system.FixedStep"); }
    void DeliverContacts() override { Trace("system.DeliverContacts"); }
    void Frame() override { Trace("system.Frame"); }
  } system;
  engine.AddSystem(&system);
  struct Staged : Recorder {
    Routine OnFixed() {
      co_await NextFixedStep();
      Trace("routine.FixedStep");
    }
    Routine OnFrame() {
      co_await NextFrame();
      Trace("routine.NextFrame");
    }
  };
  auto& s = engine.CreateObject("c").AddComponent<Staged>();
  // Both routines run up to their first co_await inside StartRoutine and log nothing there. Their
  // lines appear only when the frame reaches the stage each is waiting for.
  s.StartRoutine(s.OnFixed());
  s.StartRoutine(s.OnFrame());
  // A delay of zero does not mean an immediate call: the action still waits for the delayed-call
  // stage of the next frame, after the NextFrame routines and before LateUpdate.
  s.Invoke("Call", 0.f, [] { Trace("delayed"); });
  // Drops the Awake and OnEnable lines logged while the object was being set up, leaving the frame
  // alone in the trace.
  trace.clear();
  Frame(0.02);  // exactly one fixed step
  // The system is a local registered by address, and the engine is a fixture member that outlives
  // it. It has to be taken out before the test body returns.
  engine.RemoveSystem(&system);
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Start", "c.FixedUpdate", "system.FixedStep",
                                             "system.DeliverContacts", "routine.FixedStep", "c.Update",
                                             "routine.NextFrame", "delayed", "c.LateUpdate", "system.Frame"}));
}

TEST_F(EngineTest, FixedStepsFollowGameTimeInWholeTicks) {
  auto& go = engine.CreateObject("x");
  go.AddComponent<Recorder>();
  // Sixty frames of 1/60 s make one second of game time, and 1 / 0.02 gives the 50 fixed ticks
  // expected below.
  for (int i = 0; i < 60; ++i) Frame(1.0 / 60.0);  // one second at 60 fps
  EXPECT_EQ(engine.clock().fixedTicks, 50u);
  Time::SetTimeScale(0.f);
  for (int i = 0; i < 60; ++i) Frame(1.0 / 60.0);
  EXPECT_EQ(engine.clock().fixedTicks, 50u) << "time scale 0 runs no fixed steps";
  // Game time stood still for the second batch of frames while unscaled time went on, hence 1 s
  // against 2 s. The tolerance absorbs the rounding of adding 1/60 over and over.
  EXPECT_NEAR(engine.clock().time, 1.0, 1e-9);
  EXPECT_NEAR(engine.clock().unscaledTime, 2.0, 1e-9);
}

TEST_F(EngineTest, RefReadsEmptyAfterDestroyAtEndOfFrame) {
  auto& go = engine.CreateObject("x");
  auto& c = go.AddComponent<Recorder>();
  Ref<GameObject> rg(go);
  Ref<Recorder> rc(c);
  Frame();
  // The frame before this has already run x's Start, which is why Start is missing from the
  // expected list at the end.
  trace.clear();
  // Destroy from inside a frame is deferred to its end.
  struct Killer : Component {
    Ref<GameObject> victim;
    bool sawAlive = false;
    void Update() override {
      // Once the victim is gone the Ref tests false, so later Updates neither dereference it nor
      // destroy it a second time.
      if (victim) {
        Engine::Current()->Destroy(*victim);
        sawAlive = static_cast<bool>(victim);
      }
    }
  };
  // Created after x, so x's Update has already run in the frame when the killer asks for its
  // destruction. That is why x.Update heads the expected list.
  auto& k = engine.CreateObject("killer").AddComponent<Killer>();
  k.victim = rg;
  Frame();  // the killer starts and, in its first Update, destroys x
  EXPECT_TRUE(k.sawAlive) << "destroy is deferred to the end of the frame";
  EXPECT_FALSE(rg);
  EXPECT_FALSE(rc);
  // x still gets the rest of the frame (LateUpdate) before it goes.
  EXPECT_EQ(FrameHooks(), (std::vector<std::string>{"x.Update", "x.LateUpdate", "x.OnDisable", "x.OnDestroy"}));
}

TEST_F(EngineTest, ActivationFollowsTheHierarchy) {
  auto& parent = engine.CreateObject("p");
  auto& child = parent.CreateChild("c");
  child.AddComponent<Recorder>();
  Frame();
  trace.clear();
  // Only the parent's own flag changes. The child keeps activeSelf true but is inactive in the
  // hierarchy, and its OnDisable runs inside this call, not on the next frame.
  parent.SetActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
  EXPECT_EQ(engine.Find("c"), nullptr) << "inactive objects are not found";
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(engine.FindObjectOfType<Recorder>(true), nullptr);
  Frame();
  EXPECT_EQ(trace.size(), 1u) << "inactive objects get no updates";
  parent.SetActive(true);
  EXPECT_EQ(trace.back(), "c.OnEnable");
}

TEST_F(EngineTest, AwakeWaitsForFirstActivation) {
  auto& go = engine.CreateObject("late");
  // Switched off before the component is added. On an active object AddComponent would wake the
  // Recorder straight away, and there would be no first activation left to wait for.
  go.SetActive(false);
  go.AddComponent<Recorder>();
  Frame();
  EXPECT_TRUE(trace.empty());
  go.SetActive(true);
  Frame();
  EXPECT_EQ(FrameHooks(), (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.Update",
                                                  "late.LateUpdate"}));
}

TEST_F(EngineTest, InstantiateCopiesTreeAndRebindsInnerReferences) {
  // A detached template: root with a child; the root's component refers to the child and to an
  // outside object, and to a component on the child.
  auto& outside = engine.CreateObject("outside");
  // Built directly, not through CreateObject, so it belongs to no engine and its components get no
  // hooks. Its counter is still 0 at the end of the test.
  GameObject tmpl("car");
  GameObject& wheel = tmpl.CreateChild("wheel");
  auto& wc = wheel.AddComponent<Counter>();
  auto& rc = tmpl.AddComponent<Counter>();
  // These two references point inside the template and must be redirected to the matching parts of
  // the copy. The one from the wheel to outside leaves the tree and must stay as it is.
  rc.target = Ref<GameObject>(wheel);
  rc.peer = Ref<Counter>(wc);
  wc.target = Ref<GameObject>(outside);

  auto& holder = engine.CreateObject("holder");
  // The quaternion takes w first, so (1, 0, 0, 0) is no rotation. The holder sits at its default
  // place, so the copy's position reads back as exactly (1, 2, 3).
  GameObject& copy = engine.Instantiate(tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), &holder);
  EXPECT_EQ(copy.parent(), &holder);
  EXPECT_EQ(copy.transform().position(), glm::vec3(1, 2, 3));
  ASSERT_EQ(copy.childCount(), 1u);
  auto* copyCounter = copy.GetComponent<Counter>();
  ASSERT_NE(copyCounter, nullptr);
  EXPECT_EQ(copyCounter->target.get(), copy.child(0)) << "inner reference follows the copy";
  EXPECT_EQ(copyCounter->peer.get(), copy.child(0)->GetComponent<Counter>());
  EXPECT_EQ(copy.child(0)->GetComponent<Counter>()->target.get(), &outside) << "outer reference kept";
  Frame();
  Frame();
  EXPECT_EQ(copyCounter->updates, 2) << "copies are live: started and updated from the next frame on";
  EXPECT_EQ(rc.updates, 0) << "templates never run";
}

// ---------------------------------------------------------------- routines

class Routines : public Component {
 public:
  std::vector<std::string> log;
  RoutineHandle handle;
  Routine GameWait() {
    log.push_back("begin");
    // Everything before this wait runs inside StartRoutine, so "begin" is logged before any frame.
    // The rest needs one second of scaled time.
    co_await Wait(1.f);
    log.push_back("game");
  }
  Routine RealWait() {
    co_await WaitRealtime(1.f);
    log.push_back("real");
  }
  Routine Fixed() {
    co_await NextFixedStep();
    log.push_back("fixed");
  }
  Routine Child() {
    co_await NextFrame();
    log.push_back("child");
  }
  Routine Parent() {
    // Awaiting another routine suspends this one until the child has finished. The parent then
    // goes on in the same frame, without waiting for another.
    co_await Child();
    log.push_back("parent");
  }
  Routine Forever() {
    // Never finishes by itself, so the log grows by one line per frame for as long as something
    // keeps the routine running. The size of the log therefore tells when it was ended.
    while (true) {
      co_await NextFrame();
      log.push_back("tick");
    }
  }
};

TEST_F(EngineTest, TimeScaleZeroHaltsGameWaitsButNotRealWaits) {
  auto& r = engine.CreateObject("r").AddComponent<Routines>();
  r.StartRoutine(r.GameWait());
  r.StartRoutine(r.RealWait());
  r.StartRoutine(r.Fixed());
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin"})) << "a routine runs to its first wait at once";
  Time::SetTimeScale(0.f);
  // 120 frames are two seconds of real time, enough for the one-second real wait. Game time does
  // not move, so the game wait and the fixed-step wait both stay pending.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "real"}));
  Time::SetTimeScale(1.f);
  // One second of game time is 60 frames, and the extra one allows for rounding. The fixed wait
  // ends within the first few frames, so "fixed" comes ahead of "game".
  for (int i = 0; i < 61; ++i) Frame();
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin", "real", "fixed", "game"}));
}

TEST_F(EngineTest, NestedRoutineResumesItsParentWhenDone) {
  auto& r = engine.CreateObject("r").AddComponent<Routines>();
  r.StartRoutine(r.Parent());
  EXPECT_TRUE(r.log.empty());
  Frame();
  EXPECT_EQ(r.log, (std::vector<std::string>{"child", "parent"}));
  EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(EngineTest, DeactivationAndStopEndRoutines) {
  auto& go = engine.CreateObject("r");
  auto& r = go.AddComponent<Routines>();
  RoutineHandle h = r.StartRoutine(r.Forever());
  Frame();
  EXPECT_TRUE(h.IsRunning());
  // Ends the routine for good within this call. Activating the object again does not resume it, so
  // the log stays at one line until a new routine is started.
  go.SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  go.SetActive(true);
  Frame();
  EXPECT_EQ(r.log.size(), 1u) << "a deactivated object's routines do not come back";
  h = r.StartRoutine(r.Forever());
  Frame();
  h.Stop();
  Frame();
  EXPECT_EQ(r.log.size(), 2u);
  // Stopping a finished or forgotten handle is harmless.
  h.Stop();
  RoutineHandle none;
  none.Stop();
  go.SetActive(false);
  // Captures the log from here on, so the check sees the error from starting a routine on an
  // inactive object. The handle returned in that case is simply not running.
  LogCapture logs;
  EXPECT_FALSE(r.StartRoutine(r.Forever()).IsRunning());
  EXPECT_TRUE(logs.contains(LogLevel::Error, "inactive"));
}

TEST_F(EngineTest, DelayedCallsSurviveDeactivationAndDieWithTheComponent) {
  auto& go = engine.CreateObject("d");
  auto& c = go.AddComponent<Counter>();
  int calls = 0;
  c.Invoke("Ping", 0.5f, [&] { ++calls; });
  // Adds 100 and not 1, so a cancelled call that fired anyway would show up as 101 and could not
  // be mistaken for a second Ping.
  c.Invoke("Other", 0.5f, [&] { calls += 100; });
  c.CancelInvoke("Other");
  go.SetActive(false);
  // 40 frames are about 0.67 s, past the 0.5 s delay. The object is inactive all that time, and
  // the call must still arrive.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(calls, 1);
  go.SetActive(true);
  c.Invoke("Ping", 0.5f, [&] { ++calls; });
  EXPECT_TRUE(c.IsInvoking("Ping"));
  // Outside a frame this takes effect at once, so the second Ping loses its owner before it is due
  // and the count stays at 1.
  engine.Destroy(c);
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------- scenes

class Manager : public Component {};

TEST_F(EngineTest, SceneLoadReplacesObjectsAndKeepsPersistentOnes) {
  int builds = 0;
  engine.RegisterScene(0, "menu", [&](Engine& e) {
    ++builds;
    e.CreateObject("menu-only");
  });
  engine.RegisterScene(1, "game", [&](Engine& e) {
    ++builds;
    e.CreateObject("manager").AddComponent<Manager>();
  });
  ASSERT_TRUE(engine.LoadScene(1));
  Manager* first = engine.FindObjectOfType<Manager>();
  ASSERT_NE(first, nullptr);
  Ref<Manager> stale(first);
  auto& keeper = engine.CreateObject("keeper");
  engine.DontDestroyOnLoad(keeper);
  Ref<GameObject> keeperRef(keeper);
  // Loading the index that is already current still runs the builder again. The old manager goes
  // and a new one takes its place, while the object marked with DontDestroyOnLoad stays.
  ASSERT_TRUE(engine.LoadScene(1));
  EXPECT_FALSE(stale) << "the previous load's manager reads as empty";
  EXPECT_NE(engine.FindObjectOfType<Manager>(), nullptr);
  EXPECT_TRUE(keeperRef);
  ASSERT_TRUE(engine.LoadScene(0));
  EXPECT_EQ(engine.FindObjectOfType<Manager>(), nullptr);
  EXPECT_NE(engine.Find("menu-only"), nullptr);
  EXPECT_TRUE(keeperRef);
  LogCapture logs;
  EXPECT_FALSE(engine.LoadScene(7));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "7"));
  // Two loads of scene 1 and one of scene 0 make three. The request for the unregistered index 7
  // fails without running a builder.
  EXPECT_EQ(builds, 3);
}

// A second copy of a scene-surviving manager removes itself in Awake, the way duplicate guards do.
// During a scene load that is outside any frame, so its object is freed at once, in the middle of
// the load's Awake and OnEnable pass over the new components.
class SelfRemover : public Component {
 public:
  bool inOnEnable = false;
  void Awake() override {
    if (!inOnEnable) gameObject().engine()->Destroy(gameObject());
  }
  void OnEnable() override {
    if (inOnEnable) gameObject().engine()->Destroy(gameObject());
  }
};

TEST_F(EngineTest, AnObjectThatRemovesItselfWhileTheSceneLoadsIsGoneAndTheRestWake) {
  for (bool inOnEnable : {false, true}) {
    SCOPED_TRACE(inOnEnable ? "in OnEnable" : "in Awake");
    engine.RegisterScene(0, "game", [&](Engine& e) {
      e.CreateObject("first").AddComponent<Manager>();
      // The flag is set after AddComponent returns and is still in time, because components of a
      // scene being built do not wake until the builder is done. Objects before and after this one
      // show that the pass survives losing an entry in the middle.
      e.CreateObject("remover").AddComponent<SelfRemover>().inOnEnable = inOnEnable;
      e.CreateObject("after").AddComponent<Counter>();
    });
    ASSERT_TRUE(engine.LoadScene(0));
    Frame();
    EXPECT_EQ(engine.Find("remover"), nullptr);
    ASSERT_NE(engine.FindObjectOfType<Counter>(), nullptr);
    EXPECT_GT(engine.FindObjectOfType<Counter>()->updates, 0);
  }
}

TEST_F(EngineTest, AsyncLoadReportsProgressThenCompletesOnALaterFrame) {
  engine.RegisterScene(0, "menu", [](Engine&) {});
  engine.RegisterScene(1, "game", [](Engine& e) { e.CreateObject("manager").AddComponent<Manager>(); });
  engine.LoadScene(0);
  auto op = engine.LoadSceneAsync(1);
  ASSERT_TRUE(op);
  std::vector<float> seen;
  // The limit of ten frames turns a load that never completes into a failed assertion below, not
  // an endless loop. Progress is read before each frame, so the values collected all belong to the
  // unfinished load.
  for (int i = 0; i < 10 && !op->isDone(); ++i) {
    seen.push_back(op->progress());
    EXPECT_EQ(engine.sceneIndex(), 0);
    Frame();
  }
  ASSERT_TRUE(op->isDone());
  EXPECT_EQ(engine.sceneIndex(), 1);
  EXPECT_FLOAT_EQ(seen.back(), 0.9f);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(seen.size(), 2u);
  EXPECT_NE(engine.FindObjectOfType<Manager>(), nullptr);
}

TEST_F(EngineTest, LoadRequestedInsideAFrameHappensAtItsEnd) {
  engine.RegisterScene(0, "a", [](Engine& e) { e.CreateObject("a"); });
  engine.RegisterScene(1, "b", [](Engine& e) { e.CreateObject("b"); });
  engine.LoadScene(0);
  struct Loader : Component {
    bool stillOld = false;
    void Update() override {
      Engine::Current()->LoadScene(1);
      stillOld = Engine::Current()->Find("a") != nullptr;
    }
  };
  auto& l = engine.CreateObject("loader").AddComponent<Loader>();
  // The loader belongs to the old scene and goes away with it. After the frames only this Ref may
  // be asked about it, as the plain reference no longer names a live object.
  Ref<Loader> lr(l);
  Frame();
  Frame();
  EXPECT_FALSE(lr);
  EXPECT_EQ(engine.sceneIndex(), 1);
  EXPECT_NE(engine.Find("b"), nullptr);
  EXPECT_EQ(engine.Find("a"), nullptr);
}

TEST_F(EngineTest, InspectorReadsWritesAndCallsByName) {
  auto& go = engine.CreateObject("c");
  auto& c = go.AddComponent<Counter>();
  const TypeInfo* t = TypeInfo::Find("Counter");
  ASSERT_NE(t, nullptr);
  const FieldInfo* f = t->field("updates");
  ASSERT_NE(f, nullptr);
  // set reports whether the value fits the field's type: an int is stored, a string is refused,
  // and an object handle becomes a Ref. An unknown field name gives a null FieldInfo.
  EXPECT_TRUE(f->set(&c, Value(7)));
  EXPECT_EQ(c.updates, 7);
  EXPECT_EQ(std::get<int>(f->get(&c)), 7);
  EXPECT_FALSE(f->set(&c, Value(std::string("seven")))) << "a text does not become an int";
  const FieldInfo* target = t->field("target");
  EXPECT_TRUE(target->set(&c, ObjectValue{go.handle()}));
  EXPECT_EQ(c.target.get(), &go);
  EXPECT_EQ(t->field("nope"), nullptr);
}

}  // namespace

namespace {
// A handler called from outside a frame (a click from the sim or the window) may destroy its own
// object or load a scene; inside a DeferScope both wait until the scope closes.
TEST_F(EngineTest, DeferScopeHoldsDestroysAndLoadsUntilItCloses) {
  engine.RegisterScene(0, "a", [](Engine& e) { e.CreateObject("a"); });
  engine.RegisterScene(1, "b", [](Engine& e) { e.CreateObject("b"); });
  engine.LoadScene(0);
  struct SelfDestruct : Component {
    bool stillHere = false;
    void OnClick() {
      Engine::Current()->Destroy(gameObject());
      Engine::Current()->LoadScene(1);
      stillHere = gameObject().name == "button" && Engine::Current()->Find("a") != nullptr;
    }
  };
  auto& s = engine.CreateObject("button").AddComponent<SelfDestruct>();
  Ref<SelfDestruct> ref(s);
  {
    Engine::DeferScope scope(engine);
    // Called straight from the test, outside Tick, so without the open scope both the destroy and
    // the load would happen in the middle of the handler, and its next line would use a freed
    // object.
    s.OnClick();
    EXPECT_TRUE(s.stillHere) << "the handler kept its object and scene while it ran";
    EXPECT_TRUE(ref) << "still alive while the scope is open";
    EXPECT_EQ(engine.sceneIndex(), 0);
  }
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.sceneIndex(), 1);
  EXPECT_NE(engine.Find("b"), nullptr);
}
}  // namespace

namespace {
// Destroying another object from OnDestroy between frames must not free the tree being walked.
TEST_F(EngineTest, DestroyFromOnDestroyBetweenFramesIsSafe) {
  struct Chain : Component {
    Ref<GameObject> next;
    void OnDestroy() override {
      // Asks for the next destroy before logging its own line. The expected order a, b, c
      // therefore shows that a nested destroy waits until the running hook has returned, or b
      // would be logged first.
      if (next) Engine::Current()->Destroy(*next);
      Trace(name() + ".OnDestroy");
    }
  };
  auto& a = engine.CreateObject("a");
  auto& b = a.CreateChild("b");
  auto& c = engine.CreateObject("c");
  // Here b is doomed twice, as a child of a and through this reference, yet its OnDestroy must be
  // logged only once.
  a.AddComponent<Chain>().next = Ref<GameObject>(b);
  b.AddComponent<Chain>().next = Ref<GameObject>(c);
  c.AddComponent<Chain>();
  Ref<GameObject> ra(a), rc(c);
  engine.Destroy(a);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDestroy", "b.OnDestroy", "c.OnDestroy"}));
}
}  // namespace

namespace {
TEST_F(EngineTest, AnObjectWithoutComponentsIsFreedWhenDestroyed) {
  auto& bare = engine.CreateObject("bare");
  Ref<GameObject> ref(bare);
  // Read after the object is created, so it counts the bare one, and destroying it between frames
  // must lower the count by exactly one.
  const std::size_t before = engine.objectCount();
  engine.Destroy(bare);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.objectCount(), before - 1);
}
}  // namespace
