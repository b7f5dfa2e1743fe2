#pragma once
// The meat a weapon kill leaves: using it eats it. It raises hunger (never above 100), heals a
// little, completes the hunt quest (and no other) and is gone; a full player only hears that
// nothing more fits and the meat stays.
#include "platform/character/IUsable.h"
#include "platform/scene/GameObject.h"
#include "quests/QuestsManager.h"

class FoodPickup : public eng::Component, public eng::IUsable {
 public:
  bool removeOnUse = true;
  int hungerToRemove = 15;
  int healthToRestore = 5;
  int eaten = 0, refusedFull = 0;  // read-outs of what the use did

  void Start() override;
  void PickUpItem() override;

  // Whether eating finishes a quest now: only the hunt quest, when it is the one under way, or
  // offered while no other quest is started.
  static bool CompletesHuntQuest(const QuestsManager& quests);

  static void Reflect(eng::Reflector<FoodPickup>& r);
};
