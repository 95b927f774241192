/*
 * Turns raw controller readings into values for the game's actions, and action names inside texts
 * into button icons. InitModule reads the shared mappings and icon codes and has to run before a
 * controller's Init, which picks the first mapping or falls back to the built-in one. Update then
 * samples the actions through ControlGetState, keeping the previous value and a short press timer
 * for each. UpdateActiveDevices separately maintains the shared device masks. Texts go through
 * INPUT_GetParsedString to ParseTextForIcons, which asks GetButtonIconFont for the icons of the
 * current mapping.
 */
#include "game/GameUser/GameInput.h"

#include <cstring>

#include "game/GameUser/NunChuck.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/WiiMote.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVFont.h"

// The position of a name is its GameInputAction value, so the order must follow the enum:
// "wiimoteswingleft" sits at 51, for example. LoadMapping compares the field names of the ini file
// with these.
const char* const pControlStrings[GIA_Max] = {
    "none", "pause", "skipcutscene", "melee", "jump", "movevertical", "movehorizontal", "force", "sprint",
    "interact", "reloadattackdatafile", "fireprimary", "firesecondary", "rightxdir", "rightydir", "leftxdir",
    "leftydir", "hover", "crouch", "diveroll", "jumpLock", "dance", "ForceBlast", "ForceThrow", "AcceptChallenge",
    "cameraRotatePitch", "cameraRotateYaw", "cameraModifier", "cameraZoom", "cameraZoomIn", "cameraZoomOut",
    "cameraRecentre", "freeCameraSpeedUp", "freeCameraSlowDown", "freeCameraMoveUp", "freeCameraMoveDown",
    "freeCameraMoveForward", "freeCameraMoveBack", "freeCameraMoveLeft", "freeCameraMoveRight",
    "freeCameraRotatePitch", "freeCameraRotateYaw", "freeCameraMoveZ", "freeCameraMoveX", "continue", "up", "down",
    "left", "right", "skip", "help", "wiimoteswingleft", "wiimoteswingright", "wiimoteswingup", "wiimoteswingdown",
    "nunchukswingdown",
};

// The position of a name is both its bit in a mapping mask and the button number passed to
// QVInput_GetState. Names from "cl_down" (32) on have no bit in the mask.
const char* const pButtonStrings[kGameInputButtons] = {
    "unused", "unused2", "unused3", "unused4", "up", "right", "down", "left", "plus", "2", "1", "b", "a",
    "minus", "home", "z", "c", "stickY", "stickX", "cl_up", "cl_left", "cl_zr", "cl_x", "cl_a", "cl_y", "cl_b",
    "cl_zl", "cl_r", "cl_plus", "cl_home", "cl_minus", "cl_l", "cl_down", "cl_right", "cl_rvertanalog",
    "cl_rhorizanalog", "invalid",
};

// One mask per action, in enum order. Entry 3, melee, is 0x8000, which is bit 15, the button named
// "z". The 39 values given cover actions 0 to 38; the remaining actions start as 0, driven by no
// button.
const Mapping GameInput::defaultMapping = {{
    0x0,    0x8,    0x1000, 0x8000, 0x4000,  0x10000, 0x20000, 0x1000, 0x2000, 0x8000, 0x4,   0x200,
    0x100,  0x80000, 0x40000, 0x20000, 0x10000, 0x4000, 0x4000, 0x4000, 0x40000, 0x80000, 0x400, 0x40000,
    0x10,   0x40,   0x2,    0x2,    0x4,     0x100,   0x200,   0x10,   0x40,   0x80,   0x20,  0x40000,
    0x80000, 0x10000, 0x40000,
}};

namespace {

const int kMappableBits = 32;  // the mask of an action is one 32-bit word
const int kParsingNames = 16;  // tag names: the first 16 action names, slot 15 reading "hover"
// The two null entries at the end are never reached, since the tag search stops after
// kParsingNames entries.
const char* const pButtonParsingString[18] = {
    "none", "pause", "skipcutscene", "melee", "jump", "movevertical", "movehorizontal", "force", "sprint",
    "interact", "reloadattackdatafile", "fireprimary", "firesecondary", "rightxdir", "rightydir", "hover",
    nullptr, nullptr,
};
const float kPressedTime = 0.3f;

// Shared by all controllers: each text with tags that is parsed overwrites the one before.
char sParsedText[kParsedTextSize];

QVIniLine* SubLine(QVIni* ini, QVIniLine* line) { return ini ? ini->GetSubLine(line) : nullptr; }

}  // namespace

// Stands in when buttonIconFont holds 'p' for the button, so the character then depends on the
// action and not on the button that drives it.
char TranslateCommandToIcon(int command) {
    switch (command) {
    case GIA_Melee:
        return 'E';
    case GIA_Jump:
    case GIA_FirePrimary:
        return 'B';
    case GIA_Force:
    case GIA_FireSecondary:
        return 'D';
    case GIA_Sprint:
    case GIA_Interact:
        return 'A';
    case GIA_Hover:
        return 'C';
    default:
        return 'I';
    }
}

void GameInput::InitModule() {
    mappings = nullptr;
    numMappings = 0;
    activeDevices = brokenDevices = validAttachments = 0;
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.Init("controls.ini", 0, nullptr)) {
        int sections = 0;
        // The sections are counted first so that the table can be allocated in one piece and
        // filled by a second pass.
        for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l))
            if (l->GetSectionName()) sections++;
        if (sections > 0) mappings = (Mapping*)QV_ALLOC(sections * (int)sizeof(Mapping));
        // numMappings advances only after a successful load, so a section without lines leaves no
        // gap: the next section takes its place.
        for (QVIniLine* l = ini.GetFirstLine(); l && mappings; l = ini.GetNextLine(l))
            if (l->GetSectionName() && LoadMapping(l, &mappings[numMappings])) numMappings++;
        ini.Deinit();
    }
    if (!pButtonFont) pButtonFont = QVFont::Create(pButtonFontName);
    // The code 'p' means that a button has no icon of its own; GetButtonIconFont tests for it.
    memset(buttonIconFont, 'p', sizeof buttonIconFont);
    memset((void*)&ini, 0, sizeof ini);
    if (ini.Init("ButtonIcon.ini", 0, nullptr)) {
        QVIniLine* first = ini.GetFirstLine();
        // Reads the lines below the first line of the file and stops at the next section header.
        for (QVIniLine* l = SubLine(&ini, first); l && !l->GetSectionName(); l = ini.GetNextLine(l)) {
            for (int b = 0; b < kGameInputIconButtons; b++) {
                const char* value = nullptr;
                if (l->LoadString(pButtonStrings[b], &value)) {
                    if (value && value[0]) buttonIconFont[b] = value[0];
                    break;
                }
            }
        }
        ini.Deinit();
    }
}

// Controllers keep pointers into the mapping table, so after this they need Init or SetMapping
// before their mapping is read again.
void GameInput::DeinitModule() {
    if (mappings) QVHeap::FreeFromAnyHeap(mappings, __FILE__, __LINE__);
    mappings = nullptr;
    numMappings = 0;
    if (pButtonFont) pButtonFont->Destroy();
    pButtonFont = nullptr;
}

// Starts from the default mapping, so actions the section leaves out keep their default buttons. A
// line replaces the whole mask of its action: "jump" with the values "a" and "b" gives bits 12 and
// 11, 0x1800. If an action is named twice the later line wins, and a line without a known button
// name unbinds the action.
bool GameInput::LoadMapping(QVIniLine* pParent, Mapping* pMapping) {
    QVIni* ini = pParent ? pParent->GetIni() : nullptr;
    QVIniLine* first = SubLine(ini, pParent);
    if (!first || first->GetSectionName()) return false;
    *pMapping = defaultMapping;
    for (QVIniLine* l = first; l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
        const char* field = l->GetFieldName();
        if (!field) continue;
        for (int a = 0; a < GIA_Max; a++) {
            if (QVString_CaseCompare(field, pControlStrings[a]) != 0) continue;
            int mask = 0;
            for (int b = 0; b < kGameInputButtons; b++)
                for (int v = 0; v < l->dataCount; v++) {
                    const char* value = l->GetString(v);
                    // Shifting a 32-bit one by 32 or more is undefined, so names beyond bit 31 are
                    // recognised but add nothing.
                    if (value && QVString_CaseCompare(value, pButtonStrings[b]) == 0 && b < kMappableBits)
                        mask |= (int)(1u << b);
                }
            pMapping->button[a] = mask;
            break;
        }
    }
    return true;
}

int GameInput::GetFirstBrokenDevice() {
    for (int d = 0; d < 7; d++)
        if (activeDevices & brokenDevices & (1u << d)) return d;
    return 7;
}

// Judges the nunchuk just for a device that is active, answers with status 0 and was not broken
// the frame before; otherwise the attachment counts as good. A device that recovers in frame 3
// loses its broken bit there and has its nunchuk checked in frame 4.
void GameInput::UpdateActiveDevices() {
    for (int d = 0; d < 7; d++) {
        const unsigned int b = 1u << d;
        validAttachments |= b;
        if (!(activeDevices & b)) {
            brokenDevices &= ~b;
        } else if (QVInput_GetStatus((QVInputDevices)d) != 0) {
            brokenDevices |= b;
        } else if (brokenDevices & b) {
            brokenDevices &= ~b;  // back this frame; its attachment is judged from the next
        } else if (!QVInput_NunchukAttached((QVInputDevices)d)) {
            validAttachments &= ~b;
        }
    }
    // The copies are taken after the masks are settled, so a later SetDeviceActive shows up as a
    // difference between the two sets.
    lastActiveDevices = activeDevices;
    lastBrokenDevices = brokenDevices;
    lastValidAttachments = validAttachments;
}

void GameInput::SetDeviceActive(int device, bool active) {
    if (device < 0 || device >= 7) return;
    const unsigned int b = 1u << device;
    if (active)
        activeDevices |= b;
    else
        activeDevices &= ~b;
    // Forgets an earlier failure; the next UpdateActiveDevices sets the bit again if the device is
    // active and still reports an error.
    brokenDevices &= ~b;
    // The device's attachment is taken as good until the next UpdateActiveDevices judges it.
    validAttachments |= b;
}

void GameInput::Init(QVInputDevices a_device) {
    device = a_device;
    pCurrMapping = mappings && numMappings > 0 ? &mappings[0] : &defaultMapping;
    currMappingIdx = 0;
    bBanterJumpFix = false;
    memset(m_pActionStates, 0, sizeof m_pActionStates);
    m_bEnabled = true;
    pWiiMoteController = nullptr;
    pNunChuckController = nullptr;
}

// An index outside the table selects the default mapping with index 0, so currMappingIdx alone
// does not tell it from the first mapping of the file.
void GameInput::SetMapping(int index) {
    if (mappings && index >= 0 && index < numMappings) {
        pCurrMapping = &mappings[index];
        currMappingIdx = index;
    } else {
        pCurrMapping = &defaultMapping;
        currMappingIdx = 0;
    }
}

void GameInput::Update() {
    if (!m_bEnabled) return;
    for (int i = 0; i < GIA_Max; i++) {
        ActionState& s = m_pActionStates[i];
        // Counts down until it first falls below zero and then rests there.
        if (s.m_fPressedTimer >= 0.0f) s.m_fPressedTimer -= gUpdateTimeDelta;
        // The old value has to be saved before the new reading, because the test for a new press
        // compares the two. A button held down does not restart the timer.
        s.m_fPrevState = s.m_fCurrState;
        s.m_fCurrState = ControlGetState(i);
        if (s.m_fCurrState != 0.0f && s.m_fPrevState == 0.0f) s.m_fPressedTimer = kPressedTime;
        if ((i == GIA_Jump || i == GIA_Interact) && bBanterJumpFix) {
            s.m_fPrevState = s.m_fCurrState = 1.0f;
            s.m_fPressedTimer = -1.0f;
            bBanterJumpFix = false;
        }
    }
}

// Expires the press timers but keeps the states, so a button still held does not count as a new
// press.
void GameInput::ClearQueue() {
    for (ActionState& s : m_pActionStates) s.m_fPressedTimer = -1.0f;
}

// With both states at zero, a button still held looks newly pressed at the next Update and starts
// its timer again.
void GameInput::Clear() {
    ClearQueue();
    for (ActionState& s : m_pActionStates) s.m_fPrevState = s.m_fCurrState = 0.0f;
}

// Reads the left stick directly, other actions through the mapping, and then lets swings or mount
// controls replace the mapped value. The cases that return early do not pass the ratings screen
// test at the end.
float GameInput::ControlGetState(int command) const {
    if (command < 0 || command >= GIA_Max) return 0.0f;
    const bool bound = device != QVIDEV_Max && pCurrMapping;
    if (command == GIA_LeftXDir || command == GIA_LeftYDir) {
        if (!bound || QVInput_ClassicAttached(device)) return 0.0f;
        return QVInput_GetState(command == GIA_LeftXDir ? 18 : 17, device, nullptr, nullptr);
    }
    float value = 0.0f;
    if (bound) {
        const unsigned int mask = (unsigned int)pCurrMapping->button[command];
        for (int n = 0; n < kMappableBits; n++) {
            if (!(mask & (1u << n))) continue;
            const float v = QVInput_GetState(n, device, nullptr, nullptr);
            // The reading with the largest magnitude wins and keeps its sign: 0.5 and -0.8 give
            // -0.8. On a tie the lower bit stays.
            if (v != 0.0f && (v > 0.0f ? v : -v) > (value > 0.0f ? value : -value)) value = v;
        }
    }
    // The swings of the remote and the nunchuk, once a brain has bound its
    // detectors and updated them for its actor.
    if (pWiiMoteController && pWiiMoteController->pOwner) {
        const int remote = pWiiMoteController->GetSwingDirection();
        const int nunchuk = pNunChuckController ? pNunChuckController->GetSwingDirection() : SD_None;
        switch (command) {
        case GIA_WiiMoteSwingLeft:
            return remote == SD_Left ? 1.0f : 0.0f;
        case GIA_WiiMoteSwingRight:
            return remote == SD_Right ? 1.0f : 0.0f;
        case GIA_WiiMoteSwingUp:
            return remote == SD_Up ? 1.0f : 0.0f;
        case GIA_WiiMoteSwingDown:
            return remote == SD_Down ? 1.0f : 0.0f;
        case GIA_NunChukSwingDown:
        case GIA_Crouch:
        case GIA_DiveRoll:
            return nunchuk == SD_Down ? 1.0f : 0.0f;
        case GIA_Melee: {
            const PlayerActor* owner = pWiiMoteController->pOwner;
            // During a combo even a mapped melee button reads as released.
            if (owner->IsComboActive()) return 0.0f;
            const bool swung = remote >= SD_Right && remote < SD_Count;
            // A swing counts only off a mount, a mapped button on or off it. The result is 0 or 1,
            // not the analog value.
            return (swung && !owner->RidesMount()) || value != 0.0f ? 1.0f : 0.0f;
        }
        case GIA_Jump:
        case GIA_Sprint: {
            // On a mount the remote's own buttons jump and sprint, unless the
            // mount hovers on its jet pack. Sprint is "b" with the blaster
            // attachment and "z" without it.
            const PlayerActor* owner = pWiiMoteController->pOwner;
            // Leaving the switch here keeps the value found through the mapping.
            if (!owner->RidesMount() || owner->MountHoversOnJetPack()) break;
            const PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
            // The settings hold one flag per player, indexed from QVIDEV_Joy0, so the device range
            // is checked before the lookup.
            const bool blaster = settings && device >= QVIDEV_Joy0 && device <= QVIDEV_Joy1 &&
                                 settings->bWiiBlaster[device - QVIDEV_Joy0];
            const int button = command == GIA_Jump ? 12 : blaster ? 11 : 15;
            value = device != QVIDEV_Max ? QVInput_GetState(button, device, nullptr, nullptr) : 0.0f;
            break;
        }
        default:
            break;
        }
    }
    // Nothing mapped counts while the end-of-level ratings screen shows.
    return displayRatingsScreen ? 0.0f : value;
}

// Builds a font tag holding one character per mapped button, lowest bit first; a second command
// adds " + " and its own tag. With jump on mask 0x4000 and no icon code for button 14, the
// character is 'B'.
const char* GameInput::GetButtonIconFont(int command, int command2) const {
    auto icons = [&](const char* text, int cmd) {
        const unsigned int mask =
            pCurrMapping && cmd >= 0 && cmd < GIA_Max ? (unsigned int)pCurrMapping->button[cmd] : 0xFFFFFFFFu;
        for (int n = 0; n < kMappableBits; n++) {
            if (!(mask & (1u << n))) continue;
            const char code = n < kGameInputIconButtons ? buttonIconFont[n] : 'p';
            text = Str_Printf("%s%c", text, code == 'p' ? TranslateCommandToIcon(cmd) : code);
        }
        return text;
    };
    const char* text = icons(Str_Printf("<font=%s:0>", pButtonFontName), command);
    if (command2 < 0) return Str_Printf("%s</font>", text);
    text = icons(Str_Printf("%s</font> + <font=%s:0>", text, pButtonFontName), command2);
    return Str_Printf("%s</font>", text);
}

// Returns the caller's own pointer when there is no button tag, otherwise the shared buffer, whose
// contents last until the next parse.
const char* GameInput::ParseTextForIcons(const char* pText) const {
    if (!pText || !strstr(pText, "<btn=")) return pText;
    const int cap = kParsedTextSize - 1;  // room for the terminator
    int out = 0;
    auto put = [&](const char* s, int n) {
        // Text beyond the 2047 usable bytes is dropped, so out never passes cap and the terminator
        // has room.
        if (n > cap - out) n = cap - out;
        if (n > 0) memcpy(sParsedText + out, s, (size_t)n);
        out += n > 0 ? n : 0;
    };
    const char* p = pText;
    while (const char* tag = strstr(p, "<btn=")) {
        put(p, (int)(tag - p));
        const char* name = tag + 5;
        const char* close = strchr(name, '>');
        if (!close) {
            // The text before the tag is already copied; the unclosed tag and what follows are
            // copied unchanged after the loop.
            p = tag;
            break;
        }
        int action = -1;
        for (int i = 0; i < kParsingNames && action < 0; i++) {
            const size_t len = strlen(pButtonParsingString[i]);
            // A name matches when the tag begins with it, and the earliest match wins. The length
            // test keeps the match from running past the closing bracket.
            if ((size_t)(close - name) >= len && QVString_CompareN(name, pButtonParsingString[i], (int)len) == 0)
                action = i;
        }
        if (action == 15) action = GIA_Hover;  // the sixteenth name is "hover"
        if (action >= 0) {
            const char* icon = GetButtonIconFont(action, -1);
            put(icon, (int)strlen(icon));  // advances by what it wrote
        } else {
            // A tag with an unknown name stays in the text as written.
            put(tag, (int)(close + 1 - tag));
        }
        p = close + 1;
    }
    put(p, (int)strlen(p));
    sParsedText[out] = 0;
    return sParsedText;
}

// Returns the text unchanged, tags included, while there are no players or slot 0 has no actor or
// active input.
const char* GameInput::INPUT_GetParsedString(const char* pString) {
    PlayerManager* players = PlayerManager::Get();
    if (!players || players->totalPlayers == 0) return pString;
    PlayerInfo* first = players->GetPlayerBySlot(0);
    const PlayerActor* actor = first ? first->GetPlayerActor() : nullptr;
    const GameInput* input = actor ? actor->ActiveInput() : nullptr;
    return input ? input->ParseTextForIcons(pString) : pString;
}

float GameInput::GetButtonState(const char*) { return 0.0f; }
