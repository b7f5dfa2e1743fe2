// What a steady driving frame can run into (a traffic car asking for the main camera, a sound
// starting, a hitch-hiker stop coming into view, the interstitial advert's load and show) must not
// take memory from the heap. This program counts every operator new (bench's HeapCounter), so it
// is a program of its own rather than part of the shared test binary.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bench/HeapCounter.h"
#include "gameplay/LevelManager.h"
#include "lift/Bus_Candidates_List.h"
#include "lift/CandidateBehavior.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/services/AdService.h"
#include "foundation/UIManager.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAnimation.h"
#include "services/AdManager.h"
#include "tutorial/InstructionManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::uint64_t AllocationsOf(const std::function<void()>& work) {
  const std::uint64_t before = bench::HeapAllocations();
  work();
  return bench::HeapAllocations() - before;
}

class SteadyFrameHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log::SetEchoToStderr(false);
    // The counter sees this program's allocations at all (a zero below means something).
    ASSERT_GT(AllocationsOf([] {
                int* volatile p = new int(1);
                delete p;
              }),
              0u);
  }
  void TearDown() override { eng::log::SetEchoToStderr(true); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick(kFrame);
  }
  eng::Engine engine;
};

TEST_F(SteadyFrameHeap, MainCameraIsFoundWithoutBuildingAList) {
  for (const char* tag : {"Untagged", "Untagged", "MainCamera", "Untagged"}) {
    eng::GameObject& go = engine.CreateObject("Camera");
    go.tag = tag;
    go.AddComponent<eng::Camera>();
  }
  Frames(2);
  eng::Camera* found = nullptr;
  EXPECT_EQ(AllocationsOf([&] { found = eng::Camera::main(); }), 0u);
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(found->gameObject().CompareTag("MainCamera"));
}

TEST_F(SteadyFrameHeap, SoundsStartingMidDriveDoNotGrowTheVoiceList) {
  engine.CreateObject("Listener").AddComponent<eng::AudioListener>();
  auto clip = std::make_shared<eng::AudioClip>("tone", 48000, 1, std::vector<float>(4800, 0.25f));
  std::vector<eng::AudioSource*> sources;
  for (int i = 0; i < 24; ++i) {
    auto& s = engine.CreateObject("Speaker").AddComponent<eng::AudioSource>();
    s.clip = clip;
    s.loop = true;
    sources.push_back(&s);
  }
  Frames(2);
  (void)engine.system<eng::AudioSystem>();
  EXPECT_EQ(AllocationsOf([&] {
              for (eng::AudioSource* s : sources) s->Play();
            }),
            0u);
  int playing = 0;
  for (eng::AudioSource* s : sources) playing += s->isPlaying() ? 1 : 0;
  EXPECT_EQ(playing, 24);
}

// A stop as the chunk templates build it: hidden until its chunk shows it, three figures, each with
// its animated body.
Bus_Candidates_List& HiddenStop(eng::Engine& engine) {
  eng::GameObject& stopObject = engine.CreateObject("Stop");
  stopObject.SetActive(false);
  auto& stop = stopObject.AddComponent<Bus_Candidates_List>();
  for (int i = 0; i < Bus_Candidates_List::kFigures; ++i) {
    eng::GameObject& figure = engine.CreateObject("Figure");
    figure.SetParent(&stopObject);
    figure.AddComponent<CandidateBehavior>();
    eng::GameObject& body = engine.CreateObject("Body");
    body.SetParent(&figure);
    body.AddComponent<eng::Animator>();
    stop.candidates_List.emplace_back(&figure);
  }
  return stop;
}

TEST_F(SteadyFrameHeap, AStopComingIntoViewShowsItsFiguresWithoutAllocating) {
  Bus_Candidates_List& stop = HiddenStop(engine);
  LevelManager::ReserveForTheDrive(engine);  // as the scene starts
  Frames(1);
  stop.gameObject().SetActive(true);
  EXPECT_EQ(AllocationsOf([&] { stop.Start(); }), 0u);
  EXPECT_GE(stop.candidates_List_After_Shuffling.size(), 2u);
  // The figures woke with the stop: each found its animator and listens to its events.
  for (const auto& figure : stop.candidates_List) {
    EXPECT_EQ(figure->GetComponent<CandidateBehavior>()->_anim.get(), figure->child(0)->GetComponent<eng::Animator>());
  }
}

TEST_F(SteadyFrameHeap, AHintLongerThanAnyBeforeIsShownWithoutGrowingTheStripsLine) {
  eng::GameObject& strip = engine.CreateObject("InstructionStrip");
  eng::GameObject& line = engine.CreateObject("Line");
  line.SetParent(&strip);
  auto& text = line.AddComponent<eng::Text>();
  engine.CreateObject("UI").AddComponent<UIManager>().instructionPanel = &strip;
  auto& hints = engine.CreateObject("Hints").AddComponent<InstructionManager>();
  hints.instructionsText = {"Drive.", "Press the brake before the station and stop beside the fuel pump to fill up"};
  Frames(2);
  hints.ShowSimpleInstrucion(0);
  Frames(2);
  EXPECT_EQ(AllocationsOf([&] { hints.ShowSimpleInstrucion(1); }), 0u);
  EXPECT_EQ(text.text, hints.instructionsText[1]);
}

TEST_F(SteadyFrameHeap, AReminderTurningTheStripsOutroBackAllocatesNothing) {
  eng::GameObject& strip = engine.CreateObject("InstructionStrip");
  auto& animation = strip.AddComponent<eng::UiAnimation>();
  animation.duration = 0.5f;
  engine.CreateObject("Line").SetParent(&strip);
  strip.child(0)->AddComponent<eng::Text>();
  engine.CreateObject("UI").AddComponent<UIManager>().instructionPanel = &strip;
  auto& hints = engine.CreateObject("Hints").AddComponent<InstructionManager>();
  hints.instructionsText = {"Drive."};
  Frames(2);
  auto showThenTurnBack = [&] {
    hints.ShowSimpleInstrucion(0);
    Frames(60);
    hints.HideInstructionPanel();
    Frames(5);
    hints.ShowSimpleInstrucion(0);  // the outro under way turns back into the intro
    Frames(60);
  };
  showThenTurnBack();
  EXPECT_EQ(AllocationsOf(showThenTurnBack), 0u);
  eng::LogCapture log;  // the turn-back itself is still said
  showThenTurnBack();
  EXPECT_TRUE(log.contains(eng::LogLevel::Debug, "UiAnimation 'InstructionStrip': outro turned back"));
  EXPECT_TRUE(strip.activeSelf());
  EXPECT_TRUE(hints.isInstctionisShowing);
}

TEST_F(SteadyFrameHeap, AMissingStripIsLoggedOnceNotAtEveryReminder) {
  auto& hints = engine.CreateObject("Hints").AddComponent<InstructionManager>();
  hints.instructionsText = {"Drive."};
  Frames(2);
  eng::LogCapture log;
  hints.ShowSimpleInstrucion(0);
  EXPECT_EQ(AllocationsOf([&] {
              hints.ShowSimpleInstrucion(0);
              hints.ShowSimpleInstrucion(0);
            }),
            0u);
  ASSERT_EQ(log.errorLines().size(), 1u);
  EXPECT_NE(log.errorLines()[0].find("no instruction strip"), std::string::npos);
}

TEST_F(SteadyFrameHeap, TheInterstitialsLoadShowAndCloseAllocateNothingOnceUnderWay) {
  eng::AdService& ads = eng::AdService::Of(engine);
  eng::AdBehaviour quick;
  quick.loadSeconds = 0.05;
  ads.SetBehaviour(eng::AdKind::Interstitial, quick);
  ads.SetBehaviour(eng::AdKind::Rewarded, quick);
  auto& manager = engine.CreateObject("Ads").AddComponent<AdManager>();
  manager.isTesting = true;  // the test units' names are longer than a string keeps in place
  Frames(10);
  ASSERT_TRUE(manager.isInterstitialLoaded());

  int shown = 0;
  auto cycle = [&] {
    manager.ShowInterstitialAd();
    for (int i = 0; i < 30 && (ads.showing() || manager.adOpen); ++i) engine.Tick(kFrame);
    shown += manager.AdClosed ? 1 : 0;
    manager.AdClosed = false;
    manager.LoadRequestInterstitial();
    for (int i = 0; i < 30 && !manager.isInterstitialLoaded(); ++i) engine.Tick(kFrame);
  };
  cycle();  // the service's lists meet their largest size
  const std::uint64_t allocations = AllocationsOf([&] {
    cycle();
    cycle();
  });
  EXPECT_EQ(shown, 3);
  EXPECT_TRUE(manager.isInterstitialLoaded());
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
