/*
 * Compares the device's reachability with internetAvailable each frame and switches the time scale
 * and the notice when the two differ.
 */
#include "frontend/PersistentCanvas.h"

#include "platform/core/Device.h"
#include "platform/inspect/Reflect.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

void PersistentCanvas::Start() { SingletonNonDestroy<PersistentCanvas>::Start(); }

void PersistentCanvas::Update() {
  // Such a copy has its own flag and saved scale, so it must not touch the global time scale.
  if (gameObject().isDestroyQueued()) return;  // a second copy on its way out
  eng::GameObject* panel = noInternetPanel.get();
  if (!panel) return;
  if (eng::Device::IsInternetReachable()) {
    if (!internetAvailable) {
      internetAvailable = true;
      eng::Time::SetTimeScale(_timeScaleBeforeFreeze);
      panel->SetActive(false);
    }
  } else if (internetAvailable) {
    internetAvailable = false;
    // Read before the scale is zeroed; the other way round, zero would be saved and play would
    // stay frozen.
    _timeScaleBeforeFreeze = eng::Time::timeScale();
    eng::Time::SetTimeScale(0.f);
    panel->SetActive(true);
  }
}

void PersistentCanvas::Reflect(eng::Reflector<PersistentCanvas>& r) {
  r.field("noInternetPanel", &PersistentCanvas::noInternetPanel)
      .field("internetAvailable", &PersistentCanvas::internetAvailable);
}
