// The shared pop-up, pause and resume, and the more-games panel in the running gameplay scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/services/AdService.h"
#include "services/AdManager.h"

namespace {

// Opens the pop-up, pause, settings and more-games panels of a started gameplay scene, clicks
// their buttons and reads back what is shown. SetUp starts the scene, so a test can use the UI at
// once. The pop-up tests hand Record callbacks to conFigurePopupPanel, click through the accessors
// and compare the clicks vector, which belongs to the fixture and so starts empty in each test.
// The pause tests work through Level() and must open the pause panel before they touch the buttons
// on it.
class Panels : public gameplay_test::Gameplay {
 protected:
  // This override hides the base SetUp, which would not run unless it is called here; the scene is
  // started after it.
  void SetUp() override {
    Gameplay::SetUp();
    StartGameplay();
  }

  // The accessors go by child index, so reordering the pop-up's children makes them return another
  // object. In the frame, child 0 is the message, child 1 the row of buttons and child 2 the hint.
  eng::GameObject* Frame1() { return Ui().popUpPanel->child(1); }
  eng::GameObject* Okay() { return Frame1()->child(1)->child(0); }
  eng::GameObject* Store() { return Frame1()->child(1)->child(1); }
  eng::GameObject* Video() { return Frame1()->child(1)->child(2); }
  eng::GameObject* Hint() { return Frame1()->child(2); }
  std::string VideoLabel() { return Video()->child(0)->GetComponent<eng::Text>()->text; }

  // Every click of a pop-up button lands here as (button, value).
  std::vector<std::pair<std::string, int>> clicks;
  // The tag is captured by copy, so each callback keeps its own. The fixture is captured by
  // pointer, so a callback must not run after the test has ended.
  LevelManager::PopUpAction Record(std::string what) {
    return [this, what](int v) { clicks.emplace_back(what, v); };
  }
};

TEST_F(Panels, PopUpShowsOnlyTheButtonsThatHaveAnAction) {
  // After the message come three groups of action, flag and value, for store, video and okay, then
  // the video label. The store group has its flag set and a value of 1, so it is the null action
  // that must hide the button.
  Level().conFigurePopupPanel("Buy fuel?", nullptr, true, 1, nullptr, false, 0, Record("okay"), true, 7, "");
  EXPECT_TRUE(Ui().popUpPanel->activeSelf());
  EXPECT_EQ(Frame1()->child(0)->GetComponent<eng::Text>()->text, "Buy fuel?");
  EXPECT_FALSE(Store()->activeSelf()) << "a store button without an action";
  EXPECT_FALSE(Video()->activeSelf());
  EXPECT_FALSE(Hint()->activeSelf());
  ASSERT_TRUE(Okay()->activeSelf());
  ASSERT_TRUE(Click(Okay()));
  // The 7 passed beside the okay action comes back as the callback's argument, and the single
  // entry shows that one click fires it once.
  EXPECT_EQ(clicks, (std::vector<std::pair<std::string, int>>{{"okay", 7}}));
}

TEST_F(Panels, PopUpVideoLabelKeepsItsTextWhenNoAmountIsGiven) {
  Level().conFigurePopupPanel("a", nullptr, false, 0, Record("video"), true, 0, nullptr, false, 0, "100");
  EXPECT_EQ(VideoLabel(), "100");
  // An empty label means "leave the text as it is", not "clear it", so the 100 of the earlier
  // pop-up stays.
  Level().conFigurePopupPanel("b", nullptr, false, 0, Record("video"), true, 0, nullptr, false, 0, "");
  EXPECT_EQ(VideoLabel(), "100");
}

TEST_F(Panels, PopUpVideoButtonFollowsWhetherARewardedVideoIsReady) {
  AdManager* ads = AdManager::Instance();
  AdManager* own = ads ? nullptr : &engine().CreateObject("Ads").AddComponent<AdManager>();
  if (!ads) ads = own;

  // Without its rewarded ad the manager has no video to offer, which puts the next pop-up in the
  // grey state.
  eng::AdService::Of(engine()).Destroy(ads->rewardedAd);
  Level().conFigurePopupPanel("Repair?", nullptr, false, 0, Record("video"), true, 3, nullptr, false, 0, "Repair");
  EXPECT_TRUE(Video()->activeSelf());
  EXPECT_TRUE(Hint()->activeSelf());
  const glm::vec4 grey = Video()->child(1)->GetComponent<eng::Image>()->color;
  EXPECT_NEAR(grey.r, 200.f / 255.f, 1e-4f);
  EXPECT_NEAR(grey.a, 128.f / 255.f, 1e-4f);
  // Still tappable: a cash offer without a video pays as a rescue.
  ASSERT_TRUE(Click(Video()));
  // What the grey button's tap recorded is not checked here. Dropping it lets the last comparison
  // expect exactly one entry.
  clicks.clear();

  ads->rewardedAd = eng::AdService::Of(engine()).Preload(eng::AdKind::Rewarded);
  Level().conFigurePopupPanel("Repair?", nullptr, false, 0, Record("video"), true, 3, nullptr, false, 0, "Repair");
  EXPECT_TRUE(Video()->GetComponent<eng::Button>()->interactable);
  EXPECT_EQ(Video()->child(1)->GetComponent<eng::Image>()->color, glm::vec4(1.f));
  ASSERT_TRUE(Click(Video()));
  EXPECT_EQ(clicks, (std::vector<std::pair<std::string, int>>{{"video", 3}}));
}

TEST_F(Panels, LaterPopUpReplacesTheActionsOfTheEarlierOne) {
  Level().conFigurePopupPanel("first", Record("store-1"), true, 1, nullptr, false, 0, Record("okay-1"), true, 1, "");
  Level().conFigurePopupPanel("second", Record("store-2"), true, 2, nullptr, false, 0, Record("okay-2"), true, 2, "");
  EXPECT_EQ(Frame1()->child(0)->GetComponent<eng::Text>()->text, "second");
  ASSERT_TRUE(Click(Store()));
  ASSERT_TRUE(Click(Okay()));
  // Had the second call added its actions to the first ones, these two clicks would have left four
  // entries.
  EXPECT_EQ(clicks, (std::vector<std::pair<std::string, int>>{{"store-2", 2}, {"okay-2", 2}}));
}

// The buttons along the top of the screen are where they are drawn: a finger on the middle of one
// touches that one, not another laid over it.
TEST_F(Panels, AFingerOnATopButtonTouchesThatButton) {
  eng::EventSystem& events = eng::EventSystem::Of(engine());
  events.SetScreenSize({1280.f, 720.f});
  // All four are switched on before any is tested, because a button that is still hidden could not
  // be caught covering its neighbour.
  for (const char* name : {"PauseButton", "RewardedButton", "StoreButton", "QuestButton"}) {
    eng::GameObject* button = engine().Find(name);
    ASSERT_NE(button, nullptr) << name;
    button->SetActive(true);  // the free-cash one shows only when a video is ready
  }
  for (const char* name : {"PauseButton", "RewardedButton", "StoreButton", "QuestButton"}) {
    eng::GameObject& button = *engine().Find(name);
    eng::GameObject* hit = events.Raycast(events.ScreenCenterOf(button));
    ASSERT_NE(hit, nullptr) << name;
    // The ray may stop at a child of the button, such as its label, and that still counts as the
    // button.
    EXPECT_TRUE(hit == &button || hit->IsChildOf(button)) << name << " is covered by " << hit->name;
  }
}

TEST_F(Panels, PauseAndResumeOnFootPlayTheBackgroundMusic) {
  SoundManager& sound = *SoundManager::Instance();
  // A distinct in-car tune shows which of the two is chosen.
  sound.insideCarClip = {eng::AudioClips::Get("beep")};
  eng::AudioSource& music = *sound.backgroundSource;

  // Silenced first, so that music playing afterwards must have been started by the pause. The same
  // is done again before the resume.
  music.Stop();
  ASSERT_TRUE(Click(engine().Find("PauseButton")));
  EXPECT_TRUE(Level().onPause) << "the request the car manager's slow-down routine serves";
  // For a player on foot that routine opens the panel straight away.
  Level().OnPauseBtnClick();
  ASSERT_TRUE(Ui().pausePanel->activeSelf());
  EXPECT_TRUE(Level().onPauseBtnClick);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_EQ(music.clip, sound.gameBackgroundClip);
  EXPECT_TRUE(music.isPlaying());

  music.Stop();
  ASSERT_TRUE(Click(Ui().pausePanel->FindChild("ResumeButton")));
  EXPECT_FALSE(Ui().pausePanel->activeSelf());
  EXPECT_FALSE(Level().onPauseBtnClick);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
  EXPECT_EQ(music.clip, sound.gameBackgroundClip);
  EXPECT_TRUE(music.isPlaying());
}

TEST_F(Panels, ResumeShowsADueInterstitialOnlyWhenNoCountdownPromisedIt) {
  AdManager* ads = AdManager::Instance();
  if (!ads) ads = &engine().CreateObject("Ads").AddComponent<AdManager>();
  struct Case {
    bool countdownPromised;
    bool shown;
  };
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.countdownPromised);
    // Each round gets its own loaded advert, so finding none loaded at the end means that this
    // round showed it.
    ads->interstitial = eng::AdService::Of(engine()).Preload(eng::AdKind::Interstitial);
    Level().secondsToShowAd = 10;
    Level().secondsPassed = 30;  // an interstitial is due
    Level().ForPauseMenuAdIfNotEvent = c.countdownPromised;
    Level().OnPauseBtnClick();
    EXPECT_EQ(Level().EventAds, !c.countdownPromised) << "a plain pause is an occasion for an advert";
    Level().EventAds = false;  // the advert timer clears it every second before the countdown
    // EventAds is false in both rounds by now, so the different outcomes come from
    // ForPauseMenuAdIfNotEvent. A shown advert restarts secondsPassed at 0; otherwise the 30
    // stays.
    Level().OnResumeBtnClick();
    EXPECT_FALSE(Level().ForPauseMenuAdIfNotEvent);
    EXPECT_EQ(!ads->isInterstitialLoaded(), c.shown);
    EXPECT_EQ(Level().secondsPassed, c.shown ? 0 : 30);
  }
}

TEST_F(Panels, SettingsPageSwapsWithThePausePanel) {
  Level().OnPauseBtnClick();
  ASSERT_TRUE(Click(Ui().pausePanel->FindChild("SettingsButton")));
  EXPECT_FALSE(Ui().pausePanel->activeSelf());
  EXPECT_TRUE(Ui().settingsPanel->activeSelf());
  ASSERT_TRUE(Click(Ui().settingsPanel->FindChild("BackButton")));
  EXPECT_TRUE(Ui().pausePanel->activeSelf());
  EXPECT_FALSE(Ui().settingsPanel->activeSelf());
}

TEST_F(Panels, MoreGamesOpensFromThePausePanel) {
  Level().OnPauseBtnClick();
  ASSERT_TRUE(Click(Ui().pausePanel->FindChild("MoreGamesButton")));
  EXPECT_TRUE(Ui()._more_Games_Panel->activeSelf());
}

}  // namespace
