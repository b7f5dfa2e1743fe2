#include "economy/Store_Panel_Script.h"

#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "quests/QuestsManager.h"

namespace {

void SetPicture(eng::Image* img, const std::vector<std::string>& pictures, std::size_t i, const char* which) {
  if (!img) return;
  if (i >= pictures.size()) {
    eng::log::Error(std::string("Store_Panel_Script: the UI has no ") + which + " picture " + std::to_string(i));
    return;
  }
  img->sprite = pictures[i];
}

}  // namespace

void Store_Panel_Script::OnEnable() { Refresh(); }

void Store_Panel_Script::Refresh() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  QuestsManager* quests = QuestsManager::Instance();
  const bool huntOpen = Prefs::Get(PrefKeys::Hunt_Tutorial) != 0 || (quests && quests->HuntAnimals);
  const bool campOpen = Prefs::Get(PrefKeys::Quest_Tutorial4) != 0 || (quests && quests->once_Camp);
  SetPicture(hunting_Img.get(), huntOpen ? ui->unlocked_Imgs : ui->locked_Imgs, 0, huntOpen ? "unlocked" : "locked");
  SetPicture(camp_Img.get(), campOpen ? ui->unlocked_Imgs : ui->locked_Imgs, 1, campOpen ? "unlocked" : "locked");
  // The car's wheels have no sound sources of their own here (the car's sounds are its engine and
  // crash sources, paused with the store's frozen play), so there is no wheel volume to silence.
}
