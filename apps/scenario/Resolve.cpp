#include "scenario/Resolve.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "scenario/GameHost.h"
#include "scenario/ServiceCommands.h"

namespace scenario {
namespace {

// The component a field belongs to: null for static fields.
struct FieldPlace {
  const eng::FieldInfo* field = nullptr;
  eng::Component* owner = nullptr;
};

FieldPlace FindField(const eng::Engine& engine, const Name& n) {
  const eng::TypeInfo* type = eng::TypeInfo::Find(n.typeName);
  if (!type) throw RunError("unknown type " + Quoted(n.typeName) + " in " + Quoted(n.text));
  const eng::FieldInfo* f = type->field(n.member);
  if (!f) throw RunError("type " + Quoted(n.typeName) + " has no field " + Quoted(n.member));
  FieldPlace place{f, nullptr};
  if (!f->isStatic) {
    place.owner = engine.FindComponent(*type);
    if (!place.owner) throw RunError("no active " + n.typeName + " in the scene (for " + Quoted(n.text) + ")");
  }
  return place;
}

eng::Value ReadField(const eng::Engine& engine, const Name& n) {
  const FieldPlace p = FindField(engine, n);
  if (!n.index) return p.field->get(p.owner);
  if (!p.field->at || !p.field->size) throw RunError(Quoted(n.typeName + "." + n.member) + " is not a list");
  const std::size_t size = p.field->size(p.owner);
  if (*n.index >= size) {
    throw RunError("index " + std::to_string(*n.index) + " is out of range in " + Quoted(n.text) + ": the list has " +
                   std::to_string(size) + (size == 1 ? " element" : " elements"));
  }
  return p.field->at(p.owner, *n.index);
}

std::string ValueWithKind(const eng::Value& v) {
  return std::string(eng::KindName(eng::KindOf(v))) + " " + eng::ToText(v);
}

void WriteField(const eng::FieldInfo& f, eng::Component* owner, const eng::Value& v, const std::string& what) {
  if (!f.set) throw RunError(Quoted(what) + " is read-only");
  if (!f.set(owner, v)) {
    throw RunError(Quoted(what) + " takes " + eng::KindName(f.kind) + " values, not " + ValueWithKind(v));
  }
}

std::string Describe(const eng::GameObject& go) { return "object " + Quoted(go.name); }

template <class C>
C& Need(const eng::GameObject& go, const char* type, const std::string& prop) {
  C* c = go.GetComponent<C>();
  if (!c) throw RunError(Describe(go) + " has no " + type + " (for :" + prop + ")");
  return *c;
}

// The properties every object has a short name for; anything else is a field of one of its components.
eng::Value ReadProperty(const eng::GameObject& go, const std::string& prop) {
  if (prop == "text") return Need<eng::Text>(go, "Text", prop).text;
  if (prop == "active") return go.activeInHierarchy();
  if (prop == "interactable") return Need<eng::Button>(go, "Button", prop).interactable;
  if (prop == "fill") return Need<eng::Image>(go, "Image", prop).fillAmount;
  if (prop == "tag") return go.tag;
  if (prop == "x") return go.transform().position().x;
  if (prop == "y") return go.transform().position().y;
  if (prop == "z") return go.transform().position().z;
  if (prop == "color") {
    if (auto* img = go.GetComponent<eng::Image>()) return img->color;
    return Need<eng::Text>(go, "Image or Text", prop).color;
  }
  for (const auto& c : go.components()) {
    if (c->isDestroyed()) continue;
    if (const eng::FieldInfo* f = c->type().field(prop)) return f->get(c.get());
  }
  throw RunError("no component on " + Describe(go) + " has a field " + Quoted(prop));
}

void WriteProperty(eng::GameObject& go, const std::string& prop, const eng::Value& v) {
  const auto expect = [&](auto opt, const char* kind) {
    if (!opt) throw RunError(":" + prop + " of " + Describe(go) + " takes a " + kind + ", not " + ValueWithKind(v));
    return *opt;
  };
  if (prop == "text") {
    Need<eng::Text>(go, "Text", prop).text = expect(eng::AsString(v), "string");
  } else if (prop == "active") {
    go.SetActive(expect(eng::AsBool(v), "bool"));
  } else if (prop == "interactable") {
    Need<eng::Button>(go, "Button", prop).interactable = expect(eng::AsBool(v), "bool");
  } else if (prop == "fill") {
    Need<eng::Image>(go, "Image", prop).fillAmount = expect(eng::AsFloat(v), "float");
  } else if (prop == "tag") {
    go.tag = expect(eng::AsString(v), "string");
  } else if (prop == "x" || prop == "y" || prop == "z") {
    throw RunError(":" + prop + " of " + Describe(go) + " is read only");
  } else if (prop == "color") {
    const glm::vec4 c = expect(eng::AsColor(v), "color");
    if (auto* img = go.GetComponent<eng::Image>()) {
      img->color = c;
    } else {
      Need<eng::Text>(go, "Image or Text", prop).color = c;
    }
  } else {
    for (const auto& c : go.components()) {
      if (c->isDestroyed()) continue;
      if (const eng::FieldInfo* f = c->type().field(prop)) {
        WriteField(*f, c.get(), v, go.name + ":" + prop);
        return;
      }
    }
    throw RunError("no component on " + Describe(go) + " has a field " + Quoted(prop));
  }
}

}  // namespace

eng::GameObject& Resolver::Object(const Name& n) const {
  if (n.kind != Name::Kind::Field) throw RunError(Quoted(n.text) + " does not name an object");
  const eng::Engine& engine = host_.engine();
  eng::GameObject* go = nullptr;
  if (n.byObjectName()) {
    go = engine.Find(n.member);
    if (!go) throw RunError("no active object named " + Quoted(n.member));
  } else {
    const eng::Value v = ReadField(engine, n);
    const auto* ov = std::get_if<eng::ObjectValue>(&v);
    if (!ov && eng::KindOf(v) != eng::ValueKind::None) {
      throw RunError(Quoted(n.typeName + "." + n.member) + " is not an object reference: it holds " +
                     ValueWithKind(v));
    }
    go = ov ? static_cast<eng::GameObject*>(eng::Object::Resolve(ov->handle)) : nullptr;
    if (!go) throw RunError(Quoted(n.text) + " refers to no object");
  }
  for (std::size_t i : n.children) {
    eng::GameObject* child = go->child(i);
    if (!child) {
      throw RunError(Describe(*go) + " has no child " + std::to_string(i) + " (it has " +
                     std::to_string(go->childCount()) + ") in " + Quoted(n.text));
    }
    go = child;
  }
  return *go;
}

eng::Value Resolver::Read(const Name& n) const {
  switch (n.kind) {
    case Name::Kind::Pref: {
      const eng::SettingsStore& s = host_.settings();
      const auto type = s.TypeOf(n.member);
      if (!type) return {};
      switch (*type) {
        case eng::SettingsStore::ValueType::Int: return s.GetInt(n.member);
        case eng::SettingsStore::ValueType::Float: return s.GetFloat(n.member);
        case eng::SettingsStore::ValueType::String: return s.GetString(n.member);
      }
      return {};
    }
    case Name::Kind::File:
      if (host_.dataFolder().Exists(n.member)) return std::string("exists");
      return {};
    case Name::Kind::LogError: return logs_.joined(eng::LogLevel::Error);
    case Name::Kind::LogDebug: return logs_.joined(eng::LogLevel::Debug);
    case Name::Kind::Event: return static_cast<int>(CountEvents(n.member));
    case Name::Kind::Notification: return ReadNotification(host_.engine(), n.member);
    case Name::Kind::TimeScale: return host_.engine().clock().timeScale;
    case Name::Kind::SceneIndex: return host_.engine().sceneIndex();
    case Name::Kind::Field: break;
  }
  if (n.isComponentField()) return ReadField(host_.engine(), n);
  eng::GameObject& go = Object(n);
  if (!n.property) return eng::ObjectValue{go.handle()};
  return ReadProperty(go, *n.property);
}

void Resolver::Write(const Name& n, const eng::Value& value) const {
  if (n.kind != Name::Kind::Field) throw RunError(Quoted(n.text) + " cannot be written");
  if (n.isComponentField()) {
    if (n.index) throw RunError("list elements are read-only: " + Quoted(n.text));
    const FieldPlace p = FindField(host_.engine(), n);
    WriteField(*p.field, p.owner, value, n.text);
    return;
  }
  if (!n.property) throw RunError(Quoted(n.text) + " is an object; write one of its properties");
  WriteProperty(Object(n), *n.property, value);
}

std::size_t Resolver::CountEvents(std::string_view event) const {
  // The game writes its events behind the frame; what it logged so far goes to the file first.
  if (auto* analytics = host_.engine().findSystem<eng::AnalyticsService>()) analytics->Flush();
  const auto path = host_.dataFolder().path(kAnalyticsFile);
  if (!path) return 0;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return 0;
  std::size_t count = 0;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      eng::log::Error(std::string(kAnalyticsFile) + ":" + std::to_string(lineNumber) + ": not a JSON object, skipped");
      continue;
    }
    const auto it = j.find("event");
    if (it != j.end() && it->is_string() && it->get_ref<const std::string&>() == event) ++count;
  }
  return count;
}

}  // namespace scenario
