// The scenario runner against a small scene of its own: names, commands, expectations, errors,
// and the GameHost that holds a run together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scenario/TempDir.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "scenario/GameHost.h"
#include "scenario/Runner.h"
#include "scenario/StateHash.h"

namespace {
namespace fs = std::filesystem;

// Each test gets its own folder, named after it.
class TempDir : public testutil::TempDir {
 public:
  TempDir() : testutil::TempDir("trailmoor-runner") {}
};

// The test scene's manager: a field of each kind, object references, a list, and operations.
class ScnProbe : public eng::Component {
 public:
  float speed = 1.5f;
  int count = 0;
  bool flag = false;
  std::string label = "start";
  // BuildGameplay sets panel and hidden but leaves nothing empty, so that scripts have a reference
  // that reads as absent.
  eng::Ref<eng::GameObject> panel, hidden, nothing;
  std::vector<eng::Ref<eng::GameObject>> items;
  // Counts the frames this instance has lived through; the wait test compares it with the engine's
  // own frame count.
  int updates = 0;
  // -1 marks that Start has not run. Game time is not negative, so a script can prove the hook ran
  // with `startedAt >= 0`.
  double startedAt = -1.0;
  // Being static, it outlives scenes and hosts and can be read with no probe in the scene. A test
  // that changes it would affect the next one if SetUp did not put 7 back.
  static inline int shared = 7;

  void Start() override { startedAt = eng::Time::time(); }
  void Update() override { ++updates; }
  void Add(int n) { count += n; }
  void Rename(std::string s) { label = std::move(s); }
  void Fail(std::string s) { eng::log::Error(s); }
  void Trace(std::string s) { eng::log::Debug(s); }
  void Freeze() { eng::Time::SetTimeScale(0.f); }
  // Lets the game itself end a run from inside a `call` step, as opposed to the script's own
  // `quit`.
  void QuitGame() { gameObject().engine()->Quit(); }
  static void ResetShared() { shared = 0; }
  bool Accept(int n) { count += n; return n > 0; }  // an operation that can report failure
  void OnDestroy() override {
    // The count goes into the settings store because the probe's own fields vanish with it. A key
    // that was never set counts from 0, so the first destroyed probe leaves 1. The engine may have
    // no store, hence the check.
    if (auto* s = gameObject().engine()->settings()) s->SetInt("probeDestroyed", s->GetInt("probeDestroyed") + 1);
  }

  // These strings are the names that scripts use after `ScnProbe.`; a member missing from the list
  // is reported as an unknown field or operation. Static members are registered through the same
  // calls as instance members.
  static void Reflect(eng::Reflector<ScnProbe>& r) {
    r.field("speed", &ScnProbe::speed)
        .field("count", &ScnProbe::count)
        .field("flag", &ScnProbe::flag)
        .field("label", &ScnProbe::label)
        .field("panel", &ScnProbe::panel)
        .field("hidden", &ScnProbe::hidden)
        .field("nothing", &ScnProbe::nothing)
        .field("items", &ScnProbe::items)
        .field("updates", &ScnProbe::updates)
        .field("startedAt", &ScnProbe::startedAt)
        .field("shared", &ScnProbe::shared)
        .op("Add", &ScnProbe::Add)
        .op("Rename", &ScnProbe::Rename)
        .op("Fail", &ScnProbe::Fail)
        .op("Trace", &ScnProbe::Trace)
        .op("Freeze", &ScnProbe::Freeze)
        .op("QuitGame", &ScnProbe::QuitGame)
        .op("ResetShared", &ScnProbe::ResetShared)
        .op("Accept", &ScnProbe::Accept);
  }
};

// A second component type on the title, for `PATH:field` of any component.
class ScnBadge : public eng::Component {
 public:
  int level = 3;
  static void Reflect(eng::Reflector<ScnBadge>& r) { r.field("level", &ScnBadge::level); }
};

// Gameplay (1):  Manager [ScnProbe]
//                Panel ── 0 Title [Text "Hello", ScnBadge]
//                      └─ 1 Buttons ── 0 Ok [Button, Image fill 0.5, tag Usable]   (count += 1)
//                                   └─ 1 Locked [Button, not interactable]        (count += 100)
//                Hidden [Button], inactive                                          (count += 1000)
// Menu (0):      Menu
void BuildGameplay(eng::Engine& e) {
  // The order of creation matters below: children are numbered as they are added, and the scripts
  // address them by number. `ScnProbe.panel/1/0` goes from Panel to its child 1, Buttons, and from
  // there to child 0, Ok.
  auto& probe = e.CreateObject("Manager").AddComponent<ScnProbe>();
  auto& panel = e.CreateObject("Panel");
  auto& title = panel.CreateChild("Title");
  title.AddComponent<eng::Text>().text = "Hello";
  title.AddComponent<ScnBadge>();
  auto& buttons = panel.CreateChild("Buttons");
  auto& ok = buttons.CreateChild("Ok");
  ok.tag = "Usable";
  ok.AddComponent<eng::Image>().fillAmount = 0.5f;
  auto& locked = buttons.CreateChild("Locked");
  auto& hidden = e.CreateObject("Hidden");
  // The listeners run long after this function has returned, so they capture a copy of this handle
  // and not the local reference.
  eng::Ref<ScnProbe> self(probe);
  ok.AddComponent<eng::Button>().AddListener([self] { self->count += 1; });
  auto& lockedButton = locked.AddComponent<eng::Button>();
  // The three listeners add 1, 100 and 1000, so the value of count tells which button fired. A
  // count of 2 after a series of clicks means that Ok was pressed twice and the other two never.
  lockedButton.interactable = false;
  lockedButton.AddListener([self] { self->count += 100; });
  hidden.AddComponent<eng::Button>().AddListener([self] { self->count += 1000; });
  // From here on a `name:` lookup does not find the object, as it matches active objects only.
  // Scripts reach it through the probe's hidden field.
  hidden.SetActive(false);
  probe.panel = &panel;
  probe.hidden = &hidden;
  // Two elements, so index 2 is the first one out of range; the error test relies on that.
  probe.items = {&title, &buttons};
}

// The indices are what `scene.index` reports: `menu` loads 0, while `start` and `restart` load 1.
void RegisterTestScenes(eng::Engine& e) {
  e.RegisterScene(0, "menu", [](eng::Engine& en) { en.CreateObject("Menu"); });
  e.RegisterScene(1, "gameplay", BuildGameplay);
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScnProbe::shared = 7;
    // Many tests provoke error messages on purpose, so the echo is off while a test runs. The
    // lines still reach the LogCapture. TearDown turns the echo back on for the other tests in the
    // process.
    eng::log::SetEchoToStderr(false);
    host = NewHost();
    // A fatal check, because the tests dereference host without looking at it again.
    ASSERT_TRUE(host);
  }
  void TearDown() override { eng::log::SetEchoToStderr(true); }

  // Each host of one test opens the same data folder, so settings written by an earlier host are
  // there for the next. Callers reset the old host first, so that its last write is done before
  // the new one reads the store.
  std::unique_ptr<scenario::GameHost> NewHost() {
    scenario::HostOptions o;
    o.dataDir = dir.path();
    o.registerScenes = RegisterTestScenes;
    return scenario::GameHost::Create(o);
  }

  // Parses and runs `text`; the output and errors are kept in out / err.
  scenario::RunResult Run(const std::string& text, int fps = 60) {
    // The streamed message is evaluated only when the check fails, so parsed.error is dereferenced
    // only when it holds a value.
    auto parsed = scenario::ParseScript(text, "test.scn");
    EXPECT_FALSE(parsed.error) << parsed.error->ToString();
    // Only the text of the latest Run is kept, so a test that runs two scripts has to check the
    // first output before starting the second.
    out.str("");
    err.str("");
    // The runner is new for each call but the host is not: the loaded scene, the clock and the
    // settings carry over from one Run to the next within a test.
    scenario::Runner runner(*host, logs, scenario::RunOptions{fps, &out, &err});
    return runner.Run(parsed.script);
  }

  // The newline that ends the output adds no empty entry, so the last element is the summary line
  // and the ones before it are the step reports, in script order.
  std::vector<std::string> OutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  // Usable only while the gameplay scene is loaded, since the result of the search is dereferenced
  // unchecked. The reference dies with the scene, so it must not be kept across `restart`, `menu`
  // or a host reset.
  ScnProbe& probe() { return *host->engine().FindObjectOfType<ScnProbe>(); }

  // The order of these members matters. They are destroyed from the bottom up, so the host goes
  // before the folder it writes its settings to and before the log capture that was handed to the
  // runners.
  TempDir dir;
  eng::LogCapture logs;
  std::unique_ptr<scenario::GameHost> host;
  std::ostringstream out, err;
};

TEST_F(RunnerTest, ExpectationsReportEachLineAndTheSummary) {
  const auto r = Run(
      "start\n"
      "expect ScnProbe.speed == 1.5   # holds\n"
      "\n"
      "expect ScnProbe.label == \"other\"\n"
      "expect pref.nothing == 3\n");
  EXPECT_EQ(r.passed, 1);
  EXPECT_EQ(r.failed, 2);
  // A failed expectation does not stop the run and gives exit code 1; code 2 is kept for a step
  // that could not run at all.
  EXPECT_EQ(r.exitCode(), 1);
  EXPECT_EQ(out.str(),
            "ok 2: expect ScnProbe.speed == 1.5\n"
            "FAIL 4: expect ScnProbe.label == \"other\" (got \"start\")\n"
            "FAIL 5: expect pref.nothing == 3 (got absent)\n"
            "1 passed, 2 failed\n");
  // Failed expectations belong to the report in out. Only errors that stop the run are written to
  // err.
  EXPECT_EQ(err.str(), "");
}

TEST_F(RunnerTest, FieldsPathsAndPropertiesResolve) {
  // A subject is resolved from left to right. `ScnProbe.items[1]/0:fill` takes the active probe,
  // list element 1 (Buttons), its child 0 (Ok) and then the fill amount of the Image there, 0.5.
  // After the colon may stand a built-in property such as text, fill or active, or a reflected
  // field of a component on that object.
  const auto r = Run(
      "start\n"
      "expect ScnProbe.count == 0\n"
      "expect ScnProbe.flag == false\n"
      "expect ScnProbe.items == 2\n"                        // a list reads as its length
      "expect ScnProbe.items[0]:text == \"Hello\"\n"
      "expect ScnProbe.items[1]/0:fill == 0.5\n"
      "expect ScnProbe.panel/1/0:interactable == true\n"
      "expect ScnProbe.panel/1/1:interactable == false\n"
      "expect ScnProbe.panel/1/0:tag == \"Usable\"\n"
      "expect ScnProbe.panel/0:level == 3\n"               // a field of another component on the object
      "expect ScnProbe.panel/0:color != absent\n"          // Text colour when there is no Image
      "expect ScnProbe.hidden:active == false\n"
      "expect ScnProbe.panel:active == true\n"
      "expect ScnProbe.nothing == absent\n"
      "expect ScnProbe.panel != absent\n"
      "expect name:Title:text contains \"ell\"\n"
      "expect name:Buttons/1:interactable == false\n"
      "expect ScnProbe.shared == 7\n"
      "expect name:Manager:label == \"start\"\n");
  EXPECT_EQ(r.failed, 0) << out.str();
  // Checking the number of passes as well catches a run that ended early without a failure; there
  // are 18 expect lines above.
  EXPECT_EQ(r.passed, 18) << out.str() << err.str();
  EXPECT_FALSE(r.error) << err.str();
}

TEST_F(RunnerTest, SetFieldWritesFieldsAndProperties) {
  const auto r = Run(
      "start\n"
      "set-field ScnProbe.speed 3\n"  // an int literal into a float field
      "set-field ScnProbe.label \"two\\nlines\"\n"
      "set-field ScnProbe.flag true\n"
      "set-field ScnProbe.shared 11\n"
      "set-field ScnProbe.panel absent\n"
      "set-field name:Title:text \"Bye\"\n"
      "set-field name:Title:level 9\n"
      "set-field name:Ok:fill 0.25\n"
      "set-field name:Ok:tag \"Untagged\"\n"
      "set-field name:Locked:interactable true\n"
      "set-field name:Buttons:active false\n");
  // Fatal, because after a run that stopped early the lookups below could meet objects or values
  // that were never set.
  ASSERT_FALSE(r.error) << err.str();
  // The results are read directly from the objects and not with `expect`, so a fault in reading
  // cannot hide one in writing.
  ScnProbe& p = probe();
  EXPECT_FLOAT_EQ(p.speed, 3.f);
  // The script holds a backslash and an n, which the parser turns into one newline character.
  EXPECT_EQ(p.label, "two\nlines");
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(ScnProbe::shared, 11);
  // Writing absent cleared this reference, which is why the title and the buttons are reached
  // through items below.
  EXPECT_FALSE(p.panel);
  eng::GameObject& title = *p.items[0];
  EXPECT_EQ(title.GetComponent<eng::Text>()->text, "Bye");
  EXPECT_EQ(title.GetComponent<ScnBadge>()->level, 9);
  eng::GameObject& buttons = *p.items[1];
  EXPECT_FLOAT_EQ(buttons.child(0)->GetComponent<eng::Image>()->fillAmount, 0.25f);
  EXPECT_EQ(buttons.child(0)->tag, "Untagged");
  EXPECT_TRUE(buttons.child(1)->GetComponent<eng::Button>()->interactable);
  EXPECT_FALSE(buttons.activeSelf());
  // Ok was not switched off itself; it is inactive because its parent Buttons is.
  EXPECT_FALSE(buttons.child(0)->activeInHierarchy());
}

TEST_F(RunnerTest, CallRunsOperationsWithArguments) {
  // The count goes 0, 5, 7: the literal 2.0 is accepted for an int parameter because it has no
  // fraction, while 1.5 is an error, as the test of stopped runs shows.
  const auto r = Run(
      "start\n"
      "call ScnProbe.Add 5\n"
      "call ScnProbe.Add 2.0\n"  // a whole float converts to an int parameter
      "call ScnProbe.Rename \"renamed\"\n"
      "call ScnProbe.ResetShared\n"
      "expect ScnProbe.count == 7\n"
      "expect ScnProbe.label == \"renamed\"\n"
      "expect ScnProbe.shared == 0\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.passed, 3) << out.str();
}

// An operation that returns false did not do what the script asked: a failed step, printed like a
// failed expectation, and the run goes on. True and void results print nothing.
TEST_F(RunnerTest, CallOfAnOperationThatReportsFailureFailsTheStep) {
  // The count goes to 2, stays at 2 when Accept 0 returns false, and reaches 3 with Add, which
  // proves that the run went on after the failed step.
  const auto r = Run(
      "start\n"
      "call ScnProbe.Accept 2\n"
      "call ScnProbe.Accept 0\n"
      "call ScnProbe.Add 1\n"
      "expect ScnProbe.count == 3\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.exitCode(), 1);
  // A failing call adds to the failed total, but a successful one does not add to the passed
  // total: the single pass comes from the expect line.
  EXPECT_EQ(out.str(),
            "FAIL 3: call ScnProbe.Accept 0 (returned false)\n"
            "ok 5: expect ScnProbe.count == 3\n"
            "1 passed, 1 failed\n");
}

// Report lines stay one line each: control bytes in the script's text or in the value read are
// escaped, and a long text is cut.
TEST_F(RunnerTest, ReportLinesAreOnePrintableLine) {
  // With 600 characters the step's text is far beyond the 200 bytes a report line quotes.
  const std::string longText(600, 'z');
  const auto r = Run(
      "start\n"
      "set-field ScnProbe.label \"\x1b[31mred\x07\"\n"
      "expect ScnProbe.label == \"\x1b[0m\"\n"
      "expect ScnProbe.label != \"" + longText + "\"\n");
  EXPECT_FALSE(r.error) << err.str();
  const auto lines = OutLines();
  // The set-field step reports nothing, so there are two expectations and the summary. The check
  // is fatal because the entries are indexed below.
  ASSERT_EQ(lines.size(), 3u) << out.str();
  EXPECT_EQ(lines[0], "FAIL 3: expect ScnProbe.label == \"\\x1b[0m\" (got \"\\x1b[31mred\\x07\")");
  // The text before the z's, from `expect` to the opening quote, is 26 bytes long. The 200 bytes
  // kept thus hold 174 of the z's, and the total given is 26 + 600 + 1 for the closing quote, or
  // 627 bytes.
  EXPECT_EQ(lines[1], "ok 4: " + std::string("expect ScnProbe.label != \"") + std::string(200 - 26, 'z') + "... (" +
                          std::to_string(26 + 600 + 1) + " bytes)");
}

TEST_F(RunnerTest, ClickPressesOnlyLiveInteractableButtons) {
  // An ignored click is neither a failure nor an error; the count is the only trace. Locked would
  // have added 100 and Hidden 1000. The last click goes through items because Ok, under an
  // inactive parent, is not found by name.
  const auto r = Run(
      "start\n"
      "click ScnProbe.panel/1/0\n"
      "click name:Ok\n"
      "click ScnProbe.panel/1/1\n"  // not interactable: ignored
      "click ScnProbe.hidden\n"     // inactive: ignored
      "expect ScnProbe.count == 2\n"
      "set-field name:Buttons:active false\n"
      "click ScnProbe.items[1]/0\n"  // inside an inactive parent: ignored
      "expect ScnProbe.count == 2\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.passed, 2) << out.str();
  EXPECT_EQ(r.failed, 0) << out.str();
}

TEST_F(RunnerTest, WaitsRunWholeFramesOfTheFrameRate) {
  // Seconds times frame rate, rounded to the nearest whole frame: 0.01 s at 60 fps is 0.6 and runs
  // one frame, 0.005 s is 0.3 and runs none.
  const struct {
    int fps;
    const char* wait;
    int frames;
  } cases[] = {
      {60, "wait 0.5", 30}, {60, "wait 0.01", 1},  {60, "wait 0.005", 0}, {30, "wait 1", 30},
      {60, "wait 2e-1", 12}, {50, "wait 0.1", 5}, {60, "frames 3", 3},    {60, "frames 0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait + std::string(" at fps ") + std::to_string(c.fps));
    // The old host must be gone before NewHost opens the same folder; a fresh one also restarts
    // the frame count and the game time at zero.
    host.reset();
    host = NewHost();
    const auto r = Run(std::string("start\n") + c.wait + "\n", c.fps);
    ASSERT_FALSE(r.error) << err.str();
    const auto& clock = host->engine().clock();
    // `start` runs one frame of its own.
    EXPECT_EQ(clock.frameCount, static_cast<std::uint64_t>(c.frames + 1));
    EXPECT_EQ(probe().updates, c.frames + 1);
    // Time advances in steps of 1/fps whatever the real speed: `wait 0.5` at 60 fps ends at 31/60
    // s. The tolerance allows for rounding in the summed steps.
    EXPECT_NEAR(clock.time, (c.frames + 1) / static_cast<double>(c.fps), 1e-9);
  }
}

TEST_F(RunnerTest, StartRunsTheStartHooksAndSceneCommandsSwitchScenes) {
  // The index is -1 until a scene is loaded. `restart` destroys the first probe, whose OnDestroy
  // sets the counter in the store to 1, and builds a new one with count 0. The `menu` step
  // destroys the second probe only after that counter was checked.
  const auto r = Run(
      "expect scene.index == -1\n"
      "start\n"
      "expect scene.index == 1\n"
      "expect ScnProbe.startedAt >= 0\n"
      "call ScnProbe.Add 4\n"
      "restart\n"
      "expect ScnProbe.count == 0\n"  // a fresh scene
      "expect pref.probeDestroyed == 1\n"
      "menu\n"
      "expect scene.index == 0\n"
      "expect name:Menu:active == true\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.failed, 0) << out.str();
  EXPECT_EQ(r.passed, 7);
}

TEST_F(RunnerTest, ComparisonsFollowTheirKinds) {
  // A mismatch of kinds, or an ordering against absent, makes the expectation fail but does not
  // stop the run. Numbers count as equal within 1e-4: 1.50005 is 0.00005 away from 1.5 and
  // matches, 1.5002 is 0.0002 away and does not. `!=` uses the same tolerance, so one of the two
  // holds for each number.
  const struct {
    const char* expect;
    bool holds;
  } cases[] = {
      {"ScnProbe.speed == 1.50005", true},   // within 1e-4
      {"ScnProbe.speed == 1.5002", false},
      {"ScnProbe.speed != 1.5002", true},
      {"ScnProbe.speed != 1.50005", false},
      {"ScnProbe.speed > 1", true},
      {"ScnProbe.speed <= 1.4", false},
      {"ScnProbe.count == 0.0", true},      // int against float, numerically
      {"ScnProbe.count < 0.5", true},
      {"ScnProbe.count >= 1", false},
      {"ScnProbe.count == false", false},   // a number is not a bool
      {"ScnProbe.flag == false", true},
      {"ScnProbe.flag != true", true},
      {"ScnProbe.flag == 0", false},        // a bool compares with true/false only
      {"ScnProbe.flag < 1", false},
      {"ScnProbe.label == \"start\"", true},
      {"ScnProbe.label contains \"tar\"", true},
      {"ScnProbe.label contains \"Start\"", false},
      {"ScnProbe.label == 0", false},
      {"ScnProbe.count contains \"0\"", false},
      {"pref.i == 3", true},                // stored int
      {"pref.i == 3.00001", true},
      {"pref.f == 2", true},                // stored float against an int
      {"pref.f > 1.99", true},
      {"pref.s == \"x\"", true},
      {"pref.s == 3", false},
      {"pref.none == absent", true},
      {"pref.none != absent", false},
      {"pref.none == 0", false},            // absent is not 0
      {"pref.none < 1", false},
      {"pref.i == absent", false},
      {"pref.i != absent", true},
      {"ScnProbe.nothing == absent", true},
      {"ScnProbe.panel == absent", false},
  };
  // The settings read by the pref cases, one of each stored type. The key none is left out on
  // purpose.
  std::string script = "start\nset i int 3\nset f float 2\nset s string \"x\"\n";
  for (const auto& c : cases) script += std::string("expect ") + c.expect + "\n";
  const auto r = Run(script);
  ASSERT_FALSE(r.error) << err.str();
  const auto lines = OutLines();
  // `start` and `set` print nothing, so report line i belongs to case i and the extra line is the
  // summary.
  ASSERT_EQ(lines.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string prefix = cases[i].holds ? "ok " : "FAIL ";
    EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix) << lines[i];
  }
}

TEST_F(RunnerTest, SubjectsOutsideTheScene) {
  {
    // The inner block closes both files before the script runs, so their contents are on disk when
    // they are read. The host exists since SetUp, so the analytics file is read during the run and
    // not at creation.
    std::ofstream(dir.path() / "save.dat") << "x";
    std::ofstream a(dir.path() / "analytics.jsonl");
    // Only the event name at the top level counts: the "Other" inside params is ignored, which
    // leaves one Other and two Level_Start. The empty line is skipped. The fourth line is logged
    // as an error with its number, and counting goes on with the fifth.
    a << "{\"event\":\"Level_Start\",\"params\":{\"event\":\"Other\"}}\n"
      << "{\"event\":\"Other\"}\n"
      << "\n"
      << "not json\n"
      << "{\"event\":\"Level_Start\"}\n";
  }
  const auto r = Run(
      "expect file.save.dat == exists\n"
      "expect file.missing.dat == absent\n"
      "expect file.missing.dat != exists\n"
      "expect event.Level_Start == 2\n"
      "expect event.Other == 1\n"
      "expect event.Never == 0\n"
      "expect log.error contains \"analytics.jsonl:4: not a JSON object\"\n"
      "start\n"
      "call ScnProbe.Fail \"disk on fire\"\n"
      "call ScnProbe.Trace \"tracing\"\n"
      "expect log.error contains \"disk on fire\"\n"
      "expect log.debug contains \"tracing\"\n"
      "expect log.debug contains \"disk on fire\"\n"
      "expect time.scale == 1\n"
      "call ScnProbe.Freeze\n"
      "expect time.scale == 0\n"
      "expect file.save.dat == absent\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.passed, 11) << out.str();
  EXPECT_EQ(r.failed, 2) << out.str();
  const auto lines = OutLines();
  ASSERT_EQ(lines.size(), 14u);
  // The debug log holds every debug line so far, the store's among them.
  EXPECT_EQ(lines[9].rfind("FAIL 13: expect log.debug contains \"disk on fire\" (got \"", 0), 0u) << lines[9];
  EXPECT_NE(lines[9].find("tracing"), std::string::npos) << lines[9];
  EXPECT_EQ(lines[12], "FAIL 17: expect file.save.dat == absent (got exists)");
}

TEST_F(RunnerTest, EventsCountZeroWithoutTheAnalyticsFile) {
  const auto r = Run("expect event.Anything == 0\n");
  EXPECT_EQ(r.passed, 1) << out.str();
}

TEST_F(RunnerTest, SettingsCommandsChangeTheStore) {
  // The second `set a` replaces both the type and the value of the first, so the key reads 4.
  // Deleting a key that was never set is not an error.
  const auto r = Run(
      "set a int 1\nset b float 2.5\nset c string \"three\"\nset a float 4\n"
      "expect pref.a == 4.0\nexpect pref.b == 2.5\nexpect pref.c == \"three\"\n"
      "delete b\ndelete never-set\nexpect pref.b == absent\n"
      "delete-all\nexpect pref.a == absent\nexpect pref.c == absent\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.passed, 6) << out.str();
  EXPECT_EQ(host->settings().Keys().size(), 0u);
}

TEST_F(RunnerTest, AStepThatCannotRunStopsTheRunWithItsLine) {
  // The names in a step are checked against the reflected types and the live scene when the step
  // runs, so these scripts parse and then stop. An empty reference shows the difference from a
  // failed comparison: `ScnProbe.nothing == absent` is a valid test, but following it to `:active`
  // is an error. The second column is a part of the message; the file and line in front are
  // checked separately.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"expect Nope.field == 1", "unknown type 'Nope'"},
      {"expect ScnProbe.nope == 1", "type 'ScnProbe' has no field 'nope'"},
      {"expect ScnProbe.items[2]:text == \"\"", "index 2 is out of range in 'ScnProbe.items[2]:text': the list has 2 elements"},
      {"expect ScnProbe.speed[0] == 1", "'ScnProbe.speed' is not a list"},
      {"expect ScnProbe.panel/5:active == true", "object 'Panel' has no child 5 (it has 2) in 'ScnProbe.panel/5:active'"},
      {"expect ScnProbe.speed/0:active == true", "'ScnProbe.speed' is not an object reference: it holds float 1.5"},
      {"expect ScnProbe.nothing:active == true", "'ScnProbe.nothing:active' refers to no object"},
      {"expect name:Nobody:active == true", "no active object named 'Nobody'"},
      {"expect name:Hidden:active == false", "no active object named 'Hidden'"},
      {"expect name:Title:fill == 1", "object 'Title' has no Image (for :fill)"},
      {"expect name:Title:nope == 1", "no component on object 'Title' has a field 'nope'"},
      {"set-field ScnProbe.count \"x\"", "'ScnProbe.count' takes int values, not string \"x\""},
      {"set-field ScnProbe.items 3", "'ScnProbe.items' is read-only"},
      {"set-field name:Title:text 5", ":text of object 'Title' takes a string, not int 5"},
      {"set-field name:Ok:active 2", ":active of object 'Ok' takes a bool"},
      {"call Nope.Do", "unknown type 'Nope'"},
      {"call ScnProbe.Nope", "type 'ScnProbe' has no operation 'Nope'"},
      {"call ScnProbe.Add", "'ScnProbe.Add' takes 1 argument(s) (int), got 0"},
      {"call ScnProbe.Add \"five\"", "'ScnProbe.Add': the arguments do not fit (int)"},
      {"call ScnProbe.Add 1.5", "the arguments do not fit (int)"},
      {"click name:Title", "object 'Title' (name:Title) has no Button"},
      {"click ScnProbe.speed", "is not an object reference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    host.reset();
    host = NewHost();
    const auto r = Run(std::string("start\nexpect pref.x == absent\n") + c.line + "\nexpect pref.x == absent\n");
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.exitCode(), 2);
    EXPECT_EQ(r.passed, 1) << "the run goes on after the error";
    EXPECT_EQ(err.str().rfind("test.scn:3: ", 0), 0u) << err.str();
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
    // The summary is printed even when an error ended the run.
    EXPECT_NE(out.str().find("1 passed, 0 failed\n"), std::string::npos) << out.str();
  }
}

TEST_F(RunnerTest, ATypeWithoutActiveInstanceCannotBeRead) {
  // The type is known but its object went with the gameplay scene. That is an error, not the value
  // absent, so it ends the run with code 2.
  const auto r = Run("start\nmenu\nexpect ScnProbe.count == 0\n");
  EXPECT_EQ(r.exitCode(), 2);
  EXPECT_EQ(err.str(), "test.scn:3: no active ScnProbe in the scene (for 'ScnProbe.count')\n");
}

TEST_F(RunnerTest, StaticFieldsAndOperationsNeedNoInstance) {
  // `menu` has destroyed the only probe, so these steps can succeed only if static members are
  // resolved through the type.
  const auto r = Run("start\nmenu\nset-field ScnProbe.shared 3\nexpect ScnProbe.shared == 3\ncall ScnProbe.ResetShared\n"
                     "expect ScnProbe.shared == 0\n");
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_EQ(r.passed, 2);
}

TEST_F(RunnerTest, QuitAndTheGameQuittingEndTheScenario) {
  // The last line would fail if it ran, because a is 1. Exit code 0 and an empty count show that
  // `quit` skips the rest, and the missing key b shows the same for the `set`.
  auto r = Run("set a int 1\nquit\nset b int 2\nexpect pref.a == 5\n");
  EXPECT_EQ(r.exitCode(), 0);
  EXPECT_EQ(out.str(), "0 passed, 0 failed\n");
  EXPECT_FALSE(host->settings().HasKey("b"));
  EXPECT_EQ(host->settings().DirtyCount(), 0u) << "quit writes the store";

  host.reset();
  host = NewHost();
  // The key a still holds 1 in the folder, so the first expect would pass if it were reached. Zero
  // passes mean that the run ends right after the call in which the game quits.
  r = Run("start\ncall ScnProbe.QuitGame\nexpect pref.a == 1\nwait 1\nexpect pref.a == 5\n");
  EXPECT_EQ(r.exitCode(), 0);
  EXPECT_EQ(out.str(), "0 passed, 0 failed\n");
}

TEST_F(RunnerTest, ExecuteRunsOneConsoleLine) {
  // Steps given one at a time act on the same host, so the second line finds the Panel that the
  // first one's scene created.
  scenario::Runner runner(*host, logs, scenario::RunOptions{60, &out, &err});
  auto line = scenario::ParseLine("start", 1);
  ASSERT_TRUE(line.command);
  std::string error;
  ASSERT_TRUE(runner.Execute(*line.command, &error)) << error;
  line = scenario::ParseLine("expect name:Panel/9:active == true", 2);
  // A line that is blank or bad has no command, so this must hold before the dereference.
  ASSERT_TRUE(line.command);
  EXPECT_FALSE(runner.Execute(*line.command, &error));
  // Execute returns the bare message; the file name and line number in front are added when a
  // whole script runs.
  EXPECT_EQ(error, "object 'Panel' has no child 9 (it has 2) in 'name:Panel/9:active'");
}

// ---------------------------------------------------------------- GameHost and the state hash

TEST_F(RunnerTest, HostWritesTheStoreOnShutdownAndAfterTheSceneIsTornDown) {
  Run("start\nset kept int 5\n");
  ASSERT_TRUE(host->Shutdown());
  EXPECT_EQ(host->settings().DirtyCount(), 0u);
  host.reset();  // the probe's OnDestroy writes a setting during the teardown
  // Opened only once the host is gone, so both values come from disk. kept was saved by Shutdown,
  // but probeDestroyed is set while the scene is torn down, so the store has to be written once
  // more after that.
  auto onDisk = eng::SettingsStore::Open(dir.path() / "settings.db");
  EXPECT_EQ(onDisk->GetInt("probeDestroyed"), 1);
  EXPECT_EQ(onDisk->GetInt("kept"), 5);
}

TEST_F(RunnerTest, HostRefusesADataFolderItCannotCreate) {
  std::ofstream(dir.path() / "file") << "x";
  scenario::HostOptions o;
  // A regular file stands where a folder is needed, so the path cannot be created whatever rights
  // the test runs with. Create answers with null and a logged error.
  o.dataDir = dir.path() / "file" / "sub";
  o.registerScenes = RegisterTestScenes;
  EXPECT_EQ(scenario::GameHost::Create(o), nullptr);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "cannot use the data folder"));
}

TEST_F(RunnerTest, HostSeedsTheGameRandomGenerator) {
  scenario::HostOptions o;
  o.registerScenes = RegisterTestScenes;
  o.seed = 99;
  TempDir a, b;
  o.dataDir = a.path();
  auto first = scenario::GameHost::Create(o);
  const std::uint64_t x = eng::Random::Next();
  first.reset();
  // Moves the generator on, so that the next host can give x again only by reseeding it and not by
  // chance of position.
  eng::Random::Next();
  o.dataDir = b.path();
  auto second = scenario::GameHost::Create(o);
  // x was the first draw after the first host was created, so this must be the first draw after
  // the second one.
  EXPECT_EQ(eng::Random::Next(), x);
}

TEST_F(RunnerTest, StateHashCoversSettingsNamesAndPlacement) {
  Run("start\nset a int 1\n");
  // Computes the hash from the live state on each call, so every check below sees the change made
  // just before it.
  const auto hashNow = [&] { return scenario::StateHash(host->engine(), host->settings()); };
  const std::uint64_t base = hashNow();
  EXPECT_EQ(hashNow(), base);
  EXPECT_EQ(scenario::HashText(base).size(), 16u);

  {
    TempDir other;
    scenario::HostOptions o;
    o.dataDir = other.path();
    o.registerScenes = RegisterTestScenes;
    auto twin = scenario::GameHost::Create(o);
    std::ostringstream sink;
    scenario::Runner runner(*twin, logs, scenario::RunOptions{60, &sink, &sink});
    // The same steps bring the twin to the same scene, frame and settings; only its folder
    // differs, and that must not enter the hash.
    runner.Run(scenario::ParseScript("start\nset a int 1\n", "twin.scn").script);
    EXPECT_EQ(scenario::StateHash(twin->engine(), twin->settings()), base) << "another data folder, the same state";
  }

  // Each change is undone and the hash compared with base again. This ties every difference to one
  // change and shows that the hash depends on the present state, not on the way to it.
  eng::GameObject& ok = *probe().items[1]->child(0);
  // A move of a thousandth of a unit has to show in the hash.
  ok.transform().SetLocalPosition({0.f, 0.001f, 0.f});
  EXPECT_NE(hashNow(), base);
  ok.transform().SetLocalPosition({0.f, 0.f, 0.f});
  EXPECT_EQ(hashNow(), base);
  ok.transform().SetLocalEulerAngles({0.f, 1.f, 0.f});
  EXPECT_NE(hashNow(), base);
  ok.transform().SetLocalEulerAngles({0.f, 0.f, 0.f});
  EXPECT_EQ(hashNow(), base);
  ok.name = "Okay";
  EXPECT_NE(hashNow(), base);
  ok.name = "Ok";
  EXPECT_EQ(hashNow(), base);
  host->settings().SetInt("a", 2);
  EXPECT_NE(hashNow(), base);
}

}  // namespace
