// Reminders scheduled afresh at every start, and the notification that opened the game.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "foundation/GameFixture.h"
#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/services/Notifications.h"
#include "services/NotificationEnabler.h"

namespace {

class Notifications : public foundation_test::GameFixture {
 protected:
  void TearDown() override {
    // The launch data is set through the class and not through an engine, so it would outlast this
    // test and reach the next one.
    eng::NotificationService::SetLaunchData(std::nullopt);
    GameFixture::TearDown();
  }
  eng::NotificationService& Service() { return eng::NotificationService::Of(engine()); }
  // Wall-clock seconds since 1970, the scale on which fireTime is compared.
  static double Now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
};

TEST_F(Notifications, EveryStartLeavesTheSixRemindersTimedFromThatStart) {
  StartGameplay();
  // A second start of the game in the same day: a new process, so a new enabler.
  engine().Destroy(engine().FindObjectOfType<NotificationEnabler>()->gameObject());
  // The tick lets the destruction take effect, so the next scene load does not find the old
  // enabler.
  engine().Tick(1.0 / 60.0);
  const double secondStart = Now();
  StartGameplay();
  const auto& s = Service().scheduled();
  struct Want {
    const char* text;
    int badge, days;
  };
  const Want want[] = {
      {"Drive and reach the border of Duravu!", 1, 1},
      {"Hunt animal to end your hunger.", 2, 2},
      {"Long roads are waiting for you. Come and continue your trip!", 3, 3},
      {"Upgrade your car and drive across different terrians!", 4, 5},
      {"Your car is runnig out of gas, come and refuel!", 5, 7},
      {"Come back and continue driving across deserts!", 6, 10},
  };
  // Six and not twelve: the second start replaces the reminders of the first.
  ASSERT_EQ(s.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(want[i].text);
    EXPECT_EQ(s[i].text, want[i].text);
    EXPECT_EQ(s[i].badge, want[i].badge);
    EXPECT_EQ(s[i].channelId, "channel_id");
    EXPECT_EQ(s[i].data, "general");
    // The days are not consecutive: the fourth reminder comes after 5 days, 432000 s. Five seconds
    // of tolerance cover the time the start itself takes.
    EXPECT_NEAR(s[i].fireTime - secondStart, 86400.0 * want[i].days, 5.0);
  }
  // The file in the data folder says the same.
  std::ifstream in(dir() / "notifications.json");
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j.at("scheduled").size(), 6u);
  EXPECT_EQ(j.at("scheduled")[5].at("text"), want[5].text);
  EXPECT_EQ(j.at("channels")[0].at("name"), "Default Channel");
  EXPECT_EQ(j.at("channels")[0].at("importance"), 4);
}

TEST_F(Notifications, TheNotificationThatOpenedTheGameIsRecorded) {
  struct Case {
    std::optional<std::string> data;
    int opened, rewarded, rewarded1, general1;
  };
  // Every text marks the game as opened by a notification, and all but "general" set one further
  // key. "rewarded1" must not set the key of "rewarded", so the text is compared whole and not by
  // its beginning.
  for (const Case& c : {Case{std::nullopt, 0, 0, 0, 0}, Case{"general", 1, 0, 0, 0}, Case{"rewarded", 1, 1, 0, 0},
                        Case{"rewarded1", 1, 0, 1, 0}, Case{"general1", 1, 0, 0, 1}}) {
    SCOPED_TRACE(c.data.value_or("none"));
    // Removes the marks of the previous case, which would otherwise still read 1.
    store().DeleteAll();
    Prefs::Set(PrefKeys::OnlyOneTime, 1);  // not a first run: that wipes every key at start-up
    // Has to be in place before the scene starts, because the new enabler picks it up during the
    // start.
    eng::NotificationService::SetLaunchData(c.data);
    // The enabler survives scene loads, so the old one must go before a new one can record this
    // case.
    if (auto* old = engine().FindObjectOfType<NotificationEnabler>()) engine().Destroy(old->gameObject());
    engine().Tick(1.0 / 60.0);
    StartGameplay();
    EXPECT_EQ(Prefs::Get(PrefKeys::OpenedGameThroughNotification), c.opened);
    EXPECT_EQ(Prefs::Get(PrefKeys::rewardednotification), c.rewarded);
    EXPECT_EQ(Prefs::Get(PrefKeys::rewardednotification1), c.rewarded1);
    EXPECT_EQ(Prefs::Get(PrefKeys::generalnotification1), c.general1);
  }
}

TEST_F(Notifications, ASceneLoadKeepsTheOneEnablerAndItsSchedule) {
  StartGameplay();
  // Here the first enabler is left alive, so the copy in the second scene has to go and must not
  // add six more reminders.
  StartGameplay();
  EXPECT_EQ(engine().FindObjectsOfType<NotificationEnabler>().size(), 1u);
  EXPECT_EQ(Service().scheduled().size(), 6u);
}

}  // namespace
