// A game component may share its short name with the engine component it extends (the game's
// on-screen driving button is "DriveButton" like the engine's). Scripts name the game's; the engine's
// stays reachable by its full name, whichever registers first.
#include <gtest/gtest.h>

#include "platform/inspect/Reflect.h"
#include "platform/scene/GameObject.h"

namespace eng {
struct ShadowedProbe : Component {
  int engineField = 1;
  static void Reflect(Reflector<ShadowedProbe>& r) { r.field("engineField", &ShadowedProbe::engineField); }
};
struct LaterShadowedProbe : Component {};
}  // namespace eng

struct ShadowedProbe : eng::ShadowedProbe {
  int gameField = 2;
  static void Reflect(eng::Reflector<::ShadowedProbe>& r) {
    r.base<eng::ShadowedProbe>().field("gameField", &::ShadowedProbe::gameField);
  }
};
struct LaterShadowedProbe : eng::LaterShadowedProbe {};

TEST(TypeNames, TheGameTypeOwnsAShortNameItSharesWithAnEngineType) {
  // Engine type first, then the game's.
  const eng::TypeInfo& engineFirst = eng::TypeInfo::Of<eng::ShadowedProbe>();
  const eng::TypeInfo& game = eng::TypeInfo::Of<::ShadowedProbe>();
  EXPECT_EQ(eng::TypeInfo::Find("ShadowedProbe"), &game);
  EXPECT_EQ(eng::TypeInfo::Find("eng::ShadowedProbe"), &engineFirst);
  EXPECT_NE(game.field("gameField"), nullptr);
  EXPECT_NE(game.field("engineField"), nullptr);

  // Game type first, then the engine's: the short name stays the game's.
  const eng::TypeInfo& gameFirst = eng::TypeInfo::Of<::LaterShadowedProbe>();
  const eng::TypeInfo& engineLater = eng::TypeInfo::Of<eng::LaterShadowedProbe>();
  EXPECT_EQ(eng::TypeInfo::Find("LaterShadowedProbe"), &gameFirst);
  EXPECT_EQ(eng::TypeInfo::Find("eng::LaterShadowedProbe"), &engineLater);

  int listed = 0;
  for (const eng::TypeInfo* t : eng::TypeInfo::All()) listed += t == &game || t == &engineFirst;
  EXPECT_EQ(listed, 2) << "each type is listed once";
}
