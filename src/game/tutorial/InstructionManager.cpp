#include "tutorial/InstructionManager.h"

#include <algorithm>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/UIManager.h"
#include "gameplay/LevelManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

namespace {
const std::string kFallback = "Have Fun!";
constexpr float kWatchdogPeriod = 5.f;
}  // namespace

const std::string& InstructionManager::GetInstructionByIndex(int _index) const {
  if (_index < 0) {
    if (_index == lastBadIndex_) return kFallback;
    lastBadIndex_ = _index;
    eng::log::Error("InstructionManager: hint index " + std::to_string(_index) + " is negative; showing \"" +
                    kFallback + "\"");
    return kFallback;
  }
  if (static_cast<std::size_t>(_index) >= instructionsText.size()) return kFallback;
  const std::string& text = instructionsText[static_cast<std::size_t>(_index)];
  return text.empty() ? kFallback : text;
}

void InstructionManager::Start() {
  UIManager* ui = UIManager::Instance();
  panel_ = ui ? ui->instructionPanel : eng::Ref<eng::GameObject>{};
  if (panel_) anim_ = panel_->GetComponent<eng::UiAnimation>();
  ReserveLine();
  watchdog_ = StartRoutine(InstructionCheckingOnline());
}

// The strip's line holds the longest hint from the start: a hint longer than any shown before would
// otherwise grow the text in the middle of a drive.
void InstructionManager::ReserveLine() {
  eng::GameObject* strip = panel_.get();
  eng::GameObject* line = strip ? strip->child(0) : nullptr;
  eng::Text* text = line ? line->GetComponent<eng::Text>() : nullptr;
  if (!text) return;
  std::size_t longest = kFallback.size();
  for (const std::string& hint : instructionsText) longest = std::max(longest, hint.size());
  text->text.reserve(longest);
}

void InstructionManager::ShowSimpleInstrucion(int _index) {
  eng::GameObject* strip = panel_.get();
  if (!strip) {
    if (UIManager* ui = UIManager::Instance()) panel_ = ui->instructionPanel;
    strip = panel_.get();
    if (strip) anim_ = strip->GetComponent<eng::UiAnimation>();
  }
  if (!strip) {
    // Said once while the strip is missing: the reminders ask again every few seconds.
    if (!stripMissingLogged_) {
      stripMissingLogged_ = true;
      eng::log::Error("InstructionManager: the scene has no instruction strip; hint " + std::to_string(_index) +
                      " not shown");
    }
    return;
  }
  stripMissingLogged_ = false;
  // Without an animation the strip goes off and on again; with one, its intro turns back from
  // wherever the current hint's outro is.
  if (!anim_) strip->SetActive(false);
  hideAt_ = -1.0;
  // The strip's first child carries its text.
  if (eng::GameObject* line = strip->child(0)) {
    if (eng::Text* text = line->GetComponent<eng::Text>()) text->text = GetInstructionByIndex(_index);
  }
  ShowInstctionPanel();
  hideAt_ = eng::Time::time() + wait;
}

void InstructionManager::ShowInstctionPanel() {
  isInstctionisShowing = true;
  if (eng::GameObject* strip = panel_.get()) {
    if (eng::UiAnimation* a = anim_.get()) {
      a->PlayIntro();
    } else {
      strip->SetActive(true);
    }
  }
}

void InstructionManager::HideInstructionPanel() {
  isInstctionisShowing = false;
  hideAt_ = -1.0;
  eng::GameObject* strip = panel_.get();
  if (!strip && UIManager::Instance()) strip = UIManager::Instance()->instructionPanel.get();
  if (!strip) return;
  eng::UiAnimation* a = anim_.get();
  if (a && strip->activeInHierarchy()) {
    a->PlayOutro();  // deactivates the strip at its end
  } else {
    strip->SetActive(false);
  }
}

void InstructionManager::Update() {
  if (hideAt_ >= 0.0 && eng::Time::time() >= hideAt_) HideInstructionPanel();
}

eng::Routine InstructionManager::InstructionCheckingOnline() {
  co_await eng::Wait{kWatchdogPeriod};
  while (true) {
    eng::GameObject* strip = panel_.get();
    if (strip && !strip->activeInHierarchy()) {
      ShowSimpleInstrucion(curIndex);
      if (LevelManager* level = LevelManager::Instance()) {
        if (static_cast<unsigned>(curIndex) <= 1u || Prefs::Get(PrefKeys::Quest_Tutorial3) == 1) {
          // Started once and left running: a restart every few seconds would cost a routine each time.
          if (!level->_co) level->checkForInstructionsFunc();
        } else {
          level->stopCheckingInstructions();
        }
      }
    }
    co_await eng::Wait{kWatchdogPeriod};
  }
}

void InstructionManager::Reflect(eng::Reflector<InstructionManager>& r) {
  using I = InstructionManager;
  r.field("curIndex", &I::curIndex)
      .field("isInstctionisShowing", &I::isInstctionisShowing)
      .field("wait", &I::wait)
      .field("instructionsText", &I::instructionsText)
      .op("ShowSimpleInstrucion", &I::ShowSimpleInstrucion)
      .op("ShowInstctionPanel", &I::ShowInstctionPanel)
      .op("HideInstructionPanel", &I::HideInstructionPanel);
}
