#pragma once
#include "qv/math/QVRect.h"
// What the game shell needs of its neighbours: the view and immediate
// drawing, fonts, the screen wipe and message box, the gameplay-sound facade
// (TZSound_*, TZMusic_*), and the managers that the GameSystems aggregate
// holds for later subsystems.
//
// Calls go through one table, `gShellNeighbours`: entries of modules that
// exist point at their functions (the view, drawing and sound do), the others
// at placeholders that do the least. When a module lands, its entries point at its real functions (named
// beside each entry) and its placeholders here go. Tests put recorders in the
// table and read the trace of placeholder calls through `Note`.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"
#include "game/GameSystems/ShellPlaceholder.h"
#include "game/Managers/SoundManager.h"
#include "gameplay/QVSound.h"
#include "game/Messages/GameMessages.h"
#include "game/AI/NodeGraphManager.h"
#include "game/AI/TeamManager.h"
#include "game/Properties/Properties.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/Camera/CameraManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/GameSystems/GameFlow.h"
#include "game/Managers/VibrationManager.h"
#include "game/Script/GameScript.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"

struct QVMaterial;
struct QVFont;


struct ShellNeighbours {
    // --- trace of placeholder calls (start-up and shut-down order); nothing by default
    void (*Note)(const char* what);
    // --- views
    void (*ViewClear)(int flags, const QVVector4& colour, float depth, unsigned int stencil);  // QVView_Clear
    void (*ViewPush)();                                        // QVView_Push
    void (*ViewPop)();                                         // QVView_Pop
    void (*ViewSetViewport)(const QVRect* rect);               // QVView_SetViewport (null: full screen)
    void (*ViewSetAspectRatio)(float aspect);                  // QVView_SetAspectRatio
    float (*ViewGetAspectRatio)();                             // QVView_GetAspectRatio
    void (*ViewSetOrtho)(const QVRect* rect);                  // QVView_SetOrtho
    QVRect (*ViewGetOrthoRect)();                              // QVView_GetOrthoRect
    void (*ViewSetOrthoRect)(const QVRect* rect);              // QVView_SetOrthoRect
    void (*UIToolsSetOrtho)();                                 // UITools_SetOrtho
    // --- immediate drawing
    void (*SetMaterial)(QVMaterial* material);                 // QVMaterial_SetMaterial
    void (*MaterialEnableFog)(bool on);                        // QVMaterial_EnableFog
    void (*SetMatrix)(const Matrix& m);                        // QVSetMatrix
    void (*Primitive)(int type, int flags);                    // QVPrimitive
    void (*Begin)(int vertices);                               // QVBegin
    void (*SetColorV)(const QVVector4& colour);                // QVSetColorV
    void (*SetTexCoord1F)(float u, float v);                   // QVSetTexCoord1F
    void (*SetPositionF)(float x, float y, float z);           // QVSetPositionF
    void (*End)();                                             // QVEnd
    void (*EndPrimitive)();                                    // QVEndPrimitive
    // --- fonts
    QVFont* (*FontFind)(const char* name);                     // QVFont::Find
    void (*FontDrawString)(QVFont* font, const char* text, float x, float y, Matrix* m, int justify,
                           unsigned int colour, float sx, float sy, bool last);  // QVFont::DrawString
    void (*FontDrawString2dWrapped)(QVFont* font, const char* text, float x, float y, float width, float height,
                                    float scale, int justify, unsigned int colour);  // QVFont::DrawString2dWrapped
    // --- effects and messages of the user interface
    void (*ScreenWipeUpdate)();                                // ScreenWipeFX::Update
    void (*ScreenWipeDraw)();                                  // ScreenWipeFX::Draw
    void (*ErrorMessageDraw)(const char* text);                // ErrorMessage_Draw
    // --- gameplay-sound facade
    void (*TZSoundUpdate)();                                   // TZSound_Update
    void (*TZMusicUpdate)();                                   // TZMusic_Update
    float (*TZMusicGetDuckMultiplier)();                       // TZMusic_GetDuckMultiplier
    float (*TZSoundGetMasterSFXVolume)();                      // TZSound_GetMasterSFXVolume
    void (*TZMusicPlay)(const char* file, float volume, float fadeIn, float fadeOutPrevious,
                        int startPosition);                    // TZMusic_Play
    void (*TZMusicStop)(float fadeTime);                       // TZMusic_Stop
    void (*TZMusicSetPaused)(bool paused, bool all);           // TZMusic_SetPaused
    bool (*TZMusicIsPaused)();                                 // TZMusic_IsPaused
    int (*TZMusicGetResumePosition)();                         // TZMusic_GetResumePosition
    void (*TZSoundStopAll)();                                  // TZSound_StopAll
    void (*TZSoundInitModule)(bool, int);                      // TZSound_InitModule
    void (*TZSoundDeinitModule)();                             // TZSound_DeinitModule
    void (*TZMusicInit)();                                     // TZMusic_Init
    int (*TZSoundResolveSound)(const char* name, int* out);    // TZSound_ResolveSound
    void (*SoundSetMasterVolume)(const float* sfx, const float* dialogue, const float* music);  // Sound_SetMasterVolume
    void (*SoundUpdate)();                                     // Sound_Update
};

extern ShellNeighbours gShellNeighbours;
// The table as the program starts with it (tests put it back after a stand-in).
extern const ShellNeighbours kShellNeighboursDefault;

SHELL_SINGLE_MANAGER(ActionPointManager)
SHELL_SINGLE_MANAGER(WaterVolumeManager)
SHELL_SINGLE_MANAGER(NQScreenEffectManager)
SHELL_SINGLE_MANAGER(ShapedTrailFXManager)
SHELL_MANAGER(ForceCollectableFX)
SHELL_MANAGER(ElectricityFX)
SHELL_SINGLE_MANAGER(DecalFX)
SHELL_SINGLE_MANAGER(WeaponTrailPool)
SHELL_SINGLE_MANAGER(ScorchTrailPool)
SHELL_MANAGER(CharacterBodyFXManager)
SHELL_MANAGER(CoverRegionManager)
SHELL_MANAGER(ProgressCheckPointManager)
SHELL_MANAGER(Cheats)
SHELL_MANAGER(UIEffects)
SHELL_SINGLE_MANAGER(LineManager)
SHELL_MANAGER(PhrasePlayer)

SHELL_HEAP_MANAGER(JumpSplineManager)
SHELL_HEAP_MANAGER(GameSceneManager)
SHELL_HEAP_MANAGER(RespawnRegionManager)
SHELL_HEAP_MANAGER(DynamicCollisionQuadManager)

class BasicCamera;
class TZDropShadow;
