/*
 * Supplies the function table through which the shell reaches its neighbours. The default table
 * mixes engine functions, thin adapters and placeholders, and a writable copy of it is what
 * callers use. ShellPlaceholder reports through that copy, so replacing its Note entry is enough
 * to collect the trace.
 */
#include "game/GameSystems/ShellNeighbours.h"

#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/sound/Sound.h"

namespace {

// Fills the Note entry, so ShellPlaceholder can call it without a null test.
void NoNote(const char*) {}

// Engine functions adapted to the table's signatures.
QVRect EngViewGetOrthoRect() { return *QVView_GetOrthoRect(); }
void EngMaterialEnableFog(bool on) { QVMaterial_EnableFog(on); }

// Placeholders of the modules still to come (the widget framework, fonts, the
// screen wipe and the error message box).
void PhUIToolsSetOrtho() { PLACEHOLDER(); }
// Fonts looked up through the default table are null; the string placeholders below ignore the
// pointer.
QVFont* PhFontFind(const char*) {
    PLACEHOLDER();
    return nullptr;
}
void PhFontDrawString(QVFont*, const char*, float, float, Matrix*, int, unsigned int, float, float, bool) {
    PLACEHOLDER();
}
void PhFontDrawString2dWrapped(QVFont*, const char*, float, float, float, float, float, int, unsigned int) {
    PLACEHOLDER();
}
void PhScreenWipeUpdate() { PLACEHOLDER(); }
void PhScreenWipeDraw() { PLACEHOLDER(); }
void PhErrorMessageDraw(const char*) { PLACEHOLDER(); }

}  // namespace

// The entries are matched to the struct's fields by position. Neighbours such as TZSound_Update
// and TZMusic_Update share a signature, so swapping them would still compile; add or move an entry
// in both places together.
constexpr ShellNeighbours kShellNeighboursDefault = {
    NoNote,
    QVView_Clear,
    QVView_Push,
    QVView_Pop,
    QVView_SetViewport,
    QVView_SetAspectRatio,
    QVView_GetAspectRatio,
    QVView_SetOrtho,
    EngViewGetOrthoRect,
    QVView_SetOrthoRect,
    PhUIToolsSetOrtho,
    QVMaterial_SetMaterial,
    EngMaterialEnableFog,
    QVSetMatrix,
    QVPrimitive,
    QVBegin,
    QVSetColorV,
    QVSetTexCoord1F,
    QVSetPositionF,
    QVEnd,
    QVEndPrimitive,
    PhFontFind,
    PhFontDrawString,
    PhFontDrawString2dWrapped,
    PhScreenWipeUpdate,
    PhScreenWipeDraw,
    PhErrorMessageDraw,
    TZSound_Update,
    TZMusic_Update,
    TZMusic_GetDuckMultiplier,
    TZSound_GetMasterSFXVolume,
    TZMusic_Play,
    TZMusic_Stop,
    TZMusic_SetPaused,
    TZMusic_IsPaused,
    TZMusic_GetResumePosition,
    TZSound_StopAll,
    TZSound_InitModule,
    TZSound_DeinitModule,
    TZMusic_Init,
    TZSound_ResolveSound,
    Sound_SetMasterVolume,
    Sound_Update,
};

// Copied from a constant, so the table is filled before any constructor of a global object runs
// and may call ShellPlaceholder.
ShellNeighbours gShellNeighbours = kShellNeighboursDefault;

void ShellPlaceholder(const char* what) {
    PLACEHOLDER();
    gShellNeighbours.Note(what);
}
