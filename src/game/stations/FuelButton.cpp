/*
 * Passes press, release and disable on to the meter it refers to; without a meter the events are
 * dropped.
 */
#include "stations/FuelButton.h"

#include "stations/RefuelingManager.h"

void FuelButton::OnPointerDown(const eng::PointerEventData&) {
  if (RefuelingManager* m = meter.get()) m->PressFueling();
}

void FuelButton::OnPointerUp(const eng::PointerEventData&) {
  if (RefuelingManager* m = meter.get()) m->UnPressFueling();
}

void FuelButton::OnDisable() {
  if (RefuelingManager* m = meter.get()) m->UnPressFueling();
}
