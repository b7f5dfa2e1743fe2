#pragma once
// The dial's fuel button: fuel flows while a finger (or the gas key or pad trigger, through its
// control target) holds it.
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/PointerEvents.h"

class RefuelingManager;

class FuelButton : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
 public:
  eng::Ref<RefuelingManager> meter;

  void OnPointerDown(const eng::PointerEventData&) override;
  void OnPointerUp(const eng::PointerEventData&) override;
  // A button hidden while held must not keep the fuel flowing.
  void OnDisable() override;

  static void Reflect(eng::Reflector<FuelButton>& r) { r.field("meter", &FuelButton::meter); }
};
