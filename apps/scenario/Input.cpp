#include "scenario/Input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/character/FirstPersonController.h"
#include "platform/input/TouchControls.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/DriveButtons.h"
#include "scenario/Resolve.h"
#include "scenario/Runner.h"

namespace scenario {
namespace {

std::string Metres(float m) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f m", m);
  return buf;
}

// An object field of the scene's ReferenceManager, or null when the scene has none (test scenes,
// the main menu) or the field is empty.
eng::GameObject* SceneReference(Runner& runner, const char* field, const char* typeName = "ReferenceManager") {
  const eng::TypeInfo* type = eng::TypeInfo::Find(typeName);
  const eng::FieldInfo* f = type ? type->field(field) : nullptr;
  eng::Component* refs = type ? runner.host().engine().FindComponent(*type) : nullptr;
  if (!f || !refs) return nullptr;
  const eng::Value v = f->get(refs);
  const auto* ov = std::get_if<eng::ObjectValue>(&v);
  return ov ? static_cast<eng::GameObject*>(eng::Object::Resolve(ov->handle)) : nullptr;
}

eng::GameObject* FindDescendant(eng::GameObject& root, std::string_view name) {
  for (const auto& child : root.children()) {
    if (child->isDestroyQueued()) continue;
    if (child->name == name) return child.get();
    if (eng::GameObject* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

eng::GameObject* ButtonOfPanel(eng::GameObject& panel, DriveKey key) {
  if (const auto* buttons = panel.GetComponent<eng::DriveButtons>()) {
    const eng::Ref<eng::DriveButton>* slot = nullptr;
    switch (key) {
      case DriveKey::Gas: slot = &buttons->gasButton; break;
      case DriveKey::Brake: slot = &buttons->brakeButton; break;
      case DriveKey::Left: slot = &buttons->leftButton; break;
      case DriveKey::Right: slot = &buttons->rightButton; break;
      case DriveKey::Fuel: return nullptr;
    }
    if (eng::DriveButton* b = slot->get()) return &b->gameObject();
  }
  return FindDescendant(panel, DriveKeyObjectName(key));
}

// Whether anything on the object or above it takes a finger at all.
bool TakesPointer(const eng::GameObject& go) {
  for (const eng::GameObject* o = &go; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (c->isDestroyed()) continue;
      if (dynamic_cast<eng::IPointerDownHandler*>(c.get()) || dynamic_cast<eng::IPointerUpHandler*>(c.get()) ||
          dynamic_cast<eng::IPointerClickHandler*>(c.get())) {
        return true;
      }
    }
  }
  return false;
}

eng::Transform& CameraOf(eng::FirstPersonController& player) {
  eng::GameObject* cam = player.cameraObject.get();
  return cam ? cam->transform() : player.transform();
}

// The world box of what the use ray should hit: the colliders of the object, or of its children
// when it has none itself; empty when neither has one in the physics world.
std::optional<eng::Aabb> SolidBounds(const eng::GameObject& target) {
  std::optional<eng::Aabb> box;
  const auto add = [&](const eng::GameObject& go) {
    for (const eng::Collider* c : go.GetComponents<eng::Collider>()) {
      if (!c->isInWorld()) continue;
      const eng::Aabb b = c->bounds();
      if (!box) {
        box = b;
      } else {
        box->min = glm::min(box->min, b.min);
        box->max = glm::max(box->max, b.max);
      }
    }
  };
  add(target);
  if (!box) {
    std::vector<const eng::GameObject*> stack;
    for (const auto& ch : target.children()) stack.push_back(ch.get());
    while (!stack.empty()) {
      const eng::GameObject* go = stack.back();
      stack.pop_back();
      if (!go->activeInHierarchy()) continue;
      add(*go);
      for (const auto& ch : go->children()) stack.push_back(ch.get());
    }
  }
  return box;
}

// Where the player aims at the object, and how far its nearest surface is from the eye.
struct AimPoint {
  glm::vec3 centre{0.f};
  float distance = 0.f;
};

AimPoint AimAt(eng::FirstPersonController& player, const eng::GameObject& target) {
  const glm::vec3 eye = CameraOf(player).position();
  if (const auto box = SolidBounds(target)) {
    const glm::vec3 nearest = glm::clamp(eye, box->min, box->max);
    return {box->center(), glm::length(nearest - eye)};
  }
  const glm::vec3 at = target.transform().position();
  return {at, glm::length(at - eye)};
}

float WrapDegrees(float d) {
  d = std::fmod(d + 180.f, 360.f);
  if (d < 0.f) d += 360.f;
  return d - 180.f;
}

bool IsSelfOrBelow(const eng::GameObject* hit, const eng::GameObject& target) {
  return hit && (hit == &target || hit->IsChildOf(target));
}

}  // namespace

std::optional<DriveKey> DriveKeyFromWord(std::string_view word) {
  if (word == "gas") return DriveKey::Gas;
  if (word == "brake") return DriveKey::Brake;
  if (word == "left") return DriveKey::Left;
  if (word == "right") return DriveKey::Right;
  if (word == "fuel") return DriveKey::Fuel;
  return std::nullopt;
}

std::string_view DriveKeyObjectName(DriveKey key) {
  switch (key) {
    case DriveKey::Gas: return eng::controls::kGas;
    case DriveKey::Brake: return eng::controls::kBrake;
    case DriveKey::Left: return eng::controls::kLeft;
    case DriveKey::Right: return eng::controls::kRight;
    case DriveKey::Fuel: return "FuelButton";
  }
  return {};
}

eng::GameObject& FindDriveButton(Runner& runner, DriveKey key) {
  if (key == DriveKey::Fuel) {
    if (eng::GameObject* b = SceneReference(runner, "fuelButton", "RefuelingManager")) return *b;
    throw RunError("the scene has no refuelling dial's fuel button");
  }
  // The game's two layouts first (manual, then automatic), then any other panel in the scene.
  std::vector<eng::GameObject*> panels;
  for (const char* field : {"drivingControlsCanvas", "autoDriveControlsCanvas"}) {
    if (eng::GameObject* p = SceneReference(runner, field)) panels.push_back(p);
  }
  for (eng::DriveButtons* b : runner.host().engine().FindObjectsOfType<eng::DriveButtons>(true)) {
    eng::GameObject* p = &b->gameObject();
    if (std::find(panels.begin(), panels.end(), p) == panels.end()) panels.push_back(p);
  }
  eng::GameObject* hidden = nullptr;
  for (eng::GameObject* panel : panels) {
    eng::GameObject* button = ButtonOfPanel(*panel, key);
    if (!button) continue;
    if (button->activeInHierarchy()) return *button;
    if (!hidden) hidden = button;
  }
  if (hidden) return *hidden;
  throw RunError("the scene has no driving button " + Quoted(std::string(DriveKeyObjectName(key))));
}

void PressObject(Runner& runner, eng::GameObject& target, const std::string& label) {
  if (runner.FingerOn(target)) throw RunError(Quoted(label) + " is pressed already; release it first");
  eng::EventSystem& events = eng::EventSystem::Of(runner.host().engine());
  const int id = runner.FreePointerId();
  // The press handler may hide panels or load a scene: those wait until it has returned.
  eng::Engine::DeferScope defer(runner.host().engine());
  const bool down = events.PointerDown(target, id);
  runner.AddFinger(target, down ? id : Runner::kIgnoredPress);
  if (!down) eng::log::Debug("scenario: no finger can press " + Quoted(label) + " now; the press is ignored");
}

void ReleaseObject(Runner& runner, eng::GameObject& target, const std::string& label) {
  const std::optional<int> id = runner.FingerOn(target);
  if (!id) throw RunError(Quoted(label) + " is not pressed");
  runner.RemoveFinger(target);
  eng::EventSystem& events = eng::EventSystem::Of(runner.host().engine());
  // A press that was ignored, or a finger the scene took away (a scene load), has nothing to lift.
  if (*id == Runner::kIgnoredPress || !events.IsPointerDown(*id)) return;
  eng::Engine::DeferScope defer(runner.host().engine());
  events.PointerUp(target, *id);
}

void ClickObject(Runner& runner, eng::GameObject& target, const std::string& label) {
  eng::Engine::DeferScope defer(runner.host().engine());
  if (!eng::Canvas::RootOf(target)) {
    // Not on the screen: nothing a finger could touch, so only a Button's own click is left.
    auto* button = target.GetComponent<eng::Button>();
    if (!button) throw RunError("object " + Quoted(target.name) + " (" + label + ") has no Button");
    button->Click();
    return;
  }
  if (!TakesPointer(target)) {
    throw RunError("object " + Quoted(target.name) + " (" + label + ") and its parents take no touch");
  }
  // A hidden or disabled target ignores the tap, as it would a finger's.
  eng::EventSystem::Of(runner.host().engine()).Click(target);
}

void HoldJoystick(Runner& runner, float x, float y, double seconds) {
  auto& controls = runner.host().engine().system<eng::TouchControls>();
  controls.SetJoystick(eng::InputSource::Script, {x, y});
  runner.RunFrames(std::llround(seconds * runner.fps()));
  controls.SetJoystick(eng::InputSource::Script, {0.f, 0.f});
}

eng::FirstPersonController& FindPlayer(Runner& runner) {
  if (eng::GameObject* p = SceneReference(runner, "FpsPlayer")) {
    if (auto* c = p->GetComponent<eng::FirstPersonController>()) return *c;
  }
  for (eng::GameObject* p : runner.host().engine().FindAllWithTag("Player")) {
    if (auto* c = p->GetComponent<eng::FirstPersonController>()) return *c;
  }
  throw RunError("the scene has no player on foot (no first-person character)");
}

namespace {
// Walks the player with the stick towards `goal()` (in the world) until `arrived()` holds, with real
// character physics and frames running; `away()` says how far off it still is when time runs out.
template <class Goal, class Arrived, class Away>
std::string WalkUntil(Runner& runner, eng::GameObject& target, const std::string& label, Goal goal, Arrived arrived,
                      Away away) {
  eng::FirstPersonController& player = FindPlayer(runner);
  const eng::Ref<eng::FirstPersonController> who(player);
  const eng::Ref<eng::GameObject> where(target);
  auto& controls = runner.host().engine().system<eng::TouchControls>();
  const std::int64_t limit = std::llround(kWalkTimeoutSeconds * runner.fps());
  std::string why;
  for (std::int64_t frame = 0;; ++frame) {
    if (!who || !where) {
      why = !who ? "the player is gone" : Quoted(label) + " is gone";
      break;
    }
    if (!who->gameObject().activeInHierarchy()) {
      why = "the player is not on foot";
      break;
    }
    if (arrived(*who, *where)) break;
    if (frame >= limit || runner.stopped() || runner.host().ended()) {
      if (!runner.stopped() && !runner.host().ended()) {
        why = Quoted(label) + " was not reached within " + std::to_string(static_cast<int>(kWalkTimeoutSeconds)) +
              " s (" + away(*who, *where) + ")";
      }
      break;
    }
    // The stick points at the goal, in the player's own frame (x right, y forward).
    eng::Transform& body = who->transform();
    glm::vec3 to = goal(*who, *where) - body.position();
    to.y = 0.f;
    glm::vec2 stick{0.f, 0.f};
    if (glm::length(to) > 1e-3f) {
      glm::vec3 forward = body.forward();
      forward.y = 0.f;
      forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0.f, 0.f, 1.f);
      const glm::vec3 right = glm::cross(glm::vec3(0.f, 1.f, 0.f), forward);
      to = glm::normalize(to);
      stick = {glm::dot(to, right), glm::dot(to, forward)};
    }
    controls.SetJoystick(eng::InputSource::Script, stick);
    who->moveInput = stick;  // for a character that does not read the devices
    runner.RunFrames(1);
  }
  controls.SetJoystick(eng::InputSource::Script, {0.f, 0.f});
  if (who) who->moveInput = {0.f, 0.f};
  return why;
}

// The point `offset` (x to the object's right, z ahead of it, on the ground plane) from the object.
glm::vec3 BesideObject(const eng::GameObject& target, glm::vec2 offset) {
  const eng::Transform& t = target.transform();
  glm::vec3 forward = t.forward();
  forward.y = 0.f;
  forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0.f, 0.f, 1.f);
  const glm::vec3 right = glm::cross(glm::vec3(0.f, 1.f, 0.f), forward);
  return t.position() + right * offset.x + forward * offset.y;
}

float FlatDistance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}
}  // namespace

std::string WalkTo(Runner& runner, eng::GameObject& target, const std::string& label) {
  return WalkUntil(
      runner, target, label,
      [](eng::FirstPersonController& who, eng::GameObject& where) { return AimAt(who, where).centre; },
      // Close enough that the use ray reaches the object's face, not just its nearest corner.
      [](eng::FirstPersonController& who, eng::GameObject& where) {
        return AimAt(who, where).distance <= who.reachDistance * 0.75f;
      },
      [](eng::FirstPersonController& who, eng::GameObject& where) {
        return "still " + Metres(AimAt(who, where).distance) + " away, reach " + Metres(who.reachDistance);
      });
}

std::string WalkBeside(Runner& runner, eng::GameObject& target, glm::vec2 offset, const std::string& label) {
  const auto goal = [offset](eng::FirstPersonController&, eng::GameObject& where) {
    return BesideObject(where, offset);
  };
  return WalkUntil(
      runner, target, label, goal,
      [goal](eng::FirstPersonController& who, eng::GameObject& where) {
        return FlatDistance(who.transform().position(), goal(who, where)) <= kWalkBesideTolerance;
      },
      [goal](eng::FirstPersonController& who, eng::GameObject& where) {
        return "still " + Metres(FlatDistance(who.transform().position(), goal(who, where))) + " from the point";
      });
}

namespace {
// Turns the body for the heading and the camera for the tilt, as a thumb on the screen would, and
// runs a frame so the use ray is cast from the new look.
std::string TurnTowards(Runner& runner, eng::FirstPersonController& player, const glm::vec3& point,
                        const std::string& label) {
  if (!player.canLook || !(std::fabs(player.lookSensitivity) > 1e-6f)) {
    return "the player cannot turn to aim at " + Quoted(label);
  }
  const glm::vec3 d = point - CameraOf(player).position();
  const float len = glm::length(d);
  if (len > 1e-4f) {
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = glm::degrees(std::asin(std::clamp(d.y / len, -1.f, 1.f)));
    player.AddLook(glm::vec2(WrapDegrees(yaw - player.yaw), pitch - player.pitch) / player.lookSensitivity);
  }
  runner.RunFrames(1);
  return {};
}
}  // namespace

std::string LookPlayer(Runner& runner, glm::vec2 degrees) {
  eng::FirstPersonController& player = FindPlayer(runner);
  if (!player.gameObject().activeInHierarchy()) return "the player is not on foot to look round";
  if (!player.canLook || !(std::fabs(player.lookSensitivity) > 1e-6f)) return "the player cannot turn to look round";
  player.AddLook(degrees / player.lookSensitivity);
  runner.RunFrames(1);
  return {};
}

std::string AimPlayer(Runner& runner, eng::GameObject& target, const std::string& label) {
  eng::FirstPersonController& player = FindPlayer(runner);
  if (!player.gameObject().activeInHierarchy()) return "the player is not on foot to aim at " + Quoted(label);
  return TurnTowards(runner, player, AimAt(player, target).centre, label);
}

std::string UseObject(Runner& runner, eng::GameObject& target, const std::string& label) {
  eng::FirstPersonController& player = FindPlayer(runner);
  if (!player.gameObject().activeInHierarchy()) return "the player is not on foot to use " + Quoted(label);
  const eng::Ref<eng::FirstPersonController> who(player);
  const eng::Ref<eng::GameObject> what(target);
  const AimPoint aim = AimAt(player, target);
  if (aim.distance > player.reachDistance) {
    return Quoted(label) + " is out of reach: " + Metres(aim.distance) + " away, reach " + Metres(player.reachDistance);
  }
  if (std::string why = TurnTowards(runner, player, aim.centre, label); !why.empty()) return why;
  if (!who) return "the player is gone";
  if (!what) return Quoted(label) + " is gone";
  eng::GameObject* hit = who->useTarget.get();
  if (!IsSelfOrBelow(hit, *what)) {
    return "aiming at " + Quoted(label) + " the use ray hits " + (hit ? "object " + Quoted(hit->name) : "nothing");
  }
  if (!who->useTargetUsable) return Quoted(label) + " is not usable (its object " + Quoted(hit->name) + " is not tagged Usable)";
  eng::Engine::DeferScope defer(runner.host().engine());
  if (!who->Use()) return Quoted(label) + " could not be used";
  return {};
}

}  // namespace scenario
