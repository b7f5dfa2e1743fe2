#pragma once
// The shop's catalogue and its purchases. The scene fills the three lists; the save file then
// replaces the weapon and camp lists (names, prices and ownership) with the saved ones.
//
// A purchase tests the stored cash, takes the player out of the car, charges the price through
// EconomyManager.AddAmount, puts the item in the hand and writes the save file at once, so a restart
// never loses something that was paid for. The not-enough-cash, full-can and repair pop-ups are here
// too. The store panel itself (opening, tabs, closing) is driven by LevelManager (LevelManagerStore.cpp).
#include <string>
#include <vector>

#include "economy/ShopItems.h"
#include "foundation/Singleton.h"
#include "platform/time/Routine.h"

class LevelManager;

class ShopManager : public Singleton<ShopManager> {
 public:
  std::vector<MaintenanceShopItem> maintenanceItems;  // by position: 0 coolant can, 1 engine-oil can, 2 gasoline
  std::vector<WeaponShopItem> weaponItems;            // by position: 0 knife, 1 blowgun, 2 crossbow, 3 shotgun, 4 rifle
  std::vector<CampShopItem> campItems;                // one camp
  eng::Ref<LevelManager> _levelManager;
  bool EngineOil = false, Coolant = false;  // tutorial latches: their green light shows once
  bool onetime = false;                     // the camp lesson's latch
  bool Camp_Opening = false;                // a bought camp is being carried to its spot
  eng::RoutineHandle _CampCo;

  // Litres in the gasoline can while its hand item has no Pickable of its own to hold them.
  float gasolineCanLitres = 0.f;

  // A can at or above this many litres is full: no more gasoline is sold into it.
  static constexpr float kGasolineCanFull = 9.5f;
  static constexpr float kGasolineCanCapacity = 10.f;

  void BuyMaintenanceItem(int _itemIndex);
  void BuyWeaponItem(int _weaponIndex);
  void BuyCampItem(int _itemIndex);
  bool IsWeaponBaughted(int _weaponIndex) const;
  bool isWeaponItemBaughted() const;
  void GetPlayerOutOfCar();

  void showPopUppanel(const std::string& _message, bool _isStore, bool _isRewarded);
  void showPopUppanelForFuelTank(const std::string& _message, bool _isStore, bool _isRewarded);
  void showPopUppanelToRepairCar(const std::string& _message, bool _isStore, bool _isRewarded);
  void OffThePopUpPanel();
  void StoreBtnPanel();
  void stop_Arrow_Co_Routine();

  void coolantInstruction();
  void EngineOilInstruct();
  void gasolineInstruction();
  void gasolineInstructionAfterTutorial();

  // The gasoline can's litres (from its hand item when it can hold them) and the store row that shows them.
  float GasolineCanLitres() const;
  void RefreshGasolineRow();

  void Start() override;

  // The guided tutorial's locks, hands and close button in the store (ShopManagerTutorial.cpp):
  // as the store opens, as the weapon and camp tabs open, and after the hunt lesson's knife.
  void StoreOpenedTutorialSteps(LevelManager& level);
  void WeaponTabTutorialSteps();
  void CampTabTutorialSteps(LevelManager& level);
  void KnifeLessonTutorialSteps();

  static void Reflect(eng::Reflector<ShopManager>& r);

 private:
  // The common cash test: the stored balance covers the price. Refusals show the pop-up.
  bool CanAfford(int price);
  void SetGasolineCanLitres(float litres);
  void HandItemStep(int position, int can, float litres, int price);
  void Save();
  eng::Routine ArrowRoutine();
};
