/*
 * Switches its own object off on enabling if ShopManager exists and reports no weapon.
 */
#include "economy/WeaponsButtonGate.h"

#include "economy/ShopManager.h"
#include "platform/scene/GameObject.h"

void WeaponsButtonGate::OnEnable() {
  ShopManager* shop = ShopManager::Instance();
  if (shop && !shop->isWeaponItemBaughted()) gameObject().SetActive(false);
}
