#pragma once
// The UI objects of the two driving layouts. The brake, left and right buttons (and the get-out,
// camera, light and mode-selection buttons) are single objects that move between two sets of
// placeholders: one set gives their places in the automatic layout, the other in the manual layout.
// The scene sets every field; CarManager's mode switches read them.
#include <string>

#include "foundation/Singleton.h"
#include "platform/ui/Ui.h"

class Auto_Manual : public Singleton<Auto_Manual> {
 public:
  using Rect = eng::Ref<eng::RectTransform>;

  // The objects actually used, and their automatic and manual placeholders.
  Rect brakeBtnManual, LeftButtonManual, RightButtonManual;
  Rect brakeButtonAuto, LeftButtonAuto, RightButtonAuto;
  Rect brakeButtonAutoToManual, LeftButtonAutoToManual, RightButtonAutoToManual;
  Rect GetOutManual, GetOutAuto, GetOutAutoToManual;
  Rect CameraManual, CameraAuto, CameraAutoToManual;
  Rect LightManual, LightAuto, LightAutoToManual;
  Rect SelectionManual, SelectionAuto, SelectionAutoToManual;
  Rect LightsButton;  // the headlights button, kept at the light position

  // Sprites of the brake button in each layout.
  std::string BrakeImgForAuto, BrakeImageForManual;

  // The engine button of the automatic layout and its two looks.
  eng::Ref<eng::Image> start_Stop_Engine;
  std::string EngineStartImg, EngineStopImg;

  // The two buttons of the mode selection panel.
  eng::Ref<eng::Button> AutoBtnSelection, ManualBtnSelection;

  static void Reflect(eng::Reflector<Auto_Manual>& r);
};
