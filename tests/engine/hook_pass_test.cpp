// Which components a hook pass calls when hooks turn objects and components on and off, and
// activation work nested inside activation hooks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Engine.h"

using namespace eng;

namespace {

// Checks which components a hook pass reaches, and in what order, when hooks switch objects and
// components on or off while the pass is running. Small components log their hooks through Note
// into the fixture's vector, and tests arm them with actions that run from inside a hook. A first
// tick gets everyone started, then the action is armed, and the log of the following ticks is
// compared line by line. The rule behind most cases is that a change counts at once for components
// later in the pass, and from the next pass for those already behind it.
std::vector<std::string>* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

// Has no Start and no FixedUpdate, so its lines do not depend on how many fixed steps a frame
// happens to hold.
class Tracer : public Component {
 public:
  void Awake() override { Note(name() + ".Awake"); }
  void OnEnable() override { Note(name() + ".OnEnable"); }
  void Update() override { Note(name() + ".Update"); }
  void LateUpdate() override { Note(name() + ".LateUpdate"); }
  void OnDisable() override { Note(name() + ".OnDisable"); }
};

// Runs an action from one of its hooks when armed.
class Actor : public Component {
 public:
  // onUpdate is used up by the Update that runs it, while onEnable and onDisable stay armed and
  // run at each activation change.
  std::function<void()> onUpdate, onEnable, onDisable;
  void Update() override {
    // The action is taken out of the field before it is called, so it runs once, and an action
    // that arms a new one does not have it wiped afterwards.
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void OnEnable() override {
    // Logged before the action runs, so lines from nested activations appear after this one and
    // the log shows the nesting.
    Note(name() + ".Actor.OnEnable");
    if (onEnable) onEnable();
  }
  void OnDisable() override {
    Note(name() + ".Actor.OnDisable");
    if (onDisable) onDisable();
  }
};

class HookPassTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> Frame() {
    // Whatever was logged since the last frame is thrown away, so the returned copy holds the
    // lines of this tick alone.
    log.clear();
    engine.Tick(1.0 / 60.0);
    return log;
  }
  std::vector<std::string> log;
  Engine engine;
};

using Lines = std::vector<std::string>;

TEST_F(HookPassTest, ChangesMadeByAnEarlierHookDecideTheRestOfThePassAndTheNextFrames) {
  Actor& first = engine.CreateObject("first").AddComponent<Actor>();
  GameObject& b = engine.CreateObject("b");
  b.AddComponent<Tracer>();
  GameObject& c = engine.CreateObject("c");
  c.AddComponent<Tracer>();
  Tracer& d = engine.CreateObject("d").AddComponent<Tracer>();
  Tracer& e = engine.CreateObject("e").AddComponent<Tracer>();
  Frame();  // everyone starts
  // The two ways of being off, an inactive object and a disabled component, are both covered: b
  // takes the first and e the second.
  b.SetActive(false);
  e.SetEnabled(false);
  log.clear();
  Lines quiet = Frame();
  EXPECT_EQ(quiet, (Lines{"c.Update", "d.Update", "c.LateUpdate", "d.LateUpdate"}));

  // In one Update: b comes back, c goes, d is disabled, e is enabled. Those later in the pass
  // already follow the change, in this frame and the ones after.
  first.onUpdate = [&] {
    b.SetActive(true);
    c.SetActive(false);
    d.SetEnabled(false);
    e.SetEnabled(true);
  };
  EXPECT_EQ(Frame(), (Lines{"b.OnEnable", "c.OnDisable", "d.OnDisable", "e.OnEnable", "b.Update", "e.Update",
                            "b.LateUpdate", "e.LateUpdate"}));
  EXPECT_EQ(Frame(), (Lines{"b.Update", "e.Update", "b.LateUpdate", "e.LateUpdate"}));

  // A component turned off by a hook of one earlier in the same pass is skipped at once.
  first.onUpdate = [&] { b.SetActive(false); };
  EXPECT_EQ(Frame(), (Lines{"b.OnDisable", "e.Update", "e.LateUpdate"}));
}

// Logs its Start, Update and LateUpdate; runs `onUpdate` once from its next Update.
class Probe : public Component {
 public:
  std::function<void()> onUpdate;
  void Start() override { Note(name() + ".Start"); }
  void Update() override {
    // Logged ahead of the action, so a probe that switches itself off still shows the Update it
    // was in.
    Note(name() + ".Update");
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void LateUpdate() override { Note(name() + ".LateUpdate"); }
};

class EarlyProbe : public Probe {
 public:
  static constexpr int kExecutionOrder = -10;
};

// Four probes a, b, c and d made in that order and started, before each case acts.
struct Row {
  Engine& engine;
  GameObject* obj[4];
  Probe* probe[4];
  GameObject& operator[](char n) { return *obj[n - 'a']; }
  Probe& at(char n) { return *probe[n - 'a']; }
};

// A case leaves before or act null when it has nothing to do at that point, and the loop skips it.
// The field frame is the expected log of the second tick and next that of the third; the first
// tick's log is discarded.
struct OrderCase {
  const char* name;
  std::function<void(Row&)> before;  // ahead of the first frame
  std::function<void(Row&)> act;     // after it, between frames
  Lines frame, next;
};

TEST_F(HookPassTest, UpdatePassesKeepTheirOrderWhileHooksTurnThingsOnAndOff) {
  const Lines all{"a.Update", "b.Update", "c.Update", "d.Update",
                  "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"};
  const Lines early{"e.Update",     "a.Update",     "b.Update",     "c.Update",     "d.Update",
                    "e.LateUpdate", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"};
  const std::vector<OrderCase> cases = {
      {"creation order, lower execution order first",
       [](Row& r) { r.engine.CreateObject("e").AddComponent<EarlyProbe>(); }, nullptr, early, early},
      {"an object switched off and on again between frames keeps its place", nullptr,
       [](Row& r) {
         r['b'].SetActive(false);
         r.at('a').SetEnabled(false);
         r['b'].SetActive(true);
         r.at('a').SetEnabled(true);
       },
       all, all},
      {"made during an Update: Start on the next frame, before its first Update", nullptr,
       [](Row& r) { r.at('b').onUpdate = [&r] { r.engine.CreateObject("n").AddComponent<Probe>(); }; },
       all,
       {"n.Start", "a.Update", "b.Update", "c.Update", "d.Update", "n.Update", "a.LateUpdate", "b.LateUpdate",
        "c.LateUpdate", "d.LateUpdate", "n.LateUpdate"}},
      {"enabled during an Update before it ever started: Start on the next frame",
       [](Row& r) { r.engine.CreateObject("n").AddComponent<Probe>().SetEnabled(false); },
       [](Row& r) {
         // Find can reach n because only its component is disabled and the object itself is
         // active.
         r.at('b').onUpdate = [&r] { r.engine.Find("n")->GetComponent<Probe>()->SetEnabled(true); };
       },
       all,
       {"n.Start", "a.Update", "b.Update", "c.Update", "d.Update", "n.Update", "a.LateUpdate", "b.LateUpdate",
        "c.LateUpdate", "d.LateUpdate", "n.LateUpdate"}},
      {"enabled during an Update: those after it run in this pass, those before it from the next frame", nullptr,
       [](Row& r) {
         r.at('a').SetEnabled(false);
         r['d'].SetActive(false);
         // c runs between the two: d is still ahead and gets its Update in this pass, while the
         // turn of a has passed, so a gets only LateUpdate this frame.
         r.at('c').onUpdate = [&r] {
           r.at('a').SetEnabled(true);
           r['d'].SetActive(true);
         };
       },
       {"b.Update", "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "c.LateUpdate", "d.LateUpdate"}, all},
      {"turned off during an Update, ahead of the pass and behind it", nullptr,
       [](Row& r) {
         // a has already had its Update and loses only LateUpdate, while d is still to come and
         // loses both.
         r.at('c').onUpdate = [&r] {
           r['a'].SetActive(false);
           r.at('d').SetEnabled(false);
         };
       },
       {"a.Update", "b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"}, {"b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate"}},
      {"destroyed during an Update: runs out the frame and is gone after it", nullptr,
       [](Row& r) {
         r.at('b').onUpdate = [&r] {
           // One destroy takes the whole object c, the other only the probe on a. Both are held
           // until the frame ends, so this frame's log is complete and the next lacks both.
           r.engine.Destroy(r['c']);
           r.engine.Destroy(r.at('a'));
         };
       },
       all, {"b.Update", "d.Update", "b.LateUpdate", "d.LateUpdate"}},
      {"switched off and on again in the same Update: each still runs once", nullptr,
       [](Row& r) {
         r.at('b').onUpdate = [&r] {
           // Covers a probe already run, the one running now and one still to come. None may be
           // called twice or missed because it left the pass and came back.
           for (char n : {'a', 'b', 'd'}) {
             r[n].SetActive(false);
             r[n].SetActive(true);
           }
           r.at('c').SetEnabled(false);
           r.at('c').SetEnabled(true);
         };
       },
       all, all},
      {"a hook that turns itself off and an earlier one on: the pass goes on after it", nullptr,
       [](Row& r) {
         r['a'].SetActive(false);
         r.at('c').onUpdate = [&r] {
           // The running entry drops out while an earlier one comes in. The pass must still go on
           // with d, neither skipping it nor running anything again.
           r['c'].SetActive(false);
           r['a'].SetActive(true);
         };
       },
       {"b.Update", "c.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "d.LateUpdate"},
       {"a.Update", "b.Update", "d.Update", "a.LateUpdate", "b.LateUpdate", "d.LateUpdate"}},
  };
  for (const OrderCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Each case gets its own engine, so objects left by one cannot disturb the next. The fixture's
    // engine is not ticked here, and only its log is shared.
    Engine e;
    Row row{e, {}, {}};
    for (int i = 0; i < 4; ++i) {
      row.obj[i] = &e.CreateObject(std::string(1, char('a' + i)));
      row.probe[i] = &row.obj[i]->AddComponent<Probe>();
    }
    if (tc.before) tc.before(row);
    e.Tick(1.0 / 60.0);
    if (tc.act) tc.act(row);
    // Removes the Start lines of the first tick and anything logged while the case was being set
    // up.
    log.clear();
    e.Tick(1.0 / 60.0);
    EXPECT_EQ(log, tc.frame);
    log.clear();
    e.Tick(1.0 / 60.0);
    EXPECT_EQ(log, tc.next);
  }
}

TEST_F(HookPassTest, ActivationNestedInsideActivationHooksReachesEveryComponentOnce) {
  // x's first component turns y on from its OnEnable, y's turns z on; x's second component must
  // still hear of its own activation after the nested work has finished.
  GameObject& x = engine.CreateObject("x");
  GameObject& y = engine.CreateObject("y");
  GameObject& z = engine.CreateObject("z");
  // All three are switched off before they get components, so Awake is still owed to each and must
  // come with the first activation.
  x.SetActive(false);
  y.SetActive(false);
  z.SetActive(false);
  Actor& xa = x.AddComponent<Actor>();
  x.AddComponent<Tracer>();
  Actor& ya = y.AddComponent<Actor>();
  y.AddComponent<Tracer>();
  z.AddComponent<Tracer>();
  xa.onEnable = [&] { y.SetActive(true); };
  ya.onEnable = [&] { z.SetActive(true); };
  xa.onDisable = [&] { y.SetActive(false); };
  ya.onDisable = [&] { z.SetActive(false); };

  // Each component gets its Awake and OnEnable as a pair before the next one is handled. The Actor
  // on x therefore sets off all the work on y and z before the Tracer on x has even woken.
  x.SetActive(true);
  EXPECT_EQ(log, (Lines{"x.Actor.OnEnable", "y.Actor.OnEnable", "z.Awake", "z.OnEnable", "y.Awake", "y.OnEnable",
                        "x.Awake", "x.OnEnable"}));
  log.clear();
  x.SetActive(false);
  EXPECT_EQ(log, (Lines{"x.Actor.OnDisable", "y.Actor.OnDisable", "z.OnDisable", "y.OnDisable", "x.OnDisable"}));

  // Round again: the same again, with no Awake.
  log.clear();
  x.SetActive(true);
  EXPECT_EQ(log, (Lines{"x.Actor.OnEnable", "y.Actor.OnEnable", "z.OnEnable", "y.OnEnable", "x.OnEnable"}));
  EXPECT_TRUE(z.activeInHierarchy());
}

TEST_F(HookPassTest, DelayedCallsDueTogetherRunInTheOrderTheyWereMade) {
  Actor& owner = engine.CreateObject("owner").AddComponent<Actor>();
  log.clear();
  // Made first but due last, so it shows that the due time comes before the order of the calls.
  // The three at 0.05 s then show that ties keep the order in which they were made.
  owner.Invoke("late", 0.1f, [] { Note("late"); });
  owner.Invoke("first", 0.05f, [] { Note("first"); });
  owner.Invoke("second", 0.05f, [] { Note("second"); });
  owner.Invoke("third", 0.05f, [] { Note("third"); });
  // Ten ticks are about 0.17 s, enough to pass the longest delay of 0.1 s.
  for (int i = 0; i < 10; ++i) engine.Tick(1.0 / 60.0);
  const Lines calls(log.begin(), log.end());
  Lines only;
  for (const auto& s : calls) {
    // Hook lines contain a dot, as in "owner.Actor.OnEnable", and the names of the delayed calls
    // do not, so this keeps the delayed calls only.
    if (s.find('.') == std::string::npos) only.push_back(s);
  }
  EXPECT_EQ(only, (Lines{"first", "second", "third", "late"}));
}

}  // namespace
