#pragma once
// The game's music by track names from "music.ini": a small stack of
// playing tracks, so that a sting or a temporary track plays over the level
// music and the track beneath resumes where it stopped. Also the named game
// sounds played by id, and the stop of everything when the front end ends.

enum MusicType {
    MUSICTYPE_Standard = 0,
    MUSICTYPE_Sting = 1,
};

struct MusicTrack {
    char* pTrackName;
    char* pFileName;
    float volume;       // 0..1
    float fadeInTime;   // seconds
    float fadeOutTime;  // seconds; also the cross-fade given to the next track
    MusicType musicType;
    float stingMusicTime;
    bool bDuckDuringCutscene;
    bool bResumeMusicAfterSting;
    int resumeMusicPosition;
};

// A stack of at most N pointers; a push onto a full stack is dropped.
template <class T, int N>
class TZStack {
public:
    T* items[N] = {};
    int top = -1;

    void Push(T* item) {
        if (top + 1 >= N) return;
        items[++top] = item;
    }
    T* Pop() { return top >= 0 ? items[top--] : nullptr; }
    T* Top() const { return top >= 0 ? items[top] : nullptr; }
    void Clear() { top = -1; }
    int Count() const { return top + 1; }
};

#define MUSIC_STACK_SIZE 3

class QVIni;

// Reads "music.ini".
void Music_Init();
// The same from a file already open (the caller closes it).
void Music_InitFrom(QVIni* ini);
void Music_Deinit();
MusicTrack* Music_FindTrack(const char* name);
bool Music_Play(const char* name, bool replaceStack);
void Music_AddToStack(const char* name, bool replaceStack);
void Music_Stop(float fadeTime);
void Music_Pause(bool pause);
void Music_Resume();
void Music_Update();

// Inspection: the track on top of the stack (null when empty), the stack
// depth, the track count and a track by index (null outside the table).
MusicTrack* Music_GetTopTrack();
int Music_GetStackDepth();
int Music_GetTrackCount();
MusicTrack* Music_GetTrack(int i);

// Named game sounds: the ids of 51 sound events, resolved by name.
#define GAME_SOUND_NAMES(X)                                                                                     \
    X(WiiCountdown) X(WiiCountdownFinish) X(BladeHumMorrak) X(BladeHumVardan) X(BladeOnVardan) X(BladeOffVardan) \
    X(BladeOnMorrak) X(BladeOffMorrak) X(BerrikBladeStrikeHoz) X(BerrikBladeStrikeVert) X(BlasterVXT)            \
    X(BlasterVXTPistol) X(JoryStammPistolFire) X(WiiMote1) X(WiiMote2) X(WiiMote4) X(WiiMote5) X(WiiExtra4)     \
    X(WiiExtra5) X(WiiExtra10) X(WiiExtra20) X(MenuStart) X(MenuSelect) X(MenuThru) X(MenuFail) X(MenuUpgrade1) \
    X(MiniGameActivate) X(MiniGameButton1) X(MiniGameButton2) X(Generic23) X(MedExplosion1) X(ProxyExtra1)      \
    X(ProxyDeactivate) X(BWStart) X(BWStop) X(BWImpact) X(BWDeflect) X(DarkRage1) X(VardanLand) X(ForcePush1)   \
    X(HeroMelee1) X(Generic5) X(HealthPickup2) X(LearnForcePower) X(GolgathBWAccent) X(BWParry1)                \
    X(BladeStrikeHozWii) X(BladeStrikeVertWii) X(BlasterVXTWii) X(JoryStammPistolFireWii) X(GuiCheatCode)

#define GAME_SOUND_DECLARE(name) extern int GS_##name;
GAME_SOUND_NAMES(GAME_SOUND_DECLARE)
#undef GAME_SOUND_DECLARE

void GameSounds_Resolve();
void StopAllSoundsAndMusic();
