#pragma once
// Puts animals into the world: a copy of a template at a place, given its walk points and set
// walking. Copies come back to the spawner when a patch lets them go and are reused, so a chunk
// crossing makes no new objects once the pool is warm.
#include <vector>

#include <glm/glm.hpp>

#include "animals/AnimalAI.h"
#include "foundation/Singleton.h"

class AnimalSpawner : public Singleton<AnimalSpawner> {
 public:
  std::vector<eng::Ref<eng::GameObject>> animalTemplates;  // index: the kind of animal
  // Animals put out when the scene starts: kind, place, walk points (children of the walk-point
  // parent), all under `spawnParent`.
  struct StartSpawn {
    int kind = 0;
    glm::vec3 position{0.f};
    eng::Ref<eng::GameObject> walkPoints;
  };
  std::vector<StartSpawn> startSpawns;
  eng::Ref<eng::GameObject> spawnParent;

  void Awake() override;
  void Start() override;

  // A live animal of kind `kind` at `position`, walking among the children of `walkPoints`. Null
  // (logged) for a kind without a template.
  AnimalAI* Spawn(int kind, glm::vec3 position, eng::GameObject* walkPoints, eng::GameObject* parent = nullptr);
  // Switches the animal off and keeps it for the next Spawn of its kind.
  void Release(AnimalAI& animal);
  std::size_t pooled() const { return pool_.size(); }

  static void Reflect(eng::Reflector<AnimalSpawner>& r);

 private:
  struct Pooled {
    int kind;
    eng::Ref<AnimalAI> animal;
  };
  std::vector<Pooled> pool_;
  std::vector<Pooled> live_;
};
