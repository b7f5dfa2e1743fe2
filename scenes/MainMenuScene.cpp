/*
 * Assembles the main menu's object tree and ties its widgets to the scripts that run them.
 * BuildMainMenuScene sets the order: the sound board, then the canvas with its MainMenuScript,
 * then the panels, whose pointers are written into that script as they are made. Some buttons get
 * their click listener here, while others are handed to the script as pointers. Listeners hold an
 * eng::Ref and check it at click time instead of keeping a bare pointer. BuildSoundSwitches also
 * serves the pause panel's settings page, so a change to it reaches past the menu.
 */
#include "scenes/MainMenuScene.h"

#include "frontend/AudioPause.h"
#include "frontend/GraphicsMenuScript.h"
#include "frontend/MainMenuScript.h"
#include "frontend/PersistentCanvas.h"
#include "frontend/Rotation.h"
#include "frontend/SoundManager.h"
#include "frontend/VolumeMenuScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/ClipSynth.h"
#include "platform/ui/HorizontalLayout.h"
#include "scenes/GameScenes.h"
#include "scenes/PanelsBuild.h"
#include "scenes/ServicesBuild.h"
#include "scenes/UiBuild.h"

namespace scenes {

namespace {

using eng::GameObject;

// The listener outlives this call, so it captures a Ref and the member pointer by value, not the
// `target` reference. The Ref is asked again at each click, and a null answer makes the click do
// nothing. Only methods without arguments fit; the sound switches pass a bool and so write their
// own lambdas.
template <class C>
void OnClick(eng::Button& button, C& target, void (C::*fn)()) {
  eng::Ref<C> ref = &target;
  button.AddListener([ref, fn] {
    if (C* c = ref.get()) (c->*fn)();
  });
}

// Each source gets a child object of its own, so a caller can add a component such as AudioPause
// to one source without touching the others. The first character of `clip` is read at once, so the
// pointer must not be null; an empty name skips the lookup and leaves the source's clip as
// constructed.
eng::AudioSource& Source(GameObject& parent, const char* name, const char* clip, bool loop, const char* group) {
  GameObject& go = parent.CreateChild(name);
  auto& s = go.AddComponent<eng::AudioSource>();
  if (clip[0] != '\0') s.clip = eng::AudioClips::Get(clip);
  s.loop = loop;
  s.group = group;
  return s;
}

// The graphics setting beside the sound switches: one button steps through the quality levels,
// one below it through the resolution scales; the script writes their labels.
void BuildGraphicsSwitches(GameObject& settings, glm::vec2 at) {
  using namespace ui;
  auto& graphics = settings.AddComponent<GraphicsMenuScript>();
  const glm::vec2 size{360.f, 100.f}, below{0.f, -130.f};
  eng::Button& quality = Button(settings, "GraphicsQualityButton", "GRAPHICS", at, size);
  eng::Button& resolution = Button(settings, "ResolutionScaleButton", "RESOLUTION", at + below, size);
  // The caption is found by type and not by name, so a second Text added under the button could be
  // picked up in its place.
  graphics.qualityText = quality.gameObject().GetComponentInChildren<eng::Text>(true);
  graphics.resolutionText = resolution.gameObject().GetComponentInChildren<eng::Text>(true);
  OnClick(quality, graphics, &GraphicsMenuScript::NextQuality);
  OnClick(resolution, graphics, &GraphicsMenuScript::NextResolutionScale);
}

void BuildSettingsPanel(GameObject& settings, MainMenuScript& menu) {
  using namespace ui;
  // The left column steps down by 130: sound at 100, music at 100 - 130 = -30, graphics at -160
  // and resolution at -290. With buttons 100 high that leaves 30 between neighbours. A fifth
  // switch at -420 would land on BACK at -400.
  BuildSoundSwitches(settings, {-420.f, 100.f});
  BuildGraphicsSwitches(settings, {-420.f, -160.f});  // under the sound switches, left of the key hints
  eng::Button& back = Button(settings, "BackButton", "BACK", {-420.f, -400.f});
  OnClick(back, menu, &MainMenuScript::CloseSettings);
  KeyHints(settings, kKeyHintsTop);
}

void BuildMoreGamesPanel(GameObject& panel, MainMenuScript& menu, const MainMenuValues& values) {
  using namespace ui;
  // The list comes first because it returns the handler that the close button needs. The store
  // button goes to the menu script instead, so the two buttons here have different targets.
  MoreGamesHandler& handler = BuildMoreGamesList(panel, values.moreGames);
  eng::Button& store = Button(panel, "StorePageButton", "ALL GAMES", {-150.f, -330.f});
  OnClick(store, menu, &MainMenuScript::MoreGames);
  eng::Button& close = Button(panel, "CloseButton", "CLOSE", {150.f, -330.f});
  OnClick(close, handler, &MoreGamesHandler::ClosePanel);
}

// Behind the menu's buttons: an evening sky over rolling hills, and the road running off into them.
void BuildMenuBackdrop(GameObject& panel) {
  using namespace ui;
  // Raycasts are off for every shape, so the backdrop cannot take a press meant for a button.
  auto shape = [&panel](const char* name, glm::vec2 pos, glm::vec2 size, glm::vec4 colour, const char* sprite) {
    AddImage(Element(panel, name, pos, size, kBottom), colour, sprite).raycastTarget = false;
  };
  constexpr float horizon = 400.f;
  // Later siblings are drawn over earlier ones, so the shapes run from far to near. The hills are
  // placed at 400 - 180 = 220 and 400 - 230 = 170, below the horizon, and Ground and Road cover
  // their lower parts.
  shape("Sky", {0.f, 0.f}, {1920.f, 1080.f}, {0.16f, 0.27f, 0.45f, 1.f}, "");
  shape("Glow", {0.f, horizon}, {1920.f, 460.f}, {0.99f, 0.62f, 0.33f, 1.f}, "gradient");
  shape("FarHill", {-560.f, horizon - 180.f}, {1500.f, 420.f}, {0.22f, 0.38f, 0.33f, 1.f}, "circle");
  shape("NearHill", {620.f, horizon - 230.f}, {1600.f, 460.f}, {0.25f, 0.45f, 0.28f, 1.f}, "circle");
  shape("Ground", {0.f, 0.f}, {1920.f, horizon}, {0.33f, 0.55f, 0.27f, 1.f}, "");
  shape("Road", {0.f, 0.f}, {1300.f, horizon}, {0.27f, 0.28f, 0.31f, 1.f}, "triangle");
  // Perspective comes from the numbers: up the road the steps between dashes shrink from 120 to 95
  // to 70 (y 30, 150, 245, 315), while the width falls from 16 to 4 and the height from 70 to 18.
  // These are not derived from `horizon`, so moving it means changing them by hand.
  const struct {
    float y, width, height;
  } dashes[] = {{30.f, 16.f, 70.f}, {150.f, 11.f, 48.f}, {245.f, 7.f, 30.f}, {315.f, 4.f, 18.f}};
  for (const auto& d : dashes) shape("Dash", {0.f, d.y}, {d.width, d.height}, {0.95f, 0.95f, 0.9f, 1.f}, "");
}

void BuildPersistentCanvas(eng::Engine& engine) {
  using namespace ui;
  GameObject& canvas = Canvas(engine, "PersistentCanvas", 100);
  auto& persistent = canvas.AddComponent<PersistentCanvas>();
  GameObject& notice = Panel(canvas, "NoInternetPanel", "NO INTERNET");
  Label(notice, "Message", "Check your connection to keep playing.", {0.f, 0.f}, {1200.f, 80.f});
  persistent.noInternetPanel = &notice;
}

}  // namespace

const MainMenuValues& DefaultMainMenuValues() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and can serve as a default argument. The object is shared and const; a caller that wants other
  // values passes its own MainMenuValues.
  static const MainMenuValues values;
  return values;
}

VolumeMenuScript& BuildSoundSwitches(eng::GameObject& settings, glm::vec2 at) {
  using namespace ui;
  auto& volume = settings.AddComponent<VolumeMenuScript>();
  // Each setting has an on and an off button in one place; the script shows the one that applies.
  const glm::vec2 size{360.f, 100.f}, below{0.f, -130.f};
  // The caption tells the present state, while the object's name tells what a press does:
  // SoundOnButton reads "SOUND: OFF" and calls SoundVolumeSet(true). With `at` = {-420, 100} the
  // music pair lands at {-420, -30}.
  eng::Button& soundOn = Button(settings, "SoundOnButton", "SOUND: OFF", at, size);
  eng::Button& soundOff = Button(settings, "SoundOffButton", "SOUND: ON", at, size);
  eng::Button& musicOn = Button(settings, "MusicOnButton", "MUSIC: OFF", at + below, size);
  eng::Button& musicOff = Button(settings, "MusicOffButton", "MUSIC: ON", at + below, size);
  volume.soundOnButton = &soundOn.gameObject();
  volume.soundOffButton = &soundOff.gameObject();
  volume.musicOnButton = &musicOn.gameObject();
  volume.musicOffButton = &musicOff.gameObject();
  eng::Ref<VolumeMenuScript> v = &volume;
  soundOn.AddListener([v] { if (VolumeMenuScript* s = v.get()) s->SoundVolumeSet(true); });
  soundOff.AddListener([v] { if (VolumeMenuScript* s = v.get()) s->SoundVolumeSet(false); });
  musicOn.AddListener([v] { if (VolumeMenuScript* s = v.get()) s->MusicVolumeSet(true); });
  musicOff.AddListener([v] { if (VolumeMenuScript* s = v.get()) s->MusicVolumeSet(false); });
  return volume;
}

SoundManager& BuildSoundManager(eng::GameObject& parent, const std::string& carMixerParameter) {
  GameObject& root = parent.CreateChild("SoundManager");
  // Built inactive and switched on at the end, so the board starts with its sources in place.
  root.SetActive(false);
  auto& board = root.AddComponent<SoundManager>();
  eng::AudioSource& music = Source(root, "backgroundSource", "music", true, "Music");
  music.gameObject().AddComponent<AudioPause>().isMusic = true;
  eng::AudioSource& effects = Source(root, "mainSource", "", false, "Sfx");
  auto& effectsPause = effects.gameObject().AddComponent<AudioPause>();
  effectsPause.isSound = true;
  // The board itself keeps the car's mixer silent while the application is paused.
  effectsPause.isAudioMixer = !carMixerParameter.empty();
  board.backgroundSource = &music;
  board.mainSource = &effects;
  // A looping source does not end by itself, so whatever starts the filling, typing, conveyor or
  // footstep sound must also stop it. The hit and bottle-drop sources play once.
  board.fuelFillSource = &Source(root, "fuelFillSource", "fuel", true, "Sfx");
  board.waterFillingSource = &Source(root, "waterFillingSource", "fuel", true, "Sfx");
  board.engineOilFillingSource = &Source(root, "engineOilFillingSource", "fuel", true, "Sfx");
  board.typingSource = &Source(root, "typingSource", "click", true, "Sfx");
  board.ConveyorBeltSound = &Source(root, "ConveyorBeltSound", "engine", true, "Sfx");
  board.bottleDropSound = &Source(root, "bottleDropSound", "hit", false, "Sfx");
  board.AnimalHit = &Source(root, "AnimalHit", "hit", false, "Sfx");
  board.Traffic_Hit = &Source(root, "Traffic_Hit", "", false, "Sfx");
  board.FootStepsSound = &Source(root, "FootStepsSound", "footstep", true, "Sfx");
  board._CarAudioMixers = carMixerParameter;

  using eng::AudioClips;
  board.gameBackgroundClip = AudioClips::Get("music");
  board.insideCarClip = {AudioClips::Get("drive")};
  // A chained assignment gives every field on the line the result of one Get call. To change a
  // single sound, take its field out of the chain; a new name at the end changes them all.
  board.buttonClickClip = board.tickClip = board.productSelectionClip = board.tapHoldClip = AudioClips::Get("click");
  board.nozzlePickupClip = board.pickupClip = board.needleClip = AudioClips::Get("click");
  board.errorClip = board.beepClip = board.CashClip = board.buyFuelClip = AudioClips::Get("beep");
  board.levelUpClip = board.rpDeductClip = board.tutorialCompleteClip = AudioClips::Get("beep");
  board.carDoorOpenAudioClip = board.carDoorCloseAudioClip = AudioClips::Get("door");
  board.doorOpenAudioClip = board.doorCloseAudioClip = AudioClips::Get("door");
  board.Door_Open = board.Door_Close = AudioClips::Get("door");
  board.Hello_Pick = board.Come_In = board.Bye_Drop = AudioClips::Get("beep");
  board.BottleDropClip = board.HitSound = board.Car_Hit_Sound = AudioClips::Get("hit");
  board.Footsteps_Sound = AudioClips::Get("footstep");
  // Keep this as the last step: a field set after it may come too late for what the board does
  // when it starts.
  root.SetActive(true);
  return board;
}

void BuildMainMenuScene(eng::Engine& engine, const MainMenuValues& values) {
  using namespace ui;
  GameObject& root = engine.CreateObject("MainMenu");
  BuildSoundManager(root);

  GameObject& canvas = Canvas(engine, "MenuCanvas", 0);
  auto& menu = canvas.AddComponent<MainMenuScript>();
  menu.moreGamesLink = values.moreGamesLink;
  menu.privacyPolicyLink = values.privacyPolicyLink;

  GameObject& main = Stretched(canvas, "MenuPanel");
  AddImage(main, kPanelColor);
  // Must run before the title and the buttons are made, or the sky and hills would be drawn over
  // them.
  BuildMenuBackdrop(main);
  Label(main, "Title", "TRAILMOOR", {0.f, -60.f}, {1200.f, 120.f}, kTop, 96.f);
  menu.mainMenuPanel = &main;
  // These five buttons get no listener here; the script receives their pointers. The BACK, store
  // and close buttons of the other panels are wired by the builders above.
  menu.playBtn = &Button(main, "PLAY", "PLAY", {0.f, 40.f}, {360.f, 130.f});
  menu.settingsBtn = &Button(main, "SettingsButton", "SETTINGS", {0.f, -110.f});
  menu.moreGamesBtn = &Button(main, "MoreGamesButton", "MORE GAMES", {-260.f, -230.f});
  menu.rateUsBtn = &Button(main, "RateUsButton", "RATE US", {0.f, -230.f});
  menu.PrivacyBtn = &Button(main, "PrivacyButton", "PRIVACY", {260.f, -230.f});

  GameObject& settings = Panel(canvas, "SettingsPanel", "SETTINGS");
  menu.settingsPanel = &settings;
  BuildSettingsPanel(settings, menu);

  GameObject& loading = Panel(canvas, "LoadingPanel", "LOADING");
  menu.loadingPanel = &loading;
  eng::Image& bar = FillBar(loading, "LoadingBar", {0.f, -120.f}, {900.f, 40.f}, kButtonColor, kCenter, 0.f);
  menu.loadingBar = &bar;
  GameObject& spinner = Element(loading, "Spinner", {0.f, 60.f}, {120.f, 120.f});
  AddImage(spinner, kWhite, "spinner");
  auto& spin = spinner.AddComponent<Rotation>();
  // At the default 90 degrees per second a full turn takes four seconds; the direction below picks
  // the z axis, so the picture turns within the screen plane.
  spin.speed = values.spinnerSpeed;
  spin.diraction = {0.f, 0.f, -1.f};

  GameObject& moreGames = Panel(canvas, "MoreGamesPanel", "MORE GAMES");
  menu.MoreGamesPanel = &moreGames;
  BuildMoreGamesPanel(moreGames, menu, values);

  BuildPersistentCanvas(engine);
  BuildServices(engine, root);
  BuildAdvertPanel(engine);
}

}  // namespace scenes
