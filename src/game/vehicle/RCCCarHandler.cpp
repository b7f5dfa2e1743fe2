/*
 * Fills the car's gasoline, engine oil and coolant, and runs the hunger warning beside it. A pour
 * checks the held can and the tank, books the whole amount on the car, the can and the saved prefs
 * at once, and then leaves routines to play it out. The fill-bar routine animates towards
 * fillAmount, then restores the lids, cameras and player and settles quest or XP; a second routine
 * handles hints and lesson progress. The pump's nozzle takes another path: FuelingStart works out
 * an order and hands it to RefuelingManager.
 */
#include "vehicle/RCCCarHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/vehicle/VehicleController.h"
#include "quests/QuestRecords.h"
#include "quests/QuestsManager.h"
#include "services/AnalyticsInitialize.h"
#include "stations/GasPumpScript.h"
#include "stations/RefuelingManager.h"
#include "stations/StationLinks.h"
#include "survival/PickupObjectBehaviour.h"
#include "tutorial/InstructionManager.h"
#include "tutorial/TutorialsManager.h"
#include "vehicle/CarBootSpace.h"
#include "vehicle/CarController.h"
#include "vehicle/CarManager.h"
#include "world/GlowingMaterial_Setting.h"

using stations::SetShown;

namespace {

constexpr int kLidLessonDoneHint = 36;  // "close the bonnet and drive on"

void ShowChild(const eng::Ref<eng::GameObject>& parent, std::size_t i, bool on) {
  eng::GameObject* p = parent.get();
  if (eng::GameObject* c = p ? p->child(i) : nullptr) c->SetActive(on);
}

void PlaySource(const eng::Ref<eng::AudioSource>& s, bool on) {
  if (eng::AudioSource* src = s.get()) {
    if (on) {
      src->Play();
    } else {
      src->Stop();
    }
  }
}

// Litres with one decimal, cut (not rounded) to the tenth below: a sump short of full never reads as
// full, so a lesson that pours into a nearly full one still shows its level rise. The small nudge
// keeps exact tenths (1.5, 4.0) from falling to the tenth below through float error.
std::string OneDecimalDown(float litres) {
  // For example 49.5 oil units are 3.96 litres, which gives 39.6 tenths, cut to 39 and printed as
  // "3.9".
  const double tenths = std::floor(static_cast<double>(litres) * 10.0 + 1e-4);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", tenths / 10.0);
  return buf;
}

void DoorGlow() {
  if (CarManager* cars = CarManager::Instance(); cars && cars->Door_Highlighter) cars->Door_Highlighter->Add_Glowing();
}

}  // namespace

// The two lids pour by one procedure; these are its differences.
struct RCCCarHandler::Fluid {
  bool coolant;
  const char* noCan;
  const char* tankFull;
  bool tankFullStore;
  const char* canEmpty;
  // Turns a can's litres into the units of the car's level: at 12.5, a 4-litre can holds 50 units.
  float unitsPerLitre;
};

namespace {
constexpr float kOilUnitsPerLitre = 12.5f;
constexpr float kCoolantUnitsPerLitre = 20.f;
}  // namespace

CarController* RCCCarHandler::car() const { return gameObject().GetComponent<CarController>(); }

void RCCCarHandler::OnEnable() {
  atRefuelingPoint = false;
  isRefueled = false;
}

void RCCCarHandler::Start() {
  // Started ahead of the early return, so the hunger warning also runs when the scene has set
  // AllAudioSources.
  StartRoutine(Hunger_Strike_Ui_Show());
  if (AllAudioSources) return;
  if (auto* vehicle = gameObject().GetComponent<eng::VehicleController>()) AllAudioSources = vehicle->allAudioSources;
}

// Polls every 0.1 seconds for as long as the routine lives. A low value shows one of two texts:
// the lubricant pop-up, borrowed for the message, while driving, or the hunger pop-up on foot. A
// value of exactly 20 matches no branch and leaves the screen as it is.
eng::Routine RCCCarHandler::Hunger_Strike_Ui_Show() {
  static constexpr const char* kHungry = "HUNGER IS GETTING DOWN SO HUNT ANIMALS";
  constexpr float kHungerFontSize = 40.f;
  auto textOf = [](const eng::Ref<eng::GameObject>& go) { return go ? go->GetComponent<eng::Text>() : nullptr; };
  while (true) {
    co_await eng::Wait(0.1f);
    ReferenceManager* refs = ReferenceManager::Instance();
    UIManager* ui = UIManager::Instance();
    CarController* c = car();
    eng::GameObject* player = refs ? refs->FpsPlayer.get() : nullptr;
    auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
    // The wait stands at the top of the loop, so skipping a pass here still yields before the next
    // try.
    if (!ui || !c || !fps) continue;
    const float hunger = fps->hungerPoints;
    const bool driving = refs->drivingControlsCanvas && refs->drivingControlsCanvas->activeInHierarchy();
    eng::Text* lubricant = textOf(ui->lubricantTextPopUp);
    // Taken once, before the warning below first overwrites the size with 40; read later, it would
    // record the warning's size as the normal one.
    if (lubricant && lubricantFontSize_ <= 0.f) lubricantFontSize_ = lubricant->fontSize;
    if (hunger < 20.f && driving && !c->_lubAlert) {
      SetShown(ui->HungerTextPopUp, false);
      // Latches the warning: with _lubAlert set and the player still driving, later hungry passes
      // match no branch, so the text is not written again.
      c->_lubAlert = true;
      SetShown(ui->lubricantTextPopUp, true);
      if (lubricant) {
        lubricant->fontSize = kHungerFontSize;
        lubricant->text = kHungry;
      }
      oneTime = false;
    } else if (hunger < 20.f && !driving) {
      SetShown(ui->HungerTextPopUp, true);
      if (eng::Text* t = textOf(ui->HungerTextPopUp)) {
        t->fontSize = kHungerFontSize;
        if (t->text != kHungry) t->text = kHungry;
      }
      SetShown(ui->lubricantTextPopUp, false);
      c->_lubAlert = true;
      oneTime = false;
    } else if (hunger > 20.f && c->_lubAlert && driving && !oneTime) {
      // Limits this reset to one pass per hunger warning, since both warning branches clear the
      // flag. An alert raised for another reason afterwards is then not cancelled here.
      oneTime = true;
      if (lubricant) lubricant->fontSize = lubricantFontSize_;
      SetShown(ui->HungerTextPopUp, false);
      c->_lubAlert = false;
    } else if (hunger > 20.f) {
      SetShown(ui->HungerTextPopUp, false);
    }
  }
}

void RCCCarHandler::closeOpenedDoor() {
  for (const auto& door : openableDoor) {
    if (DoorOpen* d = door.get(); d && d->isOpen) d->PickUpItem();
  }
}

void RCCCarHandler::disableBootObject(int _index) {
  for (const auto& item : bootObjects) {
    eng::GameObject* go = item.get();
    if (!go) continue;
    if (carparts::PickableIndex(*go) == _index) {
      go->SetActive(false);
      return;
    }
  }
}

// Switches the player and the on-foot canvas together. The can pours call it with false, and the
// fill-bar routines call it with true once the close-up is over.
void RCCCarHandler::SetOnFoot(bool on) {
  if (ReferenceManager* refs = ReferenceManager::Instance()) {
    SetShown(refs->FpsPlayer, on);
    SetShown(refs->FpsCanvas, on);
  }
}

// Every can the player could carry is a child of PickUpObjects, and the active one counts as held.
// A negative index, a missing child or an inactive one gives null, which the pours answer with a
// pop-up.
eng::GameObject* RCCCarHandler::HeldCan(int _index) const {
  ReferenceManager* refs = ReferenceManager::Instance();
  eng::GameObject* items = refs ? refs->PickUpObjects.get() : nullptr;
  eng::GameObject* can = items && _index >= 0 ? items->child(static_cast<std::size_t>(_index)) : nullptr;
  return can && can->activeSelf() ? can : nullptr;
}

void RCCCarHandler::FuelingStart() {
  RefuelingManager* meter = RefuelingManager::Instance();
  // Until a refuelling has reset its dial, a second one would be wiped by that reset.
  if (meter && meter->refuelingMode) return;
  GasPumpScript* pump = _currentGasPump.get();
  eng::Camera* cam = fuelCorkCam ? fuelCorkCam->GetComponentInChildren<eng::Camera>(true) : nullptr;
  // Without a grabbed nozzle the filler falls back to pouring a can; index 2 is gasoline, as in
  // CanReadOut. The camera mask is chosen first, because both ways may use the close-up.
  if (!pump || !pump->grabbed) {
    if (cam) cam->cullingMask = fuelCamWithoutGunlayer;
    GasolineFilling(2);
    return;
  }
  if (cam) cam->cullingMask = fuelCamDefultlayer;
  CarController* c = car();
  if (!c) return;
  if (c->fuelTank >= c->fuelTankCapacity) {
    stations::PopUp("Your Gasoline Tank is Full", false, false);
    return;
  }
  float litres = c->fuelTankCapacity - c->fuelTank;
  const float price = static_cast<float>(stations::GasolinePricePerLitre());
  const float cash = static_cast<float>(Prefs::Get(PrefKeys::totalCash));
  // The station lesson must be payable on a first run's cash (a full tank would cost more than a
  // new player has): it orders only the whole litres the cash covers, less what the later lessons'
  // purchases need.
  const bool lesson = Prefs::Get(PrefKeys::Gas_StationTutorial) == 0;
  if (lesson && price > 0.f) {
    // With a reserve of 150 and a price of 20, cash of 500 leaves 350 to spend, so at most 17
    // litres. Cash of 160 would leave only 10, so the inner min raises it to the price of one
    // litre. Cash of 15 buys 0 litres and ends in the pop-up below.
    const float spendable = std::max(cash - tutorialCashReserve, std::min(cash, price));
    litres = std::min(litres, std::floor(spendable / price));
  }
  // Strictly below: exactly enough cash is refused (the lesson's order is within the balance).
  if (litres > 0.f && (lesson ? litres * price <= cash : litres * price < cash)) {
    // Checked before the cork, the player or the nozzle is touched, so a missing meter does not
    // leave the player hidden.
    if (!meter) {
      eng::log::Error("RCCCarHandler: the scene has no RefuelingManager; the pump cannot start");
      return;
    }
    if (eng::GameObject* cork = fuelCork.get()) cork->transform().SetLocalEulerAngles({0.f, -90.f, 0.f});
    if (ReferenceManager* refs = ReferenceManager::Instance()) {
      SetShown(refs->FpsPlayer, false);
      SetShown(refs->FpsCanvas, false);
    }
    pump->PutInCurrentCar();
    meter->StartFueling(litres);
  } else {
    stations::PopUp("You don't have enough cash", true, true);
  }
}

// Pours as much of the held can as fits. The refusals come first and change nothing; after them
// the fuel is booked immediately, while the bar and the sound only play it out.
void RCCCarHandler::GasolineFilling(int _index) {
  eng::GameObject* held = HeldCan(_index);
  CarController* c = car();
  if (!held) {
    stations::PopUp("PickUp Gasoline Can First.", false, false);
    return;
  }
  if (!c) return;
  if (c->fuelTank >= c->fuelTankCapacity) {
    stations::PopUp("Your Fuel Tank is Full", false, false);
    return;
  }
  auto* can = held->GetComponent<PickupObjectBehaviour>();
  const float q = can ? can->quantity : 0.f;
  if (q <= 0.f) {
    stations::PopUp("Gasoline Can is empty.", true, false);
    return;
  }
  const float room = c->fuelTankCapacity - c->fuelTank;
  GlowingMaterial_Setting::SetGlowing(fuelCork, false);
  if (eng::GameObject* cork = fuelCork.get()) cork->transform().SetLocalEulerAngles({0.f, -90.f, 0.f});
  SetOnFoot(false);
  SetShown(fuelCorkCam, true);
  ShowChild(gasPumpPosition, 1, true);
  // With a capacity of 50, a tank at 45 and 10 in the can, room and amount are 5, fillAmount
  // becomes 1 and the can keeps 5.
  const float amount = std::min(q, room);
  // Must be worked out before fuelTank is raised below, or the poured amount would count twice.
  // The bar routine reads it as its target.
  fillAmount = (c->fuelTank + amount) / c->fuelTankCapacity;
  UIManager* ui = UIManager::Instance();
  if (SoundManager* s = SoundManager::Instance()) PlaySource(s->fuelFillSource, true);
  if (ui) StartRoutine(startGasFillBar(ui->gasolineFillBar));
  // can is not null here: a held object without the behaviour gives a q of 0 and has already been
  // refused.
  can->quantity = q - amount;
  c->fuelTank += amount;
  c->isFuelEnd = false;
  // Saved with the pour itself rather than at the end of the animation, so the stored level does
  // not depend on the bar finishing.
  Prefs::Set(PrefKeys::carFuel, c->fuelTank);
  c->_lubAlert = false;
  if (ui) SetShown(ui->lubricantTextPopUp, false);
  StartRoutine(Gasoline_Filled());
}

void RCCCarHandler::EngineOilFilling(int _index) {
  PourFluid({false, "PickUp Engine Oil Can First.", "Your Engine Oil Tank is Full", true, "Engine oil can is empty",
             kOilUnitsPerLitre},
            _index);
}

void RCCCarHandler::CoolantFilling(int _index) {
  PourFluid({true, "PickUp Water Can First.", "Your Coolent Tank is Full", false, "Water bottle is empty.",
             kCoolantUnitsPerLitre},
            _index);
}

// Shared procedure for both lids, with the same order as the gasoline pour: refuse, show the
// close-up, start the bar, then book the amounts. Levels are in the car's own units and the can is
// in litres, so quantities are converted on the way in and back on the way out.
void RCCCarHandler::PourFluid(const Fluid& f, int _index) {
  eng::GameObject* held = HeldCan(_index);
  CarController* c = car();
  if (!held) {
    stations::PopUp(f.noCan, false, false);
    return;
  }
  if (!c) return;
  // A reference, so the addition further down writes straight into the car's field.
  float& level = f.coolant ? c->_currentWaterCoolent : c->_currentEngineOil;
  const float capacity = f.coolant ? c->waterCoolentAmount : c->engineOilAmount;
  if (level >= capacity) {
    stations::PopUp(f.tankFull, f.tankFullStore, false);
    return;
  }
  auto* can = held->GetComponent<PickupObjectBehaviour>();
  const float available = (can ? can->quantity : 0.f) * f.unitsPerLitre;
  if (available <= 0.f) {
    stations::PopUp(f.canEmpty, true, false);
    return;
  }
  SetOnFoot(false);
  SetShown(f.coolant ? coolantCork : engineOilCork, false);
  SetShown(engineRefillCam, true);
  ShowChild(engineRefillCam, f.coolant ? 0 : 1, true);
  ShowChild(engineRefillCam, f.coolant ? 1 : 0, false);
  // A 2-litre coolant can offers 40 units. With the level at 30 of 40, amount is 10, fillAmount
  // becomes 1 and the can is left with 30 / 20 = 1.5 litres.
  const float amount = std::min(available, capacity - level);
  fillAmount = (level + amount) / capacity;
  UIManager* ui = UIManager::Instance();
  if (SoundManager* s = SoundManager::Instance()) {
    PlaySource(f.coolant ? s->waterFillingSource : s->engineOilFillingSource, true);
  }
  // Tells the fill-bar routine which quest to complete, so it has to stay set until that routine
  // has read and cleared it.
  if (f.coolant) isCoolantFilling = true;
  if (ui) StartRoutine(startEngineFillBar(f.coolant ? ui->waterFillBar : ui->engineOilFillBar));
  can->quantity = (available - amount) / f.unitsPerLitre;
  level += amount;
  if (f.coolant) {
    c->isWaterEnd = false;
  } else {
    c->isEngineOilEnd = false;
    eng::log::Debug("Engine Oil Refilled");
  }
  c->_lubAlert = false;
  if (ui) SetShown(ui->lubricantTextPopUp, false);
  Prefs::Set(f.coolant ? PrefKeys::carCoolent : PrefKeys::carEngineOil, level);
  StartRoutine(AfterLidPour(f.coolant));
}

eng::Routine RCCCarHandler::startGasFillBar(eng::Ref<eng::Image> bar) {
  co_await eng::Wait(1.f);
  // Steps of 0.1 can pass the target by less than one step: from 0.5 to a target of 0.85 the bar
  // takes four steps, one second, and stops near 0.9. A bar already at the target, or a null one,
  // skips the loop, and the clean-up below still runs.
  while (bar && bar->fillAmount < fillAmount) {
    bar->fillAmount += 0.1f;
    co_await eng::Wait(0.25f);
  }
  if (eng::GameObject* cork = fuelCork.get()) cork->transform().SetLocalEulerAngles({0.f, 0.f, 0.f});
  if (SoundManager* s = SoundManager::Instance()) PlaySource(s->fuelFillSource, false);
  // The 10 XP are the fallback for a pour that did not complete the refuel quest.
  if (!stations::CompleteQuestIfRunning(QuestIndex::Refuel)) stations::RewardXp(10);
  ShowChild(gasPumpPosition, 1, false);
  SetShown(fuelCorkCam, false);
  GlowingMaterial_Setting::SetGlowing(fuelCork, false);
  SetOnFoot(true);
  // A can poured during the lessons, with the can's gauge on screen.
  if (Prefs::Get(PrefKeys::Quest_Tutorial4) == 0 || Prefs::Get(PrefKeys::Quest_Tutorial3) == 0) {
    UIManager* ui = UIManager::Instance();
    const eng::GameObject* gasCan = ui ? ui->Gas_Can.get() : nullptr;
    if (gasCan && gasCan->activeInHierarchy() && AnalyticsInitialize::Instance()) SendAnalyticsEvent("T_No_GasFilled");
  }
}

eng::Routine RCCCarHandler::startEngineFillBar(eng::Ref<eng::Image> bar) {
  co_await eng::Wait(1.f);
  while (bar && bar->fillAmount < fillAmount) {
    bar->fillAmount += 0.1f;
    co_await eng::Wait(0.25f);
  }
  // Both sounds are stopped, and further down both visuals hidden and both lids restored, so the
  // clean-up need not know which fluid was poured.
  if (SoundManager* s = SoundManager::Instance()) {
    PlaySource(s->waterFillingSource, false);
    PlaySource(s->engineOilFillingSource, false);
  }
  // Unlike the gasoline pour, XP is given only when no quest at all is started; during some other
  // quest there is no XP fallback.
  if (!stations::AnyQuestStarted()) {
    stations::RewardXp(10);
  } else {
    stations::CompleteQuestIfRunning(isCoolantFilling ? QuestIndex::Coolant : QuestIndex::EngineOil);
  }
  SetShown(engineRefillCam, false);
  ShowChild(engineRefillCam, 0, false);
  ShowChild(engineRefillCam, 1, false);
  SetShown(engineOilCork, true);
  SetShown(coolantCork, true);
  GlowingMaterial_Setting::SetGlowing(engineOilCork, false);
  GlowingMaterial_Setting::SetGlowing(coolantCork, false);
  SetOnFoot(true);
  // Cleared last, after the quest choice above has used it, so the next oil pour is not taken for
  // coolant.
  isCoolantFilling = false;
}

eng::Routine RCCCarHandler::Gasoline_Filled() {
  DoorGlow();
  // The hint comes after 0.4 seconds, while the fill-bar routine is still in its opening wait of
  // one second.
  Invoke("readyForTrailmoorInstruct", 0.4f, [this] { readyForTrailmoorInstruct(); });
  co_await eng::Wait(4.f);
}

eng::Routine RCCCarHandler::AfterLidPour(bool coolant) {
  DoorGlow();
  TutorialsManager* tm = TutorialsManager::Instance();
  if (tm) {
    if (coolant) tm->gasolineFilled = false;
    SetShown(tm->HandButtonInteractionForCar, false);
  }
  // The lessons run in a fixed order, oil before coolant, each recognised by the earlier keys
  // being 1 and its own still 0. Both results are stored before FinishLidLesson, which sets that
  // key to 1; testing again afterwards would miss the lesson and its analytics.
  const bool oilLesson = !coolant && Prefs::Get(PrefKeys::Hunt_Tutorial) == 1 &&
                         Prefs::Get(PrefKeys::Quest_Tutorial) == 1 && Prefs::Get(PrefKeys::Quest_Tutorial2) == 0;
  const bool coolantLesson = coolant && Prefs::Get(PrefKeys::Hunt_Tutorial) == 1 &&
                             Prefs::Get(PrefKeys::Quest_Tutorial) == 1 && Prefs::Get(PrefKeys::Quest_Tutorial2) == 1 &&
                             Prefs::Get(PrefKeys::Quest_Tutorial3) == 0;
  if (oilLesson || coolantLesson) FinishLidLesson(coolant);
  // The lesson's pour of this fluid reports itself once per installation.
  const IntPref& once = coolant ? PrefKeys::Tutorial_Coolant_Oil : PrefKeys::Tutorial_Engine_Oil;
  if ((oilLesson || coolantLesson) && AnalyticsInitialize::Instance() && Prefs::Get(once) == 0) {
    // Written before the events and the wait, so another pour during the half second cannot report
    // again.
    Prefs::Set(once, 1);
    SendAnalyticsEvent(coolant ? "Tutorial_24_CoolantFilled" : "Tutorial_19_EngineOil_Filled");
    co_await eng::Wait(0.5f);
    SendAnalyticsEvent(coolant ? "SF_T_Collant_Filled" : "SF_T_EngineOil_Filled");
  }
  co_await eng::Wait(4.f);
}

// The engine-oil or coolant lesson is done: its key is written, the car parts the lesson had
// locked are usable again, the store's next rows open, and the hand goes to THROW for the empty can.
void RCCCarHandler::FinishLidLesson(bool coolant) {
  TutorialsManager* tm = TutorialsManager::Instance();
  if (tm) {
    SetShown(tm->weaponDropHand, true);
    tm->checkOilCompleted = true;
  }
  // Written even without a TutorialsManager, so progress is kept when there is no lesson interface
  // to update.
  Prefs::Set(coolant ? PrefKeys::Quest_Tutorial3 : PrefKeys::Quest_Tutorial2, 1);
  if (QuestsManager* quests = QuestsManager::Instance()) quests->ManuallyStartedQuest = false;
  if (tm) {
    // Besides the shared parts, this unlocks the lid of the other fluid: the water lid after oil,
    // the oil lid after coolant.
    for (const eng::Ref<eng::GameObject>* part :
         {&tm->Door, &tm->bonnet, coolant ? &tm->EngineOilLid : &tm->WaterLid, &tm->GasolinePoint}) {
      if (eng::GameObject* go = part->get()) go->tag = "Usable";
    }
    // Indexes past the end of shopBtns and empty entries are ignored, so a shorter store list does
    // no harm.
    const auto open = [tm](std::size_t i) {
      if (i < tm->shopBtns.size()) {
        if (eng::Button* b = tm->shopBtns[i].get()) b->interactable = true;
      }
    };
    if (coolant) {
      for (std::size_t i : {0u, 2u, 1u}) open(i);
      SetShown(tm->close_Btn, true);
    } else {
      open(2);
    }
  }
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(kLidLessonDoneHint);
    im->curIndex = kLidLessonDoneHint;
  }
}

void RCCCarHandler::readyForTrailmoorInstruct() {
  if (InstructionManager* im = InstructionManager::Instance()) {
    im->ShowSimpleInstrucion(0);
    im->curIndex = 0;
  }
}

std::string RCCCarHandler::CanReadOut(int pickableIndex, float litres) {
  // Rounds to the nearest litre, unlike the lid's read-out, which cuts: 1.5 litres of water reads
  // "2 / 2L" and 0.4 reads "0 / 2L".
  const std::string whole = std::to_string(static_cast<int>(std::lround(litres)));
  switch (pickableIndex) {
    case 0: return "Water\n" + whole + " / 2L";
    case 1: return "Engine Oil\n" + whole + " / 4L";
    case 2: return "Gasoline\n" + whole + " / 10L";
    default: return {};
  }
}

std::string RCCCarHandler::LidReadOut(const std::string& objectName) const {
  const CarController* c = car();
  if (!c) return {};
  // The name must match exactly, including the small "o" in "EngineoilLid" below. A level of 30
  // coolant units reads "1.5 / 2L".
  if (objectName == "WaterLid") return "Coolant\n" + OneDecimalDown(c->_currentWaterCoolent / kCoolantUnitsPerLitre) + " / 2L";
  if (objectName == "EngineoilLid") {
    return "Car Engine Oil\n" + OneDecimalDown(c->_currentEngineOil / kOilUnitsPerLitre) + " / 4L";
  }
  return {};
}
