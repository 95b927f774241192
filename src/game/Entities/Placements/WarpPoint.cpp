/*
 * Reads a warp point's name and matrix and keeps the object in the shared warps table while it is
 * loaded. Init sets defaults, LoadLine fills them in, and LoadDone takes the first empty slot.
 * Deinit empties that slot, so a later warp point can use it.
 */
#include "game/Entities/Placements/WarpPoint.h"

#include "platform/OS.h"

#include <cstring>

void WarpPoint::Init() {
    GameEntity::Init();
    name[0] = '\0';
    warpPos = Matrix::identity;
}

// Listed once its lines are read, so that a refusal names its id.
void WarpPoint::LoadDone() {
    GameEntity::LoadDone();
    for (WarpPoint*& w : warps)
        if (!w) {
            w = this;
            OSReport("WarpPoint: %d \"%s\" listed at (%g, %g, %g)\n", LogID(), name, warpPos.m[3][0], warpPos.m[3][1],
                     warpPos.m[3][2]);
            return;
        }
    OSReport("WarpPoint: warp point %d not listed: the level has more than %d\n", LogID(), kMaxWarps);
}

void WarpPoint::Deinit() {
    GameEntity::Deinit();
    for (WarpPoint*& w : warps)
        if (w == this) w = nullptr;
}

int WarpPoint::LoadLine(QVIniLine* line) {
    const int done = GameEntity::LoadLine(line);
    if (!line) return done;
    if (line->IsField("pName") && line->dataCount > 0) {
        // The name is the text after the unique id when the line gives both.
        const char* text = line->GetString(line->dataCount > 1 ? 1 : 0);
        if (!text) return done;
        if (strlen(text) > (size_t)kNameLength)
            OSReport("WarpPoint: warp point %d: name \"%s\" cut to %d characters\n", LogID(), text, kNameLength);
        strncpy(name, text, kNameLength);
        // strncpy writes no terminator when the text has 31 characters or more.
        name[kNameLength] = '\0';
        return 1;
    }
    if (line->IsField("worldMatrix")) {
        // Values fill the matrix row by row, so values 12 to 14 land in m[3][0] to m[3][2], the
        // position LoadDone prints. A short line leaves the remaining cells as they were.
        for (int i = 0; i < 16 && i < line->dataCount; i++) warpPos.m[i / 4][i % 4] = line->GetFloat(i);
        return 1;
    }
    return done;
}
