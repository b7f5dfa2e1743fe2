#include "world/SetRandomPosition.h"

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "platform/core/Random.h"

void SetRandomPosition::OnEnable() { Choose(); }

void SetRandomPosition::Choose() {
  const int n = static_cast<int>(randomPositions.size());
  if (n == 0) return;
  randValue = Prefs::Get(PrefKeys::Gas_StationTutorial) == 0 ? 0 : eng::Random::Range(0, n);
  if (isRandomActive) {
    // The chosen one is never switched off on the way, so it does not restart what runs on it.
    for (int i = 0; i < n; ++i) {
      if (eng::GameObject* go = randomPositions[i].get()) go->SetActive(i == randValue);
    }
  } else if (eng::GameObject* chosen = randomPositions[randValue].get()) {
    transform().SetPositionAndRotation(chosen->transform().position(), chosen->transform().rotation());
  }
}
