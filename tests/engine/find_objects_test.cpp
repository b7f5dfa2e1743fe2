// Finding the components of a type: the list form and the visiting form agree on what they see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/Engine.h"

using namespace eng;

namespace {

class Marker : public Component {};

std::vector<std::string> Visited(const Engine& engine, bool includeInactive, int stopAfter = 100) {
  std::vector<std::string> out;
  engine.ForEachObjectOfType<Marker>(
      [&](Marker& m) {
        out.push_back(m.name());
        return static_cast<int>(out.size()) < stopAfter;
      },
      includeInactive);
  return out;
}

std::vector<std::string> Listed(const Engine& engine, bool includeInactive) {
  std::vector<std::string> out;
  for (Marker* m : engine.FindObjectsOfType<Marker>(includeInactive)) out.push_back(m->name());
  return out;
}

TEST(FindObjectsTest, InactiveAndDestroyedComponentsAreLeftOutUnlessAskedAndVisitingCanStop) {
  Engine engine;
  engine.CreateObject("a").AddComponent<Marker>();
  GameObject& parent = engine.CreateObject("parent");
  parent.CreateChild("b").AddComponent<Marker>();
  GameObject& c = engine.CreateObject("c");
  c.AddComponent<Marker>();
  engine.CreateObject("d").AddComponent<Marker>();
  parent.SetActive(false);  // b is inactive through its parent
  engine.Destroy(c);        // between frames: at once

  using Names = std::vector<std::string>;
  EXPECT_EQ(Visited(engine, false), (Names{"a", "d"}));
  EXPECT_EQ(Visited(engine, true), (Names{"a", "b", "d"}));
  EXPECT_EQ(Listed(engine, false), Visited(engine, false));
  EXPECT_EQ(Listed(engine, true), Visited(engine, true));
  EXPECT_EQ(Visited(engine, true, 2), (Names{"a", "b"}));
}

}  // namespace
