#pragma once
// Plays one spoken phrase at a time: each phrase is a sound bank "%s.wsb"
// holding one sound of the same name, loaded asynchronously, played as a
// dialogue voice (2-D, or 3-D following an actor) and unloaded when it ends.
// Requests that arrive while busy wait in a queue of 10.
#include "qv/core/TZCircularQueue.h"

class HudActor;

struct PhraseRequest {
    char filename[32] = {};  // bank and sound name, at most 31 characters
    HudActor* pOwner = nullptr;  // null for a 2-D phrase
    void (*cbStatus)(int) = nullptr;
};

class PhrasePlayer {
public:
    static constexpr int kQueueSize = 10;
    int m_state = -1;  // -1 not initialised, 0 idle, 1 loading, 2 playing
    int m_lastState = -1;
    int m_voice = -1;
    int m_soundBank = -1;
    bool m_bStop = false;
    TZCircularQueue<PhraseRequest> queue;
    PhraseRequest current;

    static inline PhrasePlayer* pInstance = nullptr;
    PhrasePlayer() { pInstance = this; }
    ~PhrasePlayer() {
        if (pInstance == this) pInstance = nullptr;
    }
    PhrasePlayer(const PhrasePlayer&) = delete;
    PhrasePlayer& operator=(const PhrasePlayer&) = delete;
    static PhrasePlayer* Get() { return pInstance; }

    void Init();
    void Deinit();
    void Update();
    void Draw() {}
    // True when the request was taken (loading, or answered with 4); a name
    // over 31 characters is answered with 4.
    bool Load(const char* name, HudActor* owner, void (*cb)(int));
    void PlayBanter(const char* name, void (*cb)(int));
    // Says one of `count` chatter phrases named by the mask (formatted with
    // the index, the actor code when there is one, and the language code),
    // with the chance in percent; 2-D, dropped while busy.
    static void PlayChatter(const char* mask, const char* actorCode, int count, float playChance);
    // The mask's conversions read at most an integer then one text (two with
    // an actor code), in that order; any other mask is refused when the template loads.
    static bool ChatterMaskValid(const char* mask, bool withActorCode);
    void Play();
    void Unload();
    bool IsLoaded() const;
    void ProcessQueue();

private:
    void Report(int status) {
        if (current.cbStatus) current.cbStatus(status);
    }
};
