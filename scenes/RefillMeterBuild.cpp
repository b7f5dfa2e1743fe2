#include "scenes/RefillMeterBuild.h"

#include <cmath>
#include <string>

#include "foundation/UIManager.h"
#include "platform/input/ControlTarget.h"
#include "platform/input/TouchControls.h"
#include "platform/ui/Ui.h"
#include "scenes/UiBuild.h"
#include "stations/FuelButton.h"
#include "stations/RefuelingManager.h"

namespace scenes {

namespace {
constexpr float kDial = 560.f;
constexpr glm::vec4 kTargetColor{0.2f, 0.85f, 0.3f, 1.f};
}  // namespace

void BuildRefillMeter(eng::GameObject& panels, UIManager& ui, RefuelingManager& meter) {
  using namespace ui;
  eng::GameObject& panel = Panel(panels, "RefillMeterPanel", "");
  // Dark enough that the strips under it do not read through, light enough to show the filler.
  panel.GetComponent<eng::Image>()->color = {0.f, 0.f, 0.f, 0.8f};

  eng::GameObject& dial = Element(panel, "Dial", {-260.f, 40.f}, {kDial, kDial});
  AddImage(dial, {0.08f, 0.09f, 0.1f, 0.92f}, "circle");
  // Tick marks every 10 litres from 0 (at 88 degrees) clockwise.
  for (int litres = 0; litres <= 60; litres += 10) {
    const float angle = RefuelingManager::kZeroAngle - 2.2f * static_cast<float>(litres);
    const float rad = glm::radians(angle);
    const glm::vec2 at = glm::vec2(std::cos(rad), std::sin(rad)) * (kDial * 0.5f - 50.f);
    Label(dial, "Mark" + std::to_string(litres), std::to_string(litres), at, {80.f, 44.f}, kCenter, 30.f);
  }
  // A needle turns about the dial's centre: its object is turned, its first child draws it.
  auto needle = [&](const char* name, glm::vec4 color, float length) -> eng::GameObject& {
    eng::GameObject& pivot = Element(dial, name, {0.f, 0.f}, {2.f * length, 2.f * length});
    AddImage(Stretched(pivot, "Image"), color, "needle");
    pivot.transform().SetLocalEulerAngles({0.f, 0.f, RefuelingManager::kZeroAngle});
    return pivot;
  };
  meter.targetNeedle = &needle("TargetNeedle", kTargetColor, kDial * 0.5f - 20.f);
  meter.progressNeedle = &needle("ProgressNeedle", kWhite, kDial * 0.5f - 60.f);
  AddImage(Element(dial, "Hub", {0.f, 0.f}, {44.f, 44.f}), {0.7f, 0.7f, 0.72f, 1.f}, "circle");

  // Read-outs to the right of the dial, one row each.
  struct Row {
    const char* caption;
    eng::Ref<eng::Text>* field;
    const char* initial;
  };
  const Row rows[] = {{"ORDERED (L)", &meter.fuelOrderedText, "0.00"},
                      {"FILLED (L)", &meter.currentAmountText, "0.00"},
                      {"ACCURACY", &meter.accuracyText, "0.00"}};
  for (int i = 0; i < 3; ++i) {
    const float y = 200.f - 150.f * static_cast<float>(i);
    Label(panel, std::string("Caption") + std::to_string(i), rows[i].caption, {260.f, y + 40.f}, {420.f, 50.f},
          kCenter, 32.f);
    *rows[i].field = &Label(panel, std::string("Value") + std::to_string(i), rows[i].initial, {260.f, y - 10.f},
                            {420.f, 70.f}, kCenter, 56.f);
  }

  eng::Button& hold = Button(panel, "FuelButton", "HOLD TO FUEL", {260.f, -300.f}, {420.f, 140.f});
  auto& fuel = hold.gameObject().AddComponent<FuelButton>();
  fuel.meter = &meter;
  // The gas key and the pad's trigger hold it while the dial is up.
  hold.gameObject().AddComponent<eng::ControlTarget>().control = std::string(eng::controls::kGas);
  meter.fuelButton = &hold.gameObject();
  ui.refillMeterPanel = &panel;
}

}  // namespace scenes
