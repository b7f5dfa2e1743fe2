#pragma once
// Owner of the six-quest chain. This first version holds the quest list (whose statuses the save
// file restores) and the review counter; offering, starting and completing quests are added by
// later work.
#include <string>
#include <vector>

#include "foundation/PrefKeys.h"
#include "foundation/Singleton.h"
#include "quests/QuestRecords.h"

class QuestsManager : public Singleton<QuestsManager> {
 public:
  // Indexed by the fixed quest slots of QuestIndex; the scene provides at least six.
  std::vector<::Quests> Quests;

  // Quest cycles counted toward the review prompt, kept under the key actualNumberForReview names.
  int prefForRequestReview = 0;
  static inline std::string actualNumberForReview{PrefKeys::QuestCountForReview.key};
  // A quest was completed; the review watch and an interstitial shown at an occasion clear it.
  bool questCompleted = false;

  void Start() override;

  static void Reflect(eng::Reflector<QuestsManager>& r) {
    r.field("prefForRequestReview", &QuestsManager::prefForRequestReview)
        .field("actualNumberForReview", &QuestsManager::actualNumberForReview)
        .field("questCompleted", &QuestsManager::questCompleted);
  }
};
