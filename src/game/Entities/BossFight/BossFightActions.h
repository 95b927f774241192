#pragma once
// The bosses' fights, each one composite AI action made by name from the
// actor template's extra goal: the hover boss's in OrvanDraskActions.h, the
// sword bosses' in VarkosGoals.h and NyxaGoals.h.
#include "game/Entities/BossFight/NyxaGoals.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/BossFight/VarkosGoals.h"
#include "game/Entities/Brains/AIAction.h"
