#pragma once
// The hitch-hiker stops belong to the lift; the chunks only list them.
#include "lift/Bus_Candidates_List.h"
