/*
 * Keeps live collision records packed at the front of a fixed table and runs the per-frame
 * collision and physics step over them. Each record stores its own index, so a removal fills the
 * hole with the last record instead of shifting the rest. The frame walks the table twice around
 * the physics collision pass, and the walk tolerates removals made by the records themselves. When
 * the table is full, a report grouped by chunk goes to a file and to a string kept in memory.
 */
#include "game/QVPhysics/CollisionManager.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/QVPhysics/QVPhysicsReport.h"
#include "game/GameInfo/WorldInfo.h"
#include "qv/file/File.h"
#include "qv/core/FrameGlobals.h"

void CollisionManager::Init() {
    numCollisionData = 0;
    QVPhysics_InitModule();
    // A refresh period of 1/60 gives a limit of 1/30 per step.
    QVPhysics_SetMaxODETimeStep(2.0f * gDisplay.refreshPeriod);
}

void CollisionManager::Deinit() { QVPhysics_DeinitModule(); }

CollisionData* CollisionManager::Add() {
    // The table owns what it hands out until Remove deletes it. Callers must handle null.
    if (numCollisionData >= kMaxCollisionData) {
        DumpCollisionDataUsage();
        return nullptr;
    }
    CollisionData* d = QV_NEW CollisionData;
    d->position = numCollisionData;
    pCollisionDataList[numCollisionData++] = d;
    return d;
}

void CollisionManager::Remove(CollisionData* data) {
    if (!data) return;
    const int at = data->position;
    // The slot must still point back at this record, so one that is not in the table is left
    // alone.
    if (at < 0 || at >= numCollisionData || pCollisionDataList[at] != data) return;
    // If the record is itself the last one, it is written onto its own slot, which is then
    // cleared.
    CollisionData* last = pCollisionDataList[numCollisionData - 1];
    pCollisionDataList[at] = last;
    last->position = at;
    pCollisionDataList[--numCollisionData] = nullptr;
    if (at < passLowWater) passLowWater = at;
    data->physInfo.Deinit();
    delete data;
}

// A record is visited once per pass (its stamp says so). A removal moves the
// last record into the hole; when the hole lies behind the cursor the walk
// goes back to it, so the moved record is not skipped.
template <class Fn>
void CollisionManager::Pass(Fn fn) {
    const unsigned int stamp = ++passStamp;
    int i = 0;
    while (i < numCollisionData) {
        CollisionData* d = pCollisionDataList[i];
        if (d->passStamp == stamp) {
            i++;
            continue;
        }
        d->passStamp = stamp;
        // Reset before each call, so that removals made by this call alone can move the cursor.
        passLowWater = INT_MAX;
        fn(d);
        // With the cursor at 5 of 10 records, removing index 2 moves record 9 there and the walk
        // resumes at 2; stamped records are stepped over. If the record removed itself, the cursor
        // stays put and meets its replacement.
        if (passLowWater < i) i = passLowWater;
    }
    passLowWater = INT_MAX;
}

void CollisionManager::Update() {
    Pass([](CollisionData* d) {
        // Cleared before the early return, so records without physics data lose the flag too.
        d->flags &= ~CDF_ZoneMaskDecided;
        if (!d->PhysicsData) return;
        d->collisionRecord.Reset();
        if (d->pColObj) d->UpdateSweepDistance();
    });
    QVPhysics_UpdateCollisions();
    Pass([](CollisionData* d) { d->Update(); });
    QVPhysics_UpdatePositions();
}

// ---------------------------------------------------------------------------
// The usage dump.

namespace {

// Emptied at the start of each dump. The pointer from GetLastDump holds only until the string next
// changes.
std::string sLastDump;


}  // namespace

const char* CollisionManager::GetLastDump() { return sLastDump.c_str(); }

void CollisionManager::WriteDumpLine(int file, const char* text) {
    QVPhysicsReportWriter{file, &sLastDump}.Line("%s", text);
}

void CollisionManager::DumpCollisionDataUsage() {
    sLastDump.clear();
    QVPhysicsReportWriter f{File_Open(File_FileServerOutputFilename("CollisionDataUsedOutput.txt"), FILE_MODE_WRITE),
                            &sLastDump};
    f.Repeat(' ', 50);
    f.Repeat('=', 50);
    f.Line("DumpCollisionDataUsageCalled: %d used CollisionDatas", numCollisionData);
    f.Repeat('=', 50);
    f.Repeat(' ', 50);
    struct Chunk {
        ChunkInfo* info;
        int count;
    };
    Chunk chunks[256];
    int nChunks = 0, total = 0;
    for (int i = 0; i < kMaxCollisionData; i++) {
        CollisionData* d = i < numCollisionData ? pCollisionDataList[i] : nullptr;
        if (!d || !(d->flags & CDF_Initialised)) continue;
        // Counted before the chunk lookup, so the total includes records whose chunk finds no room
        // in the 256 entries below.
        total++;
        ChunkInfo* info = d->GetChunkInfo();
        int c = 0;
        while (c < nChunks && chunks[c].info != info) c++;
        if (c == nChunks) {
            if (nChunks == 256) continue;
            chunks[nChunks++] = {info, 0};
        }
        chunks[c].count++;
    }
    f.Line("Total used collisionData structures: %d", total);
    f.Repeat(' ', 50);
    f.Line("Chunk CollisionData Count Summary");
    f.Repeat('=', 33);
    f.Repeat(' ', 33);
    f.Line("     Number of chunks with collisionData: %d", nChunks);
    f.Repeat(' ', 21);
    for (int c = 0; c < nChunks; c++) {
        if (chunks[c].info)
            f.Line("     chunk #%d: %s has %d collisionData structures", c, chunks[c].info->pName, chunks[c].count);
        else
            f.Line("     chunk #%d: NULL has %d collisionData structures", c, chunks[c].count);
    }
    f.Repeat('=', 33);
    f.Repeat(' ', 33);
    f.Line("Chunk CollisionData Count Details");
    f.Repeat('=', 33);
    f.Repeat(' ', 33);
    for (int c = 0; c < nChunks; c++) {
        if (chunks[c].info)
            f.Line("     Chunk #%d: %s has %d CollisionData structures", c, chunks[c].info->pName, chunks[c].count);
        else
            f.Line("     Chunk #%d: NULL has %d CollisionData structures", c, chunks[c].count);
        f.Line("     =================================");
        for (int i = 0; i < numCollisionData; i++) {
            CollisionData* d = pCollisionDataList[i];
            // Details are found by walking the table again for each chunk; a null chunk is a group
            // of its own.
            if (d && (d->flags & CDF_Initialised) && d->GetChunkInfo() == chunks[c].info) d->DumpDetails(f.file);
        }
        f.Line("     =================================");
        f.Repeat(' ', 33);
    }
    if (f.file >= 0) File_Close(f.file);
}
