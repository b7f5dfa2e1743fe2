/*
 * Pairs a parser with a runner for each hunt command and hands the table out as a span. A parser
 * checks the words and stores operands, which the runner reads back by position. Bad arguments are
 * reported through the ArgReader before anything runs; a scene that cannot carry out the command
 * makes the runner throw RunError.
 */
#include "scenario/HuntCommands.h"

#include <string>

#include "animals/BasicCheractor.h"
#include "foundation/ReferenceManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/inspect/TypeInfo.h"
#include "scenario/Resolve.h"
#include "scenario/Runner.h"

namespace scenario {
namespace {

bool ParseDamage(ArgReader& a, Command& c) {
  auto path = a.ReadName("PATH");
  if (!path) return false;
  if (!path->isObjectPath()) {
    a.Fail("\"" + path->text + "\" is not an object path");
    return false;
  }
  auto amount = a.ReadValue("AMOUNT");
  if (!amount) return false;
  if (!eng::AsInt(*amount)) {
    a.Fail("AMOUNT is a whole number");
    return false;
  }
  auto kind = a.ReadWord("gun or car");
  if (!kind) return false;
  if (*kind != "gun" && *kind != "car") {
    a.Fail("the damage comes from gun or car, not \"" + *kind + "\"");
    return false;
  }
  // The order is what RunDamage indexes: `damage PATH 25 gun` becomes the path, 25 and true; `car`
  // gives false.
  c.operands.push_back(std::move(*path));
  c.operands.push_back(*amount);
  c.operands.push_back(eng::Value(*kind == "gun"));
  return a.End();
}

// Take_Damage at the object's position, as a hit there would.
void RunDamage(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  // The path may name a child of the animal; the hit position stays that of the named object.
  BasicCheractor* target = go.GetComponentInParent<BasicCheractor>();
  if (!target) throw RunError("damage: " + c.name(0).text + " takes no damage (no BasicCheractor)");
  // The amount is dereferenced unchecked because ParseDamage refused whatever AsInt cannot
  // convert.
  target->Take_Damage(go.transform().position(), *eng::AsInt(c.value(1)), eng::AsBool(c.value(2)).value_or(false));
}

bool ParseNoArgs(ArgReader& a, Command&) { return a.End(); }

// The fire button with the weapon in hand, at what the player's camera looks at.
void RunFire(Runner& r, const Command& c) {
  (void)c;
  ReferenceManager* refs = ReferenceManager::Instance();
  // A missing manager, an empty player field and a player without the controller all end in the
  // same error.
  eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
  auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
  if (!fps) throw RunError("fire: the scene has no player on foot");
  if (fps->currentWeapon <= 0) throw RunError("fire: the player holds no weapon");
  if (!fps->Fire()) throw RunError("fire: the weapon cannot fire now (not owned, empty or still reloading)");
  // Runs only after a successful shot, so the next line sees the game one frame later.
  r.RunFrames(1);
}

constexpr CommandDef kHunt[] = {
    {"damage", "damage PATH AMOUNT gun|car", ParseDamage, RunDamage},
    {"fire", "fire", ParseNoArgs, RunFire},
};

}  // namespace

std::span<const CommandDef> HuntCommands() { return kHunt; }

}  // namespace scenario
