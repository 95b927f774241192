/*
 * Reads special combos, short runs of inputs, from an ini file and watches a player's presses for
 * them. LoadComboData has ComboManager_ReadCombos turn the file into one heap array, which the
 * manager owns until the next load or Deinit. While two buttons are held, Update lets a first
 * press pick a combo and then wants each further input before triggerTime runs out. The last input
 * sets isComboActivated and sends the owner into the combo's state; from then on Reset leaves the
 * progress alone and GetCurrentComboAnim gives the animation's name. Init must come first, since
 * loading and Deinit free whatever comboArray holds.
 */
#include "game/Entities/Actors/Combat/ComboManager.h"

#include <cstdio>
#include <cstring>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/GameUser/GameInput.h"
#include "game/UI/Hud/Reticle.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// The input names a combo file may use, compared without regard to case.
const struct {
    const char* name;
    int action;
} kComboInputs[] = {
    {"Pause", GIA_Pause},
    {"SkipCutscene", GIA_SkipCutscene},
    {"Melee", GIA_Melee},
    {"Jump", GIA_Jump},
    {"MoveVert", GIA_MoveVert},
    {"MoveHoriz", GIA_MoveHoriz},
    {"Force", GIA_Force},
    {"Sprint", GIA_Sprint},
    {"Interact", GIA_Interact},
    {"ReloadAttackDataFile", GIA_ReloadAttackDataFile},
    {"FirePrimary", GIA_FirePrimary},
    {"FireSecondary", GIA_FireSecondary},
    {"RightXDir", GIA_RightXDir},
    {"RightYDir", GIA_RightYDir},
    {"LeftXDir", GIA_LeftXDir},
    {"LeftYDir", GIA_LeftYDir},
    {"Hover", GIA_Hover},
    {"Crouch", GIA_Crouch},
    {"DiveRoll", GIA_DiveRoll},
    {"JumpLock", GIA_JumpLock},
    {"Dance", GIA_Dance},
    {"WiiMoteSwingLeft", GIA_WiiMoteSwingLeft},
    {"WiiMoteSwingRight", GIA_WiiMoteSwingRight},
    {"WiiMoteSwingUp", GIA_WiiMoteSwingUp},
    {"WiiMoteSwingDown", GIA_WiiMoteSwingDown},
};

// A missing name and an unknown one both give GIA_None, so the caller needs one test for the two.
int FindInput(const char* name) {
    if (!name) return GIA_None;
    for (const auto& in : kComboInputs)
        if (QVString_CaseCompare(in.name, name) == 0) return in.action;
    return GIA_None;
}

// A name for the combo file's messages: the file the ini was read from.
const char* IniName(QVIni* ini) { return ini && ini->name[0] ? ini->name : "combo file"; }

// "<file>: <field> = <value>: <text>", one line.
void Note(std::string* problems, QVIni* ini, QVIniLine* line, const char* text) {
    // A caller that wants no messages passes null for problems.
    if (!problems) return;
    const char* field = line ? line->GetFieldName() : nullptr;
    const char* value = line && line->dataCount > 0 ? line->GetString(0) : nullptr;
    char buf[320];
    // A bad input line gives for example "moves.ini: input = Foo: not an input name; left out".
    // Without a line the field and value drop out and only the file and the text remain. The value
    // is cut at 64 characters.
    snprintf(buf, sizeof buf, "%s: %s%s%.64s%s%s\n", IniName(ini), field ? field : "", value ? " = " : "",
             value ? value : "", field ? ": " : "", text);
    *problems += buf;
}

// Passes a null line on as null, so a loop over a missing block simply doesn't run.
QVIniLine* FirstSub(QVIni* ini, QVIniLine* line) { return line ? ini->GetSubLine(line) : nullptr; }
// The next line of the same block; a section line ends the first line's block too.
QVIniLine* NextSub(QVIni* ini, QVIniLine* line) {
    QVIniLine* next = ini->GetNextLine(line);
    return next && !next->GetSectionName() ? next : nullptr;
}

void ReadInputs(QVIni* ini, QVIniLine* block, SpecialComboStruct& c, std::string* problems) {
    int n = 0;
    for (QVIniLine* l = FirstSub(ini, block); l; l = NextSub(ini, l)) {
        if (!l->IsField("input")) continue;
        const char* name = l->dataCount > 0 ? l->GetString(0) : nullptr;
        const int action = FindInput(name);
        // n moves on only for a known name, so a bad one leaves no gap: Jump, Foo, Melee is stored
        // as Jump, Melee. A gap would read as the end of the combo in Update.
        if (action == GIA_None) {
            Note(problems, ini, l, "not an input name; left out");
            continue;
        }
        if (n >= kComboMaxInputs) {
            Note(problems, ini, l, "more than four inputs; the extra ones are left out");
            return;
        }
        c.inputs[n++] = action;
    }
}

void ReadCombo(QVIni* ini, QVIniLine* block, SpecialComboStruct& c, std::string* problems) {
    // Inputs that aren't given stay 0, and Update takes GIA_None as the end of the combo, so this
    // counts on GIA_None being 0. The state is set to -1 apart from that, because Update accepts
    // any state from 0 up.
    memset(&c, 0, sizeof c);
    c.comboState = -1;
    for (QVIniLine* l = FirstSub(ini, block); l; l = NextSub(ini, l)) {
        const char* s = nullptr;
        if (l->IsField("pStateToEnter")) {
            // "SpecialCombo" is the only state name known here. Any other gives -1, with which the
            // combo can be completed but enters no state.
            c.comboState = l->AsString(0, &s) && QVString_CaseCompare(s, "SpecialCombo") == 0 ? ACTORSTATE_SpecialCombo : -1;
        } else if (l->IsField("pAnimToTrigger")) {
            if (!l->AsString(0, &s) || !s) continue;
            // The size includes the closing zero: of 32 bytes, a name of 31 characters fits and
            // one of 32 is cut.
            if ((int)strlen(s) >= kComboAnimNameSize) Note(problems, ini, l, "longer than 31 characters; cut");
            QVString_CopySafe(c.pAnimToTrigger, s, kComboAnimNameSize);
        } else if (l->IsField("triggerTime")) {
            l->AsFloat(0, &c.triggerTime);
        } else if (l->IsField("Inputs")) {
            ReadInputs(ini, l, c, problems);
        }
    }
}

}  // namespace

// The reverse of FindInput over the same table; null for an action that has no name in it.
const char* ComboManager_InputName(int action) {
    for (const auto& in : kComboInputs)
        if (in.action == action) return in.name;
    return nullptr;
}

// On false, out is null and count is 0. True doesn't promise any combos: a file without
// "numCombos" also ends with null and 0. The array belongs to the caller, who releases it with
// QVH_FREE. The problems string may be null.
bool ComboManager_ReadCombos(QVIni* ini, SpecialComboStruct** out, int* count, std::string* problems) {
    *out = nullptr;
    *count = 0;
    QVIniLine* first = ini ? ini->GetFirstLine() : nullptr;
    if (!first) {
        Note(problems, ini, nullptr, "no lines; no combos read");
        return false;
    }
    SpecialComboStruct* combos = nullptr;
    int declared = -1, made = 0;
    for (QVIniLine* l = FirstSub(ini, first); l; l = NextSub(ini, l)) {
        if (l->IsField("numCombos")) {
            // A second count must not allocate again, since the first array would be lost and made
            // would no longer fit it.
            if (declared >= 0) {
                Note(problems, ini, l, "given twice; the second is left out");
                continue;
            }
            if (!l->AsInt(0, &declared) || declared < 0) {
                Note(problems, ini, l, "not a count of 0 or more; no combos read");
                return false;
            }
            // Records are made only for the blocks that follow: a count beyond
            // them would only make empty records.
            int blocks = 0;
            for (QVIniLine* b = NextSub(ini, l); b; b = NextSub(ini, b))
                if (b->IsField("SpecialCombo")) blocks++;
            // The smaller of the two counts: 5 declared with 3 blocks makes 3 records, and 2
            // declared with 3 blocks makes 2, the third block being reported below.
            const int n = blocks < declared ? blocks : declared;
            if (n > 0) {
                combos = (SpecialComboStruct*)QV_ALLOC(sizeof(SpecialComboStruct) * n);
                if (!combos) {
                    Note(problems, ini, l, "no memory for the combos; none read");
                    return false;
                }
                memset(combos, 0, sizeof(SpecialComboStruct) * n);
            }
            *count = n;
        } else if (l->IsField("SpecialCombo")) {
            if (declared < 0) {
                Note(problems, ini, l, "block before \"numCombos\"; left out");
            } else if (made >= *count) {
                Note(problems, ini, l, "block beyond \"numCombos\"; left out");
            } else {
                // made is below the count here, and the count is above 0 only once the array
                // exists, so the write stays inside it.
                ReadCombo(ini, l, combos[made++], problems);
            }
        }
    }
    *out = combos;
    return true;
}

// Sets comboArray to null without freeing it, so a manager that has loaded combos needs Deinit
// before it is initialised again.
void ComboManager::Init(Actor* owner) {
    pOwner = owner;
    comboArray = nullptr;
    isComboActivated = false;
    currentIndex = currentCombo = numCombos = 0;
    triggerTime = 0.0f;
    comboKeysActive = comboAttempt = false;
}

void ComboManager::Deinit() {
    if (comboArray) QVH_FREE(comboArray, __FILE__, __LINE__);
    comboArray = nullptr;
    numCombos = 0;
    pOwner = nullptr;
}

void ComboManager::LoadComboData(const char* name) {
    // The old combos go before the new name is looked at. A load that fails, or a null name,
    // therefore leaves the actor with none.
    if (comboArray) QVH_FREE(comboArray, __FILE__, __LINE__);
    comboArray = nullptr;
    numCombos = 0;
    if (!name) return;
    char fileName[128];
    // snprintf returns the length it wanted to write, so a result of 128 or more means the name
    // was cut. With ".ini" added, names of up to 123 characters fit.
    if (!Host_PathStaysInside(name) || snprintf(fileName, sizeof fileName, "%s.ini", name) >= (int)sizeof fileName) {
        OSReport("ComboManager: combo file \"%s\" is not a name inside the archives; no combos\n", name);
        return;
    }
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    // The override is on only around the ini's own Init and Deinit. ComboManager_ReadCombos runs
    // between them with it off, because its array has to outlive this function.
    QVHeap::ActivateTempMemOverride();
    const int opened = ini.Init(fileName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!opened) return;
    std::string problems;
    // The result can be ignored: on failure the array is null and the count 0, which Update takes
    // as nothing to do.
    ComboManager_ReadCombos(&ini, &comboArray, &numCombos, &problems);
    if (!problems.empty()) OSReport("ComboManager: %s", problems.c_str());
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
}

void ComboManager::Reset() {
    // GetCurrentComboAnim still needs currentCombo while the combo runs. isComboActivated must be
    // cleared before a reset has any effect.
    if (isComboActivated) return;
    currentIndex = currentCombo = 0;
    triggerTime = 0.0f;
    comboAttempt = comboKeysActive = false;
}

void ComboManager::Update() {
    if (!comboArray || numCombos <= 0 || !pOwner || !pOwner->IsPlayerBrainActive()) return;
    IBrain* brain = pOwner->pBrain;
    // Both buttons have to stay down for the whole combo. Letting go of either leads to the Reset
    // at the end and drops the attempt.
    if (brain->Held(GIA_Interact) && brain->Held(GIA_FirePrimary)) {
        comboKeysActive = true;
        if (pOwner->m_reticle) pOwner->m_reticle->m_isLocked = true;
        if (comboAttempt) {
            triggerTime -= gUpdateTimeDelta;
            const SpecialComboStruct& c = comboArray[currentCombo];
            // Several combos matching the first press can leave the index past the last input.
            if (currentIndex >= kComboMaxInputs) return;
            const int input = c.inputs[currentIndex];
            // A wrong press costs nothing but time; the attempt waits for the right one. With 0.5
            // seconds allowed, a press after 0.4 still counts. Once the time is used up no press
            // is accepted, and the buttons must be released to start over.
            if (input == GIA_None || !brain->Pressed((GameInputAction)input) || triggerTime <= 0.0f) return;
            if (currentIndex < kComboMaxInputs - 1 && c.inputs[currentIndex + 1] != GIA_None) {
                // The time starts afresh for each input; it isn't a limit for the whole combo.
                triggerTime = c.triggerTime;
                currentIndex++;
            } else if (c.comboState >= 0) {
                // Set before SetState, so that code run on entering the state can already get the
                // animation from GetCurrentComboAnim.
                isComboActivated = true;
                // One line a completed combo, so that a run shows it.
                OSReport("Actor: %s %d completes the special combo \"%s\"\n",
                         QVProp_TypeName(pOwner),
                         pOwner->uniqueID, c.pAnimToTrigger);
                pOwner->SetState(c.comboState, false, false);
            } else {
                // No state to enter (an unknown name): leaving every state would
                // strand the actor, so the completed attempt just ends.
                comboAttempt = false;
                currentIndex = currentCombo = 0;
                triggerTime = 0.0f;
            }
            return;
        }
        // Looks for a combo that starts with the input pressed now. Each match moves currentIndex
        // on within this loop, so the loop condition has to check it before inputs is read again.
        for (int i = 0; i < numCombos && currentIndex < kComboMaxInputs; i++) {
            const int input = comboArray[i].inputs[currentIndex];
            if (input == GIA_None || !brain->Pressed((GameInputAction)input)) continue;
            currentCombo = i;
            triggerTime = comboArray[i].triggerTime;
            currentIndex++;
            comboAttempt = true;
        }
        return;
    }
    Reset();
    // The reticle's lock ends with the buttons unless a completed combo is still running.
    if (pOwner->m_reticle) pOwner->m_reticle->m_isLocked = isComboActivated;
}

// The pointer leads into comboArray, so it is good only until the next LoadComboData or Deinit.
// Null means that no combo is running.
const char* ComboManager::GetCurrentComboAnim() {
    return isComboActivated && comboArray && currentCombo < numCombos ? comboArray[currentCombo].pAnimToTrigger
                                                                        : nullptr;
}
