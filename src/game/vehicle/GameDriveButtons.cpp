/*
 * Sets driving buttons active from saved tutorial flags: the gas button once per enable, the
 * arrows on every frame.
 */
#include "vehicle/GameDriveButtons.h"

#include "foundation/Prefs.h"

namespace {

eng::GameObject* ObjectOf(const eng::Ref<eng::DriveButton>& b) { return b ? &b->gameObject() : nullptr; }

}  // namespace

void GameDriveButtons::Awake() {
  if (!panel) panel = gameObject().GetComponent<eng::DriveButtons>();
}

void GameDriveButtons::OnEnable() {
  if (!panel) return;
  if (eng::GameObject* gas = ObjectOf(panel->gasButton)) gas->SetActive(Prefs::Get(PrefKeys::Car_Tutorials) == 1);
}

void GameDriveButtons::Update() {
  // With the flag at any other value the arrows are left as they are, neither shown nor hidden.
  if (!panel || Prefs::Get(PrefKeys::Quest_Tutorial) != 1) return;
  if (eng::GameObject* left = ObjectOf(panel->leftButton)) left->SetActive(true);
  if (eng::GameObject* right = ObjectOf(panel->rightButton); right && !right->activeSelf()) right->SetActive(true);
}

void GameDriveButtons::Reflect(eng::Reflector<GameDriveButtons>& r) {
  r.field("panel", &GameDriveButtons::panel);
}
