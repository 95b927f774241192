#pragma once
// A small stack of frame times: the in-game frame saves the frame time in
// entry 0, and the world pushes a scaled one while props update.
struct DeltaManager {
    float delta[5];
    float desiredMultiplier[2];
    int currDelta;
    void Reset();
    // Pushes delta[currDelta] x the first multiplier; it becomes the frame time.
    void PushScaled();
    // Back to the entry below; it becomes the frame time again.
    void Pop();

    // The game's own stack (the game systems' `deltaManager`), registered by
    // the aggregate when it is built.
    static inline DeltaManager* pInstance = nullptr;
    static DeltaManager* Get() { return pInstance; }
};
