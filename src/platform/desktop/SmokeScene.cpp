/*
 * Builds a road scene that can play itself and uses the engine's rendering, UI, touch controls and
 * sound together. RegisterSmokeScene() hands the engine a builder; when that runs, Build() sets up
 * the world, the car and the camera, and BuildHud() adds the dashboard and on-screen controls.
 * Both fill in the references of one SmokeDrive component. From then on its Update() turns input
 * into motion and readouts, and its LateUpdate() moves the camera after the car.
 */
#include "platform/desktop/SmokeScene.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/TouchButton.h"
#include "platform/input/TouchControls.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sky.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

namespace eng {

namespace {

// Drives the car down the road from the on-screen controls and keeps the chase camera behind it.
class SmokeDrive : public Component {
 public:
  // Takes over only while gas and brake both read zero, so a player can step in at any moment;
  // steering stays manual.
  bool autoDrive = true;
  // Build() and BuildHud() fill in the references. Each is tested before use: a missing readout is
  // passed over, a missing car ends the update early.
  Ref<GameObject> car;
  Ref<GameObject> cameraObject;
  Ref<Text> speedText;
  Ref<Text> milesText;
  Ref<Image> fuelFill;
  Ref<Text> fuelText;
  Ref<AudioSource> engineSound;
  float speed = 14.f;  // m/s
  float fuel = 0.62f;
  float miles = 128.4f;

  void Update() override {
    const float dt = Time::deltaTime();
    TouchControls& in = gameObject().engine()->system<TouchControls>();
    float throttle = in.GetButtonValue(controls::kGas);
    const float brake = in.GetButtonValue(controls::kBrake);
    // Below 16 m/s this gives 0.6 throttle and from there on it coasts, so the speed settles
    // around 16.
    if (autoDrive && throttle == 0.f && brake == 0.f) throttle = speed < 16.f ? 0.6f : 0.f;
    // Full gas adds 6 m/s each second, full brake takes off 12, and drag takes 2% of the speed. At
    // 14 m/s on autopilot that is 3.6 - 0.28 = 3.32 m/s gained per second.
    speed += (throttle * 6.f - brake * 12.f - speed * 0.02f) * dt;
    // The lower bound stops the brake from driving the car backwards; the upper one is needed
    // because drag would balance full gas only at 300 m/s.
    speed = std::clamp(speed, 0.f, 40.f);
    float steer = in.joystick().x;
    if (in.GetButton(controls::kLeft)) steer -= 1.f;
    if (in.GetButton(controls::kRight)) steer += 1.f;
    GameObject* c = car.get();
    if (!c) return;
    glm::vec3 p = c->transform().position();
    p.z += speed * dt;
    // Stick and buttons add up, so the sum is cut to -1..1 before it becomes at most 3 m/s
    // sideways. The outer clamp keeps the car within 2.8 of the road's centre line.
    p.x = std::clamp(p.x + std::clamp(steer, -1.f, 1.f) * 3.f * dt, -2.8f, 2.8f);
    // 360 is 18 road pieces of 20, so the road lines up after the jump: 421 becomes 61.
    if (p.z > 420.f) p.z -= 360.f;  // the road goes on forever, as far as the bench can tell
    c->transform().SetPosition(p);
    // Burns 0.002 of a tank per second: from 0.62 the floor of 0.05 is reached after 285 s, and
    // the gauge stays there.
    fuel = std::max(0.05f, fuel - dt * 0.002f);
    // Counted from the speed and not from the position, so the jump back does not disturb it.
    miles += speed * dt / 1609.f;
    // 2.237 turns m/s into mph and the 0.5 rounds: 14 m/s gives 31.8, cut to 31.
    if (Text* t = speedText.get()) t->text = std::to_string(static_cast<int>(speed * 2.237f + 0.5f));
    if (Text* t = milesText.get()) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%.1f mi", miles);
      t->text = buf;
    }
    if (Image* f = fuelFill.get()) f->fillAmount = fuel;
    if (Text* t = fuelText.get()) t->text = std::to_string(static_cast<int>(fuel * 100.f + 0.5f)) + "%";
    // The pitch is 0.8 at a standstill, about 1.27 at 14 m/s and 2.13 at the top speed.
    if (AudioSource* s = engineSound.get()) s->pitch = 0.8f + speed / 30.f;
  }

  // Kept apart from Update() so that the camera follows the position the car has reached in this
  // frame. The offsets lie along the world's axes, which works because steering shifts the car
  // sideways without turning it.
  void LateUpdate() override {
    GameObject* c = car.get();
    GameObject* cam = cameraObject.get();
    if (!c || !cam) return;
    const glm::vec3 p = c->transform().position();
    cam->transform().SetPosition(p + glm::vec3(-0.4f, 2.9f, -7.2f));
    cam->transform().LookAt(p + glm::vec3(0.f, 1.1f, 9.f));
  }
};

// Repeatable random numbers: the fixed seed gives the same sequence in each run. Each call moves
// the state on, so adding or removing a draw changes what is placed after it.
struct Dice {
  unsigned s = 12345u;
  float next() {
    s = s * 1664525u + 1013904223u;
    // Takes 16 bits from the middle of the state and maps them to 0..1, both ends included.
    return static_cast<float>((s >> 8) & 0xffff) / 65535.f;
  }
};

// `yaw` is in degrees about the vertical axis. The returned reference lets callers go on with the
// object, as Build() does for the jerrycan's glow.
GameObject& Place(Engine& e, const char* name, const char* mesh, glm::vec3 pos, float yaw = 0.f, float scale = 1.f) {
  GameObject& go = e.CreateObject(name);
  AddMesh(go, mesh);
  go.transform().SetPosition(pos);
  go.transform().SetEulerAngles({0.f, yaw, 0.f});
  go.transform().SetLocalScale(glm::vec3(scale));
  return go;
}

// `go` must already have a RectTransform.
RectTransform& Rect(GameObject& go) { return *go.GetComponent<RectTransform>(); }

// Both anchors are the same point, so the element keeps its `size`, and `pos` leads from that
// point of the parent to `pivot`. With anchor and pivot {0, 1} and pos {32, -32}, the dashboard's
// top left corner sits 32 in and 32 down from the canvas's.
GameObject& Ui(GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
  GameObject& go = CreateUiObject(parent, name, pos, size);
  RectTransform& r = Rect(go);
  r.SetAnchors(anchor, anchor);
  r.pivot = pivot;
  return go;
}

Image& Img(GameObject& go, const char* sprite, glm::vec4 color) {
  Image& i = go.AddComponent<Image>();
  i.sprite = sprite;
  i.color = color;
  return i;
}

// The text gets a child object of its own, stretched over `parent`, so `align` places it within
// the parent's box.
Text& Label(GameObject& parent, const char* name, const char* text, float size, glm::vec4 color, bool bold,
            TextAnchor align = TextAnchor::MiddleCenter) {
  GameObject& go = CreateUiObject(parent, name);
  Rect(go).Stretch();
  Text& t = go.AddComponent<Text>();
  t.text = text;
  t.fontSize = size;
  t.color = color;
  t.bold = bold;
  t.alignment = align;
  return t;
}

// Puts a Button and a TouchButton on one object. SmokeDrive reads its input through TouchControls
// and holds no reference to the buttons.
GameObject& ControlButton(GameObject& parent, const char* name, const char* control, glm::vec2 anchor,
                          glm::vec2 pivot, glm::vec2 pos, glm::vec2 size, const char* sprite, glm::vec4 color) {
  GameObject& go = Ui(parent, name, anchor, pivot, pos, size);
  Img(go, sprite, color);
  go.AddComponent<Button>();
  go.AddComponent<TouchButton>().control = control;
  return go;
}

// Only the fuel fill and the dashboard's texts are handed to `drive`; the needs bars, the money
// and the refuel button keep the values set here. `drive.fuel` is read for the first fill, so it
// must hold its start value before the call.
void BuildHud(Engine& e, SmokeDrive& drive) {
  GameObject& canvas = CreateCanvas(e, "HUD");
  const glm::vec4 panel(0.07f, 0.09f, 0.13f, 0.72f), white(1.f), dim(1.f, 1.f, 1.f, 0.65f);

  // Dashboard: fuel gauge, speed and trip.
  GameObject& dash = Ui(canvas, "Dashboard", {0.f, 1.f}, {0.f, 1.f}, {32.f, -32.f}, {520.f, 210.f});
  Img(dash, "panel", panel);
  GameObject& gauge = Ui(dash, "FuelGauge", {0.f, 0.5f}, {0.f, 0.5f}, {22.f, 0.f}, {170.f, 170.f});
  Img(gauge, "gauge", {1.f, 1.f, 1.f, 0.16f});
  GameObject& fill = Ui(gauge, "Fill", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {170.f, 170.f});
  // Same sprite and size as the faint one beneath, but cut to the fuel level, so the burnt part
  // shows through as the faint copy.
  Image& fillImg = Img(fill, "gauge", {1.f, 0.62f, 0.16f, 1.f});
  fillImg.filled = true;
  fillImg.fillMethod = FillMethod::Radial360;
  fillImg.fillAmount = drive.fuel;
  drive.fuelFill = &fillImg;
  drive.fuelText = &Label(gauge, "Percent", "62%", 40.f, white, true);
  GameObject& fuelIcon = Ui(gauge, "Icon", {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 6.f}, {44.f, 44.f});
  Img(fuelIcon, "icon_fuel", {1.f, 0.62f, 0.16f, 1.f});
  GameObject& speedBox = Ui(dash, "Speed", {0.f, 0.5f}, {0.f, 0.5f}, {215.f, 18.f}, {200.f, 120.f});
  // 31, 62% and 128.4 mi are what Update() would print for SmokeDrive's start values; it
  // overwrites them once it runs.
  drive.speedText = &Label(speedBox, "Value", "31", 96.f, white, true, TextAnchor::MiddleLeft);
  GameObject& unit = Ui(dash, "Unit", {0.f, 0.5f}, {0.f, 0.5f}, {410.f, 0.f}, {100.f, 60.f});
  Label(unit, "Text", "mph", 34.f, dim, false, TextAnchor::MiddleLeft);
  GameObject& trip = Ui(dash, "Trip", {0.f, 0.f}, {0.f, 0.f}, {218.f, 18.f}, {290.f, 50.f});
  drive.milesText = &Label(trip, "Text", "128.4 mi", 32.f, dim, false, TextAnchor::MiddleLeft);

  // Survival bars across the top.
  const char* icons[3] = {"icon_food", "icon_water", "icon_heart"};
  // `icons`, `colors` and `fills` go together by index, one entry for each slot.
  const glm::vec4 colors[3] = {{0.95f, 0.55f, 0.2f, 1.f}, {0.3f, 0.65f, 1.f, 1.f}, {0.92f, 0.25f, 0.3f, 1.f}};
  const float fills[3] = {0.7f, 0.45f, 0.9f};
  GameObject& bars = Ui(canvas, "Needs", {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -32.f}, {660.f, 86.f});
  Img(bars, "panel", panel);
  for (int i = 0; i < 3; ++i) {
    // Slots start at 20, 234 and 448; the last ends at 648, inside the 660 wide panel.
    GameObject& slot = Ui(bars, icons[i], {0.f, 0.5f}, {0.f, 0.5f}, {20.f + 214.f * static_cast<float>(i), 0.f},
                          {200.f, 56.f});
    GameObject& icon = Ui(slot, "Icon", {0.f, 0.5f}, {0.f, 0.5f}, {0.f, 0.f}, {52.f, 52.f});
    Img(icon, icons[i], colors[i]);
    GameObject& track = Ui(slot, "Track", {0.f, 0.5f}, {0.f, 0.5f}, {62.f, 0.f}, {130.f, 22.f});
    Img(track, "rounded", {1.f, 1.f, 1.f, 0.15f});
    GameObject& bar = Ui(track, "Bar", {0.f, 0.5f}, {0.f, 0.5f}, {0.f, 0.f}, {130.f, 22.f});
    Image& b = Img(bar, "rounded", colors[i]);
    b.filled = true;
    b.fillMethod = FillMethod::Horizontal;
    b.fillAmount = fills[i];
  }

  // Money and pause, top right.
  GameObject& money = Ui(canvas, "Money", {1.f, 1.f}, {1.f, 1.f}, {-170.f, -40.f}, {250.f, 80.f});
  Img(money, "panel", panel);
  GameObject& coin = Ui(money, "Coin", {0.f, 0.5f}, {0.f, 0.5f}, {14.f, 0.f}, {54.f, 54.f});
  Img(coin, "icon_coin", {1.f, 0.8f, 0.2f, 1.f});
  GameObject& cash = Ui(money, "Cash", {0.f, 0.5f}, {0.f, 0.5f}, {78.f, 0.f}, {160.f, 60.f});
  Label(cash, "Text", "$245", 42.f, white, true, TextAnchor::MiddleLeft);
  // Covers 36 to 146 from the right edge; the money panel starts at 170, which leaves a gap of 24.
  GameObject& pause = ControlButton(canvas, "Pause", "Pause", {1.f, 1.f}, {1.f, 1.f}, {-36.f, -36.f}, {110.f, 110.f},
                                    "button", {0.96f, 0.96f, 0.96f, 0.95f});
  GameObject& pauseIcon = CreateUiObject(pause, "Icon");
  Rect(pauseIcon).Stretch(28.f);
  Img(pauseIcon, "icon_pause", {0.15f, 0.17f, 0.2f, 1.f});

  // Steering on the left, pedals on the right, as on a phone.
  const glm::vec4 steerCol(0.16f, 0.18f, 0.22f, 0.78f);
  GameObject& left = ControlButton(canvas, "SteerLeft", "Left", {0.f, 0.f}, {0.f, 0.f}, {48.f, 48.f},
                                   {200.f, 200.f}, "button", steerCol);
  // 272 is the left button's 48 + 200 and a gap of 24.
  GameObject& right = ControlButton(canvas, "SteerRight", "Right", {0.f, 0.f}, {0.f, 0.f}, {272.f, 48.f},
                                    {200.f, 200.f}, "button", steerCol);
  for (auto [go, sprite] : {std::pair{&left, "arrow_left"}, std::pair{&right, "arrow_right"}}) {
    GameObject& a = CreateUiObject(*go, "Arrow");
    Rect(a).Stretch(46.f);
    Img(a, sprite, {1.f, 1.f, 1.f, 0.92f});
  }
  GameObject& brake = ControlButton(canvas, "Brake", "Brake", {1.f, 0.f}, {1.f, 0.f}, {-262.f, 48.f},
                                    {170.f, 210.f}, "pedal", {0.86f, 0.27f, 0.24f, 0.92f});
  Label(brake, "Text", "BRAKE", 30.f, white, true, TextAnchor::LowerCenter);
  // Covers 48 to 228 from the right edge, so the brake, which starts at 262, stays 34 clear of it.
  GameObject& gas = ControlButton(canvas, "Gas", "Gas", {1.f, 0.f}, {1.f, 0.f}, {-48.f, 48.f}, {180.f, 290.f},
                                  "pedal", {0.3f, 0.72f, 0.36f, 0.92f});
  Label(gas, "Text", "GAS", 30.f, white, true, TextAnchor::LowerCenter);

  // A call to action in the middle.
  GameObject& refuel = Ui(canvas, "Refuel", {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 70.f}, {400.f, 116.f});
  Img(refuel, "button", {1.f, 0.78f, 0.22f, 1.f});
  refuel.AddComponent<Button>();
  GameObject& rIcon = Ui(refuel, "Icon", {0.f, 0.5f}, {0.f, 0.5f}, {34.f, 0.f}, {70.f, 70.f});
  Img(rIcon, "icon_fuel", {0.22f, 0.16f, 0.08f, 1.f});
  GameObject& rText = Ui(refuel, "Label", {0.f, 0.f}, {0.f, 0.f}, {100.f, 0.f}, {280.f, 116.f});
  // Replaces the fixed box with one that follows the button: its full width less 120, moved 50 to
  // the right. On the 400 wide button that is 110 to 390, clear of the icon, which ends at 104.
  Rect(rText).SetAnchors({0.f, 0.f}, {1.f, 1.f});
  Rect(rText).pivot = {0.5f, 0.5f};
  Rect(rText).sizeDelta = {-120.f, 0.f};
  Rect(rText).anchoredPosition = {50.f, 0.f};
  Label(rText, "Text", "REFUEL  $12", 44.f, {0.22f, 0.16f, 0.08f, 1.f}, true);
}

// Day and night place the same objects. Night changes the sky and the light values, and by day the
// lamps stay in the scene at intensity 0.
void Build(Engine& e, const SmokeOptions& o) {
  const bool autoDrive = o.autoDrive;
  Sky& sky = e.system<Sky>();
  if (o.night) {
    SkySettings night;
    night.zenithColor = {0.02f, 0.03f, 0.08f};
    night.horizonColor = {0.1f, 0.12f, 0.22f};
    night.ambientSkyColor = {0.12f, 0.14f, 0.24f};
    night.ambientGroundColor = {0.05f, 0.05f, 0.07f};
    night.fogColor = {0.08f, 0.1f, 0.18f};
    night.fogStart = 30.f;
    night.fogEnd = 220.f;
    night.sunColor = {0.25f, 0.3f, 0.45f};
    night.sunIntensity = 0.35f;
    night.drawSunDisc = false;
    sky.Set(night);
  }
  GameObject& sun = e.CreateObject("Sun");
  sun.transform().SetEulerAngles({42.f, -35.f, 0.f});
  Light& sl = sun.AddComponent<Light>();
  sl.type = LightType::Directional;
  sl.color = o.night ? glm::vec4(0.35f, 0.4f, 0.6f, 1.f) : glm::vec4(1.f, 0.95f, 0.85f, 1.f);
  sl.intensity = o.night ? 0.3f : 0.88f;

  Place(e, "Ground", "terrain", {0.f, 0.f, 200.f});
  // 36 pieces, 20 apart, from z = -100 to 600; the jump in SmokeDrive::Update() relies on this
  // spacing.
  for (int i = 0; i < 36; ++i) Place(e, "Road", "road", {0.f, 0.f, -100.f + 20.f * static_cast<float>(i)});
  Dice d;
  for (int i = 0; i < 420; ++i) {
    const float side = d.next() < 0.5f ? -1.f : 1.f;
    // A power above 1 crowds the trees toward the road: a draw of 0.5 becomes 0.33, so x is about
    // 39 and not 54.
    const float x = side * (9.f + std::pow(d.next(), 1.6f) * 90.f);
    const float z = -100.f + d.next() * 720.f;
    // Leaves after three draws instead of six, so moving the lot's bounds also changes the trees
    // and rocks that follow.
    if (x > 8.f && x < 32.f && z > 125.f && z < 160.f) continue;  // the station's lot
    Place(e, "Tree", d.next() < 0.65f ? "tree_pine" : "tree_round", {x, 0.f, z}, d.next() * 360.f,
          0.8f + d.next() * 0.7f);
  }
  for (int i = 0; i < 40; ++i) {
    Place(e, "Fence", "fence", {-6.2f, 0.f, -40.f + 4.f * static_cast<float>(i)});
    // The right side gets 25 pieces, from z = 10 to 106, and so ends before the station's lot at
    // 125.
    if (i < 25) Place(e, "Fence", "fence", {6.2f, 0.f, 10.f + 4.f * static_cast<float>(i)});
  }
  for (int i = 0; i < 30; ++i) {
    const float side = d.next() < 0.5f ? -1.f : 1.f;
    Place(e, "Rock", "rock", {side * (7.5f + d.next() * 30.f), 0.f, d.next() * 600.f}, d.next() * 360.f,
          0.6f + d.next());
  }
  Place(e, "GasStation", "gas_station", {15.f, 0.f, 142.f}, -90.f);
  GameObject& lamp = e.CreateObject("CanopyLamp");
  lamp.transform().SetPosition({15.f, 4.2f, 142.f});
  Light& ll = lamp.AddComponent<Light>();
  ll.range = 14.f;
  ll.intensity = o.night ? 1.4f : 0.f;
  ll.color = {1.f, 0.9f, 0.7f, 1.f};
  Place(e, "Jerrycan", "jerrycan", {10.6f, 0.2f, 139.f}, 20.f).GetComponent<MeshRenderer>()->SetGlow(true);
  Place(e, "Attendant", "person", {11.f, 0.f, 146.f}, -100.f);
  Place(e, "Deer", "animal", {-12.f, 0.f, 64.f}, 120.f);
  Place(e, "Tent", "tent", {-15.f, 0.f, 30.f}, 115.f);  // door toward the road
  Place(e, "Hiker", "person", {-12.5f, 0.f, 33.f}, 200.f);
  // Stands in the opposite lane, turned to face the other way; SmokeDrive moves only `car`.
  GameObject& traffic = Place(e, "Traffic", "car", {-1.8f, 0.f, 70.f}, 180.f);
  traffic.GetComponent<MeshRenderer>()->materials[0].color = {0.25f, 0.45f, 0.8f, 1.f};

  GameObject& car = Place(e, "Car", "car", {1.8f, 0.f, o.startZ});
  for (float x : {-0.6f, 0.6f}) {
    // Children of the car, so the lights move with it and their positions are relative to it.
    GameObject& lamp = car.CreateChild("Headlight");
    lamp.transform().SetLocalPosition({x, 0.65f, 2.1f});
    lamp.transform().SetLocalEulerAngles({8.f, 0.f, 0.f});
    Light& l = lamp.AddComponent<Light>();
    l.type = LightType::Spot;
    l.range = 28.f;
    l.spotAngle = 50.f;
    l.intensity = o.night ? 1.6f : 0.f;
    l.color = {1.f, 0.95f, 0.8f, 1.f};
  }

  GameObject& cam = e.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  Camera& c = cam.AddComponent<Camera>();
  c.fieldOfView = 60.f;
  c.farClipPlane = 340.f;  // just past the fog's end
  cam.AddComponent<AudioListener>();

  GameObject& director = e.CreateObject("SmokeDrive");
  // The car and the camera exist by now, and the HUD comes after, because BuildHud() stores its
  // readouts in `drive`.
  SmokeDrive& drive = director.AddComponent<SmokeDrive>();
  drive.autoDrive = autoDrive;
  drive.car = &car;
  drive.cameraObject = &cam;
  AudioSource& engineSound = car.AddComponent<AudioSource>();
  engineSound.SetClip("engine");
  engineSound.loop = true;
  engineSound.volume = 0.35f;
  engineSound.Play();
  drive.engineSound = &engineSound;
  BuildHud(e, drive);
  // Called once by hand so that the camera stands behind the car before the first update.
  drive.LateUpdate();
}

}  // namespace

void RegisterSmokeScene(Engine& engine, SmokeOptions options) {
  // Captured by value, because the builder can run after this function's `options` is gone.
  engine.RegisterScene(kSmokeSceneIndex, "Smoke", [options](Engine& e) { Build(e, options); });
}

}  // namespace eng
