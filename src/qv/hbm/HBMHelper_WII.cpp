// Home-button menu glue.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/KPAD.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "platform/WPAD.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QVArchive.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/sound/Sound.h"
#include "qv/system/Display.h"
#include "qv/system/System.h"
#include "qv/video/Video.h"

namespace {

HomeButtonData sData;
int activationCounter = 0;
void (*activationCallback)(bool) = nullptr;
bool sLinked = false;
float sIconAlpha = 0.0f;

// The menu's functions, bound by name.
void (*pHBMCalc)(const HBMControllerData*) = nullptr;
void (*pHBMCreate)(const HBMDataInfo*) = nullptr;
void (*pHBMCreateSound)(void*, void*, u32) = nullptr;
void (*pHBMDelete)() = nullptr;
void (*pHBMDeleteSound)() = nullptr;
void (*pHBMDraw)() = nullptr;
int (*pHBMGetSelectBtnNum)() = nullptr;
void (*pHBMInit)() = nullptr;
BOOL (*pHBMIsReassignedControllers)() = nullptr;
void (*pHBMSetAdjustFlag)(BOOL) = nullptr;
void (*pHBMUpdateSound)() = nullptr;

struct ExportRow {
    const char* name;
    void** pointer;
};
const ExportRow s_exportFuncTable[] = {
    {"HBMCalc", (void**)&pHBMCalc},
    {"HBMCreate", (void**)&pHBMCreate},
    {"HBMCreateSound", (void**)&pHBMCreateSound},
    {"HBMDelete", (void**)&pHBMDelete},
    {"HBMDeleteSound", (void**)&pHBMDeleteSound},
    {"HBMDraw", (void**)&pHBMDraw},
    {"HBMGetSelectBtnNum", (void**)&pHBMGetSelectBtnNum},
    {"HBMInit", (void**)&pHBMInit},
    {"HBMIsReassignedControllers", (void**)&pHBMIsReassignedControllers},
    {"HBMSetAdjustFlag", (void**)&pHBMSetAdjustFlag},
    {"HBMUpdateSound", (void**)&pHBMUpdateSound},
};
const int kExportCount = (int)(sizeof s_exportFuncTable / sizeof s_exportFuncTable[0]);

const char* const kLayoutArchives[] = {"homeBtn.arc",     "homeBtn_ENG.arc", "homeBtn_GER.arc", "homeBtn_FRA.arc",
                                       "homeBtn_SPA.arc", "homeBtn_ITA.arc", "homeBtn_NED.arc"};

// ---- neighbours ------------------------------------------------------------

// Whether Home went down this frame on remote 0 to 3.
bool HomePressed() {
    for (int i = 0; i < HBM_MAX_REMOTES; i++)
        if (QVInput_Pressed(HBM_INPUT_HOME, (QVInputDevices)i)) return true;
    return false;
}

void PauseControllerSpeakers(bool pause) {
    if (pause)
        Sound_PauseControllerSpeakers();
    else
        Sound_UnpauseControllerSpeakers();
}

void PauseVibration(bool pause) {
    if (pause)
        QVInput_PauseVibration();
    else
        QVInput_UnpauseVibration();
}

void TellSystem(bool menuOpen) {
    if (menuOpen)
        System_ActivateHBMCallback();
    else
        System_DeactivateHBMCallback();
}

bool PointerEnabled(int remote) { return QVInput_DPDEnabled((QVInputDevices)remote); }
void RequestPointer(int remote, bool on) { QVInput_EnableDPD((QVInputDevices)remote, on); }

// Switches the remote's pointer on directly, in aiming mode, for the menu.
void PointerForMenu(int remote) {
    KPADSetControlDpdCallback(remote, nullptr);
    KPADEnableDPD(remote);
    KPADEnableAimingMode(remote);
    KPADSetPosParam(remote, 0.01f, 1.0f);
    KPADSetHoriParam(remote, 0.01f, 1.0f);
}

// Fills the menu's view of one remote: none when the remote is absent.
void HandOverRemote(int remote, HBMKPadData* pad) {
    KPADStatus* sample = nullptr;
    if (WPADProbe(remote, &pad->use_devtype) != WPAD_ERR_NO_CONTROLLER)
        sample = QVInput_GetKPADStatusInternal(remote);
    pad->kpad = sample;
    if (!sample) return;
    memset(&sample->ex_status, 0, 3 * sizeof(u32));
    pad->pos = {sample->pos.x, sample->pos.y};
}

bool VideoFormatIsPal() { return VIGetTvFormat() == VI_PAL; }
bool ConsoleIsWide() { return SCGetAspectRatio() == SC_ASPECT_RATIO_16x9; }
int ConsoleLanguage() { return SCGetLanguage(); }

void GetMasterVolumes(float* sfx, float* dialogue, float* music) { Sound_GetMasterVolume(sfx, dialogue, music); }
void SetMasterVolumes(float sfx, float dialogue, float music) { Sound_SetMasterVolume(&sfx, &dialogue, &music); }

void PauseGameSound(bool pause) {
    Sound_PauseAll(pause);
    Sound_MusicPauseAll(pause);
}

void* Mem2Alloc(u32 size);
void Mem2Free(void* p);

// Loads a file from the archives into a MEM2 block of its length rounded up
// to 32; null when it is not there.
void* LoadMenuFile(const char* name, u32* size) {
    if (size) *size = 0;
    int length = 0;
    if (!QVArchive_Exists(name, &length) || length < 0) {
        OSReport("HBM: %s is missing\n", name);
        return nullptr;
    }
    u32 capacity = ((u32)length + 31) & ~31u;
    void* block = Mem2Alloc(capacity ? capacity : 32);
    if (!block) return nullptr;
    if (!QVArchive_Load(name, &length, block, (int)capacity)) {
        OSReport("HBM: %s cannot be read\n", name);
        Mem2Free(block);
        return nullptr;
    }
    if (size) *size = (u32)length;
    return block;
}

QVMaterial* CreateIconMaterial() { return QVMaterial_Create("HBMBanIcon"); }

void DrawIcon(float x, float y, float width, float height, float alpha) {
    QVView_Push();
    QVView_SetOrtho(nullptr);
    QVMaterial_SetMaterial(sData.prohibitionIconMaterial);
    QVPrimitive(12, 1);
    QVBegin(4);
    QVSetColorV(QVVector4(1.0f, 1.0f, 1.0f, alpha));
    QVSetTexCoord1F(0.0f, 0.0f);
    QVSetPositionF(x, y, 0.0f);
    QVSetTexCoord1F(1.0f, 0.0f);
    QVSetPositionF(x + width, y, 0.0f);
    QVSetTexCoord1F(0.0f, 1.0f);
    QVSetPositionF(x, y + height, 0.0f);
    QVSetTexCoord1F(1.0f, 1.0f);
    QVSetPositionF(x + width, y + height, 0.0f);
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();
}
void PrepareMenuGraphics(bool wide) { PLACEHOLDER(); }
void RestoreEngineGraphics() { PLACEHOLDER(); }

// ---- memory ----------------------------------------------------------------

// The start-up MEM2 heap "MainHeapMem2", by the name it is registered under
// (heap names carry their arena).
const char kMem2HeapName[] = "MainHeapMem2(mem2)";

void* Mem2Alloc(u32 size) {
    if (QVHeap* h = QVHeap::GetHeapByName(kMem2HeapName)) return h->Alloc((int)size, __FILE__, __LINE__);
    // Without the engine's heaps: the C library, aligned for the drive's reads.
    const size_t bytes = ((size_t)size + 31) & ~(size_t)31;
    void* p = aligned_alloc(32, bytes ? bytes : 32);
    if (p) memset(p, 0, bytes);
    return p;
}

void Mem2Free(void* p) {
    if (!p) return;
    if (QVHeap* h = QVHeap::GetHeapByName(kMem2HeapName)) {
        if (h->ExistsInHeap(p)) {
            h->Free(p, __FILE__, __LINE__);
            return;
        }
    }
    free(p);
}

// ---- the menu ----------------------------------------------------------------

u32 ElapsedMs(u32 since) { return (u32)OSTicksToMilliseconds((OSTime)(u32)(OSGetTick() - since)); }

bool MenuAvailable() { return sLinked; }

void OpenMenu() {
    if (HBMHelper_IsProhibited() || !MenuAvailable()) {
        sData.menuState = MenuState_Inactive;
        return;
    }
    sData.menuState = MenuState_Active;
    sData.audioState = AudioState_BeginFadeOut;
    PauseControllerSpeakers(true);
    PauseVibration(true);
    TellSystem(true);
    for (int i = 0; i < HBM_MAX_REMOTES; i++) {
        sData.dpadEnabled[i] = PointerEnabled(i);
        if (!sData.dpadEnabled[i]) RequestPointer(i, true);
        PointerForMenu(i);
    }
    sData.info.frameDelta = VideoFormatIsPal() ? 1.0f : 1.2f;
    pHBMCreate(&sData.info);
    pHBMInit();
    HBMHelper_SetWideScreen(ConsoleIsWide());
    pHBMCreateSound(sData.soundData, sData.soundBuffer, HBM_SOUND_BUFFER_SIZE);
    Video_Pause(true);
}

void CloseMenu() {
    sData.menuState = MenuState_Inactive;
    sData.audioState = AudioState_BeginFadeIn;
    pHBMDeleteSound();
    pHBMDelete();
    TellSystem(false);
    PauseVibration(false);
    PauseControllerSpeakers(false);
    for (int i = 0; i < HBM_MAX_REMOTES; i++)
        if (!sData.dpadEnabled[i]) RequestPointer(i, false);
    Video_Pause(false);
}

void SetFadeFactor(float factor) {
    if (factor < 0.0f) factor = 0.0f;
    if (factor > 1.0f) factor = 1.0f;
    SetMasterVolumes(sData.masterVolumeSfx * factor, sData.masterVolumeDialogue * factor,
                     sData.masterVolumeMusic * factor);
}

void UpdateAudioFade() {
    switch (sData.audioState) {
    case AudioState_BeginFadeOut:
        sData.audioState = AudioState_FadingOut;
        sData.audioFadeTime = OSGetTick();
        GetMasterVolumes(&sData.masterVolumeSfx, &sData.masterVolumeDialogue, &sData.masterVolumeMusic);
        if (activationCallback)
            activationCallback(true);
        else
            PauseGameSound(true);
        break;
    case AudioState_FadingOut: {
        u32 ms = ElapsedMs(sData.audioFadeTime);
        if (ms >= HBM_AUDIO_FADE_MS) {
            SetFadeFactor(0.0f);
            sData.audioState = AudioState_EndFadeOut;
        } else {
            SetFadeFactor(1.0f - (float)ms / HBM_AUDIO_FADE_MS);
        }
        break;
    }
    case AudioState_EndFadeOut:
    case AudioState_EndFadeIn:
        sData.audioState = AudioState_None;
        break;
    case AudioState_BeginFadeIn:
        sData.audioState = AudioState_FadingIn;
        sData.audioFadeTime = OSGetTick();
        if (activationCallback)
            activationCallback(false);
        else
            PauseGameSound(false);
        break;
    case AudioState_FadingIn: {
        u32 ms = ElapsedMs(sData.audioFadeTime);
        if (ms >= HBM_AUDIO_FADE_MS) {
            SetFadeFactor(1.0f);
            sData.audioState = AudioState_EndFadeIn;
        } else {
            SetFadeFactor((float)ms / HBM_AUDIO_FADE_MS);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

const char* HBMHelper_LayoutArchive(int language, int* region) {
    bool known = language >= 0 && language <= 6;
    if (region) *region = known ? language : 0;
    return known ? kLayoutArchives[language] : kLayoutArchives[0];
}

bool HBMHelper_InitRSOModule(bool debug) {
    if (sLinked) return true;
    // No run-time linker on this host: the menu's functions are found by
    // name among the platform's own.
    void* found[kExportCount];
    for (int i = 0; i < kExportCount; i++) {
        found[i] = HBMHostFindSymbol(s_exportFuncTable[i].name);
        if (!found[i]) {
            OSReport("HBM: symbol %s not found\n", s_exportFuncTable[i].name);
            return false;
        }
    }
    for (int i = 0; i < kExportCount; i++) {
        *s_exportFuncTable[i].pointer = found[i];
        OSReport("Symbol %4d: 0x%08llx %s\n", i, (unsigned long long)(uintptr_t)found[i], s_exportFuncTable[i].name);
    }
    sLinked = true;
    return true;
}

void HBMHelper_Init() {
    HBMDataInfo& info = sData.info;
    memset(&info, 0, sizeof info);
    int region = 0;
    const char* layout = HBMHelper_LayoutArchive(ConsoleLanguage(), &region);
    info.layoutBuf = LoadMenuFile(layout, nullptr);
    info.spkSeBuf = LoadMenuFile("SpeakerSe.arc", nullptr);
    info.msgBuf = LoadMenuFile("home.csv", nullptr);
    info.configBuf = LoadMenuFile("config.txt", &info.configBufSize);
    info.mem = Mem2Alloc(HBM_WORK_AREA_SIZE);
    info.memSize = HBM_WORK_AREA_SIZE;
    info.sound_callback = nullptr;
    info.backFlag = 0;
    info.region = region;
    info.cursor = 0;
    info.messageFlag = 0;
    info.frameDelta = 1.0f;
    info.adjust = {1.3684211f, 1.0f};
    info.pAllocator = nullptr;
    memset(&sData.control, 0, sizeof sData.control);
    sData.menuState = MenuState_Inactive;
    sData.iconState = IconState_Hidden;
    sData.audioState = AudioState_None;
    sData.prohibitionCounter = 0;
    sData.enabled = false;
    sData.controllersWereReassigned = false;
    activationCounter = 0;
    sData.soundBuffer = Mem2Alloc(HBM_SOUND_BUFFER_SIZE);
    sData.soundData = LoadMenuFile("HomeButtonSe.arc", nullptr);
    sData.prohibitionIconMaterial = CreateIconMaterial();
    sData.prohibitionIconX = 32.0f;
    sData.prohibitionIconY = 32.0f;
    sData.prohibitIconDraw = true;
    sIconAlpha = 0.0f;
}

void HBMHelper_Deinit() {
    HBMDataInfo& info = sData.info;
    void* blocks[] = {info.layoutBuf, info.spkSeBuf, info.msgBuf, info.configBuf, info.mem,
                      sData.soundBuffer, sData.soundData};
    for (void* b : blocks) Mem2Free(b);
    info.layoutBuf = info.spkSeBuf = info.msgBuf = info.configBuf = info.mem = nullptr;
    sData.soundBuffer = sData.soundData = nullptr;
}

void HBMHelper_Update() {
    UpdateAudioFade();
    if (activationCounter > 0) activationCounter--;
    switch (sData.menuState) {
    case MenuState_Inactive:
        if (HomePressed()) {
            if (!HBMHelper_IsProhibited() && MenuAvailable()) {
                sData.menuState = MenuState_WaitingToActivate;
            } else if (sData.iconState == IconState_Hidden) {
                sData.iconState = IconState_FadeIn;
                sData.iconTime = OSGetTick();
            }
        }
        break;
    case MenuState_WaitingToActivate:
        if (HBMHelper_IsProhibited())
            sData.menuState = MenuState_Inactive;
        else if (activationCounter == 0)
            OpenMenu();
        break;
    case MenuState_Active: {
        for (int i = 0; i < HBM_MAX_REMOTES; i++) HandOverRemote(i, &sData.control.wiiCon[i]);
        pHBMCalc(&sData.control);
        pHBMUpdateSound();
        int choice = pHBMGetSelectBtnNum();
        if (choice == HBM_SELECT_BTN1) {
            OSReturnToMenu();
        } else if (choice == HBM_SELECT_BTN2) {
            OSRestart(0);
        } else if (choice == HBM_SELECT_HOMEBTN) {
            pHBMIsReassignedControllers();
            CloseMenu();
            activationCounter = HBM_REOPEN_FRAMES;
        }
        break;
    }
    default:
        break;
    }
}

void HBMHelper_Draw() {
    if (sData.menuState == MenuState_Active) {
        PrepareMenuGraphics(sData.isWideScreen);
        pHBMDraw();
        RestoreEngineGraphics();
        return;
    }
    sIconAlpha = 0.0f;
    if (sData.iconState == IconState_Hidden || !sData.prohibitIconDraw) return;
    float alpha = 1.0f;
    u32 ms = ElapsedMs(sData.iconTime);
    switch (sData.iconState) {
    case IconState_FadeIn:
        alpha = (float)ms / HBM_ICON_FADE_MS;
        if (ms >= HBM_ICON_FADE_MS) {
            alpha = 1.0f;
            sData.iconState = IconState_Display;
            sData.iconTime = OSGetTick();
        }
        break;
    case IconState_Display:
        if (ms >= HBM_ICON_SHOW_MS) {
            sData.iconState = IconState_FadeOut;
            sData.iconTime = OSGetTick();
        }
        break;
    case IconState_FadeOut:
        alpha = 1.0f - (float)ms / HBM_ICON_FADE_MS;
        if (alpha < 0.0f) alpha = 0.0f;
        if (ms >= HBM_ICON_FADE_MS) {
            alpha = 0.0f;
            sData.iconState = IconState_Hidden;
        }
        break;
    default:
        break;
    }
    if (alpha > 0.0f) {
        float width = System_IsWideScreenEnabled() ? 64.0f * 0.75f : 64.0f;
        DrawIcon(sData.prohibitionIconX, sData.prohibitionIconY, width, 64.0f, alpha);
        sIconAlpha = alpha;
    }
}

bool HBMHelper_IsMenuActive() { return sData.menuState == MenuState_Active; }
void HBMHelper_DrawGameBackground(bool draw) { sData.info.backFlag = draw ? 0 : 1; }
bool HBMHelper_IsGameBackgroundDrawn() { return sData.info.backFlag == 0; }
void HBMHelper_Enable() { sData.enabled = true; }

void HBMHelper_Prohibit(bool prohibit) {
    sData.prohibitionCounter = prohibit ? 1 : 0;
    sData.prohibitIconDraw = true;
}

bool HBMHelper_IsProhibited() { return !sData.enabled || sData.prohibitionCounter > 0; }
void HBMHelper_SetProhibitIconDisplayed(bool displayed) { sData.prohibitIconDraw = displayed; }

void HBMHelper_SetWideScreen(bool wide) {
    sData.isWideScreen = wide;
    if (pHBMSetAdjustFlag) pHBMSetAdjustFlag(wide ? 1 : 0);
}

void HBMHelper_RegisterActivationCallback(void (*callback)(bool)) { activationCallback = callback; }

const HomeButtonData* HBMHelper_GetData() { return &sData; }
float HBMHelper_GetIconAlpha() { return sIconAlpha; }
