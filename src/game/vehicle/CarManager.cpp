#include "vehicle/CarManager.h"
