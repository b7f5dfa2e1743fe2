/*
 * Whichever of the car manager's two triggers is set gets switched off; with no manager, nothing
 * happens.
 */
#include "vehicle/AutoDrive.h"

#include "vehicle/CarManager.h"

void AutoDrive::OnTriggerEnter(eng::Collider& other) {
  if (!other.gameObject().CompareTag("AutoDrive")) return;
  CarManager* cars = CarManager::Instance();
  if (!cars) return;
  if (cars->AutoDriveTrigger) cars->AutoDriveTrigger->SetActive(false);
  if (cars->TriggerOnCar) cars->TriggerOnCar->SetActive(false);
}
