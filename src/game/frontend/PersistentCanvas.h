#pragma once
// A canvas that lives for the whole process and freezes play behind its no-internet notice while
// the device has no connection. It acts only on changes of reachability.
#include "foundation/SingletonNonDestroy.h"
#include "platform/scene/Object.h"

class PersistentCanvas : public SingletonNonDestroy<PersistentCanvas> {
 public:
  eng::Ref<eng::GameObject> noInternetPanel;
  bool internetAvailable = true;

  void Start() override;
  void Update() override;

  static void Reflect(eng::Reflector<PersistentCanvas>& r);

 private:
  // The time scale in effect when the connection was lost; given back when it returns, so a game
  // that was paused before the loss stays paused.
  float _timeScaleBeforeFreeze = 1.f;
};
