#pragma once
// Levels as the player records number them: level id n is entry n + 3 of the
// level list (the first three entries are not levels of the game's progress).
struct LevelInfo;

// The level with that id, or null outside the list (or without a level list).
LevelInfo* PlayerLevels_Get(int id);
// The id of the first level of that name (ignoring case), or -1.
int PlayerLevels_IDFromName(const char* name);
const char* PlayerLevels_Name(const LevelInfo* level);
// The level being played (the world's current level), or null.
LevelInfo* PlayerLevels_Current();
