#pragma once
// The use event of one of the car's fillers: the fuel cork starts refuelling, the two lids pour
// the held can of their fluid.
#include "platform/character/IUsable.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class RCCCarHandler;

class CarFillerUse : public eng::Component, public eng::IUsable {
 public:
  enum class Filler { FuelCork = 0, EngineOilLid = 1, CoolantLid = 2 };
  eng::Ref<RCCCarHandler> handler;
  Filler filler = Filler::FuelCork;

  void PickUpItem() override;

  static void Reflect(eng::Reflector<CarFillerUse>& r) {
    r.field("handler", &CarFillerUse::handler).op("PickUpItem", &CarFillerUse::PickUpItem);
  }
};
