#pragma once
// The game systems hold the one portal and sector visibility manager.
#include "game/Props/GameSceneManager.h"
