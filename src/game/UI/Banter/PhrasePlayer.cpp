/*
 * Plays voiced phrases one at a time, each from its own sound bank. A request is loaded, played
 * and unloaded as m_state goes from 0 (idle) to 1 (loading) to 2 (playing) and back, driven by
 * Update. Requests made while the player is busy wait in a queue, except chatter, which is
 * dropped. Callers follow progress through a status callback: 0 waiting, 1 loading, 2 playing, 3
 * finished with nothing queued, 4 not played.
 */
#include "game/UI/Banter/PhrasePlayer.h"

#include <cstdio>
#include <cstring>

#include "game/GameInfo/GlobalData.h"
#include "game/UI/Hud/HudActor.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/QVCommandLine.h"
#include "qv/file/QVArchive.h"
#include "platform/OS.h"
#include "qv/math/QVRand.h"
#include "qv/sound/Sound.h"
#include "qv/text/Translation.h"

namespace {
bool SoundSwitchedOn() { return System_GetCommandLineParameter("sound", true) != nullptr; }
}  // namespace

void PhrasePlayer::Init() {
    queue.Init(kQueueSize);
    m_state = 0;
}

void PhrasePlayer::Deinit() {
    // The wait for a pending bank load is capped at 500 updates, so shutdown cannot hang on it.
    for (int i = 0; m_state == 1 && Sound_IsBankLoading() && i < 500; ++i) Sound_Update();
    if (m_state > 0) Unload();
    queue.Deinit();
    m_state = -1;
}

// True means the request is dealt with, even when refused with status 4; false means busy, so the
// caller may queue it or try again.
bool PhrasePlayer::Load(const char* name, HudActor* owner, void (*cb)(int)) {
    if (!SoundSwitchedOn() && cb) {
        cb(4);
        return true;
    }
    if (m_state != 0 || Sound_IsBankLoading()) return false;
    char file[48];
    const size_t len = name ? strlen(name) : 0;
    if (len == 0 || len > 31) {  // a longer name would not fit the request: refused, not cut
        OSReport("phrase \"%.40s\" refused: its name is longer than 31 characters\n", name ? name : "");
        if (cb) cb(4);
        return true;
    }
    snprintf(file, sizeof file, "%s.wsb", name);
    if (!QVArchive_Exists(file, nullptr)) {
        if (cb) cb(4);
        return true;
    }
    memcpy(current.filename, name, len + 1);
    current.pOwner = owner;
    current.cbStatus = cb;
    Report(1);
    Sound_LoadBank(name, true, -1);  // the bank's id is known once the load is done
    m_soundBank = -1;
    m_state = 1;
    return true;
}

void PhrasePlayer::PlayBanter(const char* name, void (*cb)(int)) {
    if (!name) return;
    if (Load(name, nullptr, cb)) return;
    PhraseRequest r;
    const size_t len = strlen(name);
    // Load tests for busy before it tests the length, so an overlong name can still arrive here
    // and must not reach the copy.
    if (len > 31) {
        if (cb) cb(4);
        return;
    }
    memcpy(r.filename, name, len + 1);
    r.cbStatus = cb;
    queue.Add(r);
    if (cb) cb(0);
}

void PhrasePlayer::Update() {
    if (displayRatingsScreen || bGamePaused) return;
    m_lastState = m_state;
    switch (m_state) {
    case 1:
        if (s32 bank = -1; !Sound_IsBankLoading() && Sound_IsBankLoaded(&bank)) {
            m_soundBank = bank;
            // A stop requested during loading takes effect only here, once the bank has its id and
            // can be unloaded.
            m_bStop ? Unload() : Play();
        }
        break;
    case 2:
        // A voice that failed to start is negative, so the phrase is unloaded on the next update.
        if (!m_bStop && m_voice >= 0 && Sound_IsVoicePlaying(m_voice)) {
            if (current.pOwner) Sound_Update3d(m_voice, current.pOwner->HudWorldPosition(), nullptr);
        } else {
            Unload();
        }
        break;
    case 0:
        ProcessQueue();
        break;
    default:
        break;
    }
}

void PhrasePlayer::ProcessQueue() {
    PhraseRequest* r = queue.First();
    if (!r) return;
    // Load may run the callback while the entry is still queued, so it works from a copy; the
    // entry goes only once Load has dealt with it.
    const PhraseRequest copy = *r;
    if (Load(copy.filename, copy.pOwner, copy.cbStatus)) queue.DeleteFirst();
}

bool PhrasePlayer::IsLoaded() const {
    return m_soundBank > 0 && !Sound_IsBankLoading();
}

void PhrasePlayer::Play() {
    if (bGamePaused) return;
    const s32 id = Sound_GetID(current.filename);
    if (id <= 0) {
        Unload();
        return;
    }
    if (current.pOwner)
        m_voice = Sound_DialoguePlay3D(id, 1.0f, current.pOwner->HudWorldPosition(), nullptr, 5000.0f, 20000.0f,
                                       nullptr, nullptr, false, 1.0f);
    else
        m_voice = Sound_DialoguePlay2D(id, nullptr, nullptr, false);
    Report(2);
    m_state = 2;
}

void PhrasePlayer::Unload() {
    if (m_voice >= 0) Sound_Stop(m_voice);
    if (m_soundBank > 0) Sound_UnloadBank(m_soundBank);
    m_voice = m_soundBank = -1;
    current.filename[0] = 0;
    current.pOwner = nullptr;
    // m_state is still nonzero here, so a phrase requested from inside the callback is queued
    // rather than loaded over this one.
    Report(queue.IsEmpty() ? 3 : 0);
    current.cbStatus = nullptr;
    m_bStop = false;
    m_state = 0;
}

// Accepts only %d, %s, %s in that order, or %d, %s without an actor code, because the mask becomes
// a snprintf format. "%02d_%s_%s" passes with a code but fails without one, at the second %s.
bool PhrasePlayer::ChatterMaskValid(const char* mask, bool withActorCode) {
    if (!mask) return true;  // no mask: no chatter
    const char want[3] = {'d', 's', 's'};
    const int wanted = withActorCode ? 3 : 2;
    int n = 0;
    for (const char* p = mask; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p >= '0' && *p <= '9') ++p;  // a width, such as "%02d"
        if (n >= wanted || *p != want[n]) return false;
        ++n;
    }
    return true;  // fewer conversions than values is safe: the rest are not read
}

void PhrasePlayer::PlayChatter(const char* mask, const char* actorCode, int count, float playChance) {
    PhrasePlayer* player = Get();
    if (!player || !mask || count <= 0 || playChance <= 0.0f) return;
    // playChance is a percentage: at 25, a roll of 60 stays silent.
    if (QVRand_Float(&gViewSeed, 0.0f, 100.0f) > playChance) return;
    if (!ChatterMaskValid(mask, actorCode != nullptr)) return;
    const int index = QVRand_Int(&QVUtil_gRandomSeed, 0, count);
    const char* language = Translation_GetLanguageCode(Translation_GetLanguage());
    char name[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    if (actorCode)
        snprintf(name, sizeof name, mask, index, actorCode, language ? language : "");
    else
        snprintf(name, sizeof name, mask, index, language ? language : "");
#pragma GCC diagnostic pop
    // The result is ignored, so chatter is lost when the player is busy.
    player->Load(name, nullptr, nullptr);
}
