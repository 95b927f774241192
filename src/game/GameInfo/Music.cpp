/*
 * Plays named tracks through a stack of at most three, where the top entry is the one meant to be
 * heard. Loading builds the track table and a shared block of strings; playing, stopping and
 * pausing then change the stack and hand the sound itself to TZMusic. Music_Stop pops a track and
 * starts a countdown for its fade, and Music_Update, which must run every frame, starts the new
 * top when that ends and also ends stings on time. All of it shares the single state m.
 */
#include "game/GameInfo/Music.h"

#include <cstring>

#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "qv/sound/Sound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "platform/OS.h"
#include "qv/ini/QVIni.h"

// Each id is -1 until GameSounds_Resolve looks up the name it was made from.
#define GAME_SOUND_DEFINE(name) int GS_##name = -1;
GAME_SOUND_NAMES(GAME_SOUND_DEFINE)
#undef GAME_SOUND_DEFINE

namespace {

struct MusicState {
    MusicTrack* pTracks = nullptr;
    int trackCount = 0;
    TZStack<MusicTrack, MUSIC_STACK_SIZE> stack;
    char* pStrings = nullptr;  // every track name and file name
    float stingTimerElapsed = 0.0f;
    // Fade-out of the track last started or stacked, passed as the cross-fade to the next new one.
    // Music_Stop sets it to 0, as the old track is then already fading.
    float lastTrackFadeTime = 0.0f;
    // Seconds left of the fade begun by Music_Stop. While it is above 0, Music_Play only stacks
    // the track.
    float timeTillNextTrack = 0.0f;
    // False while the top track waits for that fade, which tells Music_Update to count down and
    // then start it.
    bool bTrackStarted = true;
    bool bMusicPaused = false;
};
MusicState m;

// Copies the string with its terminator and moves the cursor past it. There is no bounds check:
// the buffer must have been sized by the counting pass in Music_InitFrom.
char* CopyName(char** cursor, const char* s) {
    char* out = *cursor;
    size_t n = strlen(s) + 1;
    memcpy(out, s, n);
    *cursor += n;
    return out;
}

void LoadTrackLine(MusicTrack* t, QVIniLine* line) {
    if (line->IsField("filename")) return;  // copied with the names
    if (line->IsField("musicType")) {
        const char* type = line->GetString(0);
        t->musicType = type && Str_CompareIgnoreCase(type, "sting") == 0 ? MUSICTYPE_Sting : MUSICTYPE_Standard;
        return;
    }
    int percent = 0;
    if (line->LoadInt("volume", &percent)) {
        // The file gives percent, so 75 becomes 0.75.
        t->volume = (float)percent / 100.0f;
        return;
    }
    if (line->LoadFloat("fadeInTime", &t->fadeInTime)) return;
    if (line->LoadFloat("fadeOutTime", &t->fadeOutTime)) return;
    if (line->LoadFloat("stingMusicTime", &t->stingMusicTime)) return;
    if (line->LoadBool("duckDuringCutscene", &t->bDuckDuringCutscene)) return;
    line->LoadBool("playGameMusicAfterSting", &t->bResumeMusicAfterSting);
}

bool IsTopSting() {
    MusicTrack* top = m.stack.Top();
    return top && top->musicType == MUSICTYPE_Sting;
}

}  // namespace

void Music_Init() {
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    QVHeap::ActivateTempMemOverride();
    int loaded = ini.Init("music.ini", 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!loaded) OSReport("music.ini: not found or damaged; no music tracks\n");
    Music_InitFrom(&ini);
    ini.Deinit();
}

void Music_InitFrom(QVIni* pIni) {
    QVIni& ini = *pIni;
    // Drops the old pointers without freeing them, so Music_Deinit must come before a second load.
    m = MusicState();
    int strSize = 0;
    for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l)) {
        const char* name = l->GetFieldName();
        if (!name) continue;
        if (Str_CompareIgnoreCase(name, "defaults") != 0) {
            m.trackCount++;
            strSize += (int)strlen(name) + 1;
        }
        // File names under "defaults" are counted too, though it is no track. A track "abc" with
        // the file "x.dsp" needs 4 + 6 = 10 bytes. The test must stay the same as in the filling
        // loop, or the copies would overrun the block.
        for (QVIniLine* s = ini.GetSubLine(l); s; s = ini.GetNextLine(s)) {
            const char* file = s->IsField("filename") ? s->GetString(0) : nullptr;
            strSize += file ? (int)strlen(file) + 1 : 0;
        }
    }
    if (m.trackCount > 0) {
        m.pTracks = (MusicTrack*)QVH_ALLOC((int)sizeof(MusicTrack) * m.trackCount, __FILE__, __LINE__);
        m.pStrings = (char*)QVH_ALLOC(strSize > 0 ? strSize : 1, __FILE__, __LINE__);
    }
    if (m.pTracks) memset((void*)m.pTracks, 0, sizeof(MusicTrack) * (size_t)m.trackCount);

    MusicTrack defaults{};
    MusicTrack* t = m.pTracks;
    char* cursor = m.pStrings;
    for (QVIniLine* l = (m.pTracks && m.pStrings) ? ini.GetFirstLine() : nullptr; l; l = ini.GetNextLine(l)) {
        const char* name = l->GetFieldName();
        if (!name) continue;
        MusicTrack* target = &defaults;
        // A track starts as a copy of the defaults read so far, so a "defaults" line affects only
        // the tracks below it; their own sub-lines then override single values.
        if (Str_CompareIgnoreCase(name, "defaults") != 0) {
            *t = defaults;
            t->pTrackName = CopyName(&cursor, name);
            t->resumeMusicPosition = 0;
            target = t++;
        }
        for (QVIniLine* s = ini.GetSubLine(l); s; s = ini.GetNextLine(s)) {
            const char* file = s->IsField("filename") ? s->GetString(0) : nullptr;
            if (file) target->pFileName = CopyName(&cursor, file);
            LoadTrackLine(target, s);
        }
    }
    // Without both blocks the table counts as empty, so lookups never touch it; the pointers stay
    // for Music_Deinit to free.
    if (!m.pTracks || !m.pStrings) m.trackCount = 0;
    m.stingTimerElapsed = m.lastTrackFadeTime = m.timeTillNextTrack = 0.0f;
    m.bTrackStarted = true;
}

void Music_Deinit() {
    if (m.pTracks) QVH_FREE(m.pTracks, __FILE__, __LINE__);
    if (m.pStrings) QVH_FREE(m.pStrings, __FILE__, __LINE__);
    m = MusicState();
}

MusicTrack* Music_FindTrack(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < m.trackCount; i++)
        if (Str_CompareIgnoreCase(m.pTracks[i].pTrackName, name) == 0) return &m.pTracks[i];
    return nullptr;
}

static void StartTrack(MusicTrack* t, float crossFade) {
    TZMusic_Play(t->pFileName, t->volume, t->fadeInTime, crossFade, t->resumeMusicPosition);
    // The saved position is good for one start; without a new Music_Pause(false) the track next
    // begins from the top.
    t->resumeMusicPosition = 0;
    m.lastTrackFadeTime = t->fadeOutTime;
}

bool Music_Play(const char* name, bool replaceStack) {
    // During a fade the track is only stacked, and false is returned; Music_Update starts the top
    // of the stack once the fade is over.
    if (m.timeTillNextTrack > 0.0f) {
        Music_AddToStack(name, replaceStack);
        return false;
    }
    m.bTrackStarted = true;
    // A null name restarts whatever is on top, from its saved position.
    if (!name) {
        MusicTrack* top = m.stack.Top();
        if (!top) return false;
        StartTrack(top, 0.0f);
        return true;
    }
    MusicTrack* t = Music_FindTrack(name);
    if (!t) return false;
    if (t->musicType == MUSICTYPE_Sting) {
        if (IsTopSting()) Music_Stop(-1.0f);
        if (t->bResumeMusicAfterSting) Music_Pause(false);
        m.stingTimerElapsed = 0.0f;
    }
    // A track already on top is neither pushed again nor restarted, yet the result is still true.
    // Otherwise a standard track with replaceStack empties the stack, while any other keeps the
    // one beneath and saves its position.
    if (m.stack.Top() != t) {
        if (t->musicType == MUSICTYPE_Standard && replaceStack)
            m.stack.Clear();
        else
            Music_Pause(false);
        m.stack.Push(t);
        StartTrack(t, m.lastTrackFadeTime);
    }
    return true;
}

void Music_AddToStack(const char* name, bool replaceStack) {
    MusicTrack* t = Music_FindTrack(name);
    if (!t) return;
    if (t->musicType == MUSICTYPE_Standard && replaceStack) m.stack.Clear();
    m.stack.Push(t);
    t->resumeMusicPosition = 0;
    m.lastTrackFadeTime = t->fadeOutTime;
}

void Music_Stop(float fadeTime) {
    MusicTrack* t = m.stack.Pop();
    if (!t) return;
    if (fadeTime < 0.0f) fadeTime = t->fadeOutTime;
    TZMusic_Stop(fadeTime);
    m.timeTillNextTrack = fadeTime;
    m.lastTrackFadeTime = 0.0f;
    // A fade of 2 seconds leaves this false, and Music_Update starts the track beneath after that
    // time. With a fade of 0 it stays true, so the track beneath waits for Music_Resume or
    // Music_Play.
    m.bTrackStarted = fadeTime <= 0.0f;
    t->resumeMusicPosition = 0;
}

void Music_Pause(bool pause) {
    if (pause) {
        m.bMusicPaused = true;
        TZMusic_SetPaused(true, true);
        return;
    }
    // Passing false is not the opposite of true: it fades the top track out and stores where it
    // was, leaving it on the stack for a later restart.
    MusicTrack* top = m.stack.Top();
    if (!top) return;
    top->resumeMusicPosition = TZMusic_GetResumePosition();
    TZMusic_Stop(top->fadeOutTime);
}

void Music_Resume() {
    if (m.bMusicPaused) {
        m.bMusicPaused = false;
        TZMusic_SetPaused(false, true);
    } else {
        Music_Play(nullptr, true);
    }
}

void Music_Update() {
    if (m.bMusicPaused) return;
    float dt = gUpdateTimeDelta;
    if (IsTopSting()) {
        MusicTrack* sting = m.stack.Top();
        m.stingTimerElapsed += dt;
        if (m.stingTimerElapsed >= sting->stingMusicTime) {
            Music_Stop(-1.0f);
            // If the sting has a fade-out of 1.5 seconds, this call starts nothing, because
            // Music_Play sees the countdown and has no name to stack; the countdown below does the
            // restart. With a fade-out of 0 the track beneath starts here at once.
            if (sting->bResumeMusicAfterSting) Music_Resume();
        }
    }
    if (!m.bTrackStarted) {
        m.timeTillNextTrack -= dt;
        if (m.timeTillNextTrack <= 0.0f) Music_Play(nullptr, true);
    }
}

MusicTrack* Music_GetTopTrack() { return m.stack.Top(); }
int Music_GetStackDepth() { return m.stack.Count(); }
int Music_GetTrackCount() { return m.trackCount; }
MusicTrack* Music_GetTrack(int i) { return i >= 0 && i < m.trackCount ? &m.pTracks[i] : nullptr; }

void GameSounds_Resolve() {
#define GAME_SOUND_RESOLVE(name) GS_##name = TZSound_ResolveSound(#name, nullptr);
    GAME_SOUND_NAMES(GAME_SOUND_RESOLVE)
#undef GAME_SOUND_RESOLVE
}

void StopAllSoundsAndMusic() {
    if (TZMusic_IsPaused()) TZMusic_SetPaused(false, true);
    TZSound_StopAll();
    Music_Stop(-1.0f);
    // The loop does not advance the frame delta, so for the timers in Music_Update 500 rounds act
    // like 500 frames: about 8.3 seconds at 1/60 second each.
    for (int i = 0; i < 500; i++) {
        Music_Update();
        TZMusic_Update();
        TZSound_Update();
        Sound_Update();
    }
}
