#pragma once
// Warp points: a named world matrix placed in the level, listed in a small
// table (8 at most) while loaded, where scripts and cutscenes find places to
// move the players to.
#include "game/Entities/Core/GameEntity.h"

class WarpPoint : public GameEntity {
public:
    static constexpr int kMaxWarps = 8;
    static constexpr int kNameLength = 31;
    static inline WarpPoint* warps[kMaxWarps] = {};

    char name[kNameLength + 1] = {};
    Matrix warpPos = Matrix::identity;

    void Init() override;
    // Lists the warp point (the ninth is refused with a message naming it).
    void LoadDone() override;
    void Deinit() override;
    // "pName" (cut to 31 characters, with a message) and "worldMatrix".
    int LoadLine(QVIniLine* line) override;
    virtual const char* GetName() { return name; }
};
