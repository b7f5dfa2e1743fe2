// The knock a traffic car gives what it runs into: each knock's constraints come off one second
// after that knock, whatever follows it.
#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "world/CheckVisibilityToPlayer.h"

namespace {

TEST(CheckVisibilityToPlayer, EachKnockLetsGoOneSecondAfterItselfEvenWhenASecondKnockFollows) {
  eng::Engine engine;
  eng::GameObject& car = engine.CreateObject("PlayerCar");
  auto& body = car.AddComponent<eng::Rigidbody>();
  body.useGravity = false;
  auto& knock = car.AddComponent<CheckVisibilityToPlayer>();
  eng::GameObject& traffic = engine.CreateObject("Traffic");
  traffic.layer = world::kCarLayer;
  traffic.transform().SetPosition({5.f, 0.f, 0.f});
  eng::Collision hit;
  hit.gameObject = &traffic;
  hit.collider = &traffic.AddComponent<eng::BoxCollider>();
  auto run = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) engine.Tick(0.02);
  };

  knock.OnCollisionEnter(hit);
  EXPECT_EQ(body.constraints, eng::RigidbodyConstraints::FreezePositionY);
  run(0.5);
  knock.OnCollisionEnter(hit);  // a second knock within the second
  run(0.6);
  EXPECT_EQ(body.constraints, eng::RigidbodyConstraints::None) << "the first knock's second is over";
}

}  // namespace
