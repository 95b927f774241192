// Home-button menu glue.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GX.h"
#include "platform/KPAD.h"
#include "platform/MTX.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "platform/WPAD.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QVArchive.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVVector4.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/sound/Sound.h"
#include "qv/video/Video.h"

namespace {

// The glue's state: its record of the menu, the game's callback, the frames
// before the menu may open again, and the menu's functions, bound by name.
struct HBMHelperModule {
    HomeButtonData data;  // the glue's record of the menu
    int activationCounter = 0;
    void (*activationCallback)(bool) = nullptr;
    bool linked = false;
    float iconAlpha = 0.0f;  // the prohibited icon's alpha at its last draw

    void (*HBMCalc)(const HBMControllerData*) = nullptr;
    void (*HBMCreate)(const HBMDataInfo*) = nullptr;
    void (*HBMCreateSound)(void*, void*, u32) = nullptr;
    void (*HBMDelete)() = nullptr;
    void (*HBMDeleteSound)() = nullptr;
    void (*HBMDraw)() = nullptr;
    int (*HBMGetSelectBtnNum)() = nullptr;
    void (*HBMInit)() = nullptr;
    BOOL (*HBMIsReassignedControllers)() = nullptr;
    void (*HBMSetAdjustFlag)(BOOL) = nullptr;
    void (*HBMUpdateSound)() = nullptr;
};
HBMHelperModule sHBM;

struct ExportRow {
    const char* name;
    void** pointer;
};
const ExportRow s_exportFuncTable[] = {
    {"HBMCalc", (void**)&sHBM.HBMCalc},
    {"HBMCreate", (void**)&sHBM.HBMCreate},
    {"HBMCreateSound", (void**)&sHBM.HBMCreateSound},
    {"HBMDelete", (void**)&sHBM.HBMDelete},
    {"HBMDeleteSound", (void**)&sHBM.HBMDeleteSound},
    {"HBMDraw", (void**)&sHBM.HBMDraw},
    {"HBMGetSelectBtnNum", (void**)&sHBM.HBMGetSelectBtnNum},
    {"HBMInit", (void**)&sHBM.HBMInit},
    {"HBMIsReassignedControllers", (void**)&sHBM.HBMIsReassignedControllers},
    {"HBMSetAdjustFlag", (void**)&sHBM.HBMSetAdjustFlag},
    {"HBMUpdateSound", (void**)&sHBM.HBMUpdateSound},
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
    QVMaterial_SetMaterial(sHBM.data.prohibitionIconMaterial);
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
// The state the menu library draws with: 2D float positions and a colour in
// vertex format 4, the whole screen, the vertex colour passed through, depth
// tested and written, position matrix 1 (slot 3) and the library's own
// orthographic view (wider for a 16:9 screen).
void PrepareMenuGraphics(bool wide) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetViewport(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);
    GXSetScissor(0, 0, 640, 480);
    GXSetNumChans(1);
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXSetZMode(1, GX_LEQUAL, 1);
    GXSetCurrentMtx(GX_PNMTX1);
    const f32 halfWidth = wide ? 416.0f : 304.0f;
    Mtx44 projection;
    C_MTXOrtho(projection, 228.0f, -228.0f, -halfWidth, halfWidth, 0.0f, 500.0f);
    GXSetProjection(projection, GX_ORTHOGRAPHIC);
}

// Puts back what the menu changed that the engine does not set again itself,
// or would not see as changed: the vertex descriptor (sent again by switching
// the preset twice, so that the renderer's memory of it is true); vertex
// formats 0, 1, 2 and 4, with 0 and 2 (model geometry) and 1 (immediate mode)
// then set again as the model and material modules set them at start-up over
// the start-up defaults; and the view: the current matrix (the engine draws
// through position matrix 0) and the projection, viewport and scissor the
// engine last loaded, which it sends again only when its own view changes.
// Without them the game's later frames would read their vertices in the wrong
// layout through the menu's view, and show nothing. The quantisation
// registers of the console's paired-single loads have no counterpart here.
void RestoreEngineGraphics() {
    GXSetCurrentMtx(GX_PNMTX0);
    const GPLoadedView view = GPGetLoadedView();
    GPSetProjection(view.projection, view.projectionType);
    GPSetViewport(view.viewport[0], view.viewport[1], view.viewport[2], view.viewport[3], view.viewport[4],
                  view.viewport[5]);
    GPSetScissor(view.scissor[0], view.scissor[1], view.scissor[2], view.scissor[3]);
    QV_SetVDMode(QV_VD_POS_CLR);
    QV_SetVDMode(QV_VD_POS_CLR_TEX);
    const u32 formats[] = {GX_VTXFMT0, GX_VTXFMT1, GX_VTXFMT2, GX_VTXFMT4};
    for (u32 format : formats) GPSetVertexFormat(format);
    QVModel_SetVertexFormats();
    QVMaterial_SetImmediateVertexFormats();
}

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

bool MenuAvailable() { return sHBM.linked; }

void OpenMenu() {
    if (HBMHelper_IsProhibited() || !MenuAvailable()) {
        sHBM.data.menuState = MenuState_Inactive;
        return;
    }
    sHBM.data.menuState = MenuState_Active;
    sHBM.data.audioState = AudioState_BeginFadeOut;
    PauseControllerSpeakers(true);
    PauseVibration(true);
    for (int i = 0; i < HBM_MAX_REMOTES; i++) {
        sHBM.data.dpadEnabled[i] = PointerEnabled(i);
        if (!sHBM.data.dpadEnabled[i]) RequestPointer(i, true);
        PointerForMenu(i);
    }
    sHBM.data.info.frameDelta = VideoFormatIsPal() ? 1.0f : 1.2f;
    sHBM.HBMCreate(&sHBM.data.info);
    sHBM.HBMInit();
    HBMHelper_SetWideScreen(ConsoleIsWide());
    sHBM.HBMCreateSound(sHBM.data.soundData, sHBM.data.soundBuffer, HBM_SOUND_BUFFER_SIZE);
    Video_Pause(true);
    OSReport("HBM: the HOME button menu opened\n");
}

void CloseMenu() {
    sHBM.data.menuState = MenuState_Inactive;
    sHBM.data.audioState = AudioState_BeginFadeIn;
    sHBM.HBMDeleteSound();
    sHBM.HBMDelete();
    PauseVibration(false);
    PauseControllerSpeakers(false);
    for (int i = 0; i < HBM_MAX_REMOTES; i++)
        if (!sHBM.data.dpadEnabled[i]) RequestPointer(i, false);
    Video_Pause(false);
    OSReport("HBM: the HOME button menu closed, back to the game\n");
}

void SetFadeFactor(float factor) {
    if (factor < 0.0f) factor = 0.0f;
    if (factor > 1.0f) factor = 1.0f;
    SetMasterVolumes(sHBM.data.masterVolumeSfx * factor, sHBM.data.masterVolumeDialogue * factor,
                     sHBM.data.masterVolumeMusic * factor);
}

// The start of a fade: a fade-out first saves the game's volumes; then the
// game's callback is told, or without one the game's sound is paused or
// resumed.
void BeginFade(bool out) {
    HomeButtonData& d = sHBM.data;
    d.audioState = out ? AudioState_FadingOut : AudioState_FadingIn;
    d.audioFadeTime = OSGetTick();
    if (out) GetMasterVolumes(&d.masterVolumeSfx, &d.masterVolumeDialogue, &d.masterVolumeMusic);
    if (sHBM.activationCallback)
        sHBM.activationCallback(out);
    else
        PauseGameSound(out);
}

// One frame of a fade: the volumes run from full to silent (out) or back (in)
// over HBM_AUDIO_FADE_MS, and the fade ends there.
void StepFade(bool out) {
    u32 ms = ElapsedMs(sHBM.data.audioFadeTime);
    bool done = ms >= HBM_AUDIO_FADE_MS;
    float in = done ? 1.0f : (float)ms / HBM_AUDIO_FADE_MS;
    SetFadeFactor(out ? 1.0f - in : in);
    if (done) sHBM.data.audioState = out ? AudioState_EndFadeOut : AudioState_EndFadeIn;
}

void UpdateAudioFade() {
    switch (sHBM.data.audioState) {
    case AudioState_BeginFadeOut:
    case AudioState_BeginFadeIn:
        BeginFade(sHBM.data.audioState == AudioState_BeginFadeOut);
        break;
    case AudioState_FadingOut:
    case AudioState_FadingIn:
        StepFade(sHBM.data.audioState == AudioState_FadingOut);
        break;
    case AudioState_EndFadeOut:
    case AudioState_EndFadeIn:
        sHBM.data.audioState = AudioState_None;
        break;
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
    if (sHBM.linked) return true;
    // No run-time linker on this host: the menu's functions are found by
    // name among the platform's own.
    void* found[kExportCount];
    for (int i = 0; i < kExportCount; i++) {
        found[i] = HBMHostFindSymbol(s_exportFuncTable[i].name);
        if (!found[i]) {
            fprintf(stderr, "HBM: symbol %s not found\n", s_exportFuncTable[i].name);
            return false;
        }
    }
    for (int i = 0; i < kExportCount; i++) {
        *s_exportFuncTable[i].pointer = found[i];
        // The symbol table is debug output: stderr, apart from the game's own lines.
        fprintf(stderr, "Symbol %4d: 0x%08llx %s\n", i, (unsigned long long)(uintptr_t)found[i],
                s_exportFuncTable[i].name);
    }
    sHBM.linked = true;
    return true;
}

void HBMHelper_Init() {
    HBMDataInfo& info = sHBM.data.info;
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
    memset(&sHBM.data.control, 0, sizeof sHBM.data.control);
    sHBM.data.menuState = MenuState_Inactive;
    sHBM.data.iconState = IconState_Hidden;
    sHBM.data.audioState = AudioState_None;
    sHBM.data.prohibitionCounter = 0;
    sHBM.data.enabled = false;
    sHBM.data.controllersWereReassigned = false;
    sHBM.activationCounter = 0;
    sHBM.data.soundBuffer = Mem2Alloc(HBM_SOUND_BUFFER_SIZE);
    sHBM.data.soundData = LoadMenuFile("HomeButtonSe.arc", nullptr);
    sHBM.data.prohibitionIconMaterial = CreateIconMaterial();
    sHBM.data.prohibitionIconX = 32.0f;
    sHBM.data.prohibitionIconY = 32.0f;
    sHBM.data.prohibitIconDraw = true;
    sHBM.iconAlpha = 0.0f;
}

void HBMHelper_Deinit() {
    HBMDataInfo& info = sHBM.data.info;
    void* blocks[] = {info.layoutBuf, info.spkSeBuf, info.msgBuf, info.configBuf, info.mem,
                      sHBM.data.soundBuffer, sHBM.data.soundData};
    for (void* b : blocks) Mem2Free(b);
    info.layoutBuf = info.spkSeBuf = info.msgBuf = info.configBuf = info.mem = nullptr;
    sHBM.data.soundBuffer = sHBM.data.soundData = nullptr;
    // The icon's material goes before the material module does.
    QVMaterial_Destroy(&sHBM.data.prohibitionIconMaterial);
}

void HBMHelper_Update() {
    UpdateAudioFade();
    if (sHBM.activationCounter > 0) sHBM.activationCounter--;
    switch (sHBM.data.menuState) {
    case MenuState_Inactive:
        if (HomePressed()) {
            if (!HBMHelper_IsProhibited() && MenuAvailable()) {
                sHBM.data.menuState = MenuState_WaitingToActivate;
            } else if (sHBM.data.iconState == IconState_Hidden) {
                sHBM.data.iconState = IconState_FadeIn;
                sHBM.data.iconTime = OSGetTick();
            }
        }
        break;
    case MenuState_WaitingToActivate:
        if (HBMHelper_IsProhibited())
            sHBM.data.menuState = MenuState_Inactive;
        else if (sHBM.activationCounter == 0)
            OpenMenu();
        break;
    case MenuState_Active: {
        for (int i = 0; i < HBM_MAX_REMOTES; i++) HandOverRemote(i, &sHBM.data.control.wiiCon[i]);
        sHBM.HBMCalc(&sHBM.data.control);
        sHBM.HBMUpdateSound();
        int choice = sHBM.HBMGetSelectBtnNum();
        if (choice == HBM_SELECT_BTN1) {
            OSReturnToMenu();
        } else if (choice == HBM_SELECT_BTN2) {
            OSRestart(0);
        } else if (choice == HBM_SELECT_HOMEBTN) {
            sHBM.HBMIsReassignedControllers();
            CloseMenu();
            sHBM.activationCounter = HBM_REOPEN_FRAMES;
        }
        break;
    }
    default:
        break;
    }
}

void HBMHelper_Draw() {
    if (sHBM.data.menuState == MenuState_Active) {
        PrepareMenuGraphics(sHBM.data.isWideScreen);
        sHBM.HBMDraw();
        RestoreEngineGraphics();
        return;
    }
    sHBM.iconAlpha = 0.0f;
    if (sHBM.data.iconState == IconState_Hidden || !sHBM.data.prohibitIconDraw) return;
    float alpha = 1.0f;
    u32 ms = ElapsedMs(sHBM.data.iconTime);
    switch (sHBM.data.iconState) {
    case IconState_FadeIn:
        alpha = (float)ms / HBM_ICON_FADE_MS;
        if (ms >= HBM_ICON_FADE_MS) {
            alpha = 1.0f;
            sHBM.data.iconState = IconState_Display;
            sHBM.data.iconTime = OSGetTick();
        }
        break;
    case IconState_Display:
        if (ms >= HBM_ICON_SHOW_MS) {
            sHBM.data.iconState = IconState_FadeOut;
            sHBM.data.iconTime = OSGetTick();
        }
        break;
    case IconState_FadeOut:
        alpha = 1.0f - (float)ms / HBM_ICON_FADE_MS;
        if (alpha < 0.0f) alpha = 0.0f;
        if (ms >= HBM_ICON_FADE_MS) {
            alpha = 0.0f;
            sHBM.data.iconState = IconState_Hidden;
        }
        break;
    default:
        break;
    }
    if (alpha > 0.0f) {
        float width = ConsoleIsWide() ? 64.0f * 0.75f : 64.0f;
        DrawIcon(sHBM.data.prohibitionIconX, sHBM.data.prohibitionIconY, width, 64.0f, alpha);
        sHBM.iconAlpha = alpha;
    }
}

bool HBMHelper_IsMenuActive() { return sHBM.data.menuState == MenuState_Active; }
void HBMHelper_DrawGameBackground(bool draw) { sHBM.data.info.backFlag = draw ? 0 : 1; }
bool HBMHelper_IsGameBackgroundDrawn() { return sHBM.data.info.backFlag == 0; }
void HBMHelper_Enable() { sHBM.data.enabled = true; }

void HBMHelper_Prohibit(bool prohibit) {
    sHBM.data.prohibitionCounter = prohibit ? 1 : 0;
    sHBM.data.prohibitIconDraw = true;
}

bool HBMHelper_IsProhibited() { return !sHBM.data.enabled || sHBM.data.prohibitionCounter > 0; }
void HBMHelper_SetProhibitIconDisplayed(bool displayed) { sHBM.data.prohibitIconDraw = displayed; }

void HBMHelper_SetWideScreen(bool wide) {
    sHBM.data.isWideScreen = wide;
    if (sHBM.HBMSetAdjustFlag) sHBM.HBMSetAdjustFlag(wide ? 1 : 0);
}

void HBMHelper_RegisterActivationCallback(void (*callback)(bool)) { sHBM.activationCallback = callback; }

const HomeButtonData* HBMHelper_GetData() { return &sHBM.data; }
float HBMHelper_GetIconAlpha() { return sHBM.iconAlpha; }
