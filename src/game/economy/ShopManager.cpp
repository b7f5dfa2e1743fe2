#include "economy/ShopManager.h"
