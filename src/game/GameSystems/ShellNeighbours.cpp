#include "game/GameSystems/ShellNeighbours.h"

#include "gameplay/TZSound.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/sound/Sound.h"

namespace {

void NoNote(const char*) {}

// Placeholders of the modules still to come.
void PhViewSetViewport(const QVRect*) { PLACEHOLDER(); }
void PhViewSetAspectRatio(float) { PLACEHOLDER(); }
float PhViewGetAspectRatio() {
    PLACEHOLDER();
    return 16.0f / 9.0f;
}
QVRect PhViewGetOrthoRect() {
    PLACEHOLDER();
    return QVRect{0.0f, 0.0f, 640.0f, 512.0f};
}
void PhViewSetOrthoRect(const QVRect*) { PLACEHOLDER(); }
void PhUIToolsSetOrtho() { PLACEHOLDER(); }
void PhMaterialEnableFog(bool) { PLACEHOLDER(); }
void PhSetMatrix(const Matrix&) { PLACEHOLDER(); }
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
void PhTZSoundUpdate() { PLACEHOLDER(); }
void PhTZMusicUpdate() { PLACEHOLDER(); }
float PhTZMusicGetDuckMultiplier() {
    PLACEHOLDER();
    return 1.0f;
}
float PhTZSoundGetMasterSFXVolume() {
    PLACEHOLDER();
    return 1.0f;
}
void PhTZMusicPlay(const char*, float, float, float, int) { PLACEHOLDER(); }
void PhTZMusicStop(float) { PLACEHOLDER(); }
void PhTZMusicSetPaused(bool, bool) { PLACEHOLDER(); }
bool PhTZMusicIsPaused() {
    PLACEHOLDER();
    return false;
}
int PhTZMusicGetResumePosition() {
    PLACEHOLDER();
    return 0;
}
void PhTZSoundStopAll() { PLACEHOLDER(); }
void PhTZSoundInitModule(bool, int) { PLACEHOLDER(); }
void PhTZSoundDeinitModule() { PLACEHOLDER(); }
void PhTZMusicInit() { PLACEHOLDER(); }

}  // namespace

constexpr ShellNeighbours kShellNeighboursDefault = {
    NoNote,
    QVView_Clear,
    QVView_Push,
    QVView_Pop,
    PhViewSetViewport,
    PhViewSetAspectRatio,
    PhViewGetAspectRatio,
    QVView_SetOrtho,
    PhViewGetOrthoRect,
    PhViewSetOrthoRect,
    PhUIToolsSetOrtho,
    QVMaterial_SetMaterial,
    PhMaterialEnableFog,
    PhSetMatrix,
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
    PhTZSoundUpdate,
    PhTZMusicUpdate,
    PhTZMusicGetDuckMultiplier,
    PhTZSoundGetMasterSFXVolume,
    PhTZMusicPlay,
    PhTZMusicStop,
    PhTZMusicSetPaused,
    PhTZMusicIsPaused,
    PhTZMusicGetResumePosition,
    PhTZSoundStopAll,
    PhTZSoundInitModule,
    PhTZSoundDeinitModule,
    PhTZMusicInit,
    TZSound_ResolveSound,
    Sound_SetMasterVolume,
    Sound_Update,
};

ShellNeighbours gShellNeighbours = kShellNeighboursDefault;

void ShellPlaceholder(const char* what) {
    PLACEHOLDER();
    gShellNeighbours.Note(what);
}
