/*
 * Builds the hunting side of the scene as objects under the given root and managers, and hands the
 * results to other systems through pointers set on the player controller and the spawner. Patterns
 * for shots, meat and animals sit under inactive parents, while the weapon set goes under the
 * player's own weapon object. BuildHunting runs the steps in order: the meat has to exist before
 * the animals that point to it, and the animals before the spawner lists them. A missing player or
 * blood object skips its own part and leaves the rest built.
 */
#include "scenes/HuntBuild.h"

#include <string>

#include "animals/AnimalAI.h"
#include "animals/AnimalDamageGive.h"
#include "animals/AnimalProximity.h"
#include "animals/AnimalSpawner.h"
#include "animals/BloodReactivator.h"
#include "animals/FoodPickup.h"
#include "animals/PlayerDeath.h"
#include "animals/WeaponsManager.h"
#include "foundation/ReferenceManager.h"
#include "platform/anim/Animator.h"
#include "platform/character/FirstPersonController.h"
#include "platform/character/Projectile.h"
#include "platform/character/Weapon.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "survival/HungerManage.h"

using eng::GameObject;

namespace hunt {
namespace {

constexpr int kHeldItemLayer = 10;  // drawn by the weapon camera

GameObject& Child(GameObject& parent, std::string name, glm::vec3 at = {0.f, 0.f, 0.f}) {
  GameObject& go = parent.CreateChild(std::move(name));
  go.transform().SetLocalPosition(at);
  return go;
}

// Scales the object it is given, so callers pass a separate Model child; the parent, with its
// colliders and other children, keeps its own scale.
void Model(GameObject& go, const char* mesh, glm::vec3 scale, glm::vec4 colour, int layer = 0) {
  eng::MeshRenderer& r = eng::AddMesh(go, mesh);
  for (eng::Material& m : r.materials) m.color = colour;
  go.transform().SetLocalScale(scale);
  go.layer = layer;
}

// A row uses either range or speed: the Shotgun has range 40 and speed 0, the Crossbow range 0 and
// speed 55 because its projectile does the reaching.
struct WeaponDef {
  const char* name;
  float damage, range, interval;
  bool projectile;
  float speed;
  glm::vec3 size;
  glm::vec4 colour;
};

// Slot i of the weapon set; slot 0 is the empty hands. The knife reaches an arm's length.
constexpr WeaponDef kWeapons[] = {
    {"Knife", 40.f, 2.2f, 0.6f, false, 0.f, {0.04f, 0.04f, 0.35f}, {0.75f, 0.75f, 0.8f, 1.f}},
    {"Blowgun", 25.f, 0.f, 1.0f, true, 30.f, {0.03f, 0.03f, 0.7f}, {0.45f, 0.3f, 0.15f, 1.f}},
    {"Crossbow", 50.f, 0.f, 1.5f, true, 55.f, {0.35f, 0.06f, 0.5f}, {0.35f, 0.22f, 0.12f, 1.f}},
    {"Shotgun", 60.f, 40.f, 1.2f, false, 0.f, {0.07f, 0.09f, 0.8f}, {0.2f, 0.2f, 0.22f, 1.f}},
    {"Rifle", 100.f, 250.f, 1.8f, false, 0.f, {0.05f, 0.08f, 1.0f}, {0.25f, 0.18f, 0.1f, 1.f}},
};

void BuildWeapons(GameObject& root, ReferenceManager& refs, eng::FirstPersonController& fps) {
  GameObject* set = refs.fpsWeapons.get();
  if (!set) return;
  GameObject& templates = Child(root, "ProjectileTemplates");
  templates.SetActive(false);
  fps.weaponOrder.clear();
  // Hands takes index 0, so row i of kWeapons lands at index i + 1: Knife 1 to Rifle 5, the same
  // slots the shop catalogue gives. Reordering the rows would make a purchase refer to another
  // weapon.
  fps.weaponOrder.push_back(&Child(*set, "Hands"));
  for (const WeaponDef& d : kWeapons) {
    GameObject& w = Child(*set, d.name);
    Model(Child(w, "Model"), "box", d.size, d.colour, kHeldItemLayer);
    eng::Weapon& weapon = w.AddComponent<eng::Weapon>();
    weapon.damage = d.damage;
    weapon.range = d.range;
    weapon.fireInterval = d.interval;
    // All layer bits except the held-item one, so a shot cannot hit the weapon model in the
    // player's own hands.
    weapon.hitMask = ~(1 << kHeldItemLayer);
    if (d.projectile) {
      GameObject& shot = Child(templates, std::string(d.name) + "Shot");
      Model(Child(shot, "Model"), "box", {0.02f, 0.02f, 0.4f}, d.colour);
      eng::Projectile& p = shot.AddComponent<eng::Projectile>();
      p.gravityScale = 0.3f;
      p.lifetime = 4.f;
      weapon.projectileTemplate = &shot;
      weapon.projectileSpeed = d.speed;
    }
    w.SetActive(false);
    fps.weaponOrder.push_back(&w);
  }
}

// Each transition can start from any state, so the conditions set the priority: Attack over Run
// over Walk. With Walking and Running both set, Walk is refused and Run is taken. Bite fires
// half-way through Attack, Fallen at the end of Die.
eng::AnimatorController AnimalMotions() {
  using eng::AnimatorConditionMode;
  using eng::AnimatorParameterType;
  return eng::AnimatorController{
      .parameters = {{"Walking"}, {"Running"}, {"Attacking"}, {"Idle"}, {"Dead", AnimatorParameterType::Trigger}},
      .states = {{"Idle", 1.f, true}, {"Walk", 0.8f, true}, {"Run", 0.45f, true}, {"Attack", 0.7f, true}, {"Die", 0.6f}},
      .transitions = {{"*", "Die", {{"Dead"}}},
                      {"*", "Attack", {{"Attacking"}}},
                      {"*", "Run", {{"Running"}, {"Attacking", AnimatorConditionMode::IfNot}}},
                      {"*", "Walk", {{"Walking"}, {"Running", AnimatorConditionMode::IfNot}, {"Attacking", AnimatorConditionMode::IfNot}}},
                      {"*", "Idle", {{"Idle"}}}},
      .events = {{"Attack", 0.5f, "Bite"}, {"Die", 1.f, "Fallen"}},
  };
}

GameObject& AnimalTemplate(GameObject& parent, const char* name, AnimalBehaviour behaviour, int health, glm::vec3 scale,
                           glm::vec4 colour, GameObject& meat) {
  GameObject& a = Child(parent, name);
  a.tag = "Flesh";
  auto& body = a.AddComponent<eng::Rigidbody>();
  body.isKinematic = true;
  // The scale is applied by hand because it sits on the Model child, not on this object. For the
  // boar, 1.4 high times 0.6 gives 0.84, centred at 0.48, so the box spans 0.06 to 0.9 above the
  // feet.
  a.AddComponent<eng::BoxCollider>(glm::vec3(0.6f, 1.4f, 1.4f) * scale).SetCenter({0.f, 0.8f * scale.y, 0.f});
  GameObject& model = Child(a, "Model");
  Model(model, "animal", scale, colour);
  model.AddComponent<eng::Animator>().SetController(AnimalMotions());
  GameObject& near = Child(a, "Proximity");
  // A trigger, so it notices others without blocking them; attacking animals get the wider radius.
  near.AddComponent<eng::SphereCollider>(behaviour == AnimalBehaviour::Attacking ? 12.f : 9.f).SetIsTrigger(true);
  near.AddComponent<AnimalProximity>();
  AnimalAI& ai = a.AddComponent<AnimalAI>();
  ai._animalBehaviour = behaviour;
  ai.hitPoints = static_cast<float>(health);
  ai.meatPiece = &meat;
  if (behaviour == AnimalBehaviour::Attacking) {
    // The 0.8 cube centred 0.9 ahead spans 0.5 to 1.3, reaching past the boar's body box, which
    // ends at 0.63.
    GameObject& bite = Child(a, "Bite", {0.f, 0.8f, 0.9f});
    bite.AddComponent<eng::BoxCollider>(glm::vec3(0.8f, 0.8f, 0.8f)).SetIsTrigger(true);
    bite.AddComponent<AnimalDamageGive>().damageValue = 15.f;
  }
  return a;
}

}  // namespace

AnimalTemplates BuildHunting(GameObject& root, GameObject& managers, ReferenceManager& refs) {
  GameObject* player = refs.FpsPlayer.get();
  auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
  if (fps) {
    fps->hungerInterval = 30.f;
    player->AddComponent<HungerManage>()._FPSPlayer = fps;
    player->AddComponent<PlayerDeath>();
    BuildWeapons(root, refs, *fps);
  }
  managers.CreateChild("WeaponsManager").AddComponent<WeaponsManager>();

  GameObject& templates = Child(root, "AnimalTemplates");
  templates.SetActive(false);
  GameObject& meat = Child(templates, "MeatPiece");
  meat.tag = "Usable";
  // Solid, for the use ray.
  meat.AddComponent<eng::BoxCollider>(glm::vec3(0.6f, 0.5f, 0.6f)).SetCenter({0.f, 0.25f, 0.f});
  Model(Child(meat, "Model", {0.f, 0.12f, 0.f}), "sphere", {0.35f, 0.2f, 0.25f}, {0.62f, 0.2f, 0.18f, 1.f});
  meat.AddComponent<FoodPickup>();
  GameObject& deer = AnimalTemplate(templates, "Deer", AnimalBehaviour::curious, 60, {1.f, 1.f, 1.f}, {0.55f, 0.38f, 0.22f, 1.f}, meat);
  GameObject& boar = AnimalTemplate(templates, "Boar", AnimalBehaviour::Attacking, 80, {1.1f, 0.6f, 0.9f}, {0.28f, 0.22f, 0.2f, 1.f}, meat);
  AnimalSpawner& spawner = managers.CreateChild("AnimalSpawner").AddComponent<AnimalSpawner>();
  // The order must match kDeer = 0 and kBoar = 1, the kinds the herds below pass to the spawner.
  spawner.animalTemplates = {&deer, &boar};
  // A deer grazing in the field across the road from the start and a boar beside it, until the road's chunks
  // bring their own.
  GameObject& animals = Child(root, "Animals");
  spawner.spawnParent = &animals;
  struct Herd {
    int kind;
    glm::vec3 at;
    // Refers to an array that lives as long as herds does, so a Herd must not be copied out to
    // outlive this function.
    std::initializer_list<glm::vec3> walk;
  };
  const Herd herds[] = {{kDeer, {8.f, 0.f, 18.f}, {{5.f, 0.f, 16.f}, {12.f, 0.f, 20.f}, {9.f, 0.f, 24.f}}},
                        {kBoar, {22.f, 0.f, 20.f}, {{18.f, 0.f, 19.f}, {26.f, 0.f, 24.f}}}};
  int n = 0;
  for (const Herd& h : herds) {
    GameObject& points = Child(animals, "WalkPoints" + std::to_string(n++));
    int i = 0;
    for (glm::vec3 p : h.walk) Child(points, "Point" + std::to_string(i++), p);
    spawner.startSpawns.push_back({h.kind, h.at, &points});
  }

  if (GameObject* blood = refs.bloodParticle.get()) {
    blood->AddComponent<BloodReactivator>();
    for (int i = 0; i < 3; ++i) {
      // Spreads the drops in a rising line: x is -0.1, 0, 0.1 and y is 0, 0.05, 0.1.
      Model(Child(*blood, "Drop" + std::to_string(i), {0.1f * static_cast<float>(i - 1), 0.05f * static_cast<float>(i), 0.f}),
            "sphere", glm::vec3(0.12f), {0.6f, 0.02f, 0.02f, 1.f});
    }
  }
  return {&deer, &boar};
}

}  // namespace hunt
