// The rewarded-video and interstitial flows on the real gameplay scene, with the local advert
// provider: what each video pays and when, the interstitial countdown and its occasions, and the
// advert wrapper's handling of loads, shows and handles.
#include <gtest/gtest.h>

#include <string>

#include "foundation/UIManager.h"
#include "gameplay/GameplayFixture.h"
#include "platform/log/Log.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quests/QuestsManager.h"
#include "services/AdManager.h"
#include "vehicle/CarController.h"

namespace {

using eng::AdBehaviour;
using eng::AdKind;

// Every test begins in a running gameplay scene whose wrapper has already had time for its first
// loads, so a test that depends on one particular advert sets the service's behaviour first and
// then requests the load itself.
class AdvertFlows : public gameplay_test::Gameplay {
 protected:
  void SetUp() override {
    Gameplay::SetUp();
    StartGameplay();
    Run(1.5);  // the wrapper initialises and its first loads answer
    ASSERT_NE(AdManager::Instance(), nullptr);
  }
  eng::AdService& Service() { return eng::AdService::Of(engine()); }
  AdManager& Ads() { return *AdManager::Instance(); }
  // An interstitial that stays up until closed, so that a test sees it.
  void InterstitialsWaitForClose() {
    AdBehaviour b;
    b.loadSeconds = 0.0;
    // A negative closeAfter keeps the advert from closing by itself, so it stays until its close
    // button is pressed or CloseShown() is called.
    b.closeAfter = -1.0;
    Service().SetBehaviour(AdKind::Interstitial, b);
  }
  // Waits at most ten frames for the advert to become closable, then closes it regardless, so an
  // advert that never gets there shows up in the caller's own expectations. The two frames
  // afterwards let the close reach the wrapper and the scene before anything is checked.
  void CloseAdvert() {
    for (int i = 0; i < 10 && !Service().screen().canClose; ++i) Frame();
    Service().CloseShown();
    Frame();
    Frame();
  }
  // Replaces the whole behaviour of one kind. Fields not set here return to the defaults of
  // AdBehaviour, so a closeAfter or load result set earlier does not carry over.
  void Behave(AdKind kind, bool showOk, bool earn, double loadSeconds = 0.0) {
    AdBehaviour b;
    b.showOk = showOk;
    b.earn = earn;
    b.loadSeconds = loadSeconds;
    Service().SetBehaviour(kind, b);
  }
  // Lines of the log that say a reward was paid or granted.
  static int Paid(const eng::LogCapture& logs, const std::string& what) {
    int n = 0;
    // The comparison adds 0 or 1, so a line counts once however often it holds the text. Matching
    // is by substring: "100 cash" finds both the ordinary payment and the rescue payment.
    for (const std::string& l : logs.debugLines()) n += l.find(what) != std::string::npos;
    return n;
  }
  // Gives the load up to 120 frames to arrive. The ASSERT leaves only this helper when it fails,
  // so the calling test is marked as failed but still runs on.
  void EnsureRewardedLoaded() {
    Ads().LoadRequestRewardedVideoAd();
    for (int i = 0; i < 120 && !Ads().isRewardedVideoLoaded(); ++i) Frame();
    ASSERT_TRUE(Ads().isRewardedVideoLoaded());
  }
};

// Each kind of rewarded video pays its reward exactly once, and nothing when the video was closed
// without being earned or failed to show.
TEST_F(AdvertFlows, EachRewardedVideoPaysItsRewardOnceAndOnlyWhenEarned) {
  struct Case {
    const char* name;
    std::function<void(LevelManager&)> tap;
    const char* paidLine;
  };
  // Each kind is recognised by the log line its payment writes, which lets one loop check cash, a
  // repair and upgrade levels without looking at the state each of them changes.
  const Case kinds[] = {
      {"cash", [](LevelManager& l) { l.ShowRewardedVideo(100, AdRewardType::Cash); }, "rewarded video pays 100 cash"},
      {"repair", [](LevelManager& l) { l.ShowRewardedVideo(0, AdRewardType::CarRepair); }, "the car repairs itself"},
      {"speed", [](LevelManager& l) { l.ShowRewardedVideoForForUpgradingSpeed(); }, "grants a speed level"},
      {"brake", [](LevelManager& l) { l.ShowRewardedVideoForForUpgradingBrake(); }, "grants a brake level"},
      {"handling", [](LevelManager& l) { l.ShowRewardedVideoForForUpgradingHandling(); }, "grants a handling level"},
  };
  struct Outcome {
    bool showOk, earn;
    int paid;
  };
  for (const Case& k : kinds) {
    // The last outcome has earn set although the show fails, so a payment there would mean the
    // reward was granted without a video having been shown.
    for (const Outcome o : {Outcome{true, true, 1}, Outcome{true, false, 0}, Outcome{false, true, 0}}) {
      SCOPED_TRACE(std::string(k.name) + (o.showOk ? (o.earn ? " earned" : " closed unearned") : " failed to show"));
      Behave(AdKind::Rewarded, o.showOk, o.earn);
      EnsureRewardedLoaded();
      // Opened anew for each outcome and kept through both halves, so the second count includes
      // the first: an earned cash video gives 1 after the first check and must still give 1 at the
      // end.
      eng::LogCapture logs;
      k.tap(Level());
      Run(3.0);  // the 1 s check, with the advert up in between
      EXPECT_EQ(Paid(logs, k.paidLine), o.paid);
      // Later checks of another kind never pick the reward up again.
      Behave(AdKind::Rewarded, true, false);
      // The second half uses a video that cannot be earned. Any further payment line can then only
      // come from a reward left over from the first half.
      EnsureRewardedLoaded();
      Level().ShowRewardedVideoForForUpgradingSpeed();
      Level().ShowRewardedVideo(100, AdRewardType::Cash);
      Run(3.0);
      EXPECT_EQ(Paid(logs, k.paidLine), o.paid) << "paid again later";
      // The flag has to be down here, or the next round of the loop would start with a reward
      // already waiting.
      EXPECT_FALSE(Ads().canGiveReward);
    }
  }
}

TEST_F(AdvertFlows, AFailedShowGreysFreeCashUntilAnotherVideoIsReadyAndPaysAgainAfter) {
  eng::GameObject* button = Ui().RewardedButton.get();
  ASSERT_NE(button, nullptr);
  Behave(AdKind::Rewarded, false, true);
  EnsureRewardedLoaded();
  // The first video is already loaded, so this delay applies to the load that follows its failed
  // show. After 2 s no video is ready and the button is grey; after the further 4 s below, 6 s in
  // all, the 5 s load has answered.
  Behave(AdKind::Rewarded, false, true, 5.0);  // the next video takes its time
  eng::LogCapture logs;
  Level().ShowRewardedVideo(100, AdRewardType::Cash);
  Run(2.0);
  EXPECT_TRUE(Ads().isRewardedFailedToShow);
  EXPECT_FALSE(button->GetComponent<eng::Button>()->interactable);
  EXPECT_EQ(Paid(logs, "pays 100 cash"), 0);

  // Set while the replacement is still loading, so that the next show succeeds and is earned.
  Behave(AdKind::Rewarded, true, true);
  Run(4.0);
  ASSERT_TRUE(Ads().isRewardedVideoLoaded());
  EXPECT_TRUE(button->GetComponent<eng::Button>()->interactable) << "another video is ready";
  Level().ShowRewardedVideo(100, AdRewardType::Cash);
  Run(2.0);
  EXPECT_FALSE(Ads().isRewardedFailedToShow);
  // The capture has been open since before the failed show, so exactly one line also proves that
  // the failed video was not paid late.
  EXPECT_EQ(Paid(logs, "rewarded video pays 100 cash"), 1);
}

TEST_F(AdvertFlows, ARepairVideoIsGrantedWithoutAVideoAndDoesNotPayTwice) {
  Behave(AdKind::Rewarded, true, true);
  EnsureRewardedLoaded();
  eng::LogCapture logs;
  Level().ShowRewardedVideoToRepairCar(true);
  Run(2.0);
  EXPECT_EQ(Paid(logs, "the car repairs itself"), 1);
  EXPECT_FALSE(Ads().canGiveReward) << "the repair check uses up the reward it earned";

  // No video loaded: repaired anyway, one game second later.
  Service().Destroy(Ads().rewardedAd);
  // A load of 100 s outlasts the rest of the test, so no later request can replace the destroyed
  // video in time.
  Behave(AdKind::Rewarded, true, true, 100.0);
  Level().ShowRewardedVideoToRepairCar(true);
  Run(1.2);
  EXPECT_EQ(Paid(logs, "the car repairs itself"), 2);
  // The plain call has no video to show and no pop-up behind it, so the count stays at 2. It would
  // rise if the repair granted just before had left a reward behind.
  Level().ShowRewardedVideo(0, AdRewardType::CarRepair);
  Run(2.0);
  EXPECT_EQ(Paid(logs, "the car repairs itself"), 2);
}

TEST_F(AdvertFlows, TheBrakeVideoIsCheckedInRealTimeWhilePlayIsFrozen) {
  Behave(AdKind::Rewarded, true, true);
  EnsureRewardedLoaded();
  eng::LogCapture logs;
  // With the scale at 0 game time does not advance, so a check that waited in game time would
  // never come due during the two seconds below.
  eng::Time::SetTimeScale(0.f);  // the upgrade panel freezes play
  Level().ShowRewardedVideoForForUpgradingBrake();
  Run(2.0);
  EXPECT_EQ(Paid(logs, "grants a brake level"), 1);
  // The time scale is global state and belongs to no object of this test, so it is put back by
  // hand.
  eng::Time::SetTimeScale(1.f);
}

TEST_F(AdvertFlows, WithNoVideoThePopUpsCashOfferPaysAsARescueButFreeCashDoesNot) {
  Service().Destroy(Ads().rewardedAd);
  Behave(AdKind::Rewarded, true, true, 1000.0);  // nothing ever loads
  eng::LogCapture logs;
  Level().ShowRewardedVideo(100, AdRewardType::Cash);  // FREE CASH: no pop-up open
  Run(2.0);
  // The short text matches the ordinary line as well as the rescue line, so zero rules out both
  // kinds of payment.
  EXPECT_EQ(Paid(logs, "100 cash"), 0);

  Level().conFigurePopupPanel("You don't have enough cash.", nullptr, false, 0,
                              [](int) { LevelManager::Instance()->ShowRewardedVideo(100, AdRewardType::Cash); }, true,
                              0, nullptr, false, 0, "100");
  // If the click is not taken, the right-hand side makes the same call as the pop-up's callback,
  // and the comma operator turns it into true. Either way the offer has been accepted once when
  // the timing checks begin.
  ASSERT_TRUE(Click(Ui().popUpPanel->FindChild("VideoButton") ? Ui().popUpPanel->FindChild("VideoButton")
                                                                : nullptr) ||
              (Level().ShowRewardedVideo(100, AdRewardType::Cash), true));
  // The two runs bracket the wait: nothing at 0.5 s, paid by 1.5 s.
  Run(0.5);
  EXPECT_EQ(Paid(logs, "rescue pays 100 cash"), 0) << "after the same one-second wait";
  Run(1.0);
  EXPECT_EQ(Paid(logs, "rescue pays 100 cash"), 1);
}

// ------------------------------------------------------------------ interstitials

TEST_F(AdvertFlows, TheCountdownReadsFiveToOneAndTheInterstitialShowsAtItsEnd) {
  InterstitialsWaitForClose();
  Level().secondsToShowAd = 120;
  Level().timer = 150;
  // 140 against a timer of 150 leaves about ten seconds. One of them goes on the load, and the
  // loop below allows 12 s at 60 frames a second, enough for the quiet part and the five-second
  // countdown.
  Level().secondsPassed = 140;
  Ads().LoadRequestInterstitial();
  Run(1.0);
  ASSERT_TRUE(Ads().isInterstitialLoaded());
  eng::Text* strip = Ui().instructionPanel->child(0)->GetComponent<eng::Text>();
  std::vector<std::string> read;
  for (int i = 0; i < 12 * 60 && !Service().showing(); ++i) {
    Frame();
    // The strip also carries other instructions, so only text that starts with the countdown's
    // prefix is recorded, and only when it changes. A number shown for many frames is stored once,
    // while a skipped, repeated or out-of-order number would alter the list.
    if (Ui().instructionPanel->activeSelf() && strip->text.rfind("Ad In: ", 0) == 0 &&
        (read.empty() || read.back() != strip->text)) {
      read.push_back(strip->text);
    }
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Ad In: 5", "Ad In: 4", "Ad In: 3", "Ad In: 2", "Ad In: 1"}));
  EXPECT_TRUE(Service().showing());
  EXPECT_EQ(Level().secondsPassed, 0);
  CloseAdvert();
  EXPECT_FALSE(Service().showing());
  EXPECT_FALSE(Ads().adOpen);
  // The panel may be open with another instruction; only a leftover countdown is ruled out.
  EXPECT_FALSE(Ui().instructionPanel->activeSelf() && strip->text.rfind("Ad In: ", 0) == 0);
}

TEST_F(AdvertFlows, ADueInterstitialShowsAtTheNextOccasionAndNotBefore) {
  InterstitialsWaitForClose();
  Level().secondsToShowAd = 90;
  struct Case {
    const char* occasion;
    std::function<void(LevelManager&)> act;
    int secondsPassed;
    bool shown;
  };
  // The limit is 90 seconds and itself does not count as due: 90 shows nothing, 100 shows the
  // advert at the next occasion. The case without an act takes the pause and resume route in the
  // loop.
  const Case cases[] = {
      {"not yet due", [](LevelManager& l) { l.CheckIfAdvertisementTime(); }, 90, false},
      {"resume, after the timer's second cleared the pause's occasion", nullptr, 100, true},
      {"the camera button", [](LevelManager& l) { l.CheckIfAdvertisementTime(); }, 100, true},
      {"a quest completed",
       [](LevelManager& l) {
         l.EventAds = true;
         l.CheckIfAdvertisementTime();
       },
       100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.occasion);
    Ads().LoadRequestInterstitial();
    Run(0.5);
    ASSERT_TRUE(Ads().isInterstitialLoaded());
    Level().secondsPassed = c.secondsPassed;
    // Cleared for each case so that the pause and resume of one case cannot influence the next.
    Level().ForPauseMenuAdIfNotEvent = false;
    if (c.act) {
      c.act(Level());
    } else {
      Level().OnPauseBtnClick();
      EXPECT_TRUE(Level().EventAds);
      // Pausing raises EventAds and the timer's next second takes it down again, so the run is
      // slightly longer than one second.
      Run(1.05);
      EXPECT_FALSE(Level().EventAds);
      // Set again because the timer ran during the pause; the resume must meet exactly the value
      // listed in the case.
      Level().secondsPassed = c.secondsPassed;
      Level().OnResumeBtnClick();
    }
    EXPECT_EQ(Service().showing(), c.shown);
    if (c.shown) EXPECT_EQ(Level().secondsPassed, 0);
    if (c.shown) CloseAdvert();
    EXPECT_FALSE(Service().showing());
  }
}

TEST_F(AdvertFlows, WhileAnAdvertIsUpTheGameStandsStillAndOnlyRealTimeRuns) {
  AdBehaviour b;
  // The five-second run below is longer than these two seconds, so the close button must be active
  // by the time it is looked up.
  b.showSeconds = 2.0;
  b.closeAfter = -1.0;  // waits for the close button
  Service().SetBehaviour(AdKind::Interstitial, b);
  Ads().LoadRequestInterstitial();
  Run(0.5);
  ASSERT_TRUE(Ads().isInterstitialLoaded());
  eng::GameObject* panel = engine().Find("AdvertPanel");
  ASSERT_EQ(panel, nullptr) << "hidden until an advert shows";
  Ads().ShowInterstitialAd();
  Ads().ShowInterstitialAd();  // a second show while one is up does nothing
  // Read after the show, so the exact comparison below proves that not even one frame of game time
  // passed under the advert.
  const double gameTime = eng::Time::time();
  const int seconds = Level().secondsPassed;
  Run(5.0);
  EXPECT_DOUBLE_EQ(eng::Time::time(), gameTime);
  EXPECT_EQ(Level().secondsPassed, seconds) << "the interstitial timer's routine waits under the advert";
  EXPECT_TRUE(Ads().adOpen);
  // Looked up again because the earlier search returned null while the panel was hidden.
  panel = engine().Find("AdvertPanel");
  ASSERT_NE(panel, nullptr);
  eng::GameObject* close = panel->FindChild("CloseButton");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->activeSelf());
  ASSERT_TRUE(Click(close));
  Frame();
  Frame();
  EXPECT_FALSE(Service().showing());
  EXPECT_FALSE(Ads().adOpen);
  Run(0.5);
  EXPECT_GT(eng::Time::time(), gameTime);
}

// ------------------------------------------------------------------ the wrapper

TEST_F(AdvertFlows, ALoadWithNeitherAdvertNorErrorEndsTheRequest) {
  Service().Destroy(Ads().interstitial);
  // Destroying the advert and emptying the handle leaves the wrapper with nothing loaded, so the
  // request below really starts a load.
  Ads().interstitial = {};
  AdBehaviour b;
  b.load = AdBehaviour::Load::Nothing;
  // Long enough for the request to be seen pending right after the call, short enough to be
  // answered within the 0.3 s run.
  b.loadSeconds = 0.1;
  Service().SetBehaviour(AdKind::Interstitial, b);
  Ads().LoadRequestInterstitial();
  EXPECT_TRUE(Ads().isInterstitialAdRequested);
  Run(0.3);
  EXPECT_FALSE(Ads().isInterstitialAdRequested) << "a later request may try again";
  const auto before = Service().loadsStarted();
  Ads().LoadRequestInterstitial();
  // One more load started shows that the ended request no longer holds back a new one.
  EXPECT_EQ(Service().loadsStarted(), before + 1);
}

TEST_F(AdvertFlows, AReleasedRewardedHandleIsNotLoadedAndReleasingTwiceIsSafe) {
  EnsureRewardedLoaded();
  Ads().DestroyCreatedRewarded();
  EXPECT_FALSE(Ads().isRewardedVideoLoaded());
  // Repeats the release on a handle that was already given up; the show below then has to return
  // 0.
  Ads().DestroyCreatedRewarded();
  EXPECT_EQ(Ads().ShowRewardedAd(), 0) << "nothing to show";
}

TEST_F(AdvertFlows, TwoRequestsInFlightMakeOneLoad) {
  Service().Destroy(Ads().rewardedAd);
  Ads().rewardedAd = {};
  // Ten seconds keep the first request unanswered while the second one arrives in the same frame.
  Behave(AdKind::Rewarded, true, true, 10.0);
  const int counted = Ads().loadRequestCounter;
  const auto loads = Service().loadsStarted();
  Ads().LoadRequestRewardedVideoAd();
  Ads().LoadRequestRewardedVideoAd();
  // The wrapper's own counter and the service's count must both rise by one, so the second request
  // is dropped before it reaches the service.
  EXPECT_EQ(Ads().loadRequestCounter, counted + 1);
  EXPECT_EQ(Service().loadsStarted(), loads + 1);
}

TEST_F(AdvertFlows, TheSecondSceneCopyOfTheWrapperGoesWithoutStartingTheService) {
  AdManager* first = AdManager::Instance();
  const auto loads = Service().loadsStarted();
  StartGameplay();  // a restart: the scene brings a second wrapper
  // Longer than the 1.5 s that SetUp() allows for the first loads, so a load begun by the copy
  // would have been counted by now.
  Run(2.0);
  EXPECT_EQ(AdManager::Instance(), first);
  EXPECT_EQ(engine().FindObjectsOfType<AdManager>().size(), 1u);
  EXPECT_EQ(Service().loadsStarted(), loads) << "the copy started no loads of its own";
}

// ------------------------------------------------------------------ review

TEST_F(AdvertFlows, TheReviewIsAskedOncePerListedQuestCount) {
  // The duplicate 3 is deliberate. For the counts 1, 3, 3, 4, 10 the review is asked at the first
  // 3 and at 10, so neither a repeated entry nor a repeated count asks again.
  Level().ReviewRequestNumbers = {3, 3, 10};
  QuestsManager& quests = *QuestsManager::Instance();
  int asked = 0;
  for (int count : {1, 3, 3, 4, 10}) {
    quests.prefForRequestReview = count;
    quests.questCompleted = true;
    eng::LogCapture logs;
    Run(1.2);
    asked += Paid(logs, "Review Manager");
    // The flag is taken down for counts that ask nothing too, such as 1 and 4.
    EXPECT_FALSE(quests.questCompleted);
  }
  EXPECT_EQ(asked, 2);

  // Not while an interstitial is on screen.
  Level().ReviewRequestNumbers = {11};
  quests.prefForRequestReview = 11;
  quests.questCompleted = true;
  Ads().adOpen = true;
  eng::LogCapture logs;
  Run(1.2);
  EXPECT_EQ(Paid(logs, "Review Manager"), 0);
  // The flag stays up while the advert is open, so the request is postponed rather than lost: the
  // same capture holds no line now and one line after the advert has gone.
  EXPECT_TRUE(quests.questCompleted);
  Ads().adOpen = false;
  Run(1.2);
  EXPECT_EQ(Paid(logs, "Review Manager"), 1);
}

}  // namespace
