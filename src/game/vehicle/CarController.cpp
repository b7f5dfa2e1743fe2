#include "vehicle/CarController.h"
