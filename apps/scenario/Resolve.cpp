/*
 * Finds the live value behind a parsed scenario name and reads or writes it. A name for a
 * component field or a process-wide object goes through FindField, which returns a Place that the
 * read and write helpers act on; a name for an object goes through FindObject, and its property is
 * then handled by ReadProperty or WriteProperty. Places and object pointers are looked up again on
 * each call and are not kept between steps. Script mistakes leave as RunError quoting the script's
 * own text, while an absent setting or file reads as an empty value. The only state changed in the
 * Resolver itself is the pair of log marks set by ClearLogs.
 */
#include "scenario/Resolve.h"

#include <fstream>
#include <span>

#include <nlohmann/json.hpp>

#include "platform/inspect/Reflect.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "foundation/GameManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "scenario/GameHost.h"
#include "scenario/ServiceCommands.h"

// The audio state's fields, for `GameManager.soundvalue` and the like.
inline void Reflect(eng::RecordReflector<GameManager>& r) {
  // These strings are what scripts write after the dot, so renaming one breaks the scripts that
  // use it. A member not listed here cannot be reached by name: WalkRecord reports it as an
  // unknown field.
  r.field("soundvalue", &GameManager::soundvalue)
      .field("musicvalue", &GameManager::musicvalue)
      .field("isSoundMute", &GameManager::isSoundMute)
      .field("isMusicMute", &GameManager::isMusicMute);
}

namespace scenario {
namespace {

// The kind goes before the text so that an error can tell apart values that print alike, such as a
// number and a string of the same digits.
std::string ValueWithKind(const eng::Value& v) {
  return std::string(eng::KindName(eng::KindOf(v))) + " " + eng::ToText(v);
}

// Only 1 is singular: 0 gives "0 elements" and 1 gives "1 element".
std::string Elements(std::size_t size) { return std::to_string(size) + (size == 1 ? " element" : " elements"); }

// Process-wide objects that live outside any scene, readable as `Type.field` like a component.
struct Global {
  std::string_view name;
  // Both lookups are functions, not stored pointers, so neither the record info nor the instance
  // is touched until a script names the type.
  const eng::RecordInfo& (*record)();
  // The pointer loses its type here. It must point at the same type that `record` describes,
  // because WalkRecord takes the two together without checking.
  void* (*instance)();
};
// A new entry needs a Reflect overload for its type, and both lambdas must name that type.
// FindField looks here first, so an entry hides a component type of the same name.
const Global kGlobals[] = {
    {"GameManager", []() -> const eng::RecordInfo& { return eng::RecordInfo::Of<GameManager>(); },
     []() -> void* { return &GameManager::Instance(); }},
};
// The match is exact, including case. Null is not an error: the caller goes on to try component
// types.
const Global* FindGlobal(std::string_view name) {
  for (const Global& g : kGlobals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// Where a named value lives: a component's field, or a field of a record (in a component's list,
// in another record or a process-wide object).
struct Place {
  // A Place that has been returned has either `field` or `recordField` set, not both; callers test
  // `recordField` to tell which half applies.
  const eng::FieldInfo* field = nullptr;  // with `owner` (null for static fields)
  eng::Component* owner = nullptr;
  const eng::RecordField* recordField = nullptr;  // with `record`
  // Points straight into the owning object's or list's storage, so use it at once, before a frame
  // runs or the list changes.
  void* record = nullptr;
  std::optional<std::size_t> index;  // an element of a plain list field (components only)
};

// Walks `.member[i]` steps from the record at `obj`; the last step's field is where the value is.
Place WalkRecord(const eng::RecordInfo* info, void* obj, std::span<const Name::Step> steps, const Name& n) {
  // The loop has no end condition because the last step always returns or throws. `steps` must not
  // be empty, since the first one is read before any check; both calls in FindField see to that.
  for (std::size_t k = 0;; ++k) {
    const Name::Step& step = steps[k];
    const eng::RecordField* f = info->field(step.member);
    if (!f) {
      throw RunError("record " + Quoted(info->name()) + " has no field " + Quoted(step.member) + " in " + Quoted(n.text) +
                     " (its fields: " + info->FieldNames() + ")");
    }
    const bool last = k + 1 == steps.size();
    // Past this check an index can only belong to a list of records. Elements of plain lists
    // inside records are refused here.
    if (step.index && !(f->size && f->record)) {
      throw RunError(Quoted(step.member) + " is not a list of records in " + Quoted(n.text));
    }
    if (last && !f->record) return Place{nullptr, nullptr, f, obj, std::nullopt};
    // Without an index the list itself is the place. With one, as in a name ending in `[2]`, the
    // walk has stopped on a whole record and the throw below asks for a field.
    if (last && f->size && !step.index) return Place{nullptr, nullptr, f, obj, std::nullopt};  // its length
    if (last) {
      throw RunError(Quoted(n.text) + " is a record; name one of its fields (" + f->record->FieldNames() + ")");
    }
    if (f->size && !step.index) throw RunError(Quoted(step.member) + " is a list: give an index in " + Quoted(n.text));
    // Valid indexes run from 0 to size - 1: index 3 in a list of 3 throws. This has to come before
    // `element` is called with the index.
    if (f->size && *step.index >= f->size(obj)) {
      throw RunError("index " + std::to_string(*step.index) + " is out of range in " + Quoted(n.text) + ": the list has " +
                     Elements(f->size(obj)));
    }
    // `obj` and `info` must move together, as the next field is looked up in `info` and read from
    // `obj`. A single nested record counts as element 0.
    obj = f->element(obj, step.index.value_or(0));
    info = f->record;
  }
}

Place FindField(const eng::Engine& engine, const Name& n) {
  if (const Global* g = FindGlobal(n.typeName)) {
    // The object itself is the record: its field is the first step.
    std::vector<Name::Step> steps{{n.member, n.index}};
    // The walker expects every part of the path as a step, so the member right after the type name
    // is put in front. `GameManager.soundvalue` becomes the single step `soundvalue`.
    steps.insert(steps.end(), n.steps.begin(), n.steps.end());
    return WalkRecord(&g->record(), g->instance(), steps, n);
  }
  const eng::TypeInfo* type = eng::TypeInfo::Find(n.typeName);
  if (!type) throw RunError("unknown type " + Quoted(n.typeName) + " in " + Quoted(n.text));
  const eng::FieldInfo* f = type->field(n.member);
  if (!f) throw RunError("type " + Quoted(n.typeName) + " has no field " + Quoted(n.member));
  Place place;
  place.field = f;
  // A static field needs no instance, so it can be read even when the scene holds no component of
  // the type; `owner` then stays null and is passed on as null.
  if (!f->isStatic) {
    place.owner = engine.FindComponent(*type);
    if (!place.owner) throw RunError("no active " + n.typeName + " in the scene (for " + Quoted(n.text) + ")");
  }
  const std::string field = Quoted(n.typeName + "." + n.member);
  if (n.index) {
    if (!f->at || !f->size) throw RunError(field + " is not a list");
    const std::size_t size = f->size(place.owner);
    if (*n.index >= size) {
      throw RunError("index " + std::to_string(*n.index) + " is out of range in " + Quoted(n.text) + ": the list has " +
                     Elements(size));
    }
  }
  // A field that is not a record ends the path here. Without an index the place is the field as a
  // whole; with one it is a single element, already checked against the size above.
  if (!f->record) {
    if (!n.steps.empty()) throw RunError(field + " holds no records to name a field of in " + Quoted(n.text));
    place.index = n.index;
    return place;
  }
  if (n.steps.empty()) {
    // Order matters: a list of records named without an index is a valid place, its length, while
    // a single record or an indexed element still needs a field name.
    if (f->size && !n.index) return place;  // the list's length
    throw RunError(Quoted(n.text) + " is a record; name one of its fields (" + f->record->FieldNames() + ")");
  }
  if (f->size && !n.index) throw RunError(field + " is a list: give an index in " + Quoted(n.text));
  // For `Type.items[2].count` the index is 2 and the steps hold only `count`, so the walk starts
  // in element 2 and reads `count` there. A field holding one record starts at element 0.
  return WalkRecord(f->record, f->element(place.owner, n.index.value_or(0)), n.steps, n);
}

eng::Value ReadField(const eng::Engine& engine, const Name& n) {
  const Place p = FindField(engine, n);
  // This test must come first, because `field` is null whenever `recordField` is set.
  if (p.recordField) return p.recordField->get(p.record);
  if (p.index) return p.field->at(p.owner, *p.index);
  return p.field->get(p.owner);
}

// A field without a setter is read-only. A setter that returns false has refused the value's kind,
// and the error then names both the wanted kind and the one given.
void WriteField(const eng::FieldInfo& f, eng::Component* owner, const eng::Value& v, const std::string& what) {
  if (!f.set) throw RunError(Quoted(what) + " is read-only");
  if (!f.set(owner, v)) {
    throw RunError(Quoted(what) + " takes " + eng::KindName(f.kind) + " values, not " + ValueWithKind(v));
  }
}

// The same rules as WriteField, for a field inside a record. The caller must have checked that
// `recordField` is set.
void WriteRecordField(const Place& p, const eng::Value& v, const std::string& what) {
  if (!p.recordField->set) throw RunError(Quoted(what) + " is read-only");
  if (!p.recordField->set(p.record, v)) {
    throw RunError(Quoted(what) + " takes " + eng::KindName(p.recordField->kind) + " values, not " + ValueWithKind(v));
  }
}

std::string Describe(const eng::GameObject& go) { return "object " + Quoted(go.name); }

// `type` and `prop` only word the error; the lookup uses the template argument. That is why a
// caller can pass "Image or Text" as the type.
template <class C>
C& Need(const eng::GameObject& go, const char* type, const std::string& prop) {
  C* c = go.GetComponent<C>();
  if (!c) throw RunError(Describe(go) + " has no " + type + " (for :" + prop + ")");
  return *c;
}

// `Type.rest` on an object: the component of that type and the part after the dot.
struct ComponentProp {
  eng::Component* component = nullptr;
  std::string member;
};
// An empty result means the property is not in `Type.member` form and the caller should go on
// looking. A type that is unknown, or missing from the object, throws instead. The split is at the
// first dot, so any later dots stay in `member`.
std::optional<ComponentProp> SplitComponentProp(const eng::GameObject& go, const std::string& prop) {
  const std::size_t dot = prop.find('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string typeName = prop.substr(0, dot);
  // These prefixes belong to Axis, which has already turned the text down when we get here.
  // Without this line `angle.xy` would be reported as an unknown type called angle.
  if (typeName == "angle" || typeName == "scale") return std::nullopt;
  const eng::TypeInfo* type = eng::TypeInfo::Find(typeName);
  if (!type) throw RunError("unknown type " + Quoted(typeName) + " in :" + prop);
  eng::Component* c = go.GetComponentOfType(*type);
  if (!c) throw RunError(Describe(go) + " has no " + typeName + " (for :" + prop + ")");
  return ComponentProp{c, prop.substr(dot + 1)};
}

// `:enabled` without a type: the object's one component; with several the script must say which.
eng::Component& OnlyComponent(const eng::GameObject& go) {
  eng::Component* only = nullptr;
  std::string names;
  for (const auto& c : go.components()) {
    // Destroyed components can still be in the list; counting them would make an object with one
    // live component look as if it had several.
    if (c->isDestroyed()) continue;
    names += (names.empty() ? "" : ", ") + c->type().name();
    // A second live component sets `only` back to null and ends the loop. `names` then tells the
    // two failures apart: empty means no component, filled means several.
    only = only ? nullptr : c.get();
    if (!only) break;
  }
  if (!only) {
    if (names.empty()) throw RunError(Describe(go) + " has no component to be enabled");
    throw RunError(Describe(go) + " has several components: name one, as :Type.enabled");
  }
  return *only;
}

// Which axis `angle.x` / `scale.z` names: 0, 1 or 2.
std::optional<int> Axis(const std::string& prop, std::string_view group) {
  // "angle.x" has 7 characters, the 5 of the group plus a dot and one letter. Any other shape is
  // not an axis name, and the caller tries its other readings.
  if (prop.size() != group.size() + 2 || prop.compare(0, group.size(), group) != 0 || prop[group.size()] != '.') {
    return std::nullopt;
  }
  const char a = prop.back();
  // Once the shape fits, a wrong letter is a script mistake, so `angle.w` throws here. The letters
  // are consecutive, so x, y and z give 0, 1 and 2.
  if (a < 'x' || a > 'z') throw RunError("unknown axis in :" + prop + " (x, y or z)");
  return a - 'x';
}

eng::Value ReadComponentField(eng::Component& c, const std::string& member, const std::string& prop) {
  // Tested before the type's own fields, so a field called `enabled` would be hidden by the
  // component's switch.
  if (member == "enabled") return c.enabled();
  if (const eng::FieldInfo* f = c.type().field(member)) return f->get(&c);
  throw RunError(c.type().name() + " has no field " + Quoted(member) + " (for :" + prop + ")");
}

// The properties every object has a short name for; anything else is a field of one of its components.
eng::Value ReadProperty(const eng::GameObject& go, const std::string& prop) {
  // The short names win over component fields of the same name. Such a field can still be reached
  // by naming its type, as in `:Type.text`.
  if (prop == "text") return Need<eng::Text>(go, "Text", prop).text;
  if (prop == "active") return go.activeInHierarchy();
  // The object has been found by now; Read answers the false case itself before it would get here.
  if (prop == "exists") return true;
  if (prop == "interactable") return Need<eng::Button>(go, "Button", prop).interactable;
  if (prop == "fill") return Need<eng::Image>(go, "Image", prop).fillAmount;
  if (prop == "tag") return go.tag;
  if (prop == "childCount") return static_cast<int>(go.childCount());
  if (prop == "enabled") return OnlyComponent(go).enabled();
  if (prop == "x") return go.transform().position().x;
  if (prop == "y") return go.transform().position().y;
  if (prop == "z") return go.transform().position().z;
  // `yaw` comes from the world angles and `angle.y` below from the local ones, so the two can
  // differ under a turned parent.
  if (prop == "yaw") return go.transform().eulerAngles().y;
  if (auto axis = Axis(prop, "angle")) return go.transform().localEulerAngles()[*axis];
  if (auto axis = Axis(prop, "scale")) return go.transform().localScale()[*axis];
  if (prop == "color") {
    // An Image takes precedence when the object has both. WriteProperty picks in the same order,
    // so a colour written is the one read back.
    if (auto* img = go.GetComponent<eng::Image>()) return img->color;
    return Need<eng::Text>(go, "Image or Text", prop).color;
  }
  if (auto cp = SplitComponentProp(go, prop)) return ReadComponentField(*cp->component, cp->member, prop);
  // A bare field name goes to the first live component that has it, in component order.
  // WriteProperty searches the same way, so reads and writes meet the same field.
  for (const auto& c : go.components()) {
    if (c->isDestroyed()) continue;
    if (const eng::FieldInfo* f = c->type().field(prop)) return f->get(c.get());
  }
  throw RunError("no component on " + Describe(go) + " has a field " + Quoted(prop));
}

void WriteProperty(eng::GameObject& go, const std::string& prop, const eng::Value& v) {
  // Unwraps the result of an eng::As... conversion, or throws when it is empty. It throws before
  // the assignment happens, so a value of the wrong kind leaves the property as it was.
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
  } else if (prop == "enabled") {
    OnlyComponent(go).SetEnabled(expect(eng::AsBool(v), "bool"));
  } else if (prop == "x" || prop == "y" || prop == "z" || prop == "yaw" || prop == "childCount" || prop == "exists") {
    // These names are readable, so they get a clear refusal here instead of falling through to the
    // component search and its "no component has a field" message.
    throw RunError(":" + prop + " of " + Describe(go) + " is read only");
  } else if (auto axis = Axis(prop, "angle")) {
    // The setter takes all three angles, so the current ones are read and one is replaced: writing
    // 90 to `angle.y` on (10, 20, 30) sets (10, 90, 30).
    glm::vec3 a = go.transform().localEulerAngles();
    a[*axis] = expect(eng::AsFloat(v), "float");
    go.transform().SetLocalEulerAngles(a);
  } else if (auto axis = Axis(prop, "scale")) {
    glm::vec3 sc = go.transform().localScale();
    sc[*axis] = expect(eng::AsFloat(v), "float");
    go.transform().SetLocalScale(sc);
  } else if (prop == "color") {
    const glm::vec4 c = expect(eng::AsColor(v), "color");
    if (auto* img = go.GetComponent<eng::Image>()) {
      img->color = c;
    } else {
      Need<eng::Text>(go, "Image or Text", prop).color = c;
    }
  } else if (auto cp = SplitComponentProp(go, prop)) {
    // `enabled` is handled before the field lookup, as in ReadComponentField, so that reading and
    // writing agree on what it means.
    if (cp->member == "enabled") {
      cp->component->SetEnabled(expect(eng::AsBool(v), "bool"));
      return;
    }
    const eng::FieldInfo* f = cp->component->type().field(cp->member);
    if (!f) throw RunError(cp->component->type().name() + " has no field " + Quoted(cp->member) + " (for :" + prop + ")");
    WriteField(*f, cp->component, v, go.name + ":" + prop);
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

// Null means the path is well formed but leads nowhere at present; a name of the wrong sort
// throws. `why` must not be null, as it is written without a check.
eng::GameObject* Resolver::FindObject(const Name& n, std::string* why) const {
  if (n.kind != Name::Kind::Field) throw RunError(Quoted(n.text) + " does not name an object");
  const eng::Engine& engine = host_.engine();
  eng::GameObject* go = nullptr;
  if (n.byObjectName()) {
    go = engine.Find(n.member);
    if (!go) {
      *why = "no active object named " + Quoted(n.member);
      return nullptr;
    }
  } else {
    const eng::Value v = ReadField(engine, n);
    const auto* ov = std::get_if<eng::ObjectValue>(&v);
    // An empty value passes as a reference that is not set and gives null further down. Any other
    // kind means the script named a field that can never lead to an object.
    if (!ov && eng::KindOf(v) != eng::ValueKind::None) {
      throw RunError(Quoted(n.typeName + "." + n.member) + " is not an object reference: it holds " +
                     ValueWithKind(v));
    }
    go = ov ? static_cast<eng::GameObject*>(eng::Object::Resolve(ov->handle)) : nullptr;
    if (!go) {
      *why = Quoted(n.text) + " refers to no object";
      return nullptr;
    }
  }
  // Each index starts from the object the previous one reached: 0 then 2 is the third child of the
  // first child.
  for (std::size_t i : n.children) {
    eng::GameObject* child = go->child(i);
    if (!child) {
      *why = Describe(*go) + " has no child " + std::to_string(i) + " (it has " + std::to_string(go->childCount()) +
             ") in " + Quoted(n.text);
      return nullptr;
    }
    go = child;
  }
  return go;
}

eng::GameObject& Resolver::Object(const Name& n) const {
  std::string why;
  eng::GameObject* go = FindObject(n, &why);
  if (!go) throw RunError(why);
  return *go;
}

std::vector<std::string> Resolver::LogLines(bool errors) const {
  const auto& all = errors ? logs_.errorLines() : logs_.debugLines();
  // A capture cleared by someone else may hold fewer lines than the mark.
  const std::size_t from = std::min(errors ? errorMark_ : debugMark_, all.size());
  // With a mark of 5 and 8 captured lines this returns the last three. The strings are copied, so
  // later logging does not affect the result.
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

// Only the marks move. The capture is held by const reference and keeps its lines for its other
// readers.
void Resolver::ClearLogs() {
  errorMark_ = logs_.errorLines().size();
  debugMark_ = logs_.debugLines().size();
}

eng::Value Resolver::Read(const Name& n) const {
  const auto joined = [](const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
  };
  switch (n.kind) {
    case Name::Kind::Pref: {
      const eng::SettingsStore& s = host_.settings();
      const auto type = s.TypeOf(n.member);
      // A setting that was never stored gives an empty value, not an error, so a script can check
      // that it is absent. The type found here also decides which getter runs below.
      if (!type) return {};
      const bool typeOnly = n.property == "type";
      switch (*type) {
        case eng::SettingsStore::ValueType::Int: return typeOnly ? eng::Value("int") : eng::Value(s.GetInt(n.member));
        case eng::SettingsStore::ValueType::Float:
          return typeOnly ? eng::Value("float") : eng::Value(s.GetFloat(n.member));
        case eng::SettingsStore::ValueType::String:
          return typeOnly ? eng::Value("string") : eng::Value(s.GetString(n.member));
      }
      return {};
    }
    case Name::Kind::File:
      if (host_.dataFolder().Exists(n.member)) return std::string("exists");
      return {};
    case Name::Kind::LogError: return joined(LogLines(true));
    case Name::Kind::LogDebug: return joined(LogLines(false));
    case Name::Kind::LogErrorCount: return static_cast<int>(LogLines(true).size());
    case Name::Kind::LogDebugCount: return static_cast<int>(LogLines(false).size());
    case Name::Kind::Event: return static_cast<int>(CountEvents(n.member));
    case Name::Kind::Notification: return ReadNotification(host_.engine(), n.member);
    case Name::Kind::TimeScale: return host_.engine().clock().timeScale;
    case Name::Kind::SceneIndex: return host_.engine().sceneIndex();
    case Name::Kind::Field: break;
  }
  if (n.isComponentField()) return ReadField(host_.engine(), n);
  // Must come before the call to Object, which throws when nothing is found. Here a missing object
  // is simply false, though an unknown type or field still throws.
  if (n.property == "exists") {
    std::string why;
    return FindObject(n, &why) != nullptr;
  }
  eng::GameObject& go = Object(n);
  // A handle, not a pointer, goes into the value, so it is looked up again whenever it is used.
  if (!n.property) return eng::ObjectValue{go.handle()};
  return ReadProperty(go, *n.property);
}

void Resolver::Write(const Name& n, const eng::Value& value) const {
  if (n.kind != Name::Kind::Field) throw RunError(Quoted(n.text) + " cannot be written");
  if (n.isComponentField()) {
    const Place p = FindField(host_.engine(), n);
    if (p.recordField) {
      WriteRecordField(p, value, n.text);
      return;
    }
    // This refuses elements of plain lists only. A field of a record inside a list has
    // `recordField` set and was written above.
    if (p.index) throw RunError("list elements are read-only: " + Quoted(n.text));
    WriteField(*p.field, p.owner, value, n.text);
    return;
  }
  if (!n.property) throw RunError(Quoted(n.text) + " is an object; write one of its properties");
  WriteProperty(Object(n), *n.property, value);
}

// Reads the whole file again on each call, so the count covers everything in it, not just this
// run's lines. No path or no readable file counts as 0.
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
    // Blank lines are skipped without a message but still counted, so the line number in the error
    // below matches the file. The file is opened in binary mode, which can leave a `\r` at the end
    // of a line.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // The last argument turns exceptions off: a damaged line comes back as discarded and is
    // logged, and the lines after it are still counted.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      eng::log::Error(std::string(kAnalyticsFile) + ":" + std::to_string(lineNumber) + ": not a JSON object, skipped");
      continue;
    }
    const auto it = j.find("event");
    // The name must match exactly. An object whose "event" is missing or not a string is passed
    // over without a message.
    if (it != j.end() && it->is_string() && it->get_ref<const std::string&>() == event) ++count;
  }
  return count;
}

}  // namespace scenario
