// World placement of transforms: the cached world matrix, its inverse and the world rotation follow
// every change of the transform itself, of any ancestor and of the parent link.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/Engine.h"

using namespace eng;

namespace {

// The world matrix composed from scratch, parent by parent, as the reference.
glm::mat4 Composed(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                glm::scale(glm::mat4(1.f), t.localScale());
  return t.parent() ? Composed(*t.parent()) * m : m;
}
glm::quat ComposedRotation(const Transform& t) {
  return t.parent() ? ComposedRotation(*t.parent()) * t.localRotation() : t.localRotation();
}

void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
  EXPECT_NEAR(glm::distance(a, b), 0.f, 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                               << b.x << ", " << b.y << ", " << b.z << ")";
}

// Every world view of `t` against the reference, reading all of them so that a stale cache shows.
void ExpectWorldMatches(const Transform& t) {
  const glm::mat4 ref = Composed(t);
  const glm::quat rot = ComposedRotation(t);
  ExpectNear(t.position(), glm::vec3(ref[3]), "position");
  ExpectNear(t.forward(), rot * glm::vec3(0, 0, 1), "forward");
  ExpectNear(t.up(), rot * glm::vec3(0, 1, 0), "up");
  const glm::vec3 probe(1.5f, -2.f, 0.75f);
  ExpectNear(t.TransformPoint(probe), glm::vec3(ref * glm::vec4(probe, 1.f)), "TransformPoint");
  ExpectNear(t.InverseTransformPoint(probe), glm::vec3(glm::inverse(ref) * glm::vec4(probe, 1.f)),
             "InverseTransformPoint");
  ExpectNear(glm::vec3(t.worldToLocal() * glm::vec4(probe, 1.f)), glm::vec3(glm::inverse(ref) * glm::vec4(probe, 1.f)),
             "worldToLocal");
  ExpectNear(t.InverseTransformDirection(probe), glm::inverse(rot) * probe, "InverseTransformDirection");
}

class TransformTest : public ::testing::Test {
 protected:
  // root / mid / leaf, plus a second root to move things under.
  void SetUp() override {
    root = &engine.CreateObject("Root");
    mid = &engine.CreateObject("Mid", root);
    leaf = &engine.CreateObject("Leaf", mid);
    other = &engine.CreateObject("Other");
    root->transform().SetLocalPosition({10.f, 0.f, -3.f});
    mid->transform().SetLocalPosition({0.f, 2.f, 1.f});
    mid->transform().SetLocalEulerAngles({0.f, 90.f, 0.f});
    leaf->transform().SetLocalPosition({1.f, 0.f, 0.f});
    other->transform().SetLocalPosition({-4.f, 1.f, 6.f});
    other->transform().SetLocalEulerAngles({30.f, 0.f, 45.f});
    // Read everything once, so that every cache below is filled before the change under test.
    for (GameObject* go : {root, mid, leaf, other}) ExpectWorldMatches(go->transform());
  }
  Engine engine;
  GameObject* root = nullptr;
  GameObject* mid = nullptr;
  GameObject* leaf = nullptr;
  GameObject* other = nullptr;
};

TEST_F(TransformTest, WorldViewsFollowEveryKindOfChangeAnywhereUpTheChain) {
  struct Case {
    const char* what;
    void (*change)(GameObject& root, GameObject& mid, GameObject& leaf, GameObject& other);
  };
  const Case cases[] = {
      {"root moves", [](GameObject& r, GameObject&, GameObject&, GameObject&) { r.transform().SetPosition({3.f, 4.f, 5.f}); }},
      {"root turns",
       [](GameObject& r, GameObject&, GameObject&, GameObject&) { r.transform().SetLocalEulerAngles({0.f, -60.f, 20.f}); }},
      {"root scales",
       [](GameObject& r, GameObject&, GameObject&, GameObject&) { r.transform().SetLocalScale({2.f, 0.5f, 3.f}); }},
      {"middle turns", [](GameObject&, GameObject& m, GameObject&, GameObject&) { m.transform().Rotate({10.f, 0.f, 0.f}); }},
      {"leaf moves in world space",
       [](GameObject&, GameObject&, GameObject& l, GameObject&) { l.transform().Translate({0.f, 0.f, 2.f}); }},
      {"leaf reparented, placement kept",
       [](GameObject&, GameObject&, GameObject& l, GameObject& o) { l.SetParent(&o, true); }},
      {"leaf reparented, local values kept",
       [](GameObject&, GameObject&, GameObject& l, GameObject& o) { l.SetParent(&o, false); }},
      {"middle moved to the scene root", [](GameObject&, GameObject& m, GameObject&, GameObject&) { m.SetParent(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh chain with every cache filled
    c.change(*root, *mid, *leaf, *other);
    for (GameObject* go : {root, mid, leaf, other}) {
      SCOPED_TRACE(go->name);
      ExpectWorldMatches(go->transform());
    }
  }
}

TEST_F(TransformTest, ReparentingWithPlacementKeptLeavesTheWorldPoseWhereItWas) {
  const glm::vec3 before = leaf->transform().position();
  const glm::vec3 forwardBefore = leaf->transform().forward();
  leaf->SetParent(other, true);
  ExpectNear(leaf->transform().position(), before, "position");
  ExpectNear(leaf->transform().forward(), forwardBefore, "forward");
  // And it follows its new parent from then on, no longer its old one.
  root->transform().SetPosition({100.f, 0.f, 0.f});
  ExpectNear(leaf->transform().position(), before, "old parent moved");
  other->transform().Translate({0.f, 5.f, 0.f});
  ExpectNear(leaf->transform().position(), before + glm::vec3(0.f, 5.f, 0.f), "new parent moved");
}

TEST_F(TransformTest, ASetWorldPoseUnderAMovingParentLandsWhereAsked) {
  // What a limb pinned to a target does every frame: the parent moves, then the child is put at a
  // world pose through the parent's inverse.
  const glm::quat target = glm::quat(glm::radians(glm::vec3(5.f, 70.f, -15.f)));
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    root->transform().SetPositionAndRotation({frame * 3.f, 0.5f, 1.f},
                                             glm::quat(glm::radians(glm::vec3(0.f, frame * 12.f, 0.f))));
    const glm::vec3 at(frame * 3.f + 1.f, 2.f, -1.f);
    leaf->transform().SetPositionAndRotation(at, target);
    ExpectNear(leaf->transform().position(), at, "position");
    ExpectNear(leaf->transform().forward(), target * glm::vec3(0, 0, 1), "forward");
    ExpectWorldMatches(leaf->transform());
  }
}

}  // namespace
