#pragma once
#include "qv/math/QVRect.h"
// What the game shell needs of modules that are not built yet: the view and
// immediate drawing beyond their first calls, fonts, the screen wipe and
// message box, the gameplay-sound facade (TZSound_*, TZMusic_*), and the
// managers that the GameSystems aggregate holds for later subsystems.
//
// Calls go through one table, `gShellNeighbours`: entries of modules that
// exist point at their functions, the others at placeholders that do the
// least. When a module lands, its entries point at its real functions (named
// beside each entry) and its placeholders here go. Tests put recorders in the
// table and read the trace of placeholder calls through `Note`.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"
#include <type_traits>

#include "game/GameSystems/Singleton.h"
#include "game/Managers/SoundManager.h"
#include "gameplay/QVSound.h"
#include "game/Messages/GameMessages.h"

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

// A call into a module not built yet, made only for its place in an order:
// does nothing and notes its name in the trace.
void ShellPlaceholder(const char* what);

// Registers a placeholder manager that is its class's single instance.
template <class T>
void ShellRegisterSingle(T* self) {
    if constexpr (std::is_base_of_v<Singleton<T>, T>) Singleton<T>::pInstance = self;
}

// Placeholder managers of later subsystems: each notes its construction,
// destruction, Init and Deinit so that the aggregate's order can be seen.
#define SHELL_MANAGER_BODY(T)                                \
public:                                                      \
    T() { ShellRegisterSingle(this); ShellPlaceholder(#T "()"); } \
    ~T() { ShellPlaceholder("~" #T "()"); }                  \
    void Init() { ShellPlaceholder(#T "::Init"); }           \
    void Deinit() { ShellPlaceholder(#T "::Deinit"); }       \
    void Update() { PLACEHOLDER(); }                         \
    void Draw() { PLACEHOLDER(); }

// A manager registered as its class's single instance.
#define SHELL_SINGLE_MANAGER(T) \
    class T : public Singleton<T> { SHELL_MANAGER_BODY(T) };
// A manager with its own constructor.
#define SHELL_MANAGER(T) \
    class T { SHELL_MANAGER_BODY(T) };
// A manager created on the current heap by GameSystems::Init.
#define SHELL_HEAP_MANAGER(T) \
    class T : public QVHeapObject, public Singleton<T> { SHELL_MANAGER_BODY(T) };

SHELL_SINGLE_MANAGER(ActionPointManager)
SHELL_SINGLE_MANAGER(CoverPointManager)
SHELL_SINGLE_MANAGER(WaterVolumeManager)
SHELL_SINGLE_MANAGER(NQScreenEffectManager)
SHELL_MANAGER(VibrationManager)
SHELL_SINGLE_MANAGER(PropertySystem)
SHELL_SINGLE_MANAGER(ShapedTrailFXManager)
SHELL_MANAGER(ForceCollectableFX)
SHELL_SINGLE_MANAGER(VISFXManager)
SHELL_MANAGER(ElectricityFX)
SHELL_SINGLE_MANAGER(DecalFX)
SHELL_SINGLE_MANAGER(WeaponTrailPool)
SHELL_SINGLE_MANAGER(ScorchTrailPool)
SHELL_MANAGER(CharacterBodyFXManager)
SHELL_MANAGER(CoverRegionManager)
SHELL_MANAGER(ProgressCheckPointManager)
SHELL_SINGLE_MANAGER(TargetFrustumManager)
SHELL_SINGLE_MANAGER(PlayerManager)
SHELL_MANAGER(TeamManager)
SHELL_SINGLE_MANAGER(NodeGraphManager)
SHELL_MANAGER(ChunkManager)
SHELL_MANAGER(Cheats)
SHELL_MANAGER(ScreenWipeFX)
SHELL_MANAGER(UIEffects)
SHELL_SINGLE_MANAGER(LineManager)
SHELL_MANAGER(BanterSystem)
SHELL_MANAGER(CameraManager)
SHELL_MANAGER(PhrasePlayer)
SHELL_MANAGER(InstantChallengeManager)
SHELL_MANAGER(CollisionManager)
SHELL_SINGLE_MANAGER(CreditsLayer)

SHELL_HEAP_MANAGER(PZHud)
SHELL_HEAP_MANAGER(ScriptManager)
SHELL_HEAP_MANAGER(GameScript)
SHELL_HEAP_MANAGER(JumpSplineManager)
SHELL_HEAP_MANAGER(GameSceneManager)
SHELL_HEAP_MANAGER(RespawnRegionManager)
SHELL_HEAP_MANAGER(DynamicCollisionQuadManager)
SHELL_HEAP_MANAGER(World)

class BasicCamera;
class TZDropShadow;
