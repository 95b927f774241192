#pragma once
// The manager of effects on characters' bodies, held by the game systems.
#include "qv/core/Debug.h"

class CBFXReflect;
class CharacterBodyFXDesc;
struct QVModel;

class CharacterBodyFXManager {
public:
    // The shared body-effect description of a character type (null for a
    // null name or a full pool); DestroyDesc gives one reference back.
    static CharacterBodyFXDesc* CreateDesc(const char* name, CBFXReflect* reflect, QVModel* model) {
        (void)name, (void)reflect, (void)model;
        PLACEHOLDER();
        return nullptr;
    }
    static void DestroyDesc(CharacterBodyFXDesc* desc) {
        (void)desc;
        PLACEHOLDER();
    }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
};
