#pragma once
// The list of the maker's other games: one row per entry, each opening that game's store page.
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

struct GameInfo {
  std::string gamesName;
  std::string gamesSprites;  // the row's picture (a sprite name)
  std::string gamesLinks;    // the game's store page
};

class MoreGamesHandler : public eng::Component {
 public:
  std::vector<GameInfo> _gamesForAndroid;
  eng::Ref<eng::GameObject> moreGameTemplate;
  eng::Ref<eng::GameObject> moreGamePanel;
  eng::Ref<eng::GameObject> contentHolder;

  void Start() override;
  void OpenPanel();
  void ClosePanel();
  void OpenGameLink(const std::string& _link);

  static void Reflect(eng::Reflector<MoreGamesHandler>& r);
};
