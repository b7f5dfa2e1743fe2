/*
 * Changes the stored cash and XP and lets the on-screen counters catch up. A change reads the old
 * sum from Prefs, sets the start and target fields, starts a counting routine and writes the new
 * sum at once. The routines read those fields afresh at each step, so a count already running
 * follows a newer target. ShowCash and ShowXP do the drawing and share scratch_ as their text
 * buffer.
 */
#include "economy/EconomyManager.h"

#include <charconv>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

namespace {

constexpr float kCountDelay = 5.f;      // the counters start after the label has had its moment
constexpr float kCountStep = 0.01f;     // at most one unit per step, never more than one per frame
constexpr float kPulse = 0.5f;          // the cash counter swells by this much when a gain lands
constexpr float kPulseTime = 0.6f;

const glm::vec4 kLabelWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kLabelRed{1.f, 0.f, 0.f, 1.f};

void SetText(const eng::Ref<eng::Text>& t, const std::string& s) {
  // Assigning into the existing buffer keeps a running count free of allocations.
  if (eng::Text* text = t.get()) text->text.assign(s);
}

void SetColor(const eng::Ref<eng::Text>& t, const glm::vec4& c) {
  if (eng::Text* text = t.get()) text->color = c;
}

void SetActive(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get()) g->SetActive(on);
}

}  // namespace

void EconomyManager::FormatCash(int value, std::string& out) {
  char buf[16];
  // A 32-bit int needs at most 11 characters, sign included, so 16 are enough. to_chars writes no
  // terminator, hence the end pointer.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.assign(buf, res.ptr);
}

void EconomyManager::Start() {
  if (!_uiManager) _uiManager = UIManager::Instance();
  scratch_.reserve(16);
  RefreshGamePlayEconomy();
}

void EconomyManager::ShowCash(int value, bool storeToo) {
  UIManager* ui = _uiManager.get();
  if (!ui) return;
  FormatCash(value, scratch_);
  SetText(ui->gamePlayCoinsText, scratch_);
  if (storeToo) SetText(ui->StorePlayCoinsText, scratch_);
}

void EconomyManager::ShowXP(int value, bool bar) {
  UIManager* ui = _uiManager.get();
  if (!ui) return;
  FormatCash(value, scratch_);
  SetText(ui->gamePlayXPText, scratch_);
  if (bar) {
    // The cast avoids integer division, which would give 0 below 200: 50 XP fills 0.25 of the bar.
    if (eng::Image* fill = ui->xpFillBar.get()) fill->fillAmount = static_cast<float>(value) / kXPBarFull;
  }
}

void EconomyManager::RefreshGamePlayEconomy() {
  // Looked up again here because UIManager may not have existed when Start ran.
  if (!_uiManager) _uiManager = UIManager::Instance();
  if (!_uiManager) {
    eng::log::Error("EconomyManager: the scene has no UIManager; the cash and XP counters are not shown");
    return;
  }
  ShowCash(Prefs::Get(PrefKeys::totalCash), true);
  ShowXP(Prefs::Get(PrefKeys::currentXPs), true);
}

void EconomyManager::AddAmount(int cashAmount, int xpAmount, bool cashMinus, bool xpMinus) {
  if (SoundManager* sound = SoundManager::Instance()) sound->CashSoundPlay();

  // The start is the stored sum, not the number on screen, which may lag behind an unfinished
  // count.
  currentGain = Prefs::Get(PrefKeys::totalCash);
  FormatCash(cashAmount, scratch_);
  if (eng::Text* label = animCashText.get()) {
    label->text.assign(cashMinus ? "-" : "+");
    label->text.append(scratch_);
    label->color = cashMinus ? kLabelRed : kLabelWhite;
  }
  total = cashMinus ? currentGain - cashAmount : currentGain + cashAmount;
  StartRoutine(cashMinus ? CashCountDown() : CashCountUp());

  currentXP = Prefs::Get(PrefKeys::currentXPs);
  FormatCash(xpAmount, scratch_);
  if (eng::Text* label = animXPText.get()) {
    label->text.assign(xpMinus ? "-" : "+");
    label->text.append(scratch_);
    label->color = xpMinus ? kLabelRed : kLabelWhite;
  }
  totalXP = xpMinus ? currentXP - xpAmount : currentXP + xpAmount;
  StartRoutine(xpMinus ? XPCountDown() : XPCountUp());

  // Storing now rather than at the end of the count lets another call during the delay build on
  // the new sum: 100 + 25, then + 10, gives 135.
  Prefs::Set(PrefKeys::totalCash, total);
  Prefs::Set(PrefKeys::currentXPs, totalXP);

  SetActive(cashAnimObj, true);
  SetActive(xpAnimObj, true);
  // A zero amount still runs its count, but its label is switched off again so that no "+0" shows.
  if (cashAmount == 0) SetActive(cashAnimObj, false);
  if (xpAmount == 0) SetActive(xpAnimObj, false);
}

void EconomyManager::AddCash(int amount) {
  currentGain = Prefs::Get(PrefKeys::totalCash);
  total = currentGain + amount;
  // This routine only counts upward; with a negative amount its loop is skipped and the counter
  // jumps to the new total after the delay.
  StartRoutine(CashCountUp());
  Prefs::Set(PrefKeys::totalCash, total);
}

void EconomyManager::AddXP(int amount) {
  currentXP = Prefs::Get(PrefKeys::currentXPs);
  totalXP = currentXP + amount;
  StartRoutine(XPCountUp());
  Prefs::Set(PrefKeys::currentXPs, totalXP);
}

// The change is added, not set, so overlapping pulses cancel out: 1, 1.5, 2, 1.5, 1.
void EconomyManager::PulseCashCounter(float by) {
  UIManager* ui = _uiManager.get();
  eng::Text* counter = ui ? ui->gamePlayCoinsText.get() : nullptr;
  if (!counter) return;
  eng::Transform& t = counter->gameObject().transform();
  glm::vec3 s = t.localScale();
  s.x += by;
  s.y += by;
  t.SetLocalScale(s);
}

// Cash counts in real time, so a gain shows while the game is paused (the store freezes play).
eng::Routine EconomyManager::CashCountUp() {
  co_await eng::WaitRealtime{kCountDelay};
  // The test includes the target, so the loop ends one past it: from 100 to 103 it shows 101, 102,
  // 103 and 104, and the ShowCash after the loop puts 103 back.
  while (currentGain <= total) {
    ++currentGain;
    ShowCash(currentGain, true);
    co_await eng::WaitRealtime{kCountStep};
  }
  ShowCash(total, true);
  // Refreshes only the XP number from the store; the bar is left to the XP routines.
  ShowXP(Prefs::Get(PrefKeys::currentXPs), false);
  PulseCashCounter(kPulse);
  SetColor(animCashText, kLabelWhite);
  co_await eng::WaitRealtime{kPulseTime};
  PulseCashCounter(-kPulse);
}

eng::Routine EconomyManager::CashCountDown() {
  co_await eng::WaitRealtime{kCountDelay};
  while (currentGain >= total) {
    --currentGain;
    // The store's counter keeps the old sum during the countdown and changes once, after the loop.
    ShowCash(currentGain, false);
    co_await eng::WaitRealtime{kCountStep};
  }
  ShowCash(total, true);
  SetColor(animCashText, kLabelRed);
}

// XP counts in game time: it waits while play is frozen.
eng::Routine EconomyManager::XPCountUp() {
  co_await eng::Wait{kCountDelay};
  while (currentXP <= totalXP) {
    ++currentXP;
    ShowXP(currentXP, true);
    co_await eng::Wait{kCountStep};
  }
  // The bar lands on the target too, not on the one step past it that ends the loop.
  ShowXP(totalXP, true);
  SetColor(animXPText, kLabelWhite);
}

eng::Routine EconomyManager::XPCountDown() {
  co_await eng::Wait{kCountDelay};
  // Mirrors the upward count: from 20 to 18 it shows 19, 18 and 17, and the ShowXP after the loop
  // restores 18 in both text and bar.
  while (currentXP >= totalXP) {
    --currentXP;
    ShowXP(currentXP, true);
    co_await eng::Wait{kCountStep};
  }
  ShowXP(totalXP, true);
  SetColor(animXPText, kLabelRed);
}

void EconomyManager::Reflect(eng::Reflector<EconomyManager>& r) {
  using E = EconomyManager;
  r.field("cashAnimObj", &E::cashAnimObj)
      .field("xpAnimObj", &E::xpAnimObj)
      .field("animCashText", &E::animCashText)
      .field("animXPText", &E::animXPText)
      .field("currentGain", &E::currentGain)
      .field("total", &E::total)
      .field("currentXP", &E::currentXP)
      .field("totalXP", &E::totalXP)
      .field("_uiManager", &E::_uiManager)
      .op("RefreshGamePlayEconomy", &E::RefreshGamePlayEconomy)
      .op("AddAmount", &E::AddAmount)
      .op("AddCash", &E::AddCash)
      .op("AddXP", &E::AddXP);
}
