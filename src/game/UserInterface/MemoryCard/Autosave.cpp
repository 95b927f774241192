#include "game/UserInterface/MemoryCard/Autosave.h"

#include "qv/core/Debug.h"

// The save-device state machine these run on comes with the memory-card
// screens; until then autosave never has a device and so never saves.
void Autosave_InitModule() { PLACEHOLDER(); }
void Autosave_LoadResources() { PLACEHOLDER(); }
void Autosave_FreeResources() { PLACEHOLDER(); }
void Autosave_Reset() { PLACEHOLDER(); }
void Autosave_SetCard(TZMemoryCard*) { PLACEHOLDER(); }
void Autosave_SetFile(int, const TimerInfo&, bool) { PLACEHOLDER(); }
void Autosave_EnableRemovalCheck(bool) { PLACEHOLDER(); }
bool Autosave_IsWithoutSaving() {
    PLACEHOLDER();
    return false;
}
bool Autosave_IsActive() {
    PLACEHOLDER();
    return false;
}
bool Autosave_CanSave() {
    PLACEHOLDER();
    return false;
}
void Autosave_Activate(bool) { PLACEHOLDER(); }
void Autosave_Update() { PLACEHOLDER(); }
void Autosave_Draw() { PLACEHOLDER(); }
