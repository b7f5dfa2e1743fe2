/*
 * Turns a use of one filler into the matching handler call, and does nothing without a handler.
 */
#include "vehicle/CarFillerUse.h"

#include "vehicle/RCCCarHandler.h"

void CarFillerUse::PickUpItem() {
  RCCCarHandler* h = handler.get();
  if (!h) return;
  switch (filler) {
    case Filler::FuelCork: h->FuelingStart(); break;
    case Filler::EngineOilLid: h->EngineOilFilling(1); break;
    case Filler::CoolantLid: h->CoolantFilling(0); break;
  }
}
