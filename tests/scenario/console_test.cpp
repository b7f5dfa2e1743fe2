// The developer console: scenario lines, one at a time, against the real gameplay scene run
// headless; and the window's console line editor with its history.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/ConsoleOverlay.h"
#include "platform/log/Log.h"
#include "scenario/Console.h"
#include "scenario/GameHost.h"
#include "scenario/TempDir.h"

namespace {

// Checks the console at two levels. The fixture's tests start a game in a fresh data folder and
// send it script lines, reading success, printed text and logged lines from each reply; the
// reply's lines are joined into one string for searching and for failure messages. The overlay
// tests need no game or window: they offer hand-made SDL events and look at the edited line, the
// entries and whether each event was kept or passed on. State carries over from line to line and
// event to event, so the order within a test matters.
std::string Joined(const scenario::Console::Reply& r) {
  std::string s;
  for (const std::string& l : r.lines) s += l + "\n";
  return s;
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenario::HostOptions o;
    o.dataDir = dir.path();
    host = scenario::GameHost::Create(o);
    // Stops here if no host was made, because the console is built on a reference to it.
    ASSERT_TRUE(host);
    console = std::make_unique<scenario::Console>(*host, logs);
    // The reply is kept because one test looks at what was logged during this first start.
    started = console->Execute("start");
    ASSERT_TRUE(started.ok) << Joined(started);
  }

  // Members are destroyed in reverse order, so the console goes before the host and the log
  // capture it was given, and the folder is removed last.
  testutil::TempDir dir{"trailmoor-console"};
  eng::LogCapture logs;
  std::unique_ptr<scenario::GameHost> host;
  std::unique_ptr<scenario::Console> console;
  scenario::Console::Reply started;
};

TEST_F(ConsoleTest, LinesRunAgainstTheGameAndPrintTheirResult) {
  struct Case {
    const char* line;
    bool ok;
    const char* printed;  // must appear in what the line prints
  };
  // Later lines build on earlier ones: the fuel is set and then read back, and isPlayerInCar turns
  // true only after the car is registered and half a second has run. Moving a line can change its
  // result.
  const Case cases[] = {
      {"LevelManager.isPlayerInCar", true, "LevelManager.isPlayerInCar = false"},
      {"expect LevelManager.isPlayerInCar == false", true, "ok "},
      {"expect LevelManager.isPlayerInCar == true", false, "FAIL "},
      {"set carFuel float 12.5", true, "done"},
      {"pref.carFuel", true, "pref.carFuel = 12.5"},
      {"call CarManager.registerRCCCar 0", true, "done"},
      {"wait 0.5", true, "done"},  // frames run here, in the console's own caller
      {"expect LevelManager.isPlayerInCar == true", true, "ok "},
      {"set-field CarManager.lights true", true, "done"},
      {"CarManager.lights", true, "= true"},
      {"   # a comment alone does nothing", true, ""},
      // Lines that cannot run say why and change nothing.
      {"launch rockets", false, "unknown command 'launch'"},
      {"expect CarManager.nothingHere == 1", false, "nothingHere"},
      {"call CarManager.NoSuchOperation", false, "has no operation 'NoSuchOperation'"},
      {"wait -1", false, "SECONDS must be a number"},
      {"set-field \"unterminated", false, "closing"},
      {"NoSuchType.field", false, "NoSuchType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const scenario::Console::Reply r = console->Execute(c.line);
    // Both the verdict and the text are checked, so a line that fails for some other reason than
    // the expected one is still noticed.
    EXPECT_EQ(r.ok, c.ok) << Joined(r);
    EXPECT_NE(Joined(r).find(c.printed), std::string::npos) << Joined(r);
  }
  // The game went on through every failed line.
  EXPECT_FALSE(host->ended());
  // The lights were switched on before the failing lines ran, so finding them still on shows that
  // those lines left this value alone.
  EXPECT_TRUE(console->Execute("expect CarManager.lights == true").ok);
}

TEST_F(ConsoleTest, PrintsTheGamesErrorLogLinesAndRefusesLinesOnceTheGameHasEnded) {
  // The first start of a fresh install finds no save file and logs that.
  ASSERT_FALSE(started.logged.empty());
  EXPECT_NE(started.logged.front().find("log: File Not Found"), std::string::npos) << started.logged.front();
  const scenario::Console::Reply q = console->Execute("quit");
  EXPECT_TRUE(q.ok) << Joined(q);
  // An expectation can also fail just by being false, so the reply must say that the game has
  // ended.
  const scenario::Console::Reply after = console->Execute("expect scene.index == 1");
  EXPECT_FALSE(after.ok);
  EXPECT_NE(Joined(after).find("ended"), std::string::npos) << Joined(after);
}

using Take = eng::ConsoleOverlay::Take;

// Fields not set here are zero. The scancode matters to callers that imitate a key known by its
// place on the keyboard, such as the console's toggle.
SDL_Event KeyDown(SDL_Keycode sym, SDL_Scancode code = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event Text(const char* s) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the buffer holds; the event starts zeroed, so the text stays
  // terminated. Longer text would be cut.
  std::strncpy(e.text.text, s, sizeof e.text.text - 1);
  return e;
}

TEST(ConsoleOverlay, EditsRunsAndRecallsLines) {
  std::vector<std::string> ran;
  // Stands in for the game: it records each line it is given and fails only the line "bad", so the
  // test can tell which lines ran and how a failure is shown.
  eng::ConsoleOverlay c([&](const std::string& line) {
    ran.push_back(line);
    return eng::ConsoleOverlay::Result{line != "bad", {line == "bad" ? "unknown command 'bad'" : "done"}, {}};
  });
  const SDL_Event toggle = KeyDown(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
  ASSERT_TRUE(eng::ConsoleOverlay::IsToggle(toggle));
  c.Offer(Text("x"));
  EXPECT_EQ(c.input(), "") << "closed, it takes nothing";
  ASSERT_EQ(c.Offer(toggle), Take::Opened);
  ASSERT_TRUE(c.open());
  // SDL reports a key press and the character it types as separate events, so the backquote
  // arrives just after the console has opened and must not end up in the line.
  c.Offer(Text("`"));  // the toggle key's own character
  c.Offer(Text("wait 1"));
  EXPECT_EQ(c.input(), "wait 1");
  // Return only puts the line in waiting; the callback is reached from RunPending.
  c.Offer(KeyDown(SDLK_RETURN));
  EXPECT_TRUE(ran.empty()) << "a line runs between frames, not while events are read";
  EXPECT_TRUE(c.RunPending());
  c.Offer(Text("bad"));
  c.Offer(KeyDown(SDLK_RETURN));
  c.RunPending();
  EXPECT_EQ(ran, (std::vector<std::string>{"wait 1", "bad"}));
  // Two lines were run and each got one line of reply, which makes at least four entries.
  ASSERT_GE(c.entries().size(), 4u);
  EXPECT_EQ(c.entries().back().kind, eng::ConsoleEntry::Kind::Error);
  EXPECT_EQ(c.entries().back().text, "unknown command 'bad'");

  // Up walks back through the lines typed, Down forward to the line being typed.
  c.Offer(Text("ex"));
  c.Offer(KeyDown(SDLK_UP));
  EXPECT_EQ(c.input(), "bad");
  c.Offer(KeyDown(SDLK_UP));
  EXPECT_EQ(c.input(), "wait 1");
  // This extra Up must not be counted. From "wait 1" the first Down gives "bad" and the second
  // gives the unsent "ex"; had the position moved past the oldest line, two Downs would stop short
  // of the draft.
  c.Offer(KeyDown(SDLK_UP));
  EXPECT_EQ(c.input(), "wait 1") << "the oldest line stays";
  c.Offer(KeyDown(SDLK_DOWN));
  c.Offer(KeyDown(SDLK_DOWN));
  EXPECT_EQ(c.input(), "ex") << "back to the draft";

  // Editing in the middle of a line, by characters (not bytes).
  c.Offer(KeyDown(SDLK_HOME));
  // This letter takes two bytes in UTF-8. Typed at the start it makes "éex"; one Left steps back
  // over it and one Delete removes it whole. Moving or deleting by single bytes would leave a
  // broken character behind.
  c.Offer(Text("é"));
  c.Offer(KeyDown(SDLK_LEFT));
  c.Offer(KeyDown(SDLK_DELETE));
  EXPECT_EQ(c.input(), "ex");
  // From the end, Backspace takes the x and leaves "e".
  c.Offer(KeyDown(SDLK_END));
  c.Offer(KeyDown(SDLK_BACKSPACE));
  EXPECT_EQ(c.input(), "e");

  c.Offer(KeyDown(SDLK_ESCAPE));
  EXPECT_FALSE(c.open());
}

// While open the console takes every input event, so nothing typed or clicked drives the game; closed
// it takes nothing but its own key.
TEST(ConsoleOverlay, OpenItKeepsAllInputFromTheGame) {
  // No line is run in this test, so the callback's result is never looked at.
  eng::ConsoleOverlay c([](const std::string&) { return eng::ConsoleOverlay::Result{}; });
  SDL_Event gas = KeyDown(SDLK_w, SDL_SCANCODE_W);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  SDL_Event padButton{};
  padButton.type = SDL_CONTROLLERBUTTONDOWN;
  SDL_Event stick{};
  stick.type = SDL_CONTROLLERAXISMOTION;
  // Copied from the press so that it names the same key; only the type differs.
  SDL_Event keyUp = gas;
  keyUp.type = SDL_KEYUP;
  // Device and window events are not player input, so they have to pass even while the console is
  // open; otherwise a controller plugged in at that time would go unnoticed.
  SDL_Event padAdded{};
  padAdded.type = SDL_CONTROLLERDEVICEADDED;
  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  const SDL_Event toggle = KeyDown(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);

  const struct {
    const char* what;
    SDL_Event e;
    Take closed, open;
  } cases[] = {
      {"a game key", gas, Take::Passed, Take::Taken},
      {"a key let go", keyUp, Take::Passed, Take::Taken},
      {"typed text", Text("w"), Take::Passed, Take::Taken},
      {"a click", click, Take::Passed, Take::Taken},
      {"a finger", finger, Take::Passed, Take::Taken},
      {"a pad button", padButton, Take::Passed, Take::Taken},
      {"a pad stick", stick, Take::Passed, Take::Taken},
      {"a controller plugged in", padAdded, Take::Passed, Take::Passed},
      {"the window", window, Take::Passed, Take::Passed},
  };
  // One overlay serves all the cases, so each must leave it closed for the next: the event is
  // offered closed, then open, and the toggle shuts the console again. Opening is asserted, since
  // the checks after it mean nothing on a closed console.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(c.Offer(k.e), k.closed);
    ASSERT_EQ(c.Offer(toggle), Take::Opened);
    EXPECT_EQ(c.Offer(k.e), k.open);
    EXPECT_EQ(c.Offer(toggle), Take::Taken) << "its own key closes it";
    EXPECT_FALSE(c.open());
  }
}

}  // namespace
