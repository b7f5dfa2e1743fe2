// The scenario commands that store values, wait for conditions, reach into records and move, touch
// and aim at objects, against a small scene of their own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/GameManager.h"
#include "platform/core/Device.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"
#include "scenario/Console.h"
#include "scenario/GameHost.h"
#include "scenario/Runner.h"
#include "scenario/TempDir.h"

// Records as the game keeps them: a list of items, each with a nested status and a list inside.
struct LangStatus {
  bool done = false;
  int tries = 0;
};
struct LangPart {
  int weight = 0;
};
// BuildScene fills this by brace lists, so member order counts: {"rifle", 80, {false, 2}, {}} is
// name, price, status with two tries, and no parts. Moving a member changes what those lists mean.
struct LangItem {
  std::string name;
  int price = 0;
  LangStatus status;
  std::vector<LangPart> parts;
};
// The string given for each field is the name a script path uses, so status.tries resolves through
// this table and not through the C++ member name.
inline void Reflect(eng::RecordReflector<LangStatus>& r) {
  r.field("done", &LangStatus::done).field("tries", &LangStatus::tries);
}
inline void Reflect(eng::RecordReflector<LangPart>& r) { r.field("weight", &LangPart::weight); }
// Error messages list the fields in the order registered here; one test expects exactly "name,
// price, status, parts". status and parts lead on to records that have their own Reflect overload.
inline void Reflect(eng::RecordReflector<LangItem>& r) {
  r.field("name", &LangItem::name).field("price", &LangItem::price).field("status", &LangItem::status).field("parts", &LangItem::parts);
}

namespace {

// Stands in for a game component: its fields and operations are reached by scripts through
// Reflect, while its hooks count or record what the engine delivered.
class LangShop : public eng::Component {
 public:
  std::vector<LangItem> items;
  int cash = 100;
  float timer = 0.f;
  // LangVisitor appends to this same list through a pointer, which is what makes the order between
  // the two sides visible. It is not registered in Reflect, so tests read it through shop().
  std::vector<std::string> heard;  // hooks in the order they ran
  int pauses = 0, resumes = 0;

  void Update() override { timer += eng::Time::deltaTime(); }
  // All refusals come before the first change, so a failed purchase leaves cash and status alone.
  // A price equal to the cash is accepted. An item already marked done can be bought again: with
  // 100 in cash, buying item 0 twice leaves 70 and then 40.
  bool Buy(int i) {
    if (i < 0 || i >= static_cast<int>(items.size()) || cash < items[i].price) return false;
    cash -= items[i].price;
    items[i].status.done = true;
    return true;
  }
  // Unlike Buy, which answers false, a bad index here throws std::out_of_range from at().
  int Price(int i) const { return items.at(i).price; }
  // The conditional yields the member itself, not a copy, so the increment lands on pauses or
  // resumes.
  void OnApplicationPause(bool paused) override { ++(paused ? pauses : resumes); }
  void OnTriggerEnter(eng::Collider& other) override { heard.push_back("zone enter " + other.gameObject().name); }
  void OnTriggerExit(eng::Collider& other) override { heard.push_back("zone exit " + other.gameObject().name); }

  // Fields can be read and set by path; the two op entries are what scripts run with call and
  // expect-call. The return type matters there, as Buy is compared with true and Price with a
  // number.
  static void Reflect(eng::Reflector<LangShop>& r) {
    r.field("items", &LangShop::items)
        .field("cash", &LangShop::cash)
        .field("timer", &LangShop::timer)
        .field("pauses", &LangShop::pauses)
        .field("resumes", &LangShop::resumes)
        .op("Buy", &LangShop::Buy)
        .op("Price", &LangShop::Price);
  }
};

// On the object that walks into the zone.
class LangVisitor : public eng::Component {
 public:
  // Borrowed from the shop and dereferenced unchecked by both hooks, so it must be set before a
  // trigger arrives, and the shop must still exist whenever one does.
  std::vector<std::string>* heard = nullptr;
  void OnTriggerEnter(eng::Collider& other) override { heard->push_back("visitor enter " + other.gameObject().name); }
  void OnTriggerExit(eng::Collider& other) override { heard->push_back("visitor exit " + other.gameObject().name); }
};

// Shop [LangShop, BoxCollider trigger]  ── 0 Sign [Image red] ── 0 Lamp
// Crate [BoxCollider, Rigidbody, LangVisitor]
// Wall [BoxCollider solid], Post [LangVisitor, Image] (two components)
void BuildScene(eng::Engine& e) {
  auto& shopObject = e.CreateObject("Shop");
  auto& shop = shopObject.AddComponent<LangShop>();
  // The tests' arithmetic depends on these numbers: prices 30, 80 and 45 against 100 in cash,
  // three items, and two parts weighing 1 and 2 on the first item only.
  shop.items = {{"knife", 30, {}, {{1}, {2}}}, {"rifle", 80, {false, 2}, {}}, {"tent", 45, {}, {}}};
  shopObject.AddComponent<eng::BoxCollider>().SetIsTrigger(true);
  auto& sign = shopObject.CreateChild("Sign");
  // Stored as fractions from 0 to 1 but read by scripts in steps of 255, so this red is
  // rgba(255,0,0,255).
  sign.AddComponent<eng::Image>().color = glm::vec4(1.f, 0.f, 0.f, 1.f);
  sign.CreateChild("Lamp");
  auto& crate = e.CreateObject("Crate");
  crate.transform().SetPosition({0.f, 5.f, 0.f});
  // Without gravity the body keeps the height it is given, which the place test relies on when it
  // runs three frames and still expects y to be 1.
  crate.AddComponent<eng::Rigidbody>().useGravity = false;
  crate.AddComponent<eng::BoxCollider>();
  crate.AddComponent<LangVisitor>().heard = &shop.heard;
  // A single component lets a script write :enabled without naming a type. The box is left solid
  // so that trigger-enter has something to refuse.
  e.CreateObject("Wall").AddComponent<eng::BoxCollider>();
  // Two components make a bare :enabled ambiguous, and having no collider makes this the object
  // that trigger-enter cannot use.
  auto& post = e.CreateObject("Post");
  post.AddComponent<LangVisitor>().heard = &shop.heard;
  post.AddComponent<eng::Image>();
}

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::SetEchoToStderr(false);
    scenario::HostOptions o;
    o.dataDir = dir.path();
    o.registerScenes = [](eng::Engine& e) {
      e.RegisterScene(0, "menu", [](eng::Engine& en) { en.CreateObject("Menu"); });
      e.RegisterScene(1, "gameplay", BuildScene);
    };
    host = scenario::GameHost::Create(o);
    // A fatal failure in SetUp makes gtest skip the test body, so tests may use host unchecked.
    // TearDown still runs, and it does not touch host.
    ASSERT_TRUE(host);
  }
  void TearDown() override {
    eng::log::SetEchoToStderr(true);
    // Device settings are static and outlive the host. The device test turns the internet off and
    // fakes 512 of memory, so both are put back here; nullopt drops the override.
    eng::Device::SetInternetReachable(true);
    eng::Device::OverrideSystemMemorySize(std::nullopt);
  }

  // Parses and runs a script on the fixture's one host with a new Runner. Engine state carries
  // over between calls in a test, so a script without "start" continues from where the last one
  // ended.
  scenario::RunResult Run(const std::string& text) {
    auto parsed = scenario::ParseScript(text, "lang.scn");
    // ASSERT macros cannot be used in a function that returns a value. The message is built only
    // when the check fails, so error is dereferenced only when it is set.
    EXPECT_FALSE(parsed.error) << parsed.error->ToString();
    // The streams hold the output of the latest run alone, so a test has to check them before it
    // calls Run again.
    out.str("");
    err.str("");
    scenario::Runner runner(*host, logs, scenario::RunOptions{60, &out, &err});
    return runner.Run(parsed.script);
  }

  // Looks the shop up on each call, because "start" builds the scene afresh and a reference kept
  // from before would no longer be the current shop. Call it only once the gameplay scene is
  // loaded, since the result is dereferenced unchecked.
  LangShop& shop() { return *host->engine().FindObjectOfType<LangShop>(); }

  // Members are destroyed in reverse order, so the host goes before the directory it keeps its
  // data in and before the log capture.
  testutil::TempDir dir{"trailmoor-lang"};
  eng::LogCapture logs;
  std::unique_ptr<scenario::GameHost> host;
  std::ostringstream out, err;
};

TEST_F(LanguageTest, RecordsThroughListsReadAndWrite) {
  // A path that ends on a list reads as its length, hence items == 3 and parts == 2, while an
  // index leads into one record. The writes are checked again from C++ to show they reached the
  // real objects.
  const auto r = Run(
      "start\n"
      "expect LangShop.items == 3\n"
      "expect LangShop.items[1].name == \"rifle\"\n"
      "expect LangShop.items[1].status.tries == 2\n"
      "expect LangShop.items[0].parts == 2\n"
      "expect LangShop.items[0].parts[1].weight == 2\n"
      "set-field LangShop.items[2].price 5\n"
      "set-field LangShop.items[0].status.done true\n"
      "set-field LangShop.items[0].parts[0].weight 9\n"
      "expect LangShop.items[2].price == 5\n");
  EXPECT_EQ(r.failed, 0) << out.str();
  // failed counts expectations that did not hold; the exit code is 0 for a good run, 1 when
  // something failed and 2 when a bad line stopped the run. Checking it too rules out a script
  // that ended early.
  EXPECT_EQ(r.exitCode(), 0) << err.str();
  EXPECT_EQ(shop().items[2].price, 5);
  EXPECT_TRUE(shop().items[0].status.done);
  EXPECT_EQ(shop().items[0].parts[0].weight, 9);
  EXPECT_FALSE(shop().items[1].status.done);
}

// Each of these stops the run with the reason, and changes nothing.
TEST_F(LanguageTest, BadRecordPathsStopTheRunWithTheReason) {
  // Each error is a fragment searched for in the error stream, so it need not be the whole
  // message.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"expect LangShop.items[3].price == 1", "index 3 is out of range in 'LangShop.items[3].price': the list has 3 elements"},
      {"expect LangShop.items[0].cost == 1", "record 'LangItem' has no field 'cost'"},
      {"expect LangShop.items[0].parts[2].weight == 1", "index 2 is out of range"},
      {"expect LangShop.items[0] == 1", "is a record; name one of its fields (name, price, status, parts)"},
      {"expect LangShop.items[0].status == 1", "is a record; name one of its fields (done, tries)"},
      {"expect LangShop.items.price == 1", "is a list: give an index"},
      {"expect LangShop.items[0].price[1] == 1", "'price' is not a list of records"},
      {"expect LangShop.cash.x == 1", "holds no records"},
      {"set-field LangShop.items[0].price \"free\"", "takes int values, not string \"free\""},
      {"set-field LangShop.items[0].parts 3", "is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = Run(std::string("start\n") + c.line + "\n");
    EXPECT_EQ(r.exitCode(), 2);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
  }
  EXPECT_EQ(shop().items[0].price, 30);
}

TEST_F(LanguageTest, ProcessWideObjectsAreFields) {
  // 0.5 and 0.75 are exact in binary, so the == in the script is not upset by float rounding. The
  // script has no "start": the instance exists without a loaded scene.
  GameManager::Instance().soundvalue = 0.5f;
  const auto r = Run(
      "expect GameManager.soundvalue == 0.5\n"
      "set-field GameManager.musicvalue 0.75\n"
      "expect GameManager.musicvalue == 0.75\n");
  EXPECT_EQ(r.exitCode(), 0) << out.str() << err.str();
  EXPECT_FLOAT_EQ(GameManager::Instance().musicvalue, 0.75f);
  // The instance is shared by the whole process, so the script's 0.75 is replaced here and does
  // not reach later tests.
  GameManager::Instance().musicvalue = 0.2f;
  EXPECT_EQ(Run("expect GameManager.volume == 1\n").exitCode(), 2);
  EXPECT_NE(err.str().find("has no field 'volume'"), std::string::npos) << err.str();
}

// "Paid exactly once", whatever the price: the stored value and an offset from it.
TEST_F(LanguageTest, LetStoresAValueThatLaterExpectationsCompareWith) {
  // A failed expectation does not stop the run, so all thirteen lines execute. Cash goes from 100
  // to 70 by call and to 40 by the first expect-call of Buy, which really performs the purchase.
  const auto r = Run(
      "start\n"
      "let cash LangShop.cash\n"
      "let price LangShop.items[0].price\n"
      "call LangShop.Buy 0\n"
      "expect LangShop.cash == $cash - 30\n"     // ok
      "expect LangShop.cash == $cash\n"          // FAIL
      "expect LangShop.cash < $cash + 0.5\n"     // ok: a float offset
      "let name LangShop.items[0].name\n"
      "expect LangShop.items[1].name != $name\n" // ok
      "expect-call LangShop.Price 0 == $price\n" // ok
      "expect-call LangShop.Buy 0 == true\n"     // ok: 70 left
      "expect-call LangShop.Buy 1 == true\n"     // FAIL: 40 left, costs 80
      "expect-call LangShop.Price 2 > 50\n");    // FAIL
  EXPECT_EQ(r.passed, 5) << out.str();
  EXPECT_EQ(r.failed, 3);
  // The number after FAIL is the script line, counted from "start" as 1, so adding a line to the
  // script shifts these texts.
  EXPECT_NE(out.str().find("FAIL 6: expect LangShop.cash == $cash (got 70)"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("FAIL 12: expect-call LangShop.Buy 1 == true (got false)"), std::string::npos);
  EXPECT_NE(out.str().find("FAIL 13: expect-call LangShop.Price 2 > 50 (got 45)"), std::string::npos);
  // 100 - 30 - 30; the refused purchase of the rifle took nothing.
  EXPECT_EQ(shop().cash, 40);
}

TEST_F(LanguageTest, AnOffsetOnAValueThatIsNotANumberStopsTheRun) {
  const auto r = Run("start\nlet name LangShop.items[0].name\nexpect LangShop.cash == $name + 1\n");
  EXPECT_EQ(r.exitCode(), 2);
  EXPECT_NE(err.str().find("lang.scn:3: '$name + 1': $name holds \"knife\", not a number"), std::string::npos) << err.str();
}

TEST_F(LanguageTest, WaitUntilRunsFramesUntilItHoldsOrTheTimeIsUp) {
  // The last number of wait-until is its limit in seconds. Each wait counts as one expectation, so
  // three waits and three expects give five passed and one failed. The 0.24 bound leaves room for
  // rounding in a sum of frame steps.
  const auto r = Run(
      "start\n"
      "wait-until LangShop.timer >= 0.5 2\n"
      "expect LangShop.timer < 0.55\n"        // stopped as soon as it held
      "let t LangShop.timer\n"
      "wait-until LangShop.cash == 100 3\n"   // holds already: no frame runs
      "expect LangShop.timer == $t\n"
      "wait-until LangShop.cash == 0 0.25\n"  // never holds
      "expect LangShop.timer > $t + 0.24\n");
  EXPECT_EQ(r.passed, 5) << out.str();
  EXPECT_EQ(r.failed, 1);
  EXPECT_NE(out.str().find("FAIL 7: wait-until LangShop.cash == 0 0.25 (got 100 after 0.25 s)"), std::string::npos)
      << out.str();
}

TEST_F(LanguageTest, ObjectStateProperties) {
  // Numbers after a slash are child indexes, so Shop/0/0 is the Lamp. Asking whether a missing
  // object exists gives false instead of stopping the run. Colours compare to a single step of
  // 255: 128 differs from 129.
  const auto r = Run(
      "start\n"
      "expect name:Shop:childCount == 1\n"
      "expect name:Shop/0:childCount == 1\n"
      "expect name:Shop/0/0:exists == true\n"
      "expect name:Shop/0/1:exists == false\n"     // an absent child
      "expect name:Nowhere:exists == false\n"
      "expect name:Shop:LangShop.enabled == true\n"
      "expect name:Shop:LangShop.cash == 100\n"
      "set-field name:Shop:BoxCollider.enabled false\n"
      "expect name:Shop:BoxCollider.enabled == false\n"
      "expect name:Wall:enabled == true\n"         // its only component
      "set-field name:Wall:enabled false\n"
      "expect name:Wall:BoxCollider.enabled == false\n"
      "set-field name:Crate:angle.y 90\n"
      "expect name:Crate:angle.y == 90\n"
      "expect name:Crate:yaw == 90\n"
      "set-field name:Crate:scale.z 2.5\n"
      "expect name:Crate:scale.z == 2.5\n"
      "expect name:Crate:scale.x == 1\n"
      "expect name:Shop/0:color == rgba(255,0,0,255)\n"
      "set-field name:Shop/0:color rgba(0,128,255,64)\n"
      "expect name:Shop/0:color == rgba(0,128,255,64)\n"
      "expect name:Shop/0:color != rgba(0,129,255,64)\n"
      "expect name:Shop/0:color == rgba(0,0,0,0)\n");  // FAIL, quoting the colour as scripts write it
  EXPECT_EQ(r.failed, 1) << out.str();
  EXPECT_NE(out.str().find("(got rgba(0,128,255,64))"), std::string::npos) << out.str();
  // One expectation fails on purpose, so the exit code cannot be 0; the absent error shows that
  // the script still ran to its end.
  EXPECT_FALSE(r.error) << err.str();
  EXPECT_FALSE(host->engine().Find("Wall")->GetComponent<eng::BoxCollider>()->enabled());
}

TEST_F(LanguageTest, BadObjectPropertiesStopTheRun) {
  // Rigidbody is a known type the Shop lacks, while Nothing is no type at all, and the messages
  // differ. yaw can only be read; angle.y is the writable form.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"expect name:Post:enabled == true", "has several components: name one, as :Type.enabled"},
      {"expect name:Shop:Rigidbody.enabled == true", "object 'Shop' has no Rigidbody"},
      {"expect name:Shop:Nothing.enabled == true", "unknown type 'Nothing'"},
      {"expect name:Shop:angle.w == 1", "unknown axis"},
      {"set-field name:Shop:yaw 3", "is read only"},
      {"set-field name:Shop:childCount 3", "is read only"},
      {"expect name:Shop/0/1:childCount == 0", "has no child 1"},
      {"expect LangShop.nothing:exists == true", "has no field 'nothing'"},  // a wrong name is still a mistake
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto r = Run(std::string("start\n") + c.line + "\n");
    EXPECT_EQ(r.exitCode(), 2);
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
  }
}

TEST_F(LanguageTest, PlaceMovesObjectsAndBodiesWithThem) {
  // The three numbers after the position are optional angles with yaw first, so 45 reads back as
  // yaw 45.
  const auto r = Run(
      "start\n"
      "place name:Wall 3 0 -2 45 0 0\n"
      "expect name:Wall:x == 3\n"
      "expect name:Wall:z == -2\n"
      "expect name:Wall:yaw == 45\n"
      "place name:Crate 10 1 10\n"
      "frames 3\n"  // the body stays where it was put instead of springing back
      "expect name:Crate:x == 10\n"
      "expect name:Crate:y == 1\n");
  EXPECT_EQ(r.failed, 0) << out.str();
  EXPECT_EQ(r.exitCode(), 0) << err.str();
}

TEST_F(LanguageTest, TriggersReachTheZoneAndTheObjectInThatOrder) {
  // Each hook receives the other side's collider, so the zone notes Crate and the visitor notes
  // Shop.
  const auto r = Run(
      "start\n"
      "trigger-enter name:Shop name:Crate\n"
      "trigger-exit name:Shop name:Crate\n");
  EXPECT_EQ(r.exitCode(), 0) << err.str();
  EXPECT_EQ(shop().heard, (std::vector<std::string>{"zone enter Crate", "visitor enter Shop", "zone exit Crate",
                                                    "visitor exit Shop"}));
  EXPECT_EQ(Run("start\ntrigger-enter name:Wall name:Crate\n").exitCode(), 2);
  EXPECT_NE(err.str().find("'name:Wall' is not a trigger"), std::string::npos) << err.str();
  EXPECT_EQ(Run("start\ntrigger-enter name:Shop name:Post\n").exitCode(), 2);
  EXPECT_NE(err.str().find("'name:Post' has no collider"), std::string::npos) << err.str();
  // Post carries a LangVisitor that would have written here, so the empty list shows the refused
  // command called no hook.
  EXPECT_TRUE(shop().heard.empty());
  // Out of the physics world: no contact, and the line fails.
  const auto off = Run(
      "start\n"
      "set-field name:Shop:BoxCollider.enabled false\n"
      "trigger-enter name:Shop name:Crate\n"
      "set-field name:Shop:BoxCollider.enabled true\n"
      "trigger-enter name:Shop name:Crate\n");
  // A disabled collider is a failed line, exit code 1, and not a mistake in the script, so the run
  // goes on to enable it and trigger again.
  EXPECT_EQ(off.exitCode(), 1);
  EXPECT_EQ(off.failed, 1) << out.str();
  EXPECT_NE(out.str().find("FAIL 3: trigger-enter name:Shop name:Crate ('name:Shop' is not in the physics world"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(shop().heard, (std::vector<std::string>{"zone enter Crate", "visitor enter Shop"}));
}

TEST_F(LanguageTest, LogCountsAndClearAndStoredTypes) {
  // The capture has been listening since the fixture was constructed, so lines logged before the
  // script are counted. Errors must be exactly one, while debug lines only need a minimum.
  eng::log::Error("before the run");
  eng::log::Debug("a debug line");
  const auto r = Run(
      "expect log.error:count == 1\n"
      "expect log.debug:count >= 1\n"
      "log clear\n"
      "expect log.error:count == 0\n"
      "expect log.debug:count == 0\n"
      "expect log.error == \"\"\n"
      "set k int 3\n"
      "set f float 1\n"
      "set s string \"x\"\n"
      "expect pref.k:type == \"int\"\n"
      "expect pref.f:type == \"float\"\n"
      "expect pref.s:type == \"string\"\n"
      "expect pref.none:type == absent\n");
  EXPECT_EQ(r.failed, 0) << out.str();
  EXPECT_EQ(r.exitCode(), 0) << err.str();
  // Cleared for the script only: the capture keeps every line.
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "before the run"));
}

TEST_F(LanguageTest, DeviceAndApplicationCommands) {
  const auto r = Run(
      "start\n"
      "device internet off\n"
      "device memory 512\n"
      "app pause\n"
      "expect LangShop.pauses == 1\n"
      "app resume\n"
      "expect LangShop.resumes == 1\n");
  EXPECT_EQ(r.failed, 0) << out.str();
  EXPECT_EQ(r.exitCode(), 0) << err.str();
  EXPECT_FALSE(eng::Device::IsInternetReachable());
  EXPECT_EQ(eng::Device::SystemMemorySize(), 512);
  EXPECT_FALSE(host->engine().applicationPaused());
  // With no "start", this acts on the application the previous script already resumed, which is
  // why the command is refused.
  EXPECT_EQ(Run("app resume\n").exitCode(), 2);
  EXPECT_NE(err.str().find("the application is not paused"), std::string::npos) << err.str();
}

// The console keeps what `let` stored from one line to the next, and says when it has none.
TEST_F(LanguageTest, TheConsoleRunsTheNewCommands) {
  // One console serves the whole test, since the variables live in it between lines.
  scenario::Console console(*host, logs);
  const auto run = [&](const char* line) { return console.Execute(line); };
  ASSERT_TRUE(run("start").ok);
  EXPECT_FALSE(run("expect LangShop.cash == $cash").ok);
  EXPECT_NE(run("expect LangShop.cash == $cash").lines.back().find("no variable 'cash'"), std::string::npos);
  EXPECT_TRUE(run("let cash LangShop.cash").ok);
  EXPECT_TRUE(run("call LangShop.Buy 2").ok);
  // Item 2 costs 45, so the cash is now 55 against the stored 100.
  EXPECT_TRUE(run("expect LangShop.cash == $cash - 45").ok);
  EXPECT_TRUE(run("wait-until LangShop.timer > 0.1 1").ok);
  // A path without a command prints its value. It reads true because the purchase above marked
  // item 2 as done.
  const auto read = run("LangShop.items[2].status.done");
  // Fatal, because the next line indexes the result.
  ASSERT_EQ(read.lines.size(), 1u);
  EXPECT_EQ(read.lines[0], "LangShop.items[2].status.done = true");
  EXPECT_EQ(run("name:Shop/0/3:exists").lines.at(0), "name:Shop/0/3:exists = false");
}

}  // namespace
