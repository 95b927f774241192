#pragma once
// The level being played: the world's level record (World::pCurrLevel), kept
// in a base of the world so that the player records, which rank below the
// world, read it without it. The world makes itself the live one while it
// exists.
struct LevelInfo;

struct WorldLevel {
    LevelInfo* pCurrLevel = nullptr;

    // The live world's, or null while there is no world.
    static inline WorldLevel* pLive = nullptr;
};
