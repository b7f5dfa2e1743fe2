#include "scenes/DrivingControlsBuild.h"

#include <functional>
#include <string>

#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "platform/input/ControlTarget.h"
#include "platform/input/TouchControls.h"
#include "platform/vehicle/DriveButtons.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/GameplayScene.h"
#include "scenes/UiBuild.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/Auto_Manual.h"
#include "vehicle/CarManager.h"
#include "vehicle/DriveButton.h"
#include "vehicle/GameDriveButtons.h"

namespace scenes {

namespace {

using eng::GameObject;
using namespace ui;

constexpr glm::vec2 kCentrePivot{0.5f, 0.5f};
constexpr glm::vec2 kPedalSize{170.f, 220.f};
constexpr glm::vec2 kButtonSize{170.f, 170.f};
constexpr glm::vec2 kSmallSize{90.f, 80.f};
constexpr glm::vec4 kGasColor{0.36f, 0.72f, 0.33f, 0.92f};
constexpr glm::vec4 kBrakeColor{0.82f, 0.3f, 0.26f, 0.92f};
constexpr glm::vec4 kArrowBackColor{0.14f, 0.16f, 0.19f, 0.6f};
constexpr glm::vec4 kPictureColor{1.f, 1.f, 1.f, 0.8f};
constexpr glm::vec4 kHandColor{1.f, 0.86f, 0.25f, 0.95f};
// The chosen gear's plate: dark, so that its yellow letter stands out from the orange button.
constexpr glm::vec4 kHighlightColor{0.06f, 0.07f, 0.09f, 0.85f};
constexpr glm::vec4 kYellow{1.f, 234.f / 255.f, 0.f, 1.f};

// Where the layout objects sit in each layout (anchored positions; see the anchors and pivots that
// the mode switch gives each button).
struct Place {
  glm::vec2 manual, automatic;
};
constexpr Place kBrakePlace{{-345.f, 145.f}, {-345.f, 145.f}};
constexpr Place kLeftPlace{{145.f, 145.f}, {145.f, 145.f}};
constexpr Place kRightPlace{{345.f, 145.f}, {-40.f, 60.f}};  // automatic: bottom-right corner
constexpr Place kGetOutPlace{{-40.f, 500.f}, {-40.f, 600.f}};
constexpr Place kCameraPlace{{-240.f, 500.f}, {-240.f, 600.f}};
constexpr Place kLightPlace{{-40.f, 400.f}, {-40.f, 500.f}};
constexpr Place kSelectionPlace{{-240.f, 400.f}, {-240.f, 500.f}};

eng::RectTransform& RectOf(GameObject& go) { return *go.GetComponent<eng::RectTransform>(); }

void OnClick(GameObject& go, std::function<void()> fn) {
  if (auto* b = go.GetComponent<eng::Button>()) b->AddListener(std::move(fn));
}

// Part of a button, by its corners as fractions of the button ((0, 0) is the bottom left).
GameObject& Area(GameObject& parent, const char* name, glm::vec2 min, glm::vec2 max) {
  GameObject& go = Stretched(parent, name);
  RectOf(go).anchorMin = min;
  RectOf(go).anchorMax = max;
  return go;
}

// A driving button: background image and button component on the object, its picture as child 0
// and, on the pedals, its label as child 1 under the picture (an arrow says what it does by its
// picture alone), the game's DriveButton fed by the device control of the same name.
// The gas pedal is the exception: the whole pedal is its child 0 (the "gas image" that self-driving
// hides), over an invisible touch area, so a hidden pedal leaves nothing on screen.
DriveButton& DrivingButton(GameObject& panel, const char* name, const char* label, const char* sprite,
                           glm::vec2 pos, glm::vec2 size, glm::vec2 anchor, glm::vec2 pivot) {
  GameObject& go = Element(panel, name, pos, size, anchor);
  RectOf(go).pivot = pivot;
  // Pedals are drawn as pedals in their colour, the arrows as dark round buttons; the picture is
  // a white arrow for the direction the button drives or steers.
  const std::string_view n = name;
  const bool pedal = n == "Gas" || n == "Brake";
  const glm::vec4 back = n == "Gas" ? kGasColor : n == "Brake" ? kBrakeColor : kArrowBackColor;
  GameObject* face = &go;
  if (n == "Gas") {
    AddImage(go, glm::vec4(0.f));  // the touch area
    face = &Stretched(go, "Image");
    eng::Image& pedalImage = AddImage(*face, back, "pedal");
    pedalImage.raycastTarget = false;
    go.AddComponent<eng::Button>().targetGraphic = &pedalImage;
  } else {
    AddImage(go, back, pedal ? "pedal" : "button");
    go.AddComponent<eng::Button>();
  }
  if (pedal) {
    AddImage(Area(*face, "Picture", {0.2f, 0.36f}, {0.8f, 0.9f}), kPictureColor, sprite).raycastTarget = false;
    AddText(Area(*face, "Text", {0.f, 0.06f}, {1.f, 0.34f}), label, 28.f).raycastTarget = false;
  } else {
    AddImage(Stretched(*face, "Image"), kPictureColor, sprite).raycastTarget = false;
  }
  // Keys and pad buttons tap the button as a finger does (press, release and click), rather than
  // holding the DriveButton directly: the car lesson's steps are the buttons' clicks.
  go.AddComponent<eng::ControlTarget>().control = name;
  return go.AddComponent<DriveButton>();
}

// A placeholder: a bare rect that only marks a place.
eng::RectTransform& Placeholder(GameObject& holder, const std::string& name, glm::vec2 pos, glm::vec2 anchor) {
  GameObject& go = Element(holder, name, pos, {10.f, 10.f}, anchor);
  return RectOf(go);
}

// A forward or reverse button: child 0 its highlight, child 1 its label.
GameObject& IndicatorButton(GameObject& panel, const char* name, const char* label, glm::vec2 pos, bool lit) {
  GameObject& go = Button(panel, name, "", pos, kSmallSize, kBottomRight).gameObject();
  GameObject& highlight = Stretched(go, "Highlight");
  AddImage(highlight, kHighlightColor, "rounded").raycastTarget = false;
  highlight.SetActive(lit);
  eng::Text& text = AddText(Stretched(go, "Text"), label, 44.f, lit ? kYellow : kWhite);
  text.bold = true;
  text.raycastTarget = false;
  go.SetActive(false);  // automatic mode only
  return go;
}

// A hand pointer of the car lesson, over the button it points at; hidden until the lesson shows it.
GameObject& Hand(GameObject& button) {
  GameObject& hand = Element(button, "Hand", {0.f, 60.f}, {90.f, 90.f}, kTop);
  AddImage(hand, kHandColor, "icon_hand").raycastTarget = false;
  hand.SetActive(false);
  return hand;
}

}  // namespace

DrivingControls BuildDrivingControls(const UiLayers& layers, GameplayScene& s) {
  GameObject& hud = *layers.hud;
  ReferenceManager& refs = *s.references;
  UIManager& ui = *s.ui;
  CarManager& car = *s.carManager;
  Auto_Manual& am = s.managers->CreateChild("Auto_Manual").AddComponent<Auto_Manual>();
  // Sprites the painter draws: the brake is a pedal in the manual layout and a plain button beside
  // the engine button in the automatic one; the engine button sits down (loses its raised edge)
  // while self-driving.
  am.BrakeImgForAuto = "button";
  am.BrakeImageForManual = "pedal";
  am.EngineStartImg = "button";
  am.EngineStopImg = "rounded";

  GameObject& panel = Stretched(hud, "DrivingControls");
  refs.drivingControlsCanvas = &panel;

  // The driving buttons start in the manual layout.
  DriveButton& gas = DrivingButton(panel, "Gas", "GAS", "arrow_up", {-60.f, 60.f}, kPedalSize, kBottomRight,
                                   kBottomRight);
  gas.RaceButton = true;
  DriveButton& brake = DrivingButton(panel, "Brake", "BRAKE", "arrow_down", kBrakePlace.manual,
                                     kButtonSize, kBottomRight, kCentrePivot);
  DriveButton& left = DrivingButton(panel, "Left", "", "arrow_left", kLeftPlace.manual, kButtonSize, kBottomLeft,
                                    kCentrePivot);
  left.ArrowButton = true;
  DriveButton& right = DrivingButton(panel, "Right", "", "arrow_right", kRightPlace.manual, kButtonSize,
                                     kBottomLeft, kCentrePivot);
  right.ArrowButton = true;
  brake.gameObject().GetComponent<eng::Image>()->sprite = am.BrakeImageForManual;

  auto& buttons = panel.AddComponent<eng::DriveButtons>();
  buttons.gasButton = &gas;
  buttons.brakeButton = &brake;
  buttons.leftButton = &left;
  buttons.rightButton = &right;
  panel.AddComponent<GameDriveButtons>().panel = &buttons;
  s.playerCar->driveButtons = &buttons;

  am.brakeBtnManual = &RectOf(brake.gameObject());
  am.LeftButtonManual = &RectOf(left.gameObject());
  am.RightButtonManual = &RectOf(right.gameObject());

  // The car's own controls.
  GameObject& engine = Button(panel, "AutoDriveBtn", "Auto Drive", {-40.f, 300.f}, {160.f, 80.f}, kBottomRight)
                           .gameObject();
  auto* engineImage = engine.GetComponent<eng::Image>();
  engineImage->sprite = am.EngineStartImg;
  am.start_Stop_Engine = engineImage;
  ui.AutoDriveBtn = &engine;
  engine.SetActive(false);  // automatic mode only
  OnClick(engine, [&car] { car.AutoDriveCar(); });

  ui.ForwardButton = &IndicatorButton(panel, "ForwardButton", "D", {-220.f, 300.f}, true);
  ui.ReverseButton = &IndicatorButton(panel, "ReverseButton", "R", {-320.f, 300.f}, false);
  OnClick(*ui.ForwardButton, [&car] { car.Forward(); });
  OnClick(*ui.ReverseButton, [&car] { car.Reverse(); });

  GameObject& light = Button(panel, "LightButton", "", kLightPlace.manual, kSmallSize, kBottomRight).gameObject();
  light.GetComponent<eng::Image>()->color = kWhite;
  light.GetComponent<eng::Image>()->sprite = "icon_light";
  refs.LightButton = light.GetComponent<eng::Image>();
  light.AddComponent<eng::ControlTarget>().control = eng::controls::kLights;
  OnClick(light, [&car] { car.Lights(); });

  GameObject& camera = Button(panel, "CameraButton", "CAM", kCameraPlace.manual, kSmallSize, kBottomRight)
                           .gameObject();
  OnClick(camera, [&refs] {
    if (!refs.activePlayerCamera) return;
    if (auto* c = refs.activePlayerCamera->gameObject().GetComponent<eng::VehicleCamera>()) c->ChangeCamera();
  });

  GameObject& getOut = Button(panel, "GetOut", "GET OUT", kGetOutPlace.manual, {180.f, 80.f}, kBottomRight)
                           .gameObject();
  ui.GetOut = &getOut;
  getOut.AddComponent<eng::ControlTarget>().control = eng::controls::kEnterExit;
  OnClick(getOut, [&car] { car.GetOutButton(); });

  GameObject& selection = Button(panel, "SelectionButton", "MODE", kSelectionPlace.manual, {180.f, 80.f},
                                 kBottomRight)
                              .gameObject();
  OnClick(selection, [&car] { car.selectUI(); });

  am.GetOutManual = &RectOf(getOut);
  am.CameraManual = &RectOf(camera);
  am.LightManual = &RectOf(light);
  am.LightsButton = &RectOf(light);
  am.SelectionManual = &RectOf(selection);

  // Placeholders: one holder per layout, never shown; the mode switch copies their positions.
  GameObject& autoHolder = Stretched(hud, "AutoDriveControls");
  autoHolder.SetActive(false);
  refs.autoDriveControlsCanvas = &autoHolder;
  GameObject& manualHolder = Stretched(hud, "ManualDriveControls");
  manualHolder.SetActive(false);
  struct Slot {
    const char* name;
    const Place& place;
    glm::vec2 anchor;
    Auto_Manual::Rect* automatic;
    Auto_Manual::Rect* manual;
  };
  for (const Slot& slot : {Slot{"Brake", kBrakePlace, kBottomRight, &am.brakeButtonAuto, &am.brakeButtonAutoToManual},
                           Slot{"Left", kLeftPlace, kBottomLeft, &am.LeftButtonAuto, &am.LeftButtonAutoToManual},
                           Slot{"Right", kRightPlace, kBottomRight, &am.RightButtonAuto, &am.RightButtonAutoToManual},
                           Slot{"GetOut", kGetOutPlace, kBottomRight, &am.GetOutAuto, &am.GetOutAutoToManual},
                           Slot{"Camera", kCameraPlace, kBottomRight, &am.CameraAuto, &am.CameraAutoToManual},
                           Slot{"Light", kLightPlace, kBottomRight, &am.LightAuto, &am.LightAutoToManual},
                           Slot{"Selection", kSelectionPlace, kBottomRight, &am.SelectionAuto,
                                &am.SelectionAutoToManual}}) {
    *slot.automatic = &Placeholder(autoHolder, std::string(slot.name) + "Auto", slot.place.automatic, slot.anchor);
    *slot.manual = &Placeholder(manualHolder, std::string(slot.name) + "Manual", slot.place.manual,
                                slot.name == std::string("Right") ? kBottomLeft : slot.anchor);
  }

  // The car lesson: its hand pointers over the buttons, and the button hooks of its steps. The
  // steps themselves return at once after the lesson; the arrow hook is only wired while it runs.
  if (TutorialsManager* tm = s.managers->FindChild("TutorialsManager")
                                 ? s.managers->FindChild("TutorialsManager")->GetComponent<TutorialsManager>()
                                 : nullptr) {
    tm->CarBrakeHandInteractionButton = &Hand(brake.gameObject());
    tm->CarLeftHandInteraction = &Hand(left.gameObject());
    tm->RightArrowHandInteraction = &Hand(right.gameObject());
    tm->AccelerationHandInteraction = &Hand(gas.gameObject());
    tm->GetOutHandTutorial = &Hand(getOut);
    tm->Left_Rcc_Button = left.gameObject().GetComponent<eng::Button>();
    tm->Right_Rcc_Button = right.gameObject().GetComponent<eng::Button>();
    tm->Acceleration_Rcc_Button = gas.gameObject().GetComponent<eng::Button>();
  }
  auto inLesson = [] { return Prefs::Get(PrefKeys::Car_Tutorials) == 0; };
  DriveButton* leftButton = &left;
  DriveButton* gasButton = &gas;
  OnClick(left.gameObject(), [&car, leftButton, inLesson] {
    if (!inLesson()) return;
    car.OnLeftRccCanvasClick();
    leftButton->ArrowButtonPressed();
  });
  OnClick(gas.gameObject(), [gasButton] { gasButton->AccelerationTutorial(); });
  OnClick(right.gameObject(), [&car] { car.OnRightRccCanvasClick(); });

  panel.SetActive(false);  // the player starts on foot

  // The mode picker, a full-screen panel over the driving screen.
  GameObject& mode = Panel(*layers.panels, "ManualAutoPanel", "DRIVING MODE");
  eng::Button& manualButton = Button(mode, "ManualButton", "MANUAL", {-180.f, 0.f});
  eng::Button& autoButton = Button(mode, "AutoButton", "AUTOMATIC", {180.f, 0.f});
  Button(mode, "CloseButton", "X", {-40.f, -40.f}, {90.f, 90.f}, kTopRight).AddListener([&car] {
    car.OffAuto_Manual_Panel();
  });
  manualButton.AddListener([&car] { car.ManualDriving(); });
  autoButton.AddListener([&car] { car.AutoDriving(); });
  am.ManualBtnSelection = &manualButton;
  am.AutoBtnSelection = &autoButton;
  ui.Manual_Auto_Panel = &mode;

  return {&panel, &buttons, &am};
}

}  // namespace scenes
