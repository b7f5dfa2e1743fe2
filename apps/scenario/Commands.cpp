#include "scenario/Commands.h"

#include "scenario/HuntCommands.h"

#include <cmath>
#include <fstream>

#include "platform/inspect/TypeInfo.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiTree.h"
#include "scenario/Input.h"
#include "scenario/Runner.h"

namespace scenario {
namespace {

using eng::Value;
using eng::ValueKind;

bool IsNumber(const Value& v) { return eng::KindOf(v) == ValueKind::Int || eng::KindOf(v) == ValueKind::Float; }

// Longest wait accepted: keeps frame counts far from overflow at any frame rate.
constexpr double kMaxWaitSeconds = 1e7;

bool NoArgs(ArgReader& a, Command&) { return a.End(); }

// ---------------------------------------------------------------- scenes and time

void RunStart(Runner& r, const Command&) { r.EnterScene(Runner::kGameplayScene); }
void RunMenu(Runner& r, const Command&) { r.EnterScene(Runner::kMenuScene); }

void RunQuit(Runner& r, const Command&) {
  r.Stop();
  if (!r.host().Shutdown()) throw RunError("quit: the settings could not be written");
}

bool ParseWait(ArgReader& a, Command& c) {
  auto v = a.ReadValue("SECONDS");
  if (!v) return false;
  if (!IsNumber(*v) || *eng::AsFloat(*v) < 0.f || *eng::AsFloat(*v) > kMaxWaitSeconds) {
    a.Fail("SECONDS must be a number from 0 to 1e7, got " + eng::ToText(*v));
    return false;
  }
  c.operands.push_back(*v);
  return a.End();
}

void RunWait(Runner& r, const Command& c) {
  const double seconds = *eng::AsFloat(c.value(0));
  r.RunFrames(std::llround(seconds * r.fps()));
}

bool ParseFrames(ArgReader& a, Command& c) {
  auto v = a.ReadValue("N");
  if (!v) return false;
  if (!std::holds_alternative<int>(*v) || std::get<int>(*v) < 0) {
    a.Fail("N must be a whole number of at least 0, got " + eng::ToText(*v));
    return false;
  }
  c.operands.push_back(*v);
  return a.End();
}

void RunFramesCmd(Runner& r, const Command& c) { r.RunFrames(std::get<int>(c.value(0))); }

// ---------------------------------------------------------------- settings

bool ParseKey(ArgReader& a, Command& c) {
  auto key = a.ReadWord("KEY");
  if (!key) return false;
  c.operands.push_back(Value(*key));
  return true;
}

bool ParseSet(ArgReader& a, Command& c) {
  if (!ParseKey(a, c)) return false;
  auto type = a.ReadWord("a type (int, float or string)");
  if (!type) return false;
  if (*type != "int" && *type != "float" && *type != "string") {
    a.Fail("unknown type " + Quoted(*type) + " (int, float or string)");
    return false;
  }
  auto v = a.ReadValue("VALUE");
  if (!v) return false;
  Value stored;
  if (*type == "int" && std::holds_alternative<int>(*v)) stored = *v;
  if (*type == "float" && IsNumber(*v)) stored = *eng::AsFloat(*v);
  if (*type == "string" && std::holds_alternative<std::string>(*v)) stored = *v;
  if (eng::KindOf(stored) == ValueKind::None) {
    const char* needs = *type == "int" ? "a whole number" : *type == "float" ? "a number" : "a text in quotes";
    a.Fail(*type + " needs " + needs + ", got " + eng::ToText(*v));
    return false;
  }
  c.operands.push_back(stored);
  return a.End();
}

void RunSet(Runner& r, const Command& c) {
  const std::string& key = std::get<std::string>(c.value(0));
  eng::SettingsStore& s = r.host().settings();
  const Value& v = c.value(1);
  if (auto* i = std::get_if<int>(&v)) s.SetInt(key, *i);
  else if (auto* f = std::get_if<float>(&v)) s.SetFloat(key, *f);
  else s.SetString(key, std::get<std::string>(v));
}

bool ParseDelete(ArgReader& a, Command& c) { return ParseKey(a, c) && a.End(); }
void RunDelete(Runner& r, const Command& c) { r.host().settings().DeleteKey(std::get<std::string>(c.value(0))); }
void RunDeleteAll(Runner& r, const Command&) { r.host().settings().DeleteAll(); }

// ---------------------------------------------------------------- fields, operations, buttons

bool ParseSetField(ArgReader& a, Command& c) {
  auto n = a.ReadName("NAME");
  if (!n) return false;
  if (n->kind != Name::Kind::Field) {
    a.Fail(Quoted(n->text) + " is not a field or property");
    return false;
  }
  if (n->isObjectPath() && !n->isComponentField()) {
    a.Fail(Quoted(n->text) + " names an object; write one of its properties (PATH:PROP)");
    return false;
  }
  if (n->isComponentField() && n->index) {
    a.Fail("list elements are read-only: " + Quoted(n->text));
    return false;
  }
  auto v = a.ReadValue("VALUE");
  if (!v) return false;
  c.operands.push_back(std::move(*n));
  c.operands.push_back(*v);
  return a.End();
}

void RunSetField(Runner& r, const Command& c) { r.resolver().Write(c.name(0), c.value(1)); }

bool ParseCall(ArgReader& a, Command& c) {
  auto target = a.ReadWord("Type.Operation");
  if (!target) return false;
  const std::size_t dot = target->find('.');
  const auto ident = [](std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char ch : s) {
      if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    }
    return true;
  };
  if (dot == std::string::npos || !ident(target->substr(0, dot)) || !ident(target->substr(dot + 1))) {
    a.Fail("expected Type.Operation, got " + Quoted(*target));
    return false;
  }
  c.operands.push_back(Value(target->substr(0, dot)));
  c.operands.push_back(Value(target->substr(dot + 1)));
  while (!a.atEnd()) {
    auto v = a.ReadValue("an argument");
    if (!v) return false;
    if (eng::KindOf(*v) == ValueKind::None) {
      a.Fail("arguments are ints, floats, bools or texts, not absent");
      return false;
    }
    c.operands.push_back(*v);
  }
  return true;
}

std::string ParamList(const eng::OpInfo& op) {
  std::string s = "(";
  for (std::size_t i = 0; i < op.params.size(); ++i) s += (i ? ", " : "") + std::string(eng::KindName(op.params[i]));
  return s + ")";
}

void RunCall(Runner& r, const Command& c) {
  const std::string& typeName = std::get<std::string>(c.value(0));
  const std::string& opName = std::get<std::string>(c.value(1));
  const std::string what = Quoted(typeName + "." + opName);
  const eng::TypeInfo* type = eng::TypeInfo::Find(typeName);
  if (!type) throw RunError("unknown type " + Quoted(typeName) + " in " + what);
  const eng::OpInfo* op = type->op(opName);
  if (!op) throw RunError("type " + Quoted(typeName) + " has no operation " + Quoted(opName));
  std::vector<Value> args;
  for (std::size_t i = 2; i < c.operands.size(); ++i) args.push_back(c.value(i));
  if (args.size() != op->params.size()) {
    throw RunError(what + " takes " + std::to_string(op->params.size()) + " argument(s) " + ParamList(*op) + ", got " +
                   std::to_string(args.size()));
  }
  eng::Component* self = nullptr;
  if (!op->isStatic) {
    self = r.host().engine().FindComponent(*type);
    if (!self) throw RunError("no active " + typeName + " in the scene (for " + what + ")");
  }
  const std::optional<Value> result = op->call(self, args);
  if (!result) throw RunError(what + ": the arguments do not fit " + ParamList(*op));
  // Operations report failure by returning false (a save that was refused, a delete of nothing):
  // the script asked for something that did not happen, which is a failed step, not a pass.
  if (const bool* ok = std::get_if<bool>(&*result); ok && !*ok) r.Fail(c, "returned false");
}

// ---------------------------------------------------------------- fingers, joystick, the player

// TARGET: a driving button by its word (kept as a text operand) or an object path.
bool ParseTarget(ArgReader& a, Command& c) {
  auto word = a.ReadWord("TARGET");
  if (!word) return false;
  if (DriveKeyFromWord(*word)) {
    c.operands.push_back(Value(*word));
    return true;
  }
  std::string why;
  auto n = ParseName(*word, &why);
  if (!n) {
    a.Fail("unknown target " + Quoted(*word) + " (gas, brake, left, right or an object path)");
    return false;
  }
  if (!n->isObjectPath()) {
    a.Fail(Quoted(n->text) + " is not an object path");
    return false;
  }
  c.operands.push_back(std::move(*n));
  return true;
}

bool ParseTargetOnly(ArgReader& a, Command& c) { return ParseTarget(a, c) && a.End(); }

bool ParseSeconds(ArgReader& a, Command& c) {
  auto v = a.ReadValue("SECONDS");
  if (!v) return false;
  if (!IsNumber(*v) || *eng::AsFloat(*v) < 0.f || *eng::AsFloat(*v) > kMaxWaitSeconds) {
    a.Fail("SECONDS must be a number from 0 to 1e7, got " + eng::ToText(*v));
    return false;
  }
  c.operands.push_back(*v);
  return true;
}

bool ParseHold(ArgReader& a, Command& c) { return ParseTarget(a, c) && ParseSeconds(a, c) && a.End(); }

// The object a TARGET operand stands for, and how messages name it.
eng::GameObject& TargetObject(Runner& r, const Command& c, std::string* label) {
  if (const auto* v = std::get_if<Value>(&c.operands.at(0))) {
    *label = std::get<std::string>(*v);
    return FindDriveButton(r, *DriveKeyFromWord(*label));
  }
  *label = c.name(0).text;
  return r.resolver().Object(c.name(0));
}

void RunPress(Runner& r, const Command& c) {
  std::string label;
  eng::GameObject& go = TargetObject(r, c, &label);
  PressObject(r, go, label);
}

void RunRelease(Runner& r, const Command& c) {
  std::string label;
  eng::GameObject& go = TargetObject(r, c, &label);
  ReleaseObject(r, go, label);
}

void RunClick(Runner& r, const Command& c) {
  std::string label;
  eng::GameObject& go = TargetObject(r, c, &label);
  ClickObject(r, go, label);
}

void RunHold(Runner& r, const Command& c) {
  std::string label;
  eng::GameObject& go = TargetObject(r, c, &label);
  const eng::Ref<eng::GameObject> held(go);
  PressObject(r, go, label);
  r.RunFrames(std::llround(*eng::AsFloat(c.value(1)) * r.fps()));
  // The held object may have gone with its scene; the finger is then lifted with it.
  if (eng::GameObject* still = held.get()) {
    ReleaseObject(r, *still, label);
  }
}

bool ParseJoystick(ArgReader& a, Command& c) {
  for (const char* axis : {"X", "Y"}) {
    auto v = a.ReadValue(axis);
    if (!v) return false;
    if (!IsNumber(*v) || *eng::AsFloat(*v) < -1.f || *eng::AsFloat(*v) > 1.f) {
      a.Fail(std::string(axis) + " must be a number from -1 to 1, got " + eng::ToText(*v));
      return false;
    }
    c.operands.push_back(*v);
  }
  return ParseSeconds(a, c) && a.End();
}

void RunJoystick(Runner& r, const Command& c) {
  HoldJoystick(r, *eng::AsFloat(c.value(0)), *eng::AsFloat(c.value(1)), *eng::AsFloat(c.value(2)));
}

bool ParseObjectPath(ArgReader& a, Command& c) {
  auto n = a.ReadName("PATH");
  if (!n) return false;
  if (!n->isObjectPath()) {
    a.Fail(Quoted(n->text) + " is not an object path");
    return false;
  }
  c.operands.push_back(std::move(*n));
  return a.End();
}

void RunUse(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  const std::string why = UseObject(r, go, c.name(0).text);
  if (!why.empty()) r.Fail(c, why);
}

void RunWalkTo(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  const std::string why = WalkTo(r, go, c.name(0).text);
  if (!why.empty()) r.Fail(c, why);
}

// ---------------------------------------------------------------- expectations

bool ParseExpect(ArgReader& a, Command& c) {
  auto subject = a.ReadName("SUBJECT");
  if (!subject) return false;
  auto op = a.ReadOp();
  if (!op) return false;
  Value want;
  if (subject->kind == Name::Kind::File) {
    auto w = a.ReadWord("exists or absent");
    if (!w) return false;
    if (*w != "exists" && *w != "absent") {
      a.Fail("a file is compared with exists or absent, not " + Quoted(*w));
      return false;
    }
    if (*op != CompareOp::Eq && *op != CompareOp::Ne) {
      a.Fail("a file is compared only with == or !=");
      return false;
    }
    if (*w == "exists") want = std::string("exists");
  } else {
    auto v = a.ReadValue("VALUE");
    if (!v) return false;
    want = *v;
    const bool ordering = *op != CompareOp::Eq && *op != CompareOp::Ne && *op != CompareOp::Contains;
    if (eng::KindOf(want) == ValueKind::None && *op != CompareOp::Eq && *op != CompareOp::Ne) {
      a.Fail("absent compares only with == and !=");
      return false;
    }
    if (*op == CompareOp::Contains && !std::holds_alternative<std::string>(want)) {
      a.Fail("contains needs a text in quotes, got " + eng::ToText(want));
      return false;
    }
    if (ordering && !IsNumber(want)) {
      a.Fail(std::string(OpText(*op)) + " needs a number, got " + eng::ToText(want));
      return false;
    }
  }
  c.operands.push_back(std::move(*subject));
  c.operands.push_back(*op);
  c.operands.push_back(want);
  return a.End();
}

void RunExpect(Runner& r, const Command& c) {
  const Name& subject = c.name(0);
  const Value got = r.resolver().Read(subject);
  const bool held = Holds(got, c.op(1), c.value(2));
  std::string gotText = eng::ToText(got);
  if (subject.kind == Name::Kind::File) gotText = eng::KindOf(got) == ValueKind::None ? "absent" : "exists";
  r.Report(c, held, gotText);
}

// ---------------------------------------------------------------- layout

bool ParseLayout(ArgReader& a, Command& c) {
  auto file = a.ReadWord("FILE");
  if (!file) return false;
  c.operands.push_back(Value(*file));
  return a.End();
}

void RunLayout(Runner& r, const Command& c) {
  const std::string& path = std::get<std::string>(c.value(0));
  std::ofstream out(path);
  eng::WriteUiLayout(r.host().engine(), out);
  out.close();
  if (!out) throw RunError("layout: cannot write '" + path + "'");
}

// One entry per command. `start`, `restart` and `menu` load their scene and run one frame, so the
// scene's Start hooks have run before the next line. TARGET is a driving button (gas, brake, left,
// right) or an object path.
constexpr CommandDef kCommands[] = {
    {"start", "start", NoArgs, RunStart},
    {"restart", "restart", NoArgs, RunStart},
    {"menu", "menu", NoArgs, RunMenu},
    {"quit", "quit", NoArgs, RunQuit},
    {"wait", "wait SECONDS", ParseWait, RunWait},
    {"frames", "frames N", ParseFrames, RunFramesCmd},
    {"set", "set KEY int|float|string VALUE", ParseSet, RunSet},
    {"delete", "delete KEY", ParseDelete, RunDelete},
    {"delete-all", "delete-all", NoArgs, RunDeleteAll},
    {"set-field", "set-field NAME VALUE", ParseSetField, RunSetField},
    {"call", "call Type.Operation [ARGS]", ParseCall, RunCall},
    {"click", "click TARGET", ParseTargetOnly, RunClick},
    {"press", "press TARGET", ParseTargetOnly, RunPress},
    {"release", "release TARGET", ParseTargetOnly, RunRelease},
    {"hold", "hold TARGET SECONDS", ParseHold, RunHold},
    {"joystick", "joystick X Y SECONDS", ParseJoystick, RunJoystick},
    {"walk-to", "walk-to PATH", ParseObjectPath, RunWalkTo},
    {"use", "use PATH", ParseObjectPath, RunUse},
    {"expect", "expect SUBJECT OP VALUE", ParseExpect, RunExpect},
    {"layout", "layout FILE", ParseLayout, RunLayout},
};

}  // namespace

std::span<const CommandDef> CommandTable() { return kCommands; }

const CommandDef* FindCommand(std::string_view name) {
  for (const CommandDef& d : kCommands) {
    if (d.name == name) return &d;
  }
  for (const CommandDef& d : HuntCommands()) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

}  // namespace scenario
