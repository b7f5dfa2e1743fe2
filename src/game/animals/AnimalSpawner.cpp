/*
 * Hands out animals by kind and recycles them. Spawn reuses a pooled animal or instantiates the
 * template, then places it, switches it on, starts it walking and records it in live_. Release
 * looks up that record and moves a living animal back to pool_.
 */
#include "animals/AnimalSpawner.h"

#include <string>

#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

void AnimalSpawner::Awake() {
  // Room for a road's worth of animals, so spawning and releasing in a drive touch no heap.
  pool_.reserve(32);
  live_.reserve(32);
}

void AnimalSpawner::Start() {
  for (const StartSpawn& s : startSpawns) Spawn(s.kind, s.position, s.walkPoints.get(), spawnParent.get());
}

AnimalAI* AnimalSpawner::Spawn(int kind, glm::vec3 position, eng::GameObject* walkPoints, eng::GameObject* parent) {
  // The test for a negative kind comes first, because the cast would turn -1 into a huge index.
  if (kind < 0 || static_cast<std::size_t>(kind) >= animalTemplates.size() || !animalTemplates[static_cast<std::size_t>(kind)]) {
    eng::log::Error("AnimalSpawner: no animal template of kind " + std::to_string(kind));
    return nullptr;
  }
  AnimalAI* animal = nullptr;
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    if (pool_[i].kind != kind) continue;
    animal = pool_[i].animal.get();
    pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(i));
    if (animal) break;
  }
  if (!animal) {
    eng::Engine* e = gameObject().engine();
    eng::GameObject& copy = e->Instantiate(*animalTemplates[static_cast<std::size_t>(kind)], parent);
    animal = copy.GetComponent<AnimalAI>();
    if (!animal) {
      eng::log::Error("AnimalSpawner: template " + std::to_string(kind) + " has no AnimalAI");
      e->Destroy(copy);
      return nullptr;
    }
  } else if (parent) {
    // A reused animal still hangs under its previous parent, and a null parent leaves it there.
    animal->gameObject().SetParent(parent);
  }
  // Place and walk points are set before activation, so a reused animal does not wake at its old
  // spot.
  animal->transform().SetPosition(position);
  animal->waypoints = walkPoints;
  animal->gameObject().SetActive(true);
  animal->StartMoving();
  live_.push_back({kind, animal});
  return animal;
}

void AnimalSpawner::Release(AnimalAI& animal) {
  for (std::size_t i = 0; i < live_.size(); ++i) {
    // An animal without a live_ record is ignored, so releasing it twice cannot put it into the
    // pool twice.
    if (live_[i].animal.get() != &animal) continue;
    // A dead animal is destroyed by its own timer; only living ones go back to the pool.
    if (!animal._isDie) {
      animal.gameObject().SetActive(false);
      pool_.push_back(live_[i]);
    }
    live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void AnimalSpawner::Reflect(eng::Reflector<AnimalSpawner>& r) { r.field("animalTemplates", &AnimalSpawner::animalTemplates); }
