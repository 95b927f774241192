// The game's own lists on the disc: the input is a compiled ini placed as
// both "levels.ini.bni" and "music.ini.bni", then read as the game set-up
// reads them (level list with its lookups, music tracks with a few plays).
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "qv/core/FrameGlobals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv",
                         {Fuzz_File("levels.ini.bni", data, size), Fuzz_File("music.ini.bni", data, size)})) {
        WorldInfo* world = new WorldInfo;
        memset((void*)world, 0, sizeof *world);
        world->ParseLevelsIni();
        for (int i = 0; i < world->levelInfoCount; i++) {
            LevelInfo* level = &world->pLevelInfo[i];
            world->GetLevel(level->pName);
            for (int c = 0; c < level->primaryChunkCount; c++) world->GetChunk(level->pPrimaryChunks[c], level);
        }
        for (int i = 0; i < world->chunkInfoCount; i++) world->GetChunk(world->pChunkInfo[i].pName, nullptr);
        world->Deinit();
        delete world;

        Music_Init();
        gUpdateTimeDelta = 0.5f;
        // The first tracks by name, each over the one before, with a few
        // frames for stings and fades.
        for (int i = 0; i < Music_GetTrackCount() && i < 8; i++) {
            Music_Play(Music_GetTrack(i)->pTrackName, (i & 1) != 0);
            for (int f = 0; f < 4; f++) Music_Update();
        }
        Music_Stop(-1.0f);
        for (int f = 0; f < 8; f++) Music_Update();
        Music_Deinit();
    }
    Fuzz_DiscEnd();
    return 0;
}
