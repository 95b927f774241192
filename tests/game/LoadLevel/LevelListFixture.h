#pragma once
// The game's own level list (the game systems' `worldInfo`) read from text,
// for tests of the level switches and the world's level ids.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "game/GameSystems/GameSystems.h"

inline void LoadGameLevelList(const std::string& text) {
    WorldInfo& world = gameSystems.worldInfo;
    world.Deinit();
    std::vector<uint8_t> image;
    std::string err;
    ASSERT_TRUE(Ini_Compile(text, "levels.ini", &image, &err)) << err;
    void* copy = malloc(image.size());
    memcpy(copy, image.data(), image.size());
    memset(&world.levelsIni, 0, sizeof world.levelsIni);
    ASSERT_EQ(world.levelsIni.InitFromImage("levels.ini", copy, (int)image.size(), 0, nullptr), 1);
    world.ParseOpenLevelsIni();
}
