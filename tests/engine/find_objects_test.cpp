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

// A small hierarchy of component types and an interface, for lookups by base type.
class Usable {
 public:
  virtual ~Usable() = default;
};
class Part : public Component {};
class Wheel : public Part {};
class Door final : public Part, public Usable {};
class Lamp : public Component, public Usable {};

TEST(FindObjectsTest, GetComponentFindsTheFirstComponentThatIsATAcrossRepeatedLookups) {
  Engine engine;
  GameObject& car = engine.CreateObject("car");
  Lamp& lamp = car.AddComponent<Lamp>();
  Wheel& wheel = car.AddComponent<Wheel>();
  Door& door = car.AddComponent<Door>();
  GameObject& shed = engine.CreateObject("shed");
  Door& shedDoor = shed.AddComponent<Door>();
  // Asked twice each, in both orders of objects: a remembered answer for a type must hold for
  // every component of that type, and never leak to other types.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(car.GetComponent<Part>(), &wheel);
    EXPECT_EQ(car.GetComponent<Wheel>(), &wheel);
    EXPECT_EQ(car.GetComponent<Door>(), &door);
    EXPECT_EQ(car.GetComponent<Lamp>(), &lamp);
    EXPECT_EQ(car.GetComponent<Usable>(), static_cast<Usable*>(&lamp));
    EXPECT_EQ(car.GetComponent<Component>(), &lamp);
    EXPECT_EQ(shed.GetComponent<Part>(), &shedDoor);
    EXPECT_EQ(shed.GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(shed.GetComponent<Lamp>(), nullptr);
    EXPECT_EQ(shed.GetComponent<Usable>(), static_cast<Usable*>(&shedDoor));
    const std::vector<Part*> parts = car.GetComponents<Part>();
    EXPECT_EQ(parts, (std::vector<Part*>{&wheel, &door}));
  }
  engine.Destroy(wheel);
  engine.Tick(1.0 / 60.0);
  EXPECT_EQ(car.GetComponent<Part>(), &door) << "a destroyed component is skipped";
}

}  // namespace
