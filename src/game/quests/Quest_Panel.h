#pragma once
// The quest panel's own behaviour: each time it opens, the lock buttons cover the rows of quests
// whose part of the first-play tutorial is still ahead, and the list scrolls down to the lift row
// while the lift service is on, and the player car's tyres fall silent until it closes. A lock
// button's tap explains when its quest comes.
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/ScrollRect.h"

class Quest_Panel : public eng::Component {
 public:
  // Per quest index, the total miles at which the quest is announced (entries 1..3 are read).
  std::vector<float> Quest_Values;
  eng::Ref<eng::ScrollRect> scrollRect;

  void Hunt_Button_Instruction();
  void Engine_Oil_Button_Instruction();
  void Coolant_Oil_Button_Instruction();
  void Camp_Button_Instruction();
  // The pop-up text of lock button k (1..3), from the miles left to Quest_Values[k].
  std::string MilesText(int k, const char* what) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(eng::Reflector<Quest_Panel>& r);

 private:
  void PopUp(const std::string& text);
  // The tyres' volumes when the panel opened, given back when it closes.
  std::vector<eng::Ref<eng::AudioSource>> silenced_;
  std::vector<float> volumes_;
};
