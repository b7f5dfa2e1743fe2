/*
 * Carries out a script's commands in order against the game host and keeps the score. Run hands
 * each command to Execute, whose handler calls back into the Runner to advance frames, fetch
 * operand values, change scenes or report a result. A failed expectation is counted and the script
 * goes on, while a RunError ends it. The finger list records which object each held pointer is on,
 * so that presses and releases can be paired.
 */
#include "scenario/Runner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/ui/EventSystem.h"
#include "scenario/Commands.h"

namespace scenario {
namespace {

// Only int and float count as numbers; a bool or a string gives nothing. A double holds every int
// exactly, so nothing is lost.
std::optional<double> Number(const eng::Value& v) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* f = std::get_if<float>(&v)) return *f;
  return std::nullopt;
}

bool Ordered(double a, CompareOp op, double b) {
  switch (op) {
    case CompareOp::Lt: return a < b;
    case CompareOp::Le: return a <= b;
    case CompareOp::Gt: return a > b;
    case CompareOp::Ge: return a >= b;
    default: return false;
  }
}

bool Equal(const eng::Value& got, const eng::Value& want) {
  const auto a = Number(got);
  const auto b = Number(want);
  if (a && b) {
    // Two ints must match exactly. As soon as a float is involved the tolerance applies, and NaN
    // then equals nothing.
    if (std::holds_alternative<int>(got) && std::holds_alternative<int>(want)) {
      return std::get<int>(got) == std::get<int>(want);
    }
    return std::fabs(*a - *b) <= kFloatTolerance;
  }
  // Colours are written in whole 0..255 steps: a channel matches within half a step.
  const auto* ca = std::get_if<glm::vec4>(&got);
  const auto* cb = std::get_if<glm::vec4>(&want);
  if (ca && cb) {
    for (int k = 0; k < 4; ++k) {
      // Written as a negated `<=` so that a NaN channel counts as a mismatch. Half a step is about
      // 0.00196: against 128/255 (about 0.50196), 0.503 matches and 0.505 does not.
      if (!(std::fabs((*ca)[k] - (*cb)[k]) <= 0.5f / 255.f)) return false;
    }
    return true;
  }
  return got == want;
}

}  // namespace

bool Holds(const eng::Value& got, CompareOp op, const eng::Value& want) {
  switch (op) {
    case CompareOp::Eq: return Equal(got, want);
    case CompareOp::Ne: return !Equal(got, want);
    case CompareOp::Contains: {
      const auto* g = std::get_if<std::string>(&got);
      const auto* w = std::get_if<std::string>(&want);
      return g && w && g->find(*w) != std::string::npos;
    }
    default: {
      const auto a = Number(got);
      const auto b = Number(want);
      // If either side is not a number the ordering is false for all four operators, so `<` and
      // `>=` can both fail on the same value.
      return a && b && Ordered(*a, op, *b);
    }
  }
}

Runner::Runner(GameHost& host, const eng::LogCapture& logs, RunOptions options)
    : host_(host), resolver_(host, logs), options_(options) {
  if (options_.fps < 1) options_.fps = 1;
}

void Runner::RunFrames(std::int64_t frames) {
  const double dt = frameSeconds();
  // The conditions are tested before each frame, so a frame that ends the game or stops the run is
  // the last one, even if more were asked for.
  for (std::int64_t i = 0; i < frames && !host_.ended() && !stopped_; ++i) {
    host_.Tick(dt);
    if (afterFrame) afterFrame();
  }
}

void Runner::EnterScene(int index) {
  if (!host_.engine().HasScene(index)) throw RunError("there is no scene " + std::to_string(index));
  if (!host_.LoadScene(index)) throw RunError("scene " + std::to_string(index) + " could not be loaded");
  // One frame runs in the new scene before the next command can look at it.
  RunFrames(1);
}

void Runner::Report(const Command& expect, bool held, const std::string& got) {
  // One line per expectation, however long or odd the line or the value read.
  std::ostream& out = *options_.out;
  if (held) {
    ++result_.passed;
    out << "ok " << expect.line << ": " << Printable(expect.text) << "\n";
  } else {
    ++result_.failed;
    out << "FAIL " << expect.line << ": " << Printable(expect.text) << " (got " << Printable(got) << ")\n";
  }
  out.flush();
}

void Runner::Fail(const Command& command, const std::string& why) {
  ++result_.failed;
  *options_.out << "FAIL " << command.line << ": " << Printable(command.text) << " (" << Printable(why) << ")\n";
  options_.out->flush();
}

std::optional<int> Runner::FingerOn(const eng::GameObject& target) const {
  for (const Finger& f : fingers_) {
    if (f.object.get() == &target) return f.pointerId;
  }
  return std::nullopt;
}

void Runner::AddFinger(eng::GameObject& target, int pointerId) {
  // Fingers on objects that have gone (a scene load) are forgotten here.
  std::erase_if(fingers_, [](const Finger& f) { return !f.object; });
  fingers_.push_back(Finger{eng::Ref<eng::GameObject>(target), pointerId});
}

void Runner::RemoveFinger(const eng::GameObject& target) {
  // Fingers whose object is gone are dropped here too, as in AddFinger.
  std::erase_if(fingers_, [&](const Finger& f) { return !f.object || f.object.get() == &target; });
}

// Returns the lowest id free both here and in the EventSystem: with 0 held by a script finger and
// 1 down in the EventSystem, it returns 2.
int Runner::FreePointerId() const {
  const eng::EventSystem* events = host_.engine().findSystem<eng::EventSystem>();
  for (int id = 0;; ++id) {
    const bool mine = std::any_of(fingers_.begin(), fingers_.end(),
                                  [&](const Finger& f) { return f.object && f.pointerId == id; });
    if (!mine && !(events && events->IsPointerDown(id))) return id;
  }
}

eng::Value Runner::ValueOf(const Command& command, std::size_t i) const {
  const auto* var = std::get_if<VarRef>(&command.operands.at(i));
  if (!var) return command.value(i);
  const auto it = variables_.find(var->name);
  if (it == variables_.end()) throw RunError("no variable " + Quoted(var->name) + " (store one first: let " + var->name + " SUBJECT)");
  const eng::Value& base = it->second;
  // A zero int offset returns the stored value untouched, so variables holding strings or objects
  // work as long as nothing is added to them.
  if (eng::KindOf(var->offset) == eng::ValueKind::Int && std::get<int>(var->offset) == 0) return base;
  const auto b = Number(base);
  if (!b) throw RunError(Quoted(var->text) + ": $" + var->name + " holds " + eng::ToText(base) + ", not a number");
  if (std::holds_alternative<int>(base) && std::holds_alternative<int>(var->offset)) {
    // Added in a wider type so the range can be checked: 2147483647 plus 1 throws instead of
    // overflowing an int.
    const long long sum = static_cast<long long>(std::get<int>(base)) + std::get<int>(var->offset);
    if (sum < std::numeric_limits<int>::min() || sum > std::numeric_limits<int>::max()) {
      throw RunError(Quoted(var->text) + " is out of range");
    }
    return static_cast<int>(sum);
  }
  return static_cast<float>(*b + *Number(var->offset));
}

// Only RunError becomes a message; any other exception passes through to the caller.
bool Runner::Execute(const Command& command, std::string* error) {
  try {
    command.def->run(*this, command);
    return true;
  } catch (const RunError& e) {
    if (error) *error = e.what();
    return false;
  }
}

RunResult Runner::Run(const Script& script) {
  for (const Command& cmd : script.commands) {
    if (stopped_ || host_.ended()) break;
    std::string error;
    if (!Execute(cmd, &error)) {
      result_.error = true;
      options_.out->flush();
      *options_.err << Diagnostic{script.fileName, cmd.line, error}.ToString() << std::endl;
      // Later commands may depend on the one that could not run, so the script ends here. The
      // totals are still printed.
      break;
    }
  }
  *options_.out << result_.passed << " passed, " << result_.failed << " failed" << std::endl;
  return result_;
}

}  // namespace scenario
