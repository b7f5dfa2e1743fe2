/*
 * Gives a traffic car its sounds, horn and night light, and keeps it waiting at the end of its
 * path while the camera can see it. Awake registers the car as its driver's listener, and the
 * driver's callbacks then set the flags that AfterStep and UpdateSounds read. Update handles only
 * the light. The sound code acts on changes of state, so the flags must match what is playing.
 */
#include "world/TrafficCar.h"

#include "economy/ShopLinks.h"
#include "gameplay/LevelManager.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"

void TrafficCar::Reflect(eng::Reflector<TrafficCar>& r) {
  using T = TrafficCar;
  r.field("m_Renderer", &T::m_Renderer)
      .field("isVisible", &T::isVisible)
      .field("Horn_One_Time", &T::Horn_One_Time)
      .field("soundScript", &T::soundScript)
      .field("lightScript", &T::lightScript)
      .field("stopSound", &T::stopSound)
      .field("stopCar", &T::stopCar)
      .op("Horn_Sound", &T::Horn_Sound);
}

namespace {

// Looking the main camera up walks every camera into a new list; keep the one found while it is on.
const eng::Camera* MainCamera() {
  static eng::Ref<eng::Camera> mainCamera;
  // Looked up again when none is held or the held one is off. The result can still be null, which
  // RendererVisible answers with false.
  if (!mainCamera.get() || !mainCamera->isActiveAndEnabled()) mainCamera = eng::Camera::main();
  return mainCamera.get();
}

}  // namespace

void TrafficCar::Start() {
  MainCamera();  // found while the scene starts, not in the first step a car reaches its path's end
}

void TrafficCar::Awake() {
  driver_ = gameObject().GetComponent<eng::TrafficDriver>();
  if (driver_) driver_->listener = this;
  // Links set in the scene win; only empty ones are filled from the car itself.
  if (!m_Renderer.get()) m_Renderer = gameObject().GetComponentInChildren<eng::MeshRenderer>(true);
  if (!soundScript.get()) soundScript = gameObject().GetComponent<TrafficSoundScript>();
  if (!lightScript.get()) lightScript = gameObject().GetComponent<LightReferenceForCar>();
}

void TrafficCar::Update() {
  if (!driver_ || !driver_->onRoad()) return;  // queued: hidden and dark
  LightReferenceForCar* lights = lightScript.get();
  eng::GameObject* probe = lights ? lights->Light_Probe.get() : nullptr;
  if (!probe) return;
  const bool on = !shoplinks::IsDay();
  if (probe->activeSelf() != on) probe->SetActive(on);
}

void TrafficCar::Horn_Sound() {
  if (TrafficSoundScript* s = soundScript.get()) {
    if (eng::AudioSource* horn = s->horn_Sound.get()) horn->Play();
  }
}

bool TrafficCar::RendererVisible() const {
  // A negative override means the real test below decides; 1 forces visible, and 0 or anything
  // above 1 forces hidden.
  if (visibleOverride >= 0) return visibleOverride == 1;
  const eng::MeshRenderer* r = m_Renderer.get();
  const eng::Camera* camera = MainCamera();
  if (!r || !camera || !r->isActiveAndEnabled() || !r->visible) return false;
  // The window's shape; a wider or narrower screen changes the answer only at the very edges.
  constexpr float kAspect = 16.f / 9.f;
  // Projection times view gives planes in world space, matching worldBounds. Only the box is
  // tested, so a car hidden behind a building still counts as visible.
  const eng::Frustum view(camera->ProjectionMatrix(kAspect) * camera->ViewMatrix());
  return view.Intersects(r->worldBounds());
}

bool TrafficCar::HoldAtPathEnd(eng::TrafficDriver& driver) {
  // The flag is the answer taken at the path's end, not a running visibility state; UpdateSounds
  // reads it as "standing".
  isVisible = RendererVisible();
  driver.hold = isVisible;
  return isVisible;
}

void TrafficCar::OnObstacle(eng::TrafficDriver&, eng::GameObject& what) {
  const bool onFoot = what.CompareTag("Player") || what.CompareTag("People");
  // One horn per encounter: however often the same pedestrian is reported, the flag blocks repeats
  // until OnWayClear or OnReleased resets it.
  if (onFoot && !Horn_One_Time) {
    Horn_One_Time = true;
    Horn_Sound();
  }
}

void TrafficCar::OnWayClear(eng::TrafficDriver&) { Horn_One_Time = false; }

void TrafficCar::AfterStep(eng::TrafficDriver& driver) {
  // Once the car is off the path's end the hold must go too, before UpdateSounds, or the car would
  // still count as standing.
  if (!driver.atPathEnd() && isVisible) {
    isVisible = false;
    driver.hold = false;
  }
  UpdateSounds(driver);
}

void TrafficCar::OnReleased(eng::TrafficDriver&) {
  isVisible = false;
  Horn_One_Time = false;
  stopCar = false;
  stopSound = false;
  // UpdateSounds starts a sound only on a change, and the cleared flags already say "driving", so
  // the driving sound has to be started here.
  if (TrafficSoundScript* s = soundScript.get()) {
    if (eng::AudioSource* drive = s->traffic_Sound.get()) drive->Play();
  }
}

void TrafficCar::OnParked(eng::TrafficDriver&) {
  isVisible = false;
  stopCar = false;
  stopSound = false;
  // Update skips a car that is off the road, so the light has to be put out here.
  if (LightReferenceForCar* lights = lightScript.get()) {
    if (eng::GameObject* probe = lights->Light_Probe.get(); probe && probe->activeSelf()) probe->SetActive(false);
  }
}

void TrafficCar::UpdateSounds(const eng::TrafficDriver& driver) {
  TrafficSoundScript* s = soundScript.get();
  if (!s) return;
  eng::AudioSource* drive = s->traffic_Sound.get();
  eng::AudioSource* idle = s->traffic_idle_Sound.get();
  auto play = [](eng::AudioSource* a) {
    if (a) a->Play();
  };
  auto stop = [](eng::AudioSource* a) {
    if (a) a->Stop();
  };
  const bool standing = driver.temporaryStop || isVisible;
  if (standing && !stopCar) {
    stopCar = true;
    // While muted, only stopCar is updated. A car that halts while stopSound is set stays silent,
    // and when the panel closes the last line picks idle instead of drive.
    if (!stopSound) {
      stop(drive);
      play(idle);
    }
  } else if (!standing && stopCar) {
    stopCar = false;
    if (!stopSound) {
      stop(idle);
      play(drive);
    }
  }
  const LevelManager* level = LevelManager::Instance();
  const bool panel = level && (level->onPauseBtnClick || level->onStoreBtnClick || level->onQuest);
  if (panel) {
    if (!stopCar && !stopSound) {
      stopSound = true;
      stop(drive);
      stop(idle);
    }
  } else if (stopSound) {
    stopSound = false;
    play(stopCar ? idle : drive);
  }
}
