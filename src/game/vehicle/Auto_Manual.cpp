/*
 * Publishes the layout fields to the reflection system, pairing a string name with a pointer to
 * each member, so that code holding only the name can reach the value. It runs no layout logic and
 * reads no field: it only describes the class to the reflector it is given.
 */
#include "vehicle/Auto_Manual.h"

void Auto_Manual::Reflect(eng::Reflector<Auto_Manual>& r) {
  using T = Auto_Manual;
  // Each string repeats its member's spelling exactly, including the mixed "Btn", "Button", "Img"
  // and "Image" forms. The string and the member pointer are separate, so renaming a member does
  // not rename its string.
  r.field("brakeBtnManual", &T::brakeBtnManual)
      .field("LeftButtonManual", &T::LeftButtonManual)
      .field("RightButtonManual", &T::RightButtonManual)
      .field("brakeButtonAuto", &T::brakeButtonAuto)
      .field("LeftButtonAuto", &T::LeftButtonAuto)
      .field("RightButtonAuto", &T::RightButtonAuto)
      .field("brakeButtonAutoToManual", &T::brakeButtonAutoToManual)
      .field("LeftButtonAutoToManual", &T::LeftButtonAutoToManual)
      .field("RightButtonAutoToManual", &T::RightButtonAutoToManual)
      .field("GetOutManual", &T::GetOutManual)
      .field("GetOutAuto", &T::GetOutAuto)
      .field("GetOutAutoToManual", &T::GetOutAutoToManual)
      .field("CameraManual", &T::CameraManual)
      .field("CameraAuto", &T::CameraAuto)
      .field("CameraAutoToManual", &T::CameraAutoToManual)
      .field("LightManual", &T::LightManual)
      .field("LightAuto", &T::LightAuto)
      .field("LightAutoToManual", &T::LightAutoToManual)
      .field("SelectionManual", &T::SelectionManual)
      .field("SelectionAuto", &T::SelectionAuto)
      .field("SelectionAutoToManual", &T::SelectionAutoToManual)
      .field("LightsButton", &T::LightsButton)
      .field("BrakeImgForAuto", &T::BrakeImgForAuto)
      .field("BrakeImageForManual", &T::BrakeImageForManual)
      .field("start_Stop_Engine", &T::start_Stop_Engine)
      .field("EngineStartImg", &T::EngineStartImg)
      .field("EngineStopImg", &T::EngineStopImg)
      .field("AutoBtnSelection", &T::AutoBtnSelection)
      .field("ManualBtnSelection", &T::ManualBtnSelection);
}
