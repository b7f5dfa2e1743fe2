// The main menu: settings switches and the keys they write, the loading screen, the links and the
// more-games rows, the no-internet notice of the persistent canvas, and the spinner.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "foundation/GameFixture.h"
#include "foundation/Prefs.h"
#include "frontend/MainMenuScript.h"
#include "frontend/MoreGamesHandler.h"
#include "gameplay/LevelManager.h"
#include "scenes/MainMenuScene.h"
#include "frontend/PersistentCanvas.h"
#include "frontend/Rotation.h"
#include "gameplay/LevelManager.h"
#include "platform/core/Device.h"
#include "platform/log/Log.h"
#include "platform/render/RenderQuality.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/GameScenes.h"

namespace {

// Runs the menu on the shared game fixture and drives it by object name, as a player's taps would.
// Reachability and memory size are set through static calls, outside the engine, so they are reset
// both before and after a test to keep one test's offline state or small device out of the next.
class MainMenu : public foundation_test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    eng::Device::SetInternetReachable(true);
    eng::Device::OverrideSystemMemorySize(std::nullopt);
  }
  void TearDown() override {
    eng::Device::SetInternetReachable(true);
    eng::Device::OverrideSystemMemorySize(std::nullopt);
    GameFixture::TearDown();
  }
  void Frame() { engine().Tick(1.0 / 60.0); }
  // A failed ASSERT in here leaves only this helper and the calling test runs on. The frame after
  // the load lets the menu's components start before anything is clicked.
  void EnterMenu() {
    ASSERT_TRUE(engine().LoadScene(scenes::kMainMenuScene));
    Frame();
  }
  eng::GameObject* Obj(const char* name) { return engine().Find(name); }
  // Returns false when no active object has this name, so a successful click also proves the
  // button was visible. An object found without a Button component is not handled. The defer scope
  // is a named local because it has to last until the click handler has returned.
  bool Click(const char* name) {
    eng::GameObject* go = Obj(name);
    if (!go) return false;
    eng::Engine::DeferScope defer(engine());
    return go->GetComponent<eng::Button>()->Click();
  }
  // False for a hidden object and equally for a name that does not exist, so after a rename the
  // EXPECT_FALSE checks would pass without testing anything.
  bool Shown(const char* name) { return Obj(name) != nullptr; }  // Find sees active objects only
  // Needs the menu scene to be loaded, since the result of the search is dereferenced unchecked.
  MainMenuScript& Menu() { return *engine().FindObjectOfType<MainMenuScript>(); }
};

TEST_F(MainMenu, SettingsPanelShowsTheStoredStateAndWritesItBack) {
  struct Case {
    const char* name;
    // An empty optional leaves the key out of the store, which is a different case from a stored
    // 0: a missing volume counts as on, a 0 as off.
    std::optional<float> sounds, music;
    bool soundOn, musicOn;
  };
  const Case cases[] = {
      {"first run", std::nullopt, std::nullopt, true, true},
      {"both on", 0.5f, 0.2f, true, true},
      {"sound off", 0.f, 0.2f, false, true},
      {"music off", 0.5f, 0.f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::DeleteAll();
    if (c.sounds) Prefs::SetFloat("Sounds", *c.sounds);
    if (c.music) Prefs::SetFloat("Music", *c.music);
    EnterMenu();
    ASSERT_TRUE(Click("SettingsButton"));
    Frame();
    EXPECT_FALSE(Shown("MenuPanel"));
    // The fallback of -1 is never a valid value, so a key that was not written fails the check. On
    // a first run this means that the defaults 0.5 and 0.2 must really have been stored.
    // SoundOffVolume runs the other way round: with Sounds at 0 it is 1.
    EXPECT_EQ(Prefs::GetFloat("Sounds", -1.f), c.soundOn ? 0.5f : 0.f);
    EXPECT_EQ(Prefs::GetInt("SoundOffVolume", -1), c.soundOn ? 0 : 1);
    EXPECT_EQ(Prefs::GetFloat("Music", -1.f), c.musicOn ? 0.2f : 0.f);
    // The visible button is the one that flips the current state.
    EXPECT_EQ(Shown("SoundOffButton"), c.soundOn);
    EXPECT_EQ(Shown("SoundOnButton"), !c.soundOn);
    EXPECT_EQ(Shown("MusicOffButton"), c.musicOn);
    EXPECT_EQ(Shown("MusicOnButton"), !c.musicOn);
  }
}

TEST_F(MainMenu, SwitchesFlipTheKeysAndBack) {
  EnterMenu();
  ASSERT_TRUE(Click("SettingsButton"));
  Frame();
  ASSERT_TRUE(Click("SoundOffButton"));
  ASSERT_TRUE(Click("MusicOffButton"));
  // No frame has run since the clicks, so the handlers must write the keys and swap the buttons at
  // once.
  EXPECT_EQ(Prefs::GetFloat("Sounds", -1.f), 0.f);
  EXPECT_EQ(Prefs::GetInt("SoundOffVolume", -1), 1);
  EXPECT_EQ(Prefs::GetFloat("Music", -1.f), 0.f);
  EXPECT_TRUE(Shown("SoundOnButton"));
  EXPECT_TRUE(Shown("MusicOnButton"));
  ASSERT_TRUE(Click("SoundOnButton"));
  ASSERT_TRUE(Click("MusicOnButton"));
  EXPECT_EQ(Prefs::GetFloat("Sounds", -1.f), 0.5f);
  EXPECT_EQ(Prefs::GetInt("SoundOffVolume", -1), 0);
  EXPECT_EQ(Prefs::GetFloat("Music", -1.f), 0.2f);
  ASSERT_TRUE(Click("BackButton"));
  EXPECT_TRUE(Shown("MenuPanel"));
  EXPECT_FALSE(Shown("SettingsPanel"));
}

TEST_F(MainMenu, GraphicsButtonsStepThroughTheChoicesStoreThemAndHandThemToTheWindow) {
  Prefs::DeleteAll();
  EnterMenu();
  ASSERT_TRUE(Click("SettingsButton"));
  Frame();
  // Belongs to the engine and not to the scene, so the reference stays usable across the menu
  // reloads below.
  const eng::RenderQuality& drawn = engine().system<eng::RenderQuality>();
  // Looks the button up again on each call, so it also works after a reload. The button must be
  // active, or the null result of the search is dereferenced.
  auto label = [&](const char* button) { return Obj(button)->GetComponentInChildren<eng::Text>(true)->text; };
  // A first run draws at the quality its window chose (headless: medium) and full resolution, and
  // the panel says so without storing it.
  EXPECT_EQ(label("GraphicsQualityButton"), "GRAPHICS: MEDIUM");
  EXPECT_EQ(label("ResolutionScaleButton"), "RESOLUTION: 100%");
  EXPECT_FALSE(Prefs::HasKey("GraphicsQuality"));
  // Each row is one more click, starting from medium, which is 1. The choice goes up to 2, wraps
  // to 0, returns to 1 and ends on 2. The check after the scale clicks relies on that last High.
  const struct {
    int stored;
    eng::GraphicsQuality drawn;
    const char* label;
  } qualities[] = {{2, eng::GraphicsQuality::High, "GRAPHICS: HIGH"},
                   {0, eng::GraphicsQuality::Low, "GRAPHICS: LOW"},
                   {1, eng::GraphicsQuality::Medium, "GRAPHICS: MEDIUM"},
                   {2, eng::GraphicsQuality::High, "GRAPHICS: HIGH"}};
  for (const auto& q : qualities) {
    ASSERT_TRUE(Click("GraphicsQualityButton"));
    EXPECT_EQ(Prefs::GetInt("GraphicsQuality", -1), q.stored);
    EXPECT_EQ(drawn.quality(), q.drawn);
    EXPECT_EQ(label("GraphicsQualityButton"), q.label);
  }
  // Starting at 100%, the first click wraps to the lowest scale, then the steps rise by a quarter
  // until the fourth click wraps again.
  const struct {
    float scale;
    const char* label;
  } scales[] = {{0.5f, "RESOLUTION: 50%"}, {0.75f, "RESOLUTION: 75%"}, {1.f, "RESOLUTION: 100%"}, {0.5f, "RESOLUTION: 50%"}};
  for (const auto& s : scales) {
    ASSERT_TRUE(Click("ResolutionScaleButton"));
    EXPECT_EQ(Prefs::GetFloat("ResolutionScale", -1.f), s.scale);
    EXPECT_EQ(drawn.resolutionScale(), s.scale);
    EXPECT_EQ(label("ResolutionScaleButton"), s.label);
  }
  EXPECT_EQ(drawn.quality(), eng::GraphicsQuality::High);  // the one setting leaves the other alone

  // The stored setting is what the next scene is drawn with from its start.
  Prefs::SetInt("GraphicsQuality", 1);
  // Both stored values differ from the High and 50% that the clicks left behind, so only reading
  // the store on entry can make the next checks pass.
  Prefs::SetFloat("ResolutionScale", 0.75f);
  EnterMenu();
  EXPECT_EQ(drawn.quality(), eng::GraphicsQuality::Medium);
  EXPECT_EQ(drawn.resolutionScale(), 0.75f);
  // Without a stored choice the window's own stays.
  Prefs::DeleteAll();
  EnterMenu();
  EXPECT_EQ(drawn.quality(), eng::GraphicsQuality::Medium);
  // The scale tells the two outcomes apart: 0.75 is what was last in use, while a reset to the
  // first-run state would give 1.
  EXPECT_EQ(drawn.resolutionScale(), 0.75f);
}

TEST_F(MainMenu, AStoredGraphicsValueThatIsNotOfferedIsLoggedShownAsWhatIsDrawnAndKept) {
  Prefs::DeleteAll();
  Prefs::SetInt("GraphicsQuality", 9);
  Prefs::SetFloat("ResolutionScale", 0.1f);
  // Capturing starts before the scene loads, so a complaint made during start-up is caught as well
  // as one made by the panel.
  eng::LogCapture logs;
  EnterMenu();
  ASSERT_TRUE(Click("SettingsButton"));
  Frame();
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "no quality level 9"));
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "resolution scale 0.1"));
  EXPECT_EQ(Obj("GraphicsQualityButton")->GetComponentInChildren<eng::Text>(true)->text, "GRAPHICS: MEDIUM");
  // The two bad values end differently. Quality 9 leaves the medium already in use, while scale
  // 0.1 is drawn at 0.5, the lowest scale on offer.
  EXPECT_EQ(Obj("ResolutionScaleButton")->GetComponentInChildren<eng::Text>(true)->text, "RESOLUTION: 50%");
  EXPECT_EQ(Prefs::GetInt("GraphicsQuality", -1), 9);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("ResolutionScale", -1.f), 0.1f);
  // A click steps on from what is drawn.
  ASSERT_TRUE(Click("GraphicsQualityButton"));
  // Medium is 1, so the step leads to 2 and replaces the stored 9.
  EXPECT_EQ(Prefs::GetInt("GraphicsQuality", -1), 2);
  EXPECT_FALSE(logs.contains(eng::LogLevel::Error, "no quality level 2"));
}

TEST_F(MainMenu, LoadingBarFollowsTheLoadAndTheGameplaySceneArrives) {
  for (int memory : {4096, 1200}) {  // a small device loads too
    SCOPED_TRACE(memory);
    // Set before the menu is entered, so its start-up already sees this memory size.
    eng::Device::OverrideSystemMemorySize(memory);
    EnterMenu();
    ASSERT_TRUE(Click("PLAY"));
    EXPECT_FALSE(Shown("MenuPanel"));
    EXPECT_TRUE(Shown("LoadingPanel"));
    // Nothing loads during the first game second.
    for (int i = 0; i < 50; ++i) Frame();
    // 50 frames of 1/60 s make about 0.83 s, still short of the one-second wait.
    EXPECT_EQ(Menu().load(), nullptr);
    // Counts the frames on which the bar was really compared. Without it, a load that was never
    // observed would pass.
    int framesWithLoad = 0;
    // The limit of 300 frames, five seconds of ticks, turns a load that never finishes into a
    // failure instead of an endless loop.
    for (int i = 0; i < 300 && engine().sceneIndex() != scenes::kGameplayScene; ++i) {
      // The bar shows the progress the frame's update saw; the load moves on later in the frame.
      const auto& load = Menu().load();
      const float seen = load ? load->progress() : 0.f;
      // Kept as a plain bool because the coming frame may replace the scene, and the menu that
      // owns the load goes with it.
      const bool loading = load != nullptr;
      Frame();
      // Once the scene has changed there is no bar to look up, and on the frame that creates the
      // load there was no earlier progress to compare with.
      if (engine().sceneIndex() != scenes::kMainMenuScene || !loading) continue;
      ++framesWithLoad;
      const float fill = engine().Find("LoadingBar")->child(0)->GetComponent<eng::Image>()->fillAmount;
      // The bar is full at a progress of 0.9, not 1. A progress of 0.45, for example, fills it to
      // 0.45 / 0.9 = 0.5.
      EXPECT_NEAR(fill, seen / 0.9f, 1e-5f);
    }
    EXPECT_GT(framesWithLoad, 0);
    EXPECT_EQ(engine().sceneIndex(), scenes::kGameplayScene);
    Frame();
    EXPECT_NE(LevelManager::Instance(), nullptr);
  }
}

TEST_F(MainMenu, LinksAreLoggedAndOnlyWebLinksAccepted) {
  EnterMenu();
  eng::LogCapture log;
  ASSERT_TRUE(Click("PrivacyButton"));
  EXPECT_TRUE(log.contains(eng::LogLevel::Debug, "open link " + Menu().privacyPolicyLink));

  struct Case {
    const char* link;
    bool accepted;
  };
  // One of the refused links begins with https, so the right scheme alone is not enough. The empty
  // link is refused too.
  const Case cases[] = {
      {"https://trailmoor.example/a", true},
      {"http://trailmoor.example/b", true},
      {"", false},
      {"file:///etc/passwd", false},
      {"https://x.example/ ; rm -rf ~", false},
      {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    log.clear();
    EXPECT_EQ(eng::Device::OpenURL(c.link), c.accepted);
    // A refusal must leave an error in the log and an accepted link must leave none. Clearing the
    // log first keeps an earlier refusal from counting here.
    EXPECT_EQ(log.errorLines().empty(), c.accepted);
  }
}

// The main menu's more-games panel and the pause panel's show the same list: the menu's.
TEST_F(MainMenu, MoreGamesRowsOpenTheirOwnLinks) {
  const struct {
    const char* where;
    // Each case brings its own way to the panel. An ASSERT that fails inside the lambda only
    // leaves the lambda, so the loop checks again that the panel is shown.
    std::function<void()> open;
  } cases[] = {
      {"main menu", [&] {
         EnterMenu();
         ASSERT_TRUE(Click("MoreGamesButton"));
       }},
      {"pause panel", [&] {
         StartGameplay();
         LevelManager::Instance()->OnPauseBtnClick();
         Frame();
         ASSERT_TRUE(Click("MoreGamesButton"));
       }},
  };
  const std::vector<GameInfo>& games = scenes::DefaultMainMenuValues().moreGames;
  // With fewer than two games the side-by-side check would never run.
  ASSERT_GE(games.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    c.open();
    Frame();
    ASSERT_TRUE(Shown("MoreGamesPanel"));
    MoreGamesHandler* handler = engine().FindObjectOfType<MoreGamesHandler>();
    ASSERT_NE(handler, nullptr);
    eng::GameObject* holder = handler->contentHolder.get();
    // Must hold before the loop, which uses the same index for the rows and for the expected
    // games.
    ASSERT_EQ(holder->childCount(), games.size());
    for (std::size_t i = 0; i < holder->childCount(); ++i) {
      const GameInfo& info = games[i];
      eng::GameObject* row = holder->child(i);
      EXPECT_EQ(row->GetComponent<eng::Image>()->sprite, info.gamesSprites);
      const eng::Text* name = row->GetComponentInChildren<eng::Text>();
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text, info.gamesName);
      if (i > 0) {  // side by side, not on top of each other
        const eng::UiRect here = row->GetComponent<eng::RectTransform>()->ComputeRect();
        const eng::UiRect left = holder->child(i - 1)->GetComponent<eng::RectTransform>()->ComputeRect();
        // The comparison is strict, so rows whose edges merely touch fail as well.
        EXPECT_LT(left.max().x, here.min.x) << info.gamesName;
      }
      // A new capture for each row, so the link logged by the previous row cannot satisfy this
      // one.
      eng::LogCapture log;
      eng::Engine::DeferScope defer(engine());
      ASSERT_TRUE(row->GetComponent<eng::Button>()->Click());
      EXPECT_TRUE(log.contains(eng::LogLevel::Debug, "open link " + info.gamesLinks));
    }
    {
      eng::LogCapture log;
      ASSERT_TRUE(Click("StorePageButton"));
      EXPECT_TRUE(log.contains(eng::LogLevel::Debug, "open link " + scenes::DefaultMainMenuValues().moreGamesLink));
    }
    ASSERT_TRUE(Click("CloseButton"));
    EXPECT_FALSE(Shown("MoreGamesPanel"));
  }
}

TEST_F(MainMenu, NoInternetFreezesPlayUntilTheConnectionReturns) {
  EnterMenu();
  PersistentCanvas* canvas = PersistentCanvas::instance.get();
  ASSERT_NE(canvas, nullptr);
  eng::GameObject* notice = canvas->noInternetPanel.get();
  EXPECT_FALSE(notice->activeSelf());

  // Only the device state changes here. The canvas has to notice it by itself during the next
  // frame.
  eng::Device::SetInternetReachable(false);
  Frame();
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_TRUE(notice->activeSelf());
  EXPECT_FALSE(canvas->internetAvailable);
  Frame();  // acting only on changes: nothing else moves while offline
  EXPECT_EQ(eng::Time::timeScale(), 0.f);

  eng::Device::SetInternetReachable(true);
  // The time scale is still 0 at this point, so noticing the return must not depend on game time
  // moving on.
  Frame();
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
  EXPECT_FALSE(notice->activeSelf());
  EXPECT_TRUE(canvas->internetAvailable);
}

TEST_F(MainMenu, AGamePausedBeforeTheLossStaysPausedWhenTheConnectionReturns) {
  EnterMenu();
  eng::Time::SetTimeScale(0.f);  // the pause panel is open
  eng::Device::SetInternetReachable(false);
  Frame();
  EXPECT_TRUE(PersistentCanvas::instance->noInternetPanel->activeSelf());
  eng::Device::SetInternetReachable(true);
  Frame();
  EXPECT_FALSE(PersistentCanvas::instance->noInternetPanel->activeSelf());
  // The scale goes back to what it was when the connection was lost, here 0. Always setting it to
  // 1 would satisfy the previous test but would resume a paused game.
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
}

TEST_F(MainMenu, PersistentCanvasSurvivesSceneLoadsAndStaysSingle) {
  EnterMenu();
  PersistentCanvas* first = PersistentCanvas::instance.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(engine().LoadScene(scenes::kGameplayScene));
  Frame();
  EnterMenu();  // the menu brings a second canvas, which removes itself
  // A second frame after the one in EnterMenu, so the extra canvas has had time to go before the
  // copies are counted.
  Frame();
  EXPECT_EQ(PersistentCanvas::instance.get(), first);
  EXPECT_EQ(engine().FindObjectsOfType<PersistentCanvas>(true).size(), 1u);
  // And the survivor still watches the connection in the new scene.
  eng::Device::SetInternetReachable(false);
  Frame();
  EXPECT_EQ(eng::Time::timeScale(), 0.f);
}

TEST_F(MainMenu, SpinnerTurnsAboutItsAxis) {
  eng::GameObject& go = engine().CreateObject("Spinner");
  auto& spin = go.AddComponent<Rotation>();
  EXPECT_EQ(spin.speed, 10.f);
  spin.speed = 90.f;
  spin.diraction = {0.f, 2.f, 0.f};  // not a unit vector: only its direction counts
  // 60 ticks of 1/60 s at 90 degrees per second add up to a quarter turn. If the axis length of 2
  // counted, the result would be 180 degrees.
  for (int i = 0; i < 60; ++i) engine().Tick(1.0 / 60.0);
  const glm::quat q = go.transform().localRotation();
  const glm::vec3 axis = glm::axis(q);
  // One frame turns the spinner by 1.5 degrees, so the tolerance of 2 allows for a single frame
  // more or less.
  EXPECT_NEAR(glm::degrees(glm::angle(q)), 90.f, 2.f);  // about one second of frames
  // Only the line of the axis is checked; the absolute value leaves the direction of the turn
  // open.
  EXPECT_NEAR(std::abs(axis.y), 1.f, 1e-4f);
}

}  // namespace
