// Engine module start-up and shut-down, the frame loop, one update and one
// draw.
#include "qv/system/System.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/GX.h"
#include "platform/KPAD.h"
#include "platform/MEM.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/collision/QVCollision.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"
#include "qv/core/QVString.h"
#include "qv/core/Debug.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/input/QVInput.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVDOF.h"
#include "qv/render/QVDynamicBones.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVMetadata.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVRenderBatch.h"
#include "qv/render/QVShadow.h"
#include "qv/render/QVShape.h"
#include "qv/render/QVView.h"
#include "qv/render/QVVisibilityTest.h"
#include "qv/render/SoftBody.h"
#include "qv/render/Texture.h"
#include "qv/system/DiscErr.h"
#include "qv/system/Display.h"
#include "qv/system/QVDefaultsFile.h"
#include "qv/video/Video.h"

bool initialisationComplete = false;
OSThread* pMainThread = nullptr;
// Set by the disc watch during a disc error. While it is true, System_IdleFunction keeps looping
// inside the main thread's wait, and that is what holds the game still.
bool bMainThreadSuspended = false;
// The disc watch can run before sound has started, so it tests this flag before it pauses or
// resumes voices.
bool soundInitialised = false;
bool inputInitialised = false;
bool resetSoundDeinit = false;
bool bVibrationEnabled = false;
// Tracks the HOME button menu for the frame timing: 0 while it is open, 1 for the first update
// after it closes, -1 otherwise.
int exitedHbmMenu = -1;
int g_performanceBarMode = 1;
// The game's hooks. Each one is tested before its call, so a null entry is simply skipped.
SystemGameEntries gSystemGame = {};

QVHeap gMem2Heap;
QVHeap gMainHeap;

namespace {

const u32 kIdleStackSize = 16384;
u8 sIdleStack[kIdleStackSize];
// The module's own state.
struct SystemState {
    QVFont* debugFont = nullptr;
    int languagePackage = 0;
    std::vector<std::string> started;
    OSTime lastTime = 0;  // system time of the previous update; 0 before the first
    int menuFrames = 0;   // frames shown while the HOME button menu held the game still
};
SystemState sSystem;

// Called after a module's start has returned, so if start-up stops, the last reported name is the
// last step that finished.
void Started(const char* module) {
    sSystem.started.push_back(module);
    OSReport("System: started %s\n", module);
}

}  // namespace

int System_GetStartedModuleCount() { return (int)sSystem.started.size(); }
// Gives null for an index out of range. The pointer belongs to the list and holds only until the
// list is next changed.
const char* System_GetStartedModule(int i) {
    return i >= 0 && i < (int)sSystem.started.size() ? sSystem.started[i].c_str() : nullptr;
}

// Joins the arguments after the program name with single spaces. One that does not fit is left out
// whole, but later, shorter ones are still tried. With size 8 and "abc", "defgh", "xy", the second
// would need 3 + 6 + 1 = 10 bytes, so the result is "abc xy" and false.
bool System_JoinCommandLine(int argc, char** argv, char* out, int size) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    int used = 0;
    bool all = true;
    for (int i = 1; i < argc; i++) {
        if (!argv[i]) continue;
        int len = (int)strlen(argv[i]);
        int need = len + (used ? 1 : 0);
        // The extra 1 keeps room for the closing zero.
        if (used + need + 1 > size) {
            all = false;
            continue;
        }
        if (used) out[used++] = ' ';
        memcpy(out + used, argv[i], (size_t)len);
        used += len;
        out[used] = 0;
    }
    return all;
}

// Starts the engine in a fixed order: heaps before the modules that allocate, archives before the
// settings file, and the settings file before the modules whose limits it holds. A new module
// belongs after everything it uses.
void System_InitModule(void*, char* commandLine) {
    sSystem.started.clear();
    // The stack grows downwards, so the end of the array is passed as its start.
    OSSetIdleFunction(System_IdleFunction, nullptr, sIdleStack + kIdleStackSize, kIdleStackSize);
    Started("idle function");
    memset(&gRenderState, 0, sizeof gRenderState);
    gRenderState.words[6] = (s32)-1;
    // The game's hook runs before the heaps are sized, so a value it gives to heap.maxTempAllocs
    // takes effect below.
    if (gSystemGame.InitSystem) gSystemGame.InitSystem();
    Started("engine defaults");
    QVHeap::InitModule();
    Started("QVHeap");
    QVMemoryCard_InitModule();
    Started("memory card");
    if (commandLine) {
        System_InitCommandLineArgs(commandLine);
        Started("command line");
    }

    int mem2Size = (int)MEMGetAllocatableSizeForExpHeapEx(MEMHostArena(2), 4);
    int mem1Size = (int)MEMGetAllocatableSizeForExpHeapEx(MEMHostArena(1), 4);
    const int maxTempAllocs = gQVDefaults.heap.maxTempAllocs;
    // The heap is made smaller than the free space by one TMemBlock per temporary allocation plus
    // 256 bytes.
    gMem2Heap.Init(mem2Size - ((int)sizeof(TMemBlock) * maxTempAllocs + 256), maxTempAllocs, "MainHeapMem2",
                   nullptr, true);
    gMainHeap.Init(mem1Size, 0, "Main", nullptr, false);
    gMainHeap.Push();
    gMainHeap.pPartnerHeap = &gMem2Heap;
    Started("heaps");

    // The allocator is registered before KPADInit, because the remote library it brings up takes
    // its memory from there.
    WPADRegisterAllocator(WPadAllocator, WPadFree);
    KPADInit();
    KPADReset();
    Started("remotes");
    Debug_InitModule();
    Started("debug");
    QVInput_InitModule();
    inputInitialised = true;
    Started("input");
    File_InitModule();
    Started("file");
    QVArchive_InitModule();
    // The game disc holds these four; without one of them the game cannot be
    // what it was asked to be, and the run's exit says so.
    for (const char* archive : {"Lang_WI.rkv", "Media_WI.rkv", "Bpkdata_WI.rkv", "Data_WI.rkv"})
        if (!QVArchive_RegisterArchive(archive, false)) {
            // Start-up goes on after a missing archive, so every missing one is reported and the
            // failure is kept for the exit.
            OSReport("System: the disc's archive %s is missing or damaged\n", archive);
            fprintf(stderr, "System: the disc's archive %s is missing or damaged\n", archive);
            Host_SetRunFailure(HOST_EXIT_DISC, "the disc is missing or damaged");
        }
    Started("archives");
    QVPackage_InitModule();
    Started("packages");
    HBMHelper_InitRSOModule(false);
    Started("home-button module");
    // Read as soon as the archives and packages are up. Heaps, debug and input have already
    // started, so their start did not see the file's values.
    System_InitDefaultsFromFile();
    Started("engine settings");
    QVFont::InitModule();
    Started("fonts");
    QVView_InitModule();
    Started("views");
    Texture::InitModule();
    Started("textures");
    QVMaterial_InitModule();
    Started("materials");
    QVModel_InitModule();
    Started("models");
    Animation_InitModule();
    Started("animation");
    QVAnimScript_InitModule();
    Started("animation scripts");
    Translation_InitModule();
    Started("translation");
    // Only these five languages are kept; with any other default, such as Dutch, the system
    // package and the text are English.
    TranslationLanguage language = Translation_GetDefaultLanguage();
    if (language != LANGUAGE_ENGLISH && language != LANGUAGE_FRENCH && language != LANGUAGE_SPANISH &&
        language != LANGUAGE_GERMAN && language != LANGUAGE_ITALIAN)
        language = LANGUAGE_ENGLISH;
    sSystem.languagePackage = QVPackage_QLoad(Str_Printf("System_%s", Translation_GetLanguageCode(language)), 0);
    // A package the queue refused (handle 0) is not waited for.
    while (sSystem.languagePackage > 0 && !QVPackage_QIsLoaded(sSystem.languagePackage, nullptr, nullptr))
        QVPackage_Update();
    Translation_SetLanguage(language);
    Started("language");
    QVCollision_InitModule();
    Started("collision");
    Sound_InitModule();
    // Set only after the start has returned, since other code takes it as leave to call the sound
    // module.
    soundInitialised = true;
    Started("sound");
    QVVisibilityTest_InitModule();
    Started("visibility tests");
    Video_InitModule();
    Started("video");
    gFrameCounter = 0;
    sSystem.menuFrames = 0;
    gDrawCounter = 0;
    sSystem.debugFont = QVFont::Create("CourierNew20");
    Debug_SetFont(sSystem.debugFont);
    Started("debug font");
    QVShape_Init();
    Started("shapes");
    QVShadow_InitModule();
    Started("shadows");
    QVGrass_InitModule();
    Started("grass");
    OmniLight_InitModule();
    Started("omni lights");
    SoftBody_Init();
    Started("soft bodies");
    gDynamicBones.Init();
    Started("dynamic bones");
    gClothManager.Init();
    Started("cloth");
    QVMetadata_InitModule();
    Started("metadata");
    bVibrationEnabled = WPADIsMotorEnabled() != FALSE;
    HBMHelper_Init();
    Started("home-button menu");
    if (gQVDefaults.qvDepthOfField.enabled) {
        QVDOF_InitModule();
        Started("depth of field");
    }
    // The language package is held through the rest of start-up and released only here; a refused
    // one has nothing to free.
    if (sSystem.languagePackage > 0) QVPackage_QFree(sSystem.languagePackage);
    sSystem.languagePackage = 0;
}

// Shuts the modules down. The sound and input flags are cleared on the way, so later code that
// tests them leaves those modules alone.
void System_DeinitModule() {
    if (gQVDefaults.qvDepthOfField.enabled) QVDOF_DeinitModule();
    HBMHelper_Deinit();
    QVMetadata_DeinitModule();
    gClothManager.Deinit();
    gDynamicBones.Deinit();
    SoftBody_Deinit();
    QVPrimitive_DeinitModule();
    OmniLight_DeinitModule();
    gDrawCounter++;
    QVModel_RemoveDestroyedModels();
    QVShape_Deinit();
    if (sSystem.debugFont) sSystem.debugFont->Destroy();
    sSystem.debugFont = nullptr;
    // Takes the destroyed font away from the debug module, which would otherwise keep a dangling
    // pointer.
    Debug_SetFont(nullptr);
    QVCollision_DeinitModule();
    if (soundInitialised) {
        resetSoundDeinit = true;
        Sound_DeinitModule();
        soundInitialised = false;
    }
    Translation_DeinitModule();
    QVModel_DeinitModule();
    QVAnimScript_DeinitModule();
    Animation_DeinitModule();
    QVMaterial_DeinitModule();
    QVGrass_DeinitModule();
    if (inputInitialised) QVInput_DeinitModule();
    inputInitialised = false;
    QVFont::DeinitModule();
    QVPackage_DeinitModule();
    QVArchive_DeinitModule();
    Video_DeinitModule();
    File_DeinitModule();
    Debug_DeinitModule();
}

// Runs one game update with the time since the previous one. Returns 1 when the game's hook asks
// to stop; events, bones, cloth and the frame count are then skipped.
int System_Update_Normal() {
    // The whole 64-bit system time is used, so a long pause (or the very
    // first update) gives the largest frame time rather than a wrapped one.
    // Whole microseconds, then seconds in single precision; 64-bit
    // arithmetic so that a long pause cannot overflow the tick product.
    OSTime now = OSGetTime();
    OSTime elapsed = now - sSystem.lastTime;
    if (elapsed < 0) elapsed = 0;
    // Multiplying by 8 and dividing by clock / 125000 gives microseconds. With a 60.75 MHz timer
    // the divisor is 486, so 1012500 ticks become 8100000 / 486 = 16666.
    u64 micro = ((u64)elapsed * 8u) / (u64)(OS_TIMER_CLOCK / 125000);
    // The cap is ten refresh periods, about 0.167 s at 60 Hz and 0.2 s at 50 Hz; the floor below
    // keeps the step above zero for code that divides by it.
    float maxTime = 10.0f * gDisplay.refreshPeriod;
    float frameTime = (float)micro * 0.000001f;
    if (frameTime > maxTime) frameTime = maxTime;
    if (frameTime <= 0.0001f) frameTime = 0.0001f;
    gUpdateTimeDelta = frameTime;
    // The measured time would include the stay in the menu, so the first update afterwards uses a
    // fixed 1/30 s. lastTime is still renewed below, and the next update measures normally.
    if (exitedHbmMenu == 1) {
        gUpdateTimeDelta = 1.0f / 30.0f;
        exitedHbmMenu = -1;
    }
    sSystem.lastTime = now;
    QVMaterialInternal_Update();
    if (gSystemGame.Update && gSystemGame.Update() != 0) return 1;
    QVInput_DespatchEvents();
    QVCloth::UpdateGlobalCollisionPrims();
    gDynamicBones.Update();
    gClothManager.Update();
    if (!gbGoldMaster && QVInput_GetState(10, QVIDEV_JoyAll, nullptr, nullptr) != 0.0f &&
        QVInput_Pressed(5, QVIDEV_JoyAll))
        gQVDefaults.sys.showProfileInfo = !gQVDefaults.sys.showProfileInfo;
    gFrameCounter++;
    return 0;
}

// With lastTime at 0 the next update behaves like the very first one and gets the capped frame
// time.
void System_HostResetFrameTime() {
    sSystem.lastTime = 0;
    gUpdateTimeDelta = 1.0f / 60.0f;
}

// The push and pop keep view changes made by the game's hook from reaching what is drawn
// afterwards.
void System_GameDraw() {
    QVRenderBatch::Draw();
    QVView_Push();
    if (gSystemGame.Draw) gSystemGame.Draw();
    QVCollision_Draw();
    QVView_Pop();
    QVMaterial_SetMaterial(nullptr);
    QVGrass_DrawStats();
    // Debugging overlay: mode 1 (the only mode this program uses) draws
    // nothing.
    gDrawCounter++;
}

namespace {

// Leaves the program for power-off or reset and does not return. Sound and rumble are silenced
// first, with an input update of its own because the frame loop will not run again. Power-off wins
// if both were asked for.
[[noreturn]] void EndProgram() {
    System_Blackout();
    if (soundInitialised) {
        const f32 silent = 0.0f;
        Sound_SetMasterVolume(&silent, &silent, &silent);
    }
    if (inputInitialised) {
        QVInput_Vibrate(QVIDEV_JoyAll, 0.0f, 0.0f);
        QVInput_Update();
    }
    // The game's own frames; those the HOME button menu held it still for are
    // said apart, so that the two add up to the frames shown.
    if (sSystem.menuFrames > 0)
        OSReport("System: %d frames, and %d more in the HOME button menu\n", gFrameCounter, sSystem.menuFrames);
    else
        OSReport("System: %d frames\n", gFrameCounter);
    if (gSystemPowerOff) {
        System_Blackout();
        OSShutdownSystem();
    }
    System_LeaveForReset();
}

}  // namespace

void System_DoGameLoop() {
    bool quit = false;
    for (;;) {
        if (quit) return;
        // Waits for the memory card to be idle so that a running operation is not cut off; until
        // then the loop goes on and QVMemoryCard_Update keeps being called.
        if ((gSystemPowerOff || gSystemReset) && QVMemoryCardInternal_IsIdle()) EndProgram();
        QVModel_RemoveDestroyedModels();
        QVInput_Update();
        QVArchive_Update();
        Sound_Update();
        QVPackage_Update();
        QVMemoryCard_Update();
        // The loop tells itself when the home-button menu opens or closes:
        // the menu glue sits below the system and does not call up into it.
        bool menuWasOpen = HBMHelper_IsMenuActive();
        HBMHelper_Update();
        if (HBMHelper_IsMenuActive() != menuWasOpen) {
            if (menuWasOpen)
                System_DeactivateHBMCallback();
            else
                System_ActivateHBMCallback();
        }
        if (!HBMHelper_IsMenuActive()) {
            if (exitedHbmMenu == 0) exitedHbmMenu = 1;
            // The pass that sets quit still draws its frame; the loop returns at the top of the
            // next one.
            if (System_Update_Normal() != 0) quit = true;
        } else {
            exitedHbmMenu = 0;
            // gFrameCounter stands still without an update, so these frames are counted apart for
            // the final report.
            sSystem.menuFrames++;
        }
        GPDoneRender();
        // While the menu is open the game is drawn only if the menu shows it as its background.
        if (!HBMHelper_IsMenuActive() || HBMHelper_IsGameBackgroundDrawn()) System_GameDraw();
        HBMHelper_Draw();
        GXSetDrawSync(1);
    }
}
