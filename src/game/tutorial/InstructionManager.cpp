#include "tutorial/InstructionManager.h"

#include <map>

#include "foundation/UIManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

namespace {

// The hints the game shows by number. Indices without a text here fall back to "Have Fun!".
const std::map<int, std::string>& Texts() {
  static const std::map<int, std::string> texts{
      {0, "Get in the car and keep the trip going!"},
      {1, "Drive on down the road."},
      {2, "Out of gasoline! Pour a can into the tank or find a gas station."},
      {5, "The coolant is empty! Top it up under the bonnet."},
      {16, "Press the brake to hold the car."},
      {18, "Hold the gas pedal to drive forward."},
      {19, "Tap GET OUT to step out of the car."},
      {25, "Well done! Now drive to the gas station."},
      {35, "Steer right to stay on the road."},
  };
  return texts;
}

}  // namespace

std::string InstructionManager::GetInstructionByIndex(int _index) {
  const auto& texts = Texts();
  auto it = texts.find(_index);
  return it != texts.end() ? it->second : std::string("Have Fun!");
}

void InstructionManager::ShowSimpleInstrucion(int _index) {
  UIManager* ui = UIManager::Instance();
  eng::GameObject* strip = ui ? ui->instructionPanel.get() : nullptr;
  if (!strip) {
    eng::log::Error("InstructionManager: the scene has no instruction strip; hint " + std::to_string(_index) +
                    " not shown");
    return;
  }
  // The strip's first child carries its text.
  if (eng::GameObject* line = strip->child(0)) {
    if (eng::Text* text = line->GetComponent<eng::Text>()) text->text = GetInstructionByIndex(_index);
  }
  strip->SetActive(true);
  isInstctionisShowing = true;
}

void InstructionManager::HideInstructionPanel() {
  isInstctionisShowing = false;
  UIManager* ui = UIManager::Instance();
  if (ui && ui->instructionPanel) ui->instructionPanel->SetActive(false);
}

void InstructionManager::Reflect(eng::Reflector<InstructionManager>& r) {
  using I = InstructionManager;
  r.field("curIndex", &I::curIndex)
      .field("isInstctionisShowing", &I::isInstctionisShowing)
      .op("ShowSimpleInstrucion", &I::ShowSimpleInstrucion)
      .op("HideInstructionPanel", &I::HideInstructionPanel);
}
