/*
 * Shows the barrier once when the tutorial car passes, then switches its own object off. Outside
 * the lesson, Start switches it off straight away.
 */
#include "tutorial/EnteranceColliderDetector.h"

#include "platform/inspect/Reflect.h"
#include "tutorial/StationLessonTrigger.h"

void EnteranceColliderDetector::Start() {
  if (!stationlesson::LessonRunning()) gameObject().SetActive(false);
}

void EnteranceColliderDetector::OnTriggerEnter(eng::Collider& other) {
  // Checked again because the lesson can end after Start.
  if (!stationlesson::LessonRunning() || !stationlesson::IsTutorialCar(other)) return;
  stationlesson::Show(EnteranceCollider, true);
  gameObject().SetActive(false);
}
