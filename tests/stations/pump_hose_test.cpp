// The pump's hose follows its nozzle: a joined chain of segments from the pump's outlet to wherever
// the nozzle is, hanging with its slack, never through the ground, and straight once pulled taut.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "scenes/world/StationBuild.h"
#include "stations/GasPumpScript.h"

namespace {

// Puts a pump fitted by scenes::FitPump in a small scene, moves its nozzle, ticks once and reads
// the hose back from its segments' transforms. The fixture owns the store and the engine; its raw
// pointers to the pump and the hand are filled by the scene callback, so they are usable only once
// LoadScene has run. One test measures the chain with the nozzle in four places, the other checks
// the hose of a pump cloned from a template.
constexpr int kScene = 1;

struct SegmentEnds {
  glm::vec3 start, end;
};

SegmentEnds Ends(const eng::GameObject& seg) {
  const eng::Transform& t = seg.transform();
  // A segment's length lies along its local y axis with its position at the middle, so a y scale
  // of 0.4 puts the ends 0.2 to either side.
  const glm::vec3 half = t.rotation() * glm::vec3(0.f, t.lossyScale().y * 0.5f, 0.f);
  return {t.position() - half, t.position() + half};
}

class PumpHose : public ::testing::Test {
 protected:
  void SetUp() override {
    store = eng::SettingsStore::InMemory();
    engine = std::make_unique<eng::Engine>();
    engine->SetSettings(store.get());
    engine->RegisterScene(kScene, "Pump", [this](eng::Engine& e) {
      eng::GameObject& station = e.CreateObject("Station");
      station.transform().SetPosition({10.f, 2.f, -4.f});  // off the origin and above zero height
      eng::GameObject& p = station.CreateChild("Pump");
      pump = &scenes::FitPump(p);
      hand = &e.CreateObject("Hand");
    });
    ASSERT_TRUE(engine->LoadScene(kScene));
    engine->Tick(1.0 / 60.0);
  }
  eng::GameObject& nozzle() { return *pump->pumpHandle.get(); }
  glm::vec3 outlet() { return pump->hoseAnchor->transform().position(); }

  std::unique_ptr<eng::SettingsStore> store;
  std::unique_ptr<eng::Engine> engine;
  GasPumpScript* pump = nullptr;
  eng::GameObject* hand = nullptr;
};

TEST_F(PumpHose, TheChainRunsFromTheOutletToTheNozzleWhereverItIs) {
  ASSERT_GE(pump->hoseSegments.size(), 2u);
  // The pump's own height is the floor for the hose. With the station raised to 2, a hose that
  // took zero for the ground could sag below it.
  const float ground = pump->transform().position().y;
  struct Case {
    const char* where;
    bool carried;
    glm::vec3 offset;  // from the pump, when carried
    bool taut;         // farther than the hose is long
  };
  const Case cases[] = {
      {"on the pump", false, {}, false},
      {"in the hand beside the pump", true, {1.5f, 1.2f, 1.f}, false},
      {"at the car, across the forecourt", true, {-0.5f, 0.4f, 3.f}, false},
      {"carried past the hose's length", true, {0.f, 1.f, 6.f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The rows share one scene and run in order: the nozzle starts on the pump, and once a row has
    // put it in the hand it stays there.
    if (c.carried) {
      hand->transform().SetPosition(pump->transform().position() + c.offset);
      nozzle().SetParent(hand, false);
      nozzle().transform().SetLocalPosition(glm::vec3(0.f));
    }
    engine->Tick(1.0 / 60.0);
    const glm::vec3 to = nozzle().transform().position();
    // The segment lengths add up to the straight distance only when the chain is straight, so this
    // sum tells a taut hose from a sagging one.
    float drawn = 0.f;
    for (std::size_t i = 0; i < pump->hoseSegments.size(); ++i) {
      const SegmentEnds s = Ends(*pump->hoseSegments[i].get());
      drawn += glm::length(s.end - s.start);
      if (i == 0) EXPECT_LT(glm::length(s.start - outlet()), 1e-3f) << "the hose leaves the pump's outlet";
      if (i + 1 < pump->hoseSegments.size()) {
        EXPECT_LT(glm::length(s.end - Ends(*pump->hoseSegments[i + 1].get()).start), 1e-3f)
            << "segment " << i << " meets the next";
      } else {
        EXPECT_LT(glm::length(s.end - to), 1e-3f) << "the hose ends at the nozzle";
      }
      // A straight segment is lowest at one of its ends, so checking both covers its whole length.
      EXPECT_GE(std::min(s.start.y, s.end.y), ground + pump->hoseRadius - 1e-3f) << "segment " << i << " in the ground";
    }
    const float chord = glm::length(to - outlet());
    if (c.taut) {
      EXPECT_NEAR(drawn, chord, 1e-3f) << "pulled taut, the hose runs straight";
    } else {
      EXPECT_GT(drawn, chord + 0.1f) << "with slack, the hose hangs below the straight line";
      EXPECT_LT(drawn, pump->hoseLength * 1.25f) << "and is about as long as the hose";
    }
  }
}

// The road's stations are copies of chunk templates: a copied pump lays its own hose, not the
// template's.
TEST_F(PumpHose, ACopiedPumpLaysItsOwnHose) {
  eng::GameObject& templates = engine->CreateObject("Templates");
  templates.SetActive(false);
  eng::GameObject& original = templates.CreateChild("Pump");
  scenes::FitPump(original);
  eng::GameObject& copy = engine->Instantiate(original, {30.f, 0.f, 5.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
  copy.SetParent(nullptr);
  copy.SetActive(true);
  engine->Tick(1.0 / 60.0);
  GasPumpScript& copied = *copy.GetComponent<GasPumpScript>();
  ASSERT_FALSE(copied.hoseSegments.empty());
  for (const auto& seg : copied.hoseSegments) {
    // Climbs until it meets the copy or runs out of parents: a segment under the template would
    // end at null.
    const eng::GameObject* up = seg.get();
    while (up && up != &copy) up = up->parent();
    EXPECT_EQ(up, &copy) << "every segment is the copy's own";
  }
  EXPECT_NEAR(copied.hoseAnchor->transform().position().x, copy.transform().position().x + 0.3f, 1e-4f);
  const SegmentEnds last = Ends(*copied.hoseSegments.back().get());
  EXPECT_LT(glm::length(last.end - copied.pumpHandle->transform().position()), 1e-3f);
}

}  // namespace
