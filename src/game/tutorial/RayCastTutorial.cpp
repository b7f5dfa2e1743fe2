/*
 * Lets the player walk again on bumping the block and opens gating collider 3, the entry
 * start_Tutorial leaves alone in a list of four.
 */
#include "tutorial/RayCastTutorial.h"

#include "platform/physics/PhysicsTypes.h"
#include "tutorial/TutorialSteps.h"
#include "tutorial/TutorialsManager.h"

using namespace tutorialsteps;

void RayCastTutorial::OnCollisionEnter(const eng::Collision& collision) {
  if (!collision.collider || !Tagged(*collision.collider, "Player")) return;
  gameObject().SetActive(false);
  EnablePlayer();
  if (TutorialsManager* tm = TutorialsManager::Instance()) {
    ActivateCollider(tm->TutorialColliders, 3, "RayCastTutorial");
  }
}
