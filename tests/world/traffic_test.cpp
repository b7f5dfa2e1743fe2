// Traffic on one straight path: the road builder's own traffic car driving a 100 m path in a small
// scene, with the pieces of the gameplay scene it listens to (the level manager's panels, the day-night
// cycle's isDay) and, for the knock, a body on the road.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/ReferenceManager.h"
#include "gameplay/LevelManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/environment/TrafficDriver.h"
#include "platform/environment/TrafficPath.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "scenes/world/RoadBuild.h"
#include "world/CheckVisibilityToPlayer.h"
#include "world/TrafficCar.h"

namespace {

// The day-night cycle as the traffic reads it.
class TestDayNight : public eng::Component {
 public:
  bool isDay = true;
  // Code elsewhere cannot name this type, as it is local to this file, so the flag is reached
  // through the registered name. The string has to stay "isDay" for the lamps to follow it.
  static void Reflect(eng::Reflector<TestDayNight>& r) { r.field("isDay", &TestDayNight::isDay); }
};

constexpr int kScene = 1;
constexpr float kLength = 100.f;

// A test first sets cars, releaseInterval and beforeStart, then calls Start, which loads the scene
// and so runs Build with those values. Changing cars or beforeStart after Start has no effect on
// the scene already built. From there time moves only through Frame and the helpers that call it,
// and the tests read the path, its drivers and their TrafficCar components.
class TrafficTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    engine->RegisterScene(kScene, "Traffic", [this](eng::Engine& e) { Build(e); });
  }

  void Build(eng::Engine& e) {
    eng::GameObject& root = e.CreateObject("Root");
    refs = &root.CreateChild("ReferenceManager").AddComponent<ReferenceManager>();
    eng::GameObject& cycle = root.CreateChild("DayAndNight");
    day = &cycle.AddComponent<TestDayNight>();
    refs->DayAndNightController = &cycle;
    level = &root.CreateChild("LevelManager").AddComponent<LevelManager>();
    eng::GameObject& templates = root.CreateChild("Templates");
    templates.SetActive(false);
    eng::GameObject& car = scenes::MakeTrafficCar(templates, "Car", "traffic_sedan", {1.8f, 1.2f, 4.3f});
    eng::GameObject& pathObject = root.CreateChild("Path");
    path = &pathObject.AddComponent<eng::TrafficPath>();
    for (int i = 0; i < 2; ++i) {
      eng::GameObject& p = pathObject.CreateChild("Point_" + std::to_string(i));
      // The path runs from the world origin along +x, so a car's distance along it is also its
      // world x. Tests use this to place things in front of a car.
      p.transform().SetLocalPosition({i == 0 ? 0.f : kLength, 0.f, 0.f});
      path->points.emplace_back(&p);
    }
    path->carTemplates.emplace_back(&car);
    path->maxCars = cars;
    path->spacing = 40.f;
    path->speed = 10.f;
    path->releaseInterval = releaseInterval;
    // Runs last, while the scene is still being built, so what a test adds here is in place before
    // the first frame.
    if (beforeStart) beforeStart(root);
  }

  void Start() {
    ASSERT_TRUE(engine->LoadScene(kScene));
    Frame();
  }
  void Frame(double seconds = 1.0 / 50.0) { engine->Tick(seconds); }
  void Wait(double seconds) {
    // Adding 0.02 over and over does not land exactly on the total. The small slack keeps
    // Wait(1.0) at 50 frames where a sum just under 1.0 would add a 51st.
    for (double t = 0.0; t < seconds - 1e-9; t += 0.02) Frame(0.02);
  }

  eng::TrafficDriver& driver(int i = 0) { return *path->cars().at(i).get(); }
  TrafficCar& game(int i = 0) { return *driver(i).gameObject().GetComponent<TrafficCar>(); }
  eng::AudioSource& sound(int i, const char* which) {
    TrafficSoundScript& s = *game(i).soundScript.get();
    // Any name other than "drive" or "idle" gives the horn.
    std::string w = which;
    return w == "drive" ? *s.traffic_Sound.get() : w == "idle" ? *s.traffic_idle_Sound.get() : *s.horn_Sound.get();
  }
  bool Shown(int i) { return game(i).m_Renderer.get()->visible; }
  // One car out from the start of the path, let out by hand (the queue's own interval is long).
  void ReleaseFromStart() {
    path->Clear();
    // The interval has to be zero while the frame runs, since that frame lets the car out. Setting
    // it back to 1000 s afterwards keeps a second release from happening during the test.
    path->releaseInterval = 0.f;
    Frame(0.02);
    path->releaseInterval = 1000.f;
  }

  int cars = 1;
  float releaseInterval = 1000.f;  // no car leaves the start unless a test asks for it
  std::function<void(eng::GameObject&)> beforeStart;
  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
  // Filled in by Build and owned by the engine's scene, so these are null until Start has run.
  ReferenceManager* refs = nullptr;
  LevelManager* level = nullptr;
  TestDayNight* day = nullptr;
  eng::TrafficPath* path = nullptr;
};

TEST_F(TrafficTest, APathFillsFromItsFarEndAndItsCarsDriveAlongIt) {
  cars = 3;
  Start();
  ASSERT_EQ(path->cars().size(), 3u) << "the cars are made when the path wakes";
  EXPECT_EQ(path->carsOnRoad(), 0);
  path->Populate();
  EXPECT_EQ(path->carsOnRoad(), 3);
  // 100 m at 40 m spacing: 80, 40 and 0 metres along.
  EXPECT_FLOAT_EQ(driver(0).distance(), 80.f);
  EXPECT_FLOAT_EQ(driver(1).distance(), 40.f);
  EXPECT_FLOAT_EQ(driver(2).distance(), 0.f);
  Wait(1.0);
  // One second at 10 m/s takes the car from 40 m to 50 m. A frame is 0.2 m, so the tolerance
  // allows for about two frames either way.
  EXPECT_NEAR(driver(1).distance(), 50.f, 0.5f) << "a car keeps the path's speed";
  EXPECT_NEAR(driver(1).gameObject().transform().position().x, driver(1).distance(), 0.5f);
  path->Clear();
  EXPECT_EQ(path->carsOnRoad(), 0);
  EXPECT_FALSE(Shown(0)) << "a car back in the queue is out of sight";
  EXPECT_LT(driver(0).gameObject().transform().position().y, -10.f) << "and below the road";
  EXPECT_FALSE(sound(0, "drive").isPlaying());
}

TEST_F(TrafficTest, ACarInViewAtTheEndOfItsPathStandsIdlingUntilItIsOutOfViewThenGoesBackToTheQueue) {
  Start();
  // 1 makes the car count as seen and 0 as unseen, so the test needs no camera.
  game().visibleOverride = 1;
  path->Populate();  // 80 m along: 2 s from the end
  // The 20 m left take 2 s at 10 m/s, so the car has stood at the end for about half a second.
  Wait(2.5);
  ASSERT_TRUE(driver().atPathEnd());
  EXPECT_TRUE(driver().onRoad()) << "traffic never vanishes in front of the player";
  EXPECT_TRUE(game().isVisible);
  EXPECT_TRUE(game().stopCar);
  EXPECT_TRUE(sound(0, "idle").isPlaying());
  EXPECT_FALSE(sound(0, "drive").isPlaying());
  Wait(3.0);
  EXPECT_TRUE(driver().onRoad()) << "still standing while it is seen";

  game().visibleOverride = 0;
  Frame(0.02);
  EXPECT_FALSE(driver().onRoad());
  EXPECT_FALSE(Shown(0));
  EXPECT_FALSE(sound(0, "idle").isPlaying());
  EXPECT_FALSE(game().isVisible);
}

TEST_F(TrafficTest, ReturnedCarsSetOffAgainFromTheStartWithoutMakingNewObjects) {
  cars = 2;
  releaseInterval = 1.f;
  Start();
  // Unseen cars go back to the queue on reaching the end. A seen one would stand there and the
  // laps would stop.
  for (int i = 0; i < 2; ++i) game(i).visibleOverride = 0;
  path->Populate();
  Wait(1.0);
  const std::size_t objects = engine->objectCount();
  int released = 0;
  float last = 1e9f;
  for (int step = 0; step < 50 * 60; ++step) {  // a minute of driving: several laps of the queue
    Frame(0.02);
    // Being in the queue reads as 1e9, so a drop in d marks a car newly out, while driving only
    // makes d grow. The first step counts as well: last begins at 1e9 and the car is already out
    // at about 90 m. A total of 3 therefore means two fresh starts.
    const float d = driver(0).onRoad() ? driver(0).distance() : 1e9f;
    if (d < last && driver(0).onRoad()) ++released;
    last = d;
  }
  EXPECT_GE(released, 3) << "the first car went round the queue and set off again";
  EXPECT_EQ(engine->objectCount(), objects);
}

TEST_F(TrafficTest, ACarMeetingThePlayerOnFootStopsAndSoundsItsHornOncePerMeeting) {
  eng::GameObject* walker = nullptr;
  beforeStart = [&](eng::GameObject& root) {
    walker = &root.CreateChild("Player");
    walker->tag = "Player";
    walker->transform().SetPosition({40.f, 1.f, 0.f});
    walker->AddComponent<eng::BoxCollider>().SetSize({0.6f, 2.f, 0.6f});
  };
  Start();
  game().visibleOverride = 0;
  ReleaseFromStart();
  ASSERT_TRUE(driver().onRoad());
  // Each frame the horn is heard it is silenced again, so every count is one more Horn_Sound().
  auto hornsOver = [&](double seconds) {
    int n = 0;
    for (double t = 0.0; t < seconds; t += 0.02) {
      Frame(0.02);
      if (sound(0, "horn").isPlaying()) {
        ++n;
        sound(0, "horn").Stop();
      }
    }
    return n;
  };
  // The walker is 40 m off, 4 s at full speed, so 6 s covers the approach and a good while of
  // standing still.
  EXPECT_EQ(hornsOver(6.0), 1) << "one horn, however long the player stands in the way";
  EXPECT_TRUE(driver().temporaryStop);
  EXPECT_TRUE(game().Horn_One_Time);
  EXPECT_TRUE(game().stopCar);
  EXPECT_TRUE(sound(0, "idle").isPlaying());
  EXPECT_LT(driver().distance(), 40.f - 2.f) << "stopped short of the walker";

  walker->transform().SetPosition({40.f, 1.f, 30.f});  // steps off the road
  EXPECT_EQ(hornsOver(0.5), 0);
  EXPECT_FALSE(driver().temporaryStop);
  EXPECT_FALSE(game().Horn_One_Time) << "a clear look ends the meeting";
  EXPECT_TRUE(sound(0, "drive").isPlaying());
  // Measured from where the car is now, as it has driven on since the road cleared. At 10 m/s it
  // would cover the 12 m in 1.2 s, within the 2 s listened for.
  walker->transform().SetPosition({driver().distance() + 12.f, 1.f, 0.f});
  EXPECT_EQ(hornsOver(2.0), 1) << "the next meeting sounds the horn again";
}

TEST_F(TrafficTest, LampsAreOnExactlyWhenItIsNotDay) {
  Start();
  path->Populate();
  eng::GameObject& lamps = *game().lightScript.get()->Light_Probe.get();
  // Day, night and day again checks the switch in both directions.
  for (bool isDay : {true, false, true}) {
    day->isDay = isDay;
    Frame();
    EXPECT_EQ(lamps.activeSelf(), !isDay) << "isDay " << isDay;
  }
}

TEST_F(TrafficTest, AnOpenPanelMutesMovingCarsAndClosingItResumesEachCarsSound) {
  cars = 2;
  Start();
  game(0).visibleOverride = 1;  // car 0 will stand at the end of the path
  game(1).visibleOverride = 0;
  path->Populate();  // car 0 at 80 m, car 1 at 40 m
  // Car 0 reached the end after 2 s and stands there because it is seen. Car 1 is near 65 m and
  // stays on the move through the six short frames below.
  Wait(2.5);
  ASSERT_TRUE(game(0).stopCar);
  ASSERT_FALSE(game(1).stopCar);
  bool LevelManager::*panels[] = {&LevelManager::onPauseBtnClick, &LevelManager::onStoreBtnClick, &LevelManager::onQuest};
  for (bool LevelManager::*panel : panels) {
    level->*panel = true;
    Frame(0.02);
    EXPECT_TRUE(game(1).stopSound);
    EXPECT_FALSE(sound(1, "drive").isPlaying());
    EXPECT_FALSE(sound(1, "idle").isPlaying());
    EXPECT_FALSE(game(0).stopSound) << "a standing car keeps its idle";
    EXPECT_TRUE(sound(0, "idle").isPlaying());
    // Closed again before the next round, so each panel is shown to mute the car by itself.
    level->*panel = false;
    Frame(0.02);
    EXPECT_FALSE(game(1).stopSound);
    EXPECT_TRUE(sound(1, "drive").isPlaying());
    EXPECT_TRUE(sound(0, "idle").isPlaying());
  }
}

TEST_F(TrafficTest, ACarDrivenIntoTrafficIsKnockedAsideAndTheTrafficHornsOncePerContact) {
  eng::Rigidbody* body = nullptr;
  CheckVisibilityToPlayer* knock = nullptr;
  beforeStart = [&](eng::GameObject& root) {
    eng::GameObject& car = root.CreateChild("PlayerCar");
    car.transform().SetPosition({60.f, 0.8f, 0.f});
    car.AddComponent<eng::BoxCollider>().SetSize({1.8f, 1.2f, 4.2f});
    body = &car.AddComponent<eng::Rigidbody>();
    body->mass = 1200.f;
    // The scene has no ground, so gravity would drop the car out of the traffic's way before they
    // met.
    body->useGravity = false;
    knock = &car.AddComponent<CheckVisibilityToPlayer>();
  };
  Start();
  game().visibleOverride = 0;
  ReleaseFromStart();
  // In 4 s the traffic car covers 40 m at most, so it is still clear of the body at 60 m and no
  // contact has been made yet.
  Wait(4.0);
  EXPECT_TRUE(driver().temporaryStop) << "traffic waits for a car in its way";
  EXPECT_FALSE(knock->collide_One_Time);
  body->velocity = {-12.f, 0.f, 0.f};  // the player drives into it
  bool hit = false;
  // Stops at the first frame with a contact, so the frozen constraint is read before its
  // one-second timer runs out. The limit is 200 frames, or 4 s.
  for (int i = 0; i < 50 * 4 && !hit; ++i) {
    Frame(0.02);
    hit = knock->collide_One_Time;
  }
  ASSERT_TRUE(hit) << "the player's car reached the traffic car";
  EXPECT_EQ(body->constraints, eng::RigidbodyConstraints::FreezePositionY);
  EXPECT_TRUE(sound(0, "horn").isPlaying());
  Wait(1.2);
  EXPECT_EQ(body->constraints, eng::RigidbodyConstraints::None) << "the constraints come off a second later";
}

}  // namespace
