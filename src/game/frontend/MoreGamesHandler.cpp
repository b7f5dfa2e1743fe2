/*
 * Fills a list with one clickable row per entry of _gamesForAndroid, by copying a template object
 * under contentHolder. Start does this once, and each row's button leads back to OpenGameLink with
 * that row's link. Showing and hiding the panel is separate and does not rebuild the rows.
 */
#include "frontend/MoreGamesHandler.h"

#include "platform/core/Device.h"
#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void MoreGamesHandler::Start() {
  eng::GameObject* holder = contentHolder.get();
  eng::GameObject* rowTemplate = moreGameTemplate.get();
  eng::Engine* engine = gameObject().engine();
  if (!holder || !rowTemplate || !engine) {
    eng::log::Error("MoreGamesHandler: contentHolder or moreGameTemplate is not set");
    return;
  }
  // Any child counts, not just rows made here. A template kept under the holder would therefore
  // stop the list from being built.
  if (holder->childCount() > 0) return;  // rows made by an earlier start
  for (const GameInfo& info : _gamesForAndroid) {
    eng::GameObject& row = engine->Instantiate(*rowTemplate, holder);
    row.name = info.gamesName;
    // Switched on explicitly, so the template itself can stay inactive in the scene.
    row.SetActive(true);
    if (eng::Image* picture = row.GetComponent<eng::Image>()) picture->sprite = info.gamesSprites;
    // A template with a text on it shows the game's name there.
    if (eng::Text* name = row.GetComponentInChildren<eng::Text>(true)) name->text = info.gamesName;
    eng::Button* button = row.GetComponentInChildren<eng::Button>(true);
    if (!button) {
      eng::log::Error("MoreGamesHandler: the row template has no button");
      // The row stays in the list with its picture and name but cannot be clicked; later entries
      // are still built.
      continue;
    }
    eng::Ref<MoreGamesHandler> self = this;
    // Copied into the listener, so a later change to _gamesForAndroid cannot affect a row that
    // already exists.
    std::string link = info.gamesLinks;
    button->AddListener([self, link] {
      if (MoreGamesHandler* h = self.get()) h->OpenGameLink(link);
    });
  }
}

void MoreGamesHandler::OpenPanel() {
  if (eng::GameObject* p = moreGamePanel.get()) p->SetActive(true);
}

void MoreGamesHandler::ClosePanel() {
  if (eng::GameObject* p = moreGamePanel.get()) p->SetActive(false);
}

void MoreGamesHandler::OpenGameLink(const std::string& _link) { eng::Device::OpenURL(_link); }

void MoreGamesHandler::Reflect(eng::Reflector<MoreGamesHandler>& r) {
  // The entry list is not registered here, so it has to be filled by other means before Start
  // runs.
  r.field("moreGameTemplate", &MoreGamesHandler::moreGameTemplate)
      .field("moreGamePanel", &MoreGamesHandler::moreGamePanel)
      .field("contentHolder", &MoreGamesHandler::contentHolder)
      .op("OpenPanel", &MoreGamesHandler::OpenPanel)
      .op("ClosePanel", &MoreGamesHandler::ClosePanel)
      .op("OpenGameLink", &MoreGamesHandler::OpenGameLink);
}
