/*
 * Turns scenario lines about adverts and real time into commands, carries them out, and answers
 * reads of the notification schedule. The command work is split in two: a Parse function checks
 * the words and appends them to the command's operands, and the matching Run function later reads
 * them back by position, relying on those checks. Both halves of the advert command go through
 * Seconds, so a text accepted at parse time converts again at run time. Notification reads stand
 * apart and look straight at the service's current list.
 */
#include "scenario/ServiceCommands.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/scene/Engine.h"
#include "platform/services/AdService.h"
#include "platform/services/Notifications.h"
#include "scenario/Runner.h"

namespace scenario {

namespace {

constexpr double kMaxSeconds = 1e7;

// Takes the whole text or nothing: `2.5` gives 2.5, while `2.5s`, an empty text and `-1` give
// nullopt. The test is written !(v >= 0.0) so that NaN, which from_chars accepts, is refused too;
// infinity fails the upper bound.
std::optional<double> Seconds(std::string_view text) {
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(v >= 0.0) || v > kMaxSeconds) return std::nullopt;
  return v;
}

}  // namespace

// Operands: the kind, then key=value words as texts (checked here, applied when the line runs).
bool ParseAds(ArgReader& a, Command& c) {
  auto kind = a.ReadWord("rewarded or interstitial");
  if (!kind) return false;
  if (*kind != "rewarded" && *kind != "interstitial") {
    a.Fail("the kind is rewarded or interstitial, got " + *kind);
    return false;
  }
  c.operands.push_back(eng::Value{*kind});
  while (!a.atEnd()) {
    auto word = a.ReadWord("KEY=VALUE");
    if (!word) return false;
    const auto eq = word->find('=');
    // Without '=' the key is the whole word and the value stays empty, which none of the checks
    // below accepts.
    const std::string key = word->substr(0, eq), value = eq == std::string::npos ? "" : word->substr(eq + 1);
    bool ok = false;
    if (key == "load") ok = value == "fail" || value == "none" || Seconds(value).has_value();
    if (key == "show") ok = value == "ok" || value == "fail";
    if (key == "earn") ok = value == "true" || value == "false";
    if (key == "length") ok = Seconds(value).has_value();
    if (key == "close") ok = value == "auto" || value == "tap";
    if (!ok) {
      a.Fail("expected load=SECONDS|fail|none, show=ok|fail, earn=true|false, length=SECONDS or close=auto|tap, got " +
             *word);
      return false;
    }
    c.operands.push_back(eng::Value{*word});
  }
  return true;
}

void RunAds(Runner& r, const Command& c) {
  const auto text = [&](std::size_t i) { return std::get<std::string>(c.value(i)); };
  const eng::AdKind kind = text(0) == "rewarded" ? eng::AdKind::Rewarded : eng::AdKind::Interstitial;
  eng::AdService& ads = eng::AdService::Of(r.host().engine());
  // Starts from the behaviour in force, so keys left out keep their values; when a key is
  // repeated, the last one wins.
  eng::AdBehaviour b = ads.behaviour(kind);
  for (std::size_t i = 1; i < c.operands.size(); ++i) {
    const std::string word = text(i);
    const auto eq = word.find('=');
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "load") {
      if (value == "fail") {
        b.load = eng::AdBehaviour::Load::Error;
      } else if (value == "none") {
        b.load = eng::AdBehaviour::Load::Nothing;
      } else {
        b.load = eng::AdBehaviour::Load::Ok;
        b.loadSeconds = *Seconds(value);
      }
    } else if (key == "show") {
      b.showOk = value == "ok";
    } else if (key == "earn") {
      b.earn = value == "true";
    } else if (key == "length") {
      b.showSeconds = *Seconds(value);
    } else if (key == "close") {
      b.closeAfter = value == "auto" ? 0.0 : -1.0;
    }
  }
  ads.SetBehaviour(kind, b);
}

bool ParseAdvanceReal(ArgReader& a, Command& c) {
  auto v = a.ReadValue("SECONDS");
  if (!v) return false;
  const auto s = eng::AsFloat(*v);
  if (!s || *s < 0.f || *s > kMaxSeconds) {
    a.Fail("SECONDS must be a number from 0 to 1e7, got " + eng::ToText(*v));
    return false;
  }
  c.operands.push_back(*v);
  return a.End();
}

// Frames in which only real time runs: the game stands (time scale 0) while real-time waits count.
void RunAdvanceReal(Runner& r, const Command& c) {
  eng::FrameClock& clock = r.host().engine().clock();
  const float scale = clock.timeScale;
  clock.timeScale = 0.f;
  // Rounded to whole frames: 2.5 seconds at 60 frames a second run 150 frames, and 0.005 seconds
  // run none.
  r.RunFrames(std::llround(*eng::AsFloat(c.value(0)) * r.fps()));
  // The game may have set its own scale meanwhile (a panel closed); only a scale still 0 is given back.
  if (clock.timeScale == 0.f) clock.timeScale = scale;
}

eng::Value ReadNotification(eng::Engine& engine, std::string_view member) {
  const auto& scheduled = eng::NotificationService::Of(engine).scheduled();
  if (member == "count") return static_cast<int>(scheduled.size());
  std::size_t index = 0;
  // from_chars stops at the dot: `12.days` gives index 12 and field `days`. An unsigned index
  // takes no minus sign, so `-1.text` ends in the error below.
  const auto r = std::from_chars(member.data(), member.data() + member.size(), index);
  const std::string_view field = r.ptr < member.data() + member.size() && *r.ptr == '.'
                                     ? member.substr(static_cast<std::size_t>(r.ptr - member.data()) + 1)
                                     : std::string_view{};
  if (r.ec != std::errc() || (field != "text" && field != "days")) {
    throw RunError("notification." + std::string(member) + ": expected count, N.text or N.days");
  }
  // A well-formed question past the end of the schedule gets an empty value, not an error.
  if (index >= scheduled.size()) return eng::Value{};
  const eng::ScheduledNotification& n = scheduled[index];
  if (field == "text") return n.text;
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Days to two decimals: 100000 seconds ahead is 1.1574, read as 1.16; a fire time one day past
  // reads as -1.
  return static_cast<float>(std::round((n.fireTime - now) / 86400.0 * 100.0) / 100.0);
}

}  // namespace scenario
