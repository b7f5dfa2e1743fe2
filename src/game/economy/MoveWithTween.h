#pragma once
// The floating "+N" / "-N" label: when it appears it waits a moment, then drifts to its target (the
// counter), shrinking and fading on the way, all in real time; it hides itself when it arrives and
// is put back at its start point for the next gain.
#include "foundation/Singleton.h"
#include "platform/time/Routine.h"
#include "platform/ui/Ui.h"

class MoveWithTween : public eng::Component {
 public:
  eng::Ref<eng::GameObject> initialTransform;  // the label's start point
  eng::Ref<eng::GameObject> endObjTransform;   // where it drifts to, normally the counter
  bool Animal = false;
  bool CashAndXp = false;
  bool cashAtUpgrade = false;  // the car upgrades use a shorter wait; CarManager.cashAnimSpeed clears it

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(eng::Reflector<MoveWithTween>& r);

 private:
  eng::Routine LabelRoutine();
};
