#include "game/UserInterface/MemoryCard/Autosave.h"

#include "qv/core/Debug.h"

void Autosave_LoadResources() { PLACEHOLDER(); }
void Autosave_FreeResources() { PLACEHOLDER(); }
void Autosave_Update() { PLACEHOLDER(); }
void Autosave_Draw() { PLACEHOLDER(); }
bool Autosave_IsActive() {
    PLACEHOLDER();
    return false;
}
