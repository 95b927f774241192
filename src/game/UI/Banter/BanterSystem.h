#pragma once
// The banter dialogue system as the rest of the game reaches it.
#include "qv/core/Debug.h"
enum BanterType { BT_BGBanter = 0, BT_EventBanter = 1, BT_MissionTalk = 2 };

class BanterSystem {
    public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    static BanterSystem* Get();
    void PlayBanter(const char* conversation);
    void PlayBanterLine(const char* phrase, BanterType mode, float delay, bool holographic);
    bool IsActive();
    // The type of the phrase playing now.
    BanterType GetCurrentPhraseType() {
        PLACEHOLDER();
        return BT_BGBanter;
    }
};
