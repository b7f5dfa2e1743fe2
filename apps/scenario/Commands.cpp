/*
 * Turns script lines into actions on a running game. Each table row pairs a parse function with a
 * run function. Parsing checks the words and appends typed operands in a fixed order; running
 * reads them back by index, so the two must change together. A run function throws RunError when
 * the command cannot be carried out, and records a failed step through Fail or Report when the
 * game did not do what the line asked. Object paths, type names and variables are looked up at run
 * time. FindCommand searches this table first, then the one from HuntCommands.
 */
#include "scenario/Commands.h"

#include "scenario/ServiceCommands.h"
#include "scenario/HuntCommands.h"

#include <cmath>
#include <fstream>

#include "platform/core/Device.h"
#include "platform/inspect/TypeInfo.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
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

// Goes first in the parse checks because || and && stop there: eng::AsFloat is dereferenced only
// once the value is known to be an int or a float. A text such as "5" does not count.
bool IsNumber(const Value& v) { return eng::KindOf(v) == ValueKind::Int || eng::KindOf(v) == ValueKind::Float; }

// Longest wait accepted: keeps frame counts far from overflow at any frame rate.
constexpr double kMaxWaitSeconds = 1e7;

bool NoArgs(ArgReader& a, Command&) { return a.End(); }

// ---------------------------------------------------------------- scenes and time

void RunStart(Runner& r, const Command&) { r.EnterScene(Runner::kGameplayScene); }
void RunMenu(Runner& r, const Command&) { r.EnterScene(Runner::kMenuScene); }

void RunQuit(Runner& r, const Command&) {
  // Comes before Shutdown so that the runner is told to stop even when writing the settings fails
  // and the throw below leaves the function.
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
  // Rounds to the nearest whole frame: at 60 fps, 0.51 s is 30.6 and runs 31 frames, while 0.001 s
  // is 0.06 and runs none.
  r.RunFrames(std::llround(seconds * r.fps()));
}

bool ParseFrames(ArgReader& a, Command& c) {
  auto v = a.ReadValue("N");
  if (!v) return false;
  // The test is on the stored type, so a float is refused even when its value is whole.
  // RunFramesCmd relies on this when it takes the int directly.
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

// The type word itself is not kept. The alternative held by operand 1 carries it, and RunSet
// chooses the setter from that.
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
  // Stays empty unless one of the three tests below matches, and an empty value is then reported
  // as a mismatch.
  Value stored;
  if (*type == "int" && std::holds_alternative<int>(*v)) stored = *v;
  // Converts, so set k float 3 stores 3.0 as a float. Without this RunSet would see an int and
  // call SetInt.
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
  // After ParseSet only int, float and string can be here, so the last branch may take the text
  // unconditionally.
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
  // Both tests are needed: an object path is refused only when it does not go on to a component
  // field.
  if (n->isObjectPath() && !n->isComponentField()) {
    a.Fail(Quoted(n->text) + " names an object; write one of its properties (PATH:PROP)");
    return false;
  }
  // An index with no steps after it names the list element itself, which is refused. When steps
  // follow the index, the line passes and the write is left to the resolver.
  if (n->isComponentField() && n->index && n->steps.empty()) {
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

bool ParseOperation(ArgReader& a, Command& c) {
  auto target = a.ReadWord("Type.Operation");
  if (!target) return false;
  // Splits at the first dot. In A.B.C the second part is B.C, and ident turns it down for its dot,
  // so just one dot is allowed.
  const std::size_t dot = target->find('.');
  const auto ident = [](std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char ch : s) {
      if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    }
    return true;
  };
  // The npos test has to come first. Without it dot + 1 would wrap to 0 and a plain Foo would pass
  // as type Foo with operation Foo.
  if (dot == std::string::npos || !ident(target->substr(0, dot)) || !ident(target->substr(dot + 1))) {
    a.Fail("expected Type.Operation, got " + Quoted(*target));
    return false;
  }
  c.operands.push_back(Value(target->substr(0, dot)));
  c.operands.push_back(Value(target->substr(dot + 1)));
  return true;
}

// Arguments up to the end of the line, or (`untilOp`) up to the comparison operator.
bool ParseOpArgs(ArgReader& a, Command& c, bool untilOp) {
  while (!a.atEnd()) {
    // The operator is only looked at, not consumed, because ParseWant reads it next. A quoted
    // operator is an ordinary text argument, so "==" can be passed to an operation.
    if (untilOp && a.Peek() && !a.Peek()->quoted && ParseOp(a.Peek()->text)) return true;
    auto v = a.ReadValue("an argument");
    if (!v) return false;
    if (eng::KindOf(*v) == ValueKind::None) {
      a.Fail("arguments are ints, floats, bools or texts, not absent");
      return false;
    }
    c.operands.push_back(*v);
  }
  // Without untilOp the end of the line is the normal way out. With it, no operator was met, and
  // ParseWant finds that out when it asks for one.
  return !untilOp || a.error().empty();
}

bool ParseCall(ArgReader& a, Command& c) { return ParseOperation(a, c) && ParseOpArgs(a, c, false); }

std::string ParamList(const eng::OpInfo& op) {
  std::string s = "(";
  for (std::size_t i = 0; i < op.params.size(); ++i) s += (i ? ", " : "") + std::string(eng::KindName(op.params[i]));
  return s + ")";
}

// Runs the operation named by operands 0 and 1 with the value operands [2, argsEnd).
Value CallOperation(Runner& r, const Command& c, std::size_t argsEnd) {
  const std::string& typeName = std::get<std::string>(c.value(0));
  const std::string& opName = std::get<std::string>(c.value(1));
  const std::string what = Quoted(typeName + "." + opName);
  // Type and operation names are looked up here rather than while parsing, so a misspelt one shows
  // up as a RunError when the line runs.
  const eng::TypeInfo* type = eng::TypeInfo::Find(typeName);
  if (!type) throw RunError("unknown type " + Quoted(typeName) + " in " + what);
  const eng::OpInfo* op = type->op(opName);
  if (!op) throw RunError("type " + Quoted(typeName) + " has no operation " + Quoted(opName));
  std::vector<Value> args;
  for (std::size_t i = 2; i < argsEnd; ++i) args.push_back(c.value(i));
  // Counts are compared here; whether each value suits its parameter is left to op->call, which
  // answers with an empty optional if not.
  if (args.size() != op->params.size()) {
    throw RunError(what + " takes " + std::to_string(op->params.size()) + " argument(s) " + ParamList(*op) + ", got " +
                   std::to_string(args.size()));
  }
  eng::Component* self = nullptr;
  // A static operation is called with a null self. Any other needs a component of the type, and
  // the command cannot run without one.
  if (!op->isStatic) {
    self = r.host().engine().FindComponent(*type);
    if (!self) throw RunError("no active " + typeName + " in the scene (for " + what + ")");
  }
  const std::optional<Value> result = op->call(self, args);
  if (!result) throw RunError(what + ": the arguments do not fit " + ParamList(*op));
  return *result;
}

void RunCall(Runner& r, const Command& c) {
  const Value result = CallOperation(r, c, c.operands.size());
  // Operations report failure by returning false (a save that was refused, a delete of nothing):
  // the script asked for something that did not happen, which is a failed step, not a pass.
  if (const bool* ok = std::get_if<bool>(&result); ok && !*ok) r.Fail(c, "returned false");
}

// ---------------------------------------------------------------- fingers, joystick, the player

// TARGET: a driving button by its word (kept as a text operand) or an object path.
bool ParseTarget(ArgReader& a, Command& c) {
  auto word = a.ReadWord("TARGET");
  if (!word) return false;
  // Driving words are tried before object paths, so an object called gas cannot be reached by that
  // bare word.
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

// Same limits as ParseWait, but End is left to the caller so that it can be the last part of hold,
// joystick and wait-until.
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
  // The kind of operand tells the two forms apart: ParseTarget stores a driving word as a Value
  // and a path as a Name.
  if (const auto* v = std::get_if<Value>(&c.operands.at(0))) {
    *label = std::get<std::string>(*v);
    // The dereference relies on ParseTarget, which stores a text only after DriveKeyFromWord has
    // accepted it.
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
  // Taken before the press, because the press itself or the frames that follow may destroy the
  // object and leave go dangling.
  const eng::Ref<eng::GameObject> held(go);
  PressObject(r, go, label);
  r.RunFrames(std::llround(*eng::AsFloat(c.value(1)) * r.fps()));
  // The held object may have gone with its scene; the finger is then lifted with it.
  if (eng::GameObject* still = held.get()) {
    ReleaseObject(r, *still, label);
  }
}

bool ParseJoystick(ArgReader& a, Command& c) {
  // Stores X as operand 0 and Y as operand 1; ParseSeconds then adds the duration as operand 2,
  // the order RunJoystick reads.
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

// Reads PATH, which must name an object, into the operands.
bool ReadObjectPath(ArgReader& a, Command& c) {
  // End is not called here, as ParseWalkTo and ParsePlace go on to read numbers after the path.
  auto n = a.ReadName("PATH");
  if (!n) return false;
  if (!n->isObjectPath()) {
    a.Fail(Quoted(n->text) + " is not an object path");
    return false;
  }
  c.operands.push_back(std::move(*n));
  return true;
}

bool ParseObjectPath(ArgReader& a, Command& c) { return ReadObjectPath(a, c) && a.End(); }

void RunUse(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  // UseObject gives back the reason it failed, or an empty text on success. The reason becomes a
  // failed step, not a RunError.
  const std::string why = UseObject(r, go, c.name(0).text);
  if (!why.empty()) r.Fail(c, why);
}

// PATH, then optionally the two offsets of a point beside it (to its right, ahead of it).
bool ParseWalkTo(ArgReader& a, Command& c) {
  if (!ReadObjectPath(a, c)) return false;
  // The offsets come as a pair or not at all: a line that ends here has one operand, one with both
  // has three, and a lone RIGHT fails when AHEAD is read.
  if (a.atEnd()) return true;
  for (const char* what : {"RIGHT", "AHEAD"}) {
    auto v = a.ReadValue(what);
    if (!v) return false;
    if (!IsNumber(*v)) {
      a.Fail(std::string(what) + " must be a number of metres, got " + eng::ToText(*v));
      return false;
    }
    c.operands.push_back(*v);
  }
  return a.End();
}

void RunWalkTo(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  const std::string why =
      c.operands.size() == 3
          ? WalkBeside(r, go, {*eng::AsFloat(c.value(1)), *eng::AsFloat(c.value(2))}, c.name(0).text)
          : WalkTo(r, go, c.name(0).text);
  if (!why.empty()) r.Fail(c, why);
}

// ---------------------------------------------------------------- expectations

// OP VALUE after a subject (or an operation): checks that the value fits the operator.
bool ParseWant(ArgReader& a, Command& c, bool fileSubject) {
  // The operator and then the wanted value go after whatever operands are there. RunExpect finds
  // them at 1 and 2, RunExpectCall at the last two places.
  auto op = a.ReadOp();
  if (!op) return false;
  Operand want;
  if (fileSubject) {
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
    // Absent is stored as an empty value and exists as a text, so == and != can be decided by
    // Holds like any other comparison.
    want = *w == "exists" ? Value(std::string("exists")) : Value();
  } else {
    auto v = a.ReadValueOrVar("VALUE");
    if (!v) return false;
    want = std::move(*v);
    // A variable's kind is known only when the line runs; a plain value is checked now.
    if (const Value* wv = std::get_if<Value>(&want)) {
      // True for whatever operator is left once ==, != and contains are taken out; these need a
      // number.
      const bool ordering = *op != CompareOp::Eq && *op != CompareOp::Ne && *op != CompareOp::Contains;
      // Tested first, so that x < absent gets this message and not the one about needing a number.
      if (eng::KindOf(*wv) == ValueKind::None && *op != CompareOp::Eq && *op != CompareOp::Ne) {
        a.Fail("absent compares only with == and !=");
        return false;
      }
      if (*op == CompareOp::Contains && !std::holds_alternative<std::string>(*wv)) {
        a.Fail("contains needs a text in quotes, got " + eng::ToText(*wv));
        return false;
      }
      if (ordering && !IsNumber(*wv)) {
        a.Fail(std::string(OpText(*op)) + " needs a number, got " + eng::ToText(*wv));
        return false;
      }
    }
  }
  c.operands.push_back(*op);
  c.operands.push_back(std::move(want));
  return true;
}

bool ParseComparison(ArgReader& a, Command& c) {
  auto subject = a.ReadName("SUBJECT");
  if (!subject) return false;
  const bool file = subject->kind == Name::Kind::File;
  c.operands.push_back(std::move(*subject));
  return ParseWant(a, c, file);
}

bool ParseExpect(ArgReader& a, Command& c) { return ParseComparison(a, c) && a.End(); }

std::string GotText(const Name& subject, const Value& got) {
  if (subject.kind == Name::Kind::File) return eng::KindOf(got) == ValueKind::None ? "absent" : "exists";
  return eng::ToText(got);
}

void RunExpect(Runner& r, const Command& c) {
  const Name& subject = c.name(0);
  const Value want = r.ValueOf(c, 2);
  const Value got = r.resolver().Read(subject);
  r.Report(c, Holds(got, c.op(1), want), GotText(subject, got));
}

bool ParseWaitUntil(ArgReader& a, Command& c) {
  return ParseComparison(a, c) && ParseSeconds(a, c) && a.End();
}

// Checks before every frame, so a condition that already holds runs no frame at all.
void RunWaitUntil(Runner& r, const Command& c) {
  const Name& subject = c.name(0);
  const Value want = r.ValueOf(c, 2);
  const double seconds = *eng::AsFloat(c.value(3));
  const std::int64_t frames = std::llround(seconds * r.fps());
  Value got;
  for (std::int64_t i = 0;; ++i) {
    got = r.resolver().Read(subject);
    if (Holds(got, c.op(1), want)) {
      r.Report(c, true, {});
      return;
    }
    // The limit is tested after the comparison, so the state after the last frame still counts.
    // With 0.05 s at 60 fps there are 3 frames and up to 4 checks; with 0 s there is one check and
    // no frame.
    if (i >= frames || r.stopped() || r.host().ended()) break;
    r.RunFrames(1);
  }
  r.Report(c, false, GotText(subject, got) + " after " + eng::ToText(c.value(3)) + " s");
}

bool ParseExpectCall(ArgReader& a, Command& c) {
  if (!ParseOperation(a, c) || !ParseOpArgs(a, c, true)) return false;
  return ParseWant(a, c, false) && a.End();
}

void RunExpectCall(Runner& r, const Command& c) {
  // The number of arguments varies, so the operator is found from the end. With one argument there
  // are five operands, opAt is 3 and the arguments are [2, 3).
  const std::size_t opAt = c.operands.size() - 2;
  const Value want = r.ValueOf(c, opAt + 1);
  // Unlike in RunCall, a returned false is not a failure in itself; it is compared with the wanted
  // value like any other result.
  const Value got = CallOperation(r, c, opAt);
  r.Report(c, Holds(got, c.op(opAt), want), eng::ToText(got));
}

bool ParseLet(ArgReader& a, Command& c) {
  auto name = a.ReadWord("NAME");
  if (!name) return false;
  std::string_view rest = *name;
  const bool ident = !rest.empty() && !(rest[0] >= '0' && rest[0] <= '9') &&
                     rest.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                         std::string_view::npos;
  if (!ident) {
    a.Fail("NAME is letters, digits and _ (used later as $NAME), got " + Quoted(*name));
    return false;
  }
  auto subject = a.ReadName("SUBJECT");
  if (!subject) return false;
  c.operands.push_back(Value(*name));
  c.operands.push_back(std::move(*subject));
  return a.End();
}

void RunLet(Runner& r, const Command& c) {
  r.SetVariable(std::get<std::string>(c.value(0)), r.resolver().Read(c.name(1)));
}

// ---------------------------------------------------------------- objects in the world

bool ParsePlace(ArgReader& a, Command& c) {
  if (!ReadObjectPath(a, c)) return false;
  static constexpr const char* kWhat[] = {"X", "Y", "Z", "YAW", "PITCH", "ROLL"};
  for (int k = 0; k < 6; ++k) {
    // The angles may be left out only as a group. Once YAW is there, PITCH and ROLL are read as
    // well, so the command ends up with four or seven operands.
    if (k == 3 && a.atEnd()) break;
    auto v = a.ReadValue(kWhat[k]);
    if (!v) return false;
    if (!IsNumber(*v)) {
      a.Fail(std::string(kWhat[k]) + " must be a number, got " + eng::ToText(*v));
      return false;
    }
    c.operands.push_back(*v);
  }
  return a.End();
}

void RunPlace(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  const auto at = [&](std::size_t i) { return *eng::AsFloat(c.value(i)); };
  eng::Transform& t = go.transform();
  t.SetPosition({at(1), at(2), at(3)});
  // With four operands the rotation is not set here. For place P 0 0 0 90 10 0 the operands 4 to 6
  // are 90, 10, 0 and the call gets {10, 90, 0}.
  if (c.operands.size() == 7) t.SetEulerAngles({at(5), at(4), at(6)});  // pitch about x, yaw about y, roll about z
  // Setting the transform teleports a body at the next step; syncing now lets this frame's queries
  // (a use ray, a walk) see it where it was put.
  if (auto* physics = r.host().engine().findSystem<eng::PhysicsWorld>()) physics->SyncTransforms();
}

// The collider a trigger contact is reported with: the object's own, else the first below it.
eng::Collider& ContactCollider(eng::GameObject& go, const std::string& label) {
  if (auto* col = go.GetComponent<eng::Collider>()) return *col;
  if (auto* col = go.GetComponentInChildren<eng::Collider>()) return *col;
  throw RunError(Quoted(label) + " has no collider to touch with");
}

bool ParseTwoPaths(ArgReader& a, Command& c) {
  for (const char* what : {"ZONE", "OBJECT"}) {
    auto n = a.ReadName(what);
    if (!n) return false;
    if (!n->isObjectPath()) {
      a.Fail(Quoted(n->text) + " is not an object path");
      return false;
    }
    c.operands.push_back(std::move(*n));
  }
  return a.End();
}

// Delivers the hook to every component of the collider's object and of its body's object, as the
// physics step does, stopping if either collider goes meanwhile.
void DeliverTrigger(Runner& r, const Command& c, void (eng::Component::*hook)(eng::Collider&)) {
  eng::GameObject& zoneObject = r.resolver().Object(c.name(0));
  eng::GameObject& object = r.resolver().Object(c.name(1));
  eng::Collider& zone = ContactCollider(zoneObject, c.name(0).text);
  // Only the zone has to be a trigger; the other collider may be solid or a trigger itself.
  if (!zone.isTrigger()) throw RunError(Quoted(c.name(0).text) + " is not a trigger (its collider is solid)");
  eng::Collider& other = ContactCollider(object, c.name(1).text);
  // A collider out of the world (its object inactive, itself disabled) touches nothing, so the
  // step would report no contact: the line did not do what it says.
  const std::pair<const eng::Collider*, const std::string*> sides[] = {{&zone, &c.name(0).text},
                                                                       {&other, &c.name(1).text}};
  // Both sides are checked before any hook runs, so a refused line has delivered nothing.
  for (const auto& [col, label] : sides) {
    if (!col->gameObject().activeInHierarchy() || !col->enabled()) {
      r.Fail(c, Quoted(*label) + " is not in the physics world (inactive, or its collider disabled): no contact");
      return;
    }
  }
  // Hooks may destroy either collider, so these references are asked through alive before the
  // plain ones are used again.
  const eng::Ref<eng::Collider> zoneRef(zone);
  const eng::Ref<eng::Collider> otherRef(other);
  const auto alive = [&] { return zoneRef.get() && otherRef.get(); };
  eng::Engine::DeferScope defer(r.host().engine());
  const auto deliver = [&](eng::Collider& self, eng::Collider& touched) {
    // The second place stays null when there is no body or the body sits on the same object. This
    // keeps a component from getting the hook twice in one pass.
    eng::GameObject* objects[2] = {&self.gameObject(), nullptr};
    if (eng::Rigidbody* body = self.attachedRigidbody(); body && &body->gameObject() != objects[0]) {
      objects[1] = &body->gameObject();
    }
    for (eng::GameObject* g : objects) {
      if (!g) continue;
      // Counted before the hooks run, so components added by a hook are not called. The second
      // test in the loop keeps the index in range if the list shrinks.
      const std::size_t n = g->components().size();
      for (std::size_t i = 0; i < n && i < g->components().size(); ++i) {
        eng::Component* comp = g->components()[i].get();
        // A component can be marked destroyed and still be in the list; it gets no hook.
        if (comp->isDestroyed()) continue;
        (comp->*hook)(touched);
        // Returns at once, because self or touched may now refer to a collider that is gone.
        if (!alive()) return;
      }
    }
  };
  // The zone's side hears of the other collider first, then the other way round, provided both
  // still exist.
  deliver(zone, other);
  if (alive()) deliver(other, zone);
}

void RunTriggerEnter(Runner& r, const Command& c) { DeliverTrigger(r, c, &eng::Component::OnTriggerEnter); }
void RunTriggerExit(Runner& r, const Command& c) { DeliverTrigger(r, c, &eng::Component::OnTriggerExit); }

void RunAim(Runner& r, const Command& c) {
  eng::GameObject& go = r.resolver().Object(c.name(0));
  const std::string why = AimPlayer(r, go, c.name(0).text);
  if (!why.empty()) r.Fail(c, why);
}

// Degrees to the right and up; a whole turn at most, either way.
bool ParseLook(ArgReader& a, Command& c) {
  for (const char* what : {"RIGHT", "UP"}) {
    auto v = a.ReadValue(what);
    if (!v) return false;
    if (!IsNumber(*v) || std::fabs(*eng::AsFloat(*v)) > 360.f) {
      a.Fail(std::string(what) + " must be a number of degrees from -360 to 360, got " + eng::ToText(*v));
      return false;
    }
    c.operands.push_back(*v);
  }
  return a.End();
}

void RunLook(Runner& r, const Command& c) {
  const std::string why = LookPlayer(r, {*eng::AsFloat(c.value(0)), *eng::AsFloat(c.value(1))});
  if (!why.empty()) r.Fail(c, why);
}

// ---------------------------------------------------------------- logs, the device, the application

bool ParseLog(ArgReader& a, Command& c) {
  auto w = a.ReadWord("clear");
  if (!w) return false;
  // clear is the only word there is, so no operand is stored and RunLog has nothing to look at.
  if (*w != "clear") {
    a.Fail("unknown log command " + Quoted(*w) + " (log clear)");
    return false;
  }
  return a.End();
}

void RunLog(Runner& r, const Command&) { r.resolver().ClearLogs(); }

bool ParseDevice(ArgReader& a, Command& c) {
  auto what = a.ReadWord("internet or memory");
  if (!what) return false;
  if (*what == "internet") {
    auto w = a.ReadWord("on or off");
    if (!w) return false;
    if (*w != "on" && *w != "off") {
      a.Fail("internet is on or off, not " + Quoted(*w));
      return false;
    }
    c.operands.push_back(Value(std::string("internet")));
    // Operand 1 is a bool here and an int for memory; RunDevice uses operand 0 to know which to
    // take.
    c.operands.push_back(Value(*w == "on"));
    return a.End();
  }
  if (*what == "memory") {
    auto v = a.ReadValue("MB");
    if (!v) return false;
    if (!std::holds_alternative<int>(*v) || std::get<int>(*v) < 1) {
      a.Fail("MB must be a whole number of at least 1, got " + eng::ToText(*v));
      return false;
    }
    c.operands.push_back(Value(std::string("memory")));
    c.operands.push_back(*v);
    return a.End();
  }
  a.Fail("unknown device setting " + Quoted(*what) + " (internet or memory)");
  return false;
}

void RunDevice(Runner&, const Command& c) {
  if (std::get<std::string>(c.value(0)) == "internet") {
    eng::Device::SetInternetReachable(std::get<bool>(c.value(1)));
  } else {
    eng::Device::OverrideSystemMemorySize(std::get<int>(c.value(1)));
  }
}

bool ParseApp(ArgReader& a, Command& c) {
  auto w = a.ReadWord("pause or resume");
  if (!w) return false;
  if (*w != "pause" && *w != "resume") {
    a.Fail("unknown app command " + Quoted(*w) + " (pause or resume)");
    return false;
  }
  c.operands.push_back(Value(*w == "pause"));
  return a.End();
}

void RunApp(Runner& r, const Command& c) {
  const bool pause = std::get<bool>(c.value(0));
  eng::Engine& engine = r.host().engine();
  // A second pause in a row, or a resume without a pause, stops as an error instead of passing
  // with no effect.
  if (engine.applicationPaused() == pause) throw RunError(pause ? "the application is paused already" : "the application is not paused");
  engine.SetApplicationPaused(pause);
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
  // Opening truncates a file that already exists. A failed open is not tested here; it leaves the
  // stream failed and shows up at the check below.
  std::ofstream out(path);
  eng::WriteUiLayout(r.host().engine(), out);
  // Closed before the check because closing writes out what is still buffered, and a failure there
  // must be seen too.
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
    {"walk-to", "walk-to PATH [RIGHT AHEAD]", ParseWalkTo, RunWalkTo},
    {"use", "use PATH", ParseObjectPath, RunUse},
    {"expect", "expect SUBJECT OP VALUE", ParseExpect, RunExpect},
    {"layout", "layout FILE", ParseLayout, RunLayout},
    {"expect-call", "expect-call Type.Operation [ARGS] OP VALUE", ParseExpectCall, RunExpectCall},
    {"wait-until", "wait-until SUBJECT OP VALUE MAX_SECONDS", ParseWaitUntil, RunWaitUntil},
    {"let", "let NAME SUBJECT", ParseLet, RunLet},
    {"place", "place PATH X Y Z [YAW PITCH ROLL]", ParsePlace, RunPlace},
    {"trigger-enter", "trigger-enter ZONE OBJECT", ParseTwoPaths, RunTriggerEnter},
    {"trigger-exit", "trigger-exit ZONE OBJECT", ParseTwoPaths, RunTriggerExit},
    {"aim", "aim PATH", ParseObjectPath, RunAim},
    {"look", "look RIGHT UP", ParseLook, RunLook},
    {"log", "log clear", ParseLog, RunLog},
    {"device", "device internet on|off | device memory MB", ParseDevice, RunDevice},
    {"app", "app pause|resume", ParseApp, RunApp},
    {"ads", kAdsUsage, ParseAds, RunAds},
    {"advance-real", "advance-real SECONDS", ParseAdvanceReal, RunAdvanceReal},
};

}  // namespace

// Covers this table only; the commands from HuntCommands are not in the span. The table is static,
// so the span stays valid for the whole run.
std::span<const CommandDef> CommandTable() { return kCommands; }

// Names must match exactly. This table is searched first, so it wins if HuntCommands has the same
// name. Gives null when neither has it, which Console uses to tell a name to read from a command.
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
