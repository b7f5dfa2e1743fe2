// The game's main screens in a real window under Xvfb at 16:9, 4:3 and 21:9: each screen is
// photographed and its laid-out UI written out (the scenario command `layout`), and the rectangles
// that must not overlap are checked (the welcome-back banner and the low-fuel warning are brought
// up on the way, as a returning player low on fuel has them):
//   - with a full-screen panel open, nothing outside it is drawn over it (the hint strip and the
//     warnings included), and the blocks on the panel keep clear of each other;
//   - on the playing screen, the blocks of the HUD, the hint layer and the controls keep clear of
//     each other (the welcome-back banner and the pause button included);
//   - every block lies on the screen.
// A block is an element directly under a full-screen group (a layer, the HUD, a control panel) or
// under the open panel, when it holds a button, a text, a bar or an image that takes touches.
// Pointing hands and backdrops take no touches, hold no text, and lie over or under what they
// belong to by design.
//
// The screenshots stay in BUILD-DIR/layout-shots/ (or $TRAILMOOR_LAYOUT_SHOTS) to be looked at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/XvfbDisplay.h"
#include "platform/desktop/Png.h"

namespace {

namespace fs = std::filesystem;

struct Element {
  int index = 0, parent = -1;
  float x = 0, y = 0, w = 0, h = 0;
  std::string flags, sprite, path;
  bool has(char f) const { return flags.find(f) != std::string::npos; }
  bool shows() const { return has('I') || has('T'); }
};

struct Layout {
  std::vector<Element> elements;
  float width = 0, height = 0;  // of the (first) canvas

  static Layout Parse(const fs::path& file) {
    Layout l;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream row(line);
      Element e;
      std::string rect;
      std::getline(row, rect, '\t');
      e.index = std::stoi(rect);
      std::getline(row, rect, '\t');
      e.parent = std::stoi(rect);
      std::getline(row, rect, '\t');
      std::istringstream(rect) >> e.x >> e.y >> e.w >> e.h;
      std::getline(row, e.flags, '\t');
      std::getline(row, e.sprite, '\t');
      std::getline(row, e.path);
      if (e.parent < 0 && l.width == 0) {
        l.width = e.w;
        l.height = e.h;
      }
      l.elements.push_back(std::move(e));
    }
    return l;
  }

  const Element& at(int i) const { return elements[static_cast<std::size_t>(i)]; }
  bool FullScreen(const Element& e) const {
    return std::abs(e.x) < 1.f && std::abs(e.y) < 1.f && std::abs(e.w - width) < 1.f && std::abs(e.h - height) < 1.f;
  }
  // A full-screen element that shows nothing itself: a canvas, a layer, a panel of controls.
  bool Group(const Element& e) const { return FullScreen(e) && !e.has('I'); }
  bool Cover(const Element& e) const { return FullScreen(e) && e.has('I'); }
  bool Inside(int i, int ancestor) const {
    for (int p = i; p >= 0; p = at(p).parent) {
      if (p == ancestor) return true;
    }
    return false;
  }
  // Whether the element shows something (itself or under it) and holds a button, a text, a bar or
  // an image that takes touches. A touch area with nothing drawn on it (the gas pedal while the car
  // drives itself) is not seen, so it cannot be seen overlapping anything.
  bool Content(int i) const {
    bool shows = false, matters = false;
    for (std::size_t j = static_cast<std::size_t>(i); j < elements.size(); ++j) {
      if (j != static_cast<std::size_t>(i) && !Inside(static_cast<int>(j), i)) break;  // past its subtree
      const Element& e = elements[j];
      shows = shows || e.shows();
      matters = matters || e.has('B') || e.has('T') || e.has('F') || e.has('R');
    }
    return shows && matters;
  }
  // The outermost full-screen panel drawn last, or -1.
  int TopCover() const {
    int top = -1;
    for (const Element& e : elements) {
      if (!Cover(e)) continue;
      bool nested = false;
      for (int p = e.parent; p >= 0 && !nested; p = at(p).parent) nested = Cover(at(p));
      if (!nested) top = e.index;
    }
    return top;
  }
};

bool Intersect(const Element& a, const Element& b) {
  constexpr float slack = 0.5f;  // touching edges are fine
  return a.x + slack < b.x + b.w && b.x + slack < a.x + a.w && a.y + slack < b.y + b.h && b.y + slack < a.y + a.h;
}

// Every way the screen's layout breaks the rules, one line each.
std::vector<std::string> Problems(const Layout& l) {
  std::vector<std::string> out;
  const int cover = l.TopCover();
  std::vector<int> blocks;
  for (const Element& e : l.elements) {
    if (e.parent < 0 || l.FullScreen(e) || !l.Content(e.index)) continue;
    const Element& parent = l.at(e.parent);
    const bool underGroup = l.Group(parent) && (cover < 0 || l.Inside(e.index, cover));
    if (underGroup || e.parent == cover) blocks.push_back(e.index);
  }
  if (cover >= 0) {
    for (const Element& e : l.elements) {
      if (e.index > cover && e.shows() && !l.Inside(e.index, cover)) {
        out.push_back(e.path + " is drawn over the open panel " + l.at(cover).path);
      }
    }
  }
  // The tutorial's pointers (hands, edge arrows) sit inside what they point at, so the block rules
  // above do not see them: each must be wholly on the screen, and one hand at a time.
  int hands = 0;
  for (const Element& e : l.elements) {
    const bool hand = e.sprite == "icon_hand";
    if (!hand && e.sprite.rfind("arrow_", 0) != 0) continue;
    hands += hand ? 1 : 0;
    if (e.x < -0.5f || e.y < -0.5f || e.x + e.w > l.width + 0.5f || e.y + e.h > l.height + 0.5f) {
      out.push_back(e.path + " (a pointer) reaches off the screen");
    }
  }
  if (hands > 1) out.push_back(std::to_string(hands) + " pointing hands on the screen at once");
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Element& a = l.at(blocks[i]);
    if (a.x < -0.5f || a.y < -0.5f || a.x + a.w > l.width + 0.5f || a.y + a.h > l.height + 0.5f) {
      out.push_back(a.path + " reaches off the screen");
    }
    for (std::size_t j = i + 1; j < blocks.size(); ++j) {
      const Element& b = l.at(blocks[j]);
      if (Intersect(a, b)) out.push_back(a.path + " overlaps " + b.path);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------- the window runs

fs::path GameBinary() { return fs::path(TRAILMOOR_SIM_PATH).parent_path() / "trailmoor"; }

// What each screen is and how the scenario gets there; every screen is followed by its
// screenshot and its layout.
struct Screen {
  const char* name;
  const char* steps;
};
constexpr Screen kScreens[] = {
    {"menu", "menu\nframes 3\n"},
    {"settings", "click name:SettingsButton\nframes 2\n"},
    {"foot", "click name:BackButton\nframes 2\nclick name:PLAY\nwait 3\nexpect scene.index == 1\n"
             "call LevelManager.Set_Welcome_Back_UI\nwait 2\n"},
    {"car", "walk-to name:DriverDoor\nuse name:DriverDoor\nwait 2\nexpect LevelManager.isPlayerInCar == true\n"
            "press brake\nwait 0.5\nrelease brake\nhold gas 3\n"
            "set-field CarController.fuelTank 0.9\nwait 0.5\nexpect ui.lubricantTextPopUp:active == true\n"},
    {"auto", "click name:SelectionButton\nframes 2\nclick name:AutoButton\nframes 2\n"},
    {"pause", "click name:PauseButton\nwait 3\n"},
    {"moregames", "click name:MoreGamesButton\nframes 3\n"},
    {"popup", "call MoreGamesHandler.ClosePanel\nframes 2\nclick name:ResumeButton\nwait 1\nset-field CarController.fuelTank 0\n"
              "wait 0.5\n"},
    {"store", "click ui.popUpPanel/1/1/1\nframes 3\nexpect ui.StorePanel:active == true\n"},
};

// The tutorial's cues from a fresh start: the car lesson's hands at its first two steps, the quest
// panel's hand at the refuel row, the station lesson at the pump and with the nozzle in hand (the
// edge arrow towards the fuel cork).
constexpr Screen kLessonScreens[] = {
    {"lesson-brake", "start\nwalk-to name:DriverDoor\nuse name:DriverDoor\nwait 2.5\n"
                     "expect TutorialsManager.CarBrakeHandInteractionButton:active == true\n"},
    {"lesson-gas", "press brake\nwait 0.5\nrelease brake\n"
                   "expect TutorialsManager.AccelerationHandInteraction:active == true\n"},
    {"lesson-quest", "hold gas 1\nhold right 0.1\nwait 5\n"
                     "wait-until QuestsManager.Quests[0].questStatus.isActive == true 10\nclick ui.QuestButton\nwait 3\n"
                     "expect TutorialsManager.QuestGo1Hand:active == true\n"},
    {"lesson-pump", "click ui.QuestPanel/1/0/0/3\nwait 0.5\npress gas\npress right\nwait 1.2\nrelease right\n"
                    "wait 1.0\nrelease gas\nhold brake 2\nexpect InstructionManager.curIndex == 27\n"},
    {"lesson-nozzle", "use name:Pump_0\nwait 1\nexpect GasPumpScript.grabbed == true\n"
                      "expect TurnToTargetCue.direction != 0\n"},
};

// The quest panel opened from the car on the hunt lesson's offer (by day, hungry after the station)
// and on the camp lesson's (the first night): each lesson's hand at its row's start button.
constexpr Screen kQuestHandScreens[] = {
    {"quest-hunt", "start\nset Movement_Tutorial int 1\nset Car_Tutorials int 1\nset Gas_StationTutorial int 1\n"
                   "set Quest_Tutorial int 1\nset carMiles float 5\nrestart\n"
                   "set-field ref.DayAndNightController:timeMultiplier 0\nset-field ref.DayAndNightController:currentTime 0.5\n"
                   "set-field QuestsManager.Quests[0].questStatus.isActive true\n"
                   "set-field QuestsManager.Quests[0].questStatus.isStarted true\n"
                   "set-field QuestsManager.Quests[0].questStatus.isCompleted true\n"
                   "set-field QuestsManager.Hungry true\nset-field TutorialsManager.Hungery true\n"
                   "walk-to name:DriverDoor\nuse name:DriverDoor\nwait 2\n"
                   "wait-until QuestsManager.hungerOnetime == true 5\nclick ui.QuestButton\nwait 1.5\n"
                   "expect TutorialsManager.HandButtonAnimalHunt:active == true\n"},
    {"quest-camp", "click ui.QuestPanel/1/0/1/3\nwait 0.5\nexpect TutorialsManager.HandButtonAnimalHunt:active == false\n"
                   "set Hunt_Tutorial int 1\nset HunTutorialPart int 1\nset Quest_Tutorial2 int 1\n"
                   "set Quest_Tutorial3 int 1\nrestart\n"
                   "set-field ref.DayAndNightController:timeMultiplier 0\nset-field ref.DayAndNightController:currentTime 0.1\n"
                   "set-field QuestsManager.Camping true\nwalk-to name:DriverDoor\nuse name:DriverDoor\nwait 2\n"
                   "wait-until QuestsManager.Quest[4] == true 5\nclick ui.QuestButton\nwait 1.5\n"
                   "expect TutorialsManager.CampHand:active == true\n"},
};

struct Aspect {
  const char* name;
  int width, height;
};
constexpr Aspect kAspects[] = {{"16x9", 1280, 720}, {"4x3", 1024, 768}, {"21x9", 1680, 720}};

class UiLayoutWindow : public ::testing::Test {
 protected:
  static inline desktop_test::XvfbDisplay xvfb_;
  static inline std::string skip_;
  static inline fs::path shots_;

  static void SetUpTestSuite() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
      skip_ = "Xvfb is not installed (Debian package xvfb)";
      return;
    }
    if (!fs::exists(GameBinary())) {
      skip_ = "the trailmoor binary is not built: " + GameBinary().string();
      return;
    }
    const char* dir = std::getenv("TRAILMOOR_LAYOUT_SHOTS");
    // In the build folder by default, wherever the test runs from.
    shots_ = dir && *dir ? fs::path(dir) : fs::path(TRAILMOOR_SIM_PATH).parent_path().parent_path() / "layout-shots";
    fs::create_directories(shots_);
    xvfb_ = desktop_test::StartXvfb("/usr/bin/Xvfb", 250 + getpid() % 40, 300, "1680x1050x24");
    skip_ = xvfb_.problem;
  }
  static void TearDownTestSuite() { desktop_test::StopXvfb(xvfb_); }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

  // Runs every screen at one size; false with the game's output when the run failed.
  template <std::size_t N>
  static bool RunAt(const Aspect& a, const std::string& set, const Screen (&screens)[N], std::string* output) {
    // A folder of its own per set: the sets' tests may run at once.
    const fs::path work = shots_ / a.name / set;
    fs::remove_all(work / "data");
    fs::create_directories(work);
    std::ofstream script(work / "screens.scn");
    for (const Screen& s : screens) {
      script << s.steps << "screenshot " << (work / (std::string(s.name) + ".png")).string() << "\n"
             << "layout " << (work / (std::string(s.name) + ".txt")).string() << "\n";
    }
    script.close();
    const fs::path log = work / "run.log";
    const std::string cmd = "DISPLAY=" + xvfb_.name + " LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy " +
                            "ASAN_OPTIONS=detect_leaks=0 timeout 180 '" + GameBinary().string() + "' --data-dir '" +
                            (work / "data").string() + "' --no-audio --size " + std::to_string(a.width) + "x" +
                            std::to_string(a.height) + " --scenario '" + (work / "screens.scn").string() + "' > '" +
                            log.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    *output = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return rc == 0;
  }

  // Runs the screens at one size and holds each one's screenshot and layout to the rules.
  template <std::size_t N>
  static void Check(const Aspect& a, const std::string& set, const Screen (&screens)[N]) {
    std::string output;
    ASSERT_TRUE(RunAt(a, set, screens, &output)) << output;
    for (const Screen& s : screens) {
      SCOPED_TRACE(s.name);
      const fs::path base = shots_ / a.name / set / s.name;
      const auto shot = eng::ReadPng(fs::path(base).replace_extension(".png"));
      ASSERT_TRUE(shot);
      EXPECT_EQ(shot->width, a.width);
      EXPECT_EQ(shot->height, a.height);
      const Layout layout = Layout::Parse(fs::path(base).replace_extension(".txt"));
      ASSERT_GT(layout.elements.size(), 5u);
      for (const std::string& p : Problems(layout)) ADD_FAILURE() << p;
    }
  }
};

// One size a test, so that each run of the game has its own time limit.
class UiLayoutAtAspect : public UiLayoutWindow, public ::testing::WithParamInterface<Aspect> {};

TEST_P(UiLayoutAtAspect, NoMainScreenHasOverlaps) { Check(GetParam(), "main", kScreens); }

TEST_P(UiLayoutAtAspect, TheTutorialsCuesStayOnTheScreenOneHandAtATime) {
  Check(GetParam(), "lessons", kLessonScreens);
}

TEST_P(UiLayoutAtAspect, TheQuestPanelsLessonHandsStayOnTheScreen) { Check(GetParam(), "quest-hands", kQuestHandScreens); }

INSTANTIATE_TEST_SUITE_P(Screens, UiLayoutAtAspect, ::testing::ValuesIn(kAspects),
                         [](const ::testing::TestParamInfo<Aspect>& info) { return std::string("At") + info.param.name; });

// The rules above on small hand-made layouts (canvas 100x100), so that a rule that cannot fail is
// seen to fail.
TEST(UiLayoutRules, CatchOverlapsCoversAndBlocksOffTheScreen) {
  const struct {
    const char* what;
    const char* layout;
    std::size_t problems;
  } cases[] = {
      {"two buttons apart", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                            "2\t1\t0 0 20 20\tIB\tbutton\tC/Hud/A\n3\t1\t30 0 20 20\tIB\tbutton\tC/Hud/B\n", 0},
      {"two buttons on each other", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                    "2\t1\t0 0 20 20\tIB\tbutton\tC/Hud/A\n3\t1\t10 10 20 20\tT\t-\tC/Hud/B\n", 1},
      {"a pointing hand over a button", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                        "2\t1\t0 0 20 20\tIB\tbutton\tC/Hud/A\n3\t1\t5 5 20 20\tI\ticon_hand\tC/Hud/H\n", 0},
      {"a label inside its own button", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                        "2\t1\t0 0 20 20\tIB\tbutton\tC/Hud/A\n3\t2\t0 0 20 20\tT\t-\tC/Hud/A/Text\n", 0},
      {"a button off the screen", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                  "2\t1\t90 0 20 20\tIB\tbutton\tC/Hud/A\n", 1},
      {"a hint drawn over an open panel", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\tIR\t-\tC/Panel\n"
                                          "2\t1\t0 0 20 20\tIB\tbutton\tC/Panel/A\n3\t0\t40 40 20 20\tT\t-\tC/Hint\n", 1},
      {"the HUD under an open panel", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                      "2\t1\t0 0 20 20\tIB\tbutton\tC/Hud/A\n3\t0\t0 0 100 100\tIR\t-\tC/Panel\n"
                                      "4\t3\t5 5 20 20\tIB\tbutton\tC/Panel/B\n", 0},
      {"an invisible touch area under a button", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                                 "2\t1\t0 0 20 20\tRB\t-\tC/Hud/Gas\n3\t1\t5 5 20 20\tIB\tbutton\tC/Hud/B\n", 0},
      {"a pointing hand reaching off the screen", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                                  "2\t1\t80 0 20 20\tIB\tbutton\tC/Hud/A\n3\t2\t90 5 20 20\tI\ticon_hand\tC/Hud/A/H\n", 1},
      {"an edge arrow on the screen", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                      "2\t1\t0 40 20 20\tI\tarrow_left\tC/Hud/L\n", 0},
      {"two pointing hands at once", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\t-\t-\tC/Hud\n"
                                     "2\t1\t0 0 20 20\tIB\tbutton\tC/Hud/A\n3\t2\t5 5 10 10\tI\ticon_hand\tC/Hud/A/H\n"
                                     "4\t1\t60 0 20 20\tIB\tbutton\tC/Hud/B\n5\t4\t65 5 10 10\tI\ticon_hand\tC/Hud/B/H\n", 1},
      {"two buttons on one panel", "0\t-1\t0 0 100 100\t-\t-\tC\n1\t0\t0 0 100 100\tIR\t-\tC/Panel\n"
                                   "2\t1\t0 0 20 20\tIB\tbutton\tC/Panel/A\n3\t1\t10 0 20 20\tIB\tbutton\tC/Panel/B\n", 1},
  };
  const fs::path file = fs::temp_directory_path() / ("ui-layout-rules-" + std::to_string(getpid()) + ".txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file) << c.layout;
    const auto problems = Problems(Layout::Parse(file));
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_EQ(problems.size(), c.problems) << all;
  }
  fs::remove(file);
}

}  // namespace
