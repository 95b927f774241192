/*
 * Plays timed motor effects on the remotes of two players. Init loads the effect records from the
 * ini file and FindRecords notes in both slots which record serves each effect type. VibrationPlay
 * only marks a slot with a type, speed and magnitude; the motors first move in the next Update,
 * which advances the position, samples both envelopes and writes the amounts. Pause, stop and the
 * rumble setting act on the same slots, and since Update passes over paused and idle slots, they
 * silence the motors themselves.
 */
#include "game/GameUser/VibrationManager.h"

#include <cstring>

#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const char kVibrationIniName[] = "Vibration.ini";

bool PlayerActive(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm && pm->IsPlayerActive(slot);
}
int HumanPlayers() {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetNmbrOfHumanPlayers() : 0;
}

// Only the upper end is limited: 1.2 becomes 1, while a value below zero passes unchanged.
float AtMostOne(float v) { return v < 1.0f ? v : 1.0f; }

bool IsEffectType(int type) { return type >= 0 && type < GIVE_Max; }

}  // namespace

VibrationManager::VibrationManager() : m_pReflect(nullptr), m_pVibrationReflect(nullptr) {
    pInstance = this;
    for (ControllerVibration& c : m_ControllerVibration) {
        for (int t = 0; t < GIVE_Max; t++) {
            c.m_vibrationEffectPos[t] = 0.0f;
            c.m_vibrationMetadataIndex[t] = -1;
        }
        c.m_currentVibrationEffect = GIVE_None;
        c.m_vibrationPaused = false;
        c.m_vibrationSpeedMultiplier = 0.0f;
        c.m_vibrationMag = 0.0f;
        c.m_remotePlayer = false;
        c.m_playerID = QVIDEV_Max;
    }
}

VibrationManager::~VibrationManager() = default;

void VibrationManager::Init() {
    if (m_pReflect) Deinit();  // a second Init replaces the first record
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    // The override covers only the ini's own work. It is off again before the effect record is
    // allocated, because that record outlives this function.
    QVHeap::ActivateTempMemOverride();
    const int loaded = ini.Init(kVibrationIniName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!loaded) {
        OSReport("%s: not found or damaged; no vibration effects\n", kVibrationIniName);
        // With no record loaded this sets every index to -1, so an effect asked for later ends in
        // its first Update.
        FindRecords();
        return;
    }

    VibrationReflect* reflect = QV_NEW VibrationReflect;
    {
        ReflectOwnerScope owner(kVibrationIniName);
        reflect->Init();
        QVIniLine* section = ini.GotoLine("VibrationReflect", nullptr);
        if (!section) OSReport("%s: no section \"VibrationReflect\"; no vibration effects\n", kVibrationIniName);
        for (QVIniLine* l = ini.GetSubLine(section); l && !l->GetSectionName(); l = ini.GetNextLine(l))
            reflect->LoadLine(l);
        reflect->LoadDone();
    }
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
    m_pReflect = m_pVibrationReflect = reflect;

    // A record with a bad type stays in the list, but FindRecords matches only types 0 to 2 and so
    // never picks it. The message counts from 1.
    for (int i = 0; i < reflect->vibrationEffectsCount; i++) {
        if (!IsEffectType(reflect->pVibrationEffects[i].iType))
            OSReport("%s: effect %d names no effect type (\"iType\"); it is not used\n", kVibrationIniName, i + 1);
    }
    FindRecords();
}

void VibrationManager::Deinit() {
    if (m_pReflect) {
        m_pReflect->Deinit();
        delete m_pReflect;
    }
    // Both pointers name the one record: neither may outlive it.
    m_pReflect = m_pVibrationReflect = nullptr;
}

void VibrationManager::Update() {
    if (gb.bPauseGame || bGamePaused) return;
    for (ControllerVibration& c : m_ControllerVibration) {
        if (c.m_vibrationPaused || c.m_currentVibrationEffect == GIVE_None) continue;
        const int t = c.m_currentVibrationEffect;
        const VibrationEffect* effect = IsEffectType(t) ? Record(c.m_vibrationMetadataIndex[t]) : nullptr;
        // The position moves before it is sampled, so the envelope is never read at exactly 0
        // unless the step is 0. At speed 2 an effect of length 0.5 lasts about a quarter of a
        // second of game time.
        if (effect) c.m_vibrationEffectPos[t] += gUpdateTimeDelta * c.m_vibrationSpeedMultiplier;
        // An effect type without a record ends at once.
        if (!effect || c.m_vibrationEffectPos[t] > effect->fLength) {
            QVInput_Vibrate(c.m_playerID, 0.0f, 0.0f);
            c.m_currentVibrationEffect = GIVE_None;
            continue;
        }
        const float pos = c.m_vibrationEffectPos[t];
        const float small = VibrationEnvelopeValue(effect->pEnvSmallVibration, effect->envSmallVibrationCount, pos);
        const float large = VibrationEnvelopeValue(effect->pEnvLargeVibration, effect->envLargeVibrationCount, pos);
        // The cap comes after the magnitude: an envelope value of 0.8 at magnitude 1.5 gives 1.2
        // and is sent as 1.
        QVInput_Vibrate(c.m_playerID, AtMostOne(large * c.m_vibrationMag), AtMostOne(small * c.m_vibrationMag));
    }
}

// A new effect replaces whatever the slot was playing and starts from 0, even if it is the same
// type. The paused flag is left alone, so an effect started on a paused slot waits there until
// VibrationResume.
void VibrationManager::VibrationPlay(int player, VibrationEffectType type, float magnitude, float speed) {
    // Types come from scripts as numbers: only the three effect types index a slot's tables.
    if (!IsEffectType(type)) return;
    if (player == -1) {
        VibrationPlay(0, type, magnitude, speed);
        VibrationPlay(1, type, magnitude, speed);
        return;
    }
    if (!PlayerActive(player)) return;
    const int s = Resolve(player);
    if (s != 0 && s != 1) return;  // names no slot
    ControllerVibration& c = m_ControllerVibration[s];
    c.m_currentVibrationEffect = type;
    c.m_vibrationEffectPos[type] = 0.0f;
    c.m_vibrationSpeedMultiplier = speed;
    c.m_vibrationMag = magnitude;
    c.m_playerID = (QVInputDevices)s;
}

// The distance is measured once, at the start; later movement does not change the strength. With
// range 10 and distance 4 the magnitude is scaled by 0.6, and at distance 10 or more nothing
// starts.
void VibrationManager::VibrationPlay3D(int player, VibrationEffectType type, const QVVector3& listener,
                                       const QVVector3& source, float range, float magnitude, float speed) {
    // A range that is not positive reaches nothing (a negative one would
    // otherwise play at full strength at any distance).
    if (!(range > 0.0f)) return;
    const float d = (listener - source).Magnitude();
    float scale = (range - d) / range;
    if (scale > 1.0f) scale = 1.0f;
    if (scale > 0.0f) VibrationPlay(player, type, scale * magnitude, speed);
}

// Effect and position are kept, so a resumed slot carries on where it stood.
void VibrationManager::VibrationPause() {
    for (ControllerVibration& c : m_ControllerVibration) {
        c.m_vibrationPaused = true;
        QVInput_Vibrate(c.m_playerID, 0.0f, 0.0f);
    }
}

void VibrationManager::VibrationResume() {
    for (ControllerVibration& c : m_ControllerVibration) c.m_vibrationPaused = false;
}

void VibrationManager::VibrationStop() {
    for (ControllerVibration& c : m_ControllerVibration) {
        c.m_currentVibrationEffect = GIVE_None;
        QVInput_Vibrate(c.m_playerID, 0.0f, 0.0f);
    }
}

void VibrationManager::ApplyRumble(bool rumble) {
    if (rumble) {
        VibrationResume();
    } else {
        // Stopping first drops the running effect, so switching rumble on again does not continue
        // it; pausing then keeps new requests silent.
        VibrationStop();
        VibrationPause();
    }
}

// With one human in slot 1, Resolve(5) gives 1; with two humans it gives 4, which VibrationPlay
// must reject before indexing the slots.
int VibrationManager::Resolve(int player) {
    if (player == 0 || player == 1) return player;
    if (HumanPlayers() < 2) return PlayerActive(0) ? 0 : 1;
    return 4;
}

// The pointer leads into the loaded record and is good only until Deinit. After that the null
// check makes stale indices harmless.
const VibrationEffect* VibrationManager::Record(int index) const {
    const VibrationReflect* r = m_pVibrationReflect;
    if (!r || index < 0 || index >= r->vibrationEffectsCount) return nullptr;
    return &r->pVibrationEffects[index];
}

// Per effect type, the last record of the file that describes it.
void VibrationManager::FindRecords() {
    const VibrationReflect* r = m_pVibrationReflect;
    for (ControllerVibration& c : m_ControllerVibration) {
        for (int t = 0; t < GIVE_Max; t++) {
            c.m_vibrationEffectPos[t] = 0.0f;
            c.m_vibrationMetadataIndex[t] = -1;
            // The search runs on after a match so that the last one wins: if records 0 and 3 share
            // a type, index 3 is kept.
            for (int i = 0; r && i < r->vibrationEffectsCount; i++)
                if (r->pVibrationEffects[i].iType == t) c.m_vibrationMetadataIndex[t] = i;
        }
    }
}
