#pragma once
// Small props built straight on the engine's prop layers: the message relay
// (passes every message on to its listeners, which join it through a
// "MessageRelayListener" component naming the relay's unique id), the
// invisible kinematic collision box, the placed sound emitter with an active
// switch and an automatic restart, and the video container.
#include "gameplay/TZPropEx.h"
#include "gameplay/TZSoundProp.h"
#include "qv/math/Matrix.h"

struct QVPhysicsActor;

class MessageRelayProp : public QVProp {
public:
    static constexpr int kBlockSize = 16;
    static constexpr int kMaxBlocks = 8;  // 128 listeners

    int listenerPropCount = 0;
    QVProp** pListenerProps[kMaxBlocks] = {};

    ~MessageRelayProp() override {}
    // Starts without listeners and switched off: it is never updated or drawn.
    void Init() override;
    void Deinit() override;
    // Every listener gets the message, in the order they joined.
    void Message(QVMessage* msg) override;
    // Adds the listener (a block of 16 at a time); the 129th is refused with
    // a message naming both props.
    bool AddListener(QVProp* listener);
    QVProp* GetListener(int i) const {
        return i >= 0 && i < listenerPropCount ? pListenerProps[i / kBlockSize][i % kBlockSize] : nullptr;
    }
};

class CollideBoxProp : public TZPropEx {
public:
    QVVector3 scale = QVVector3(1.0f, 1.0f, 1.0f);
    Matrix matrix = Matrix::identity;
    QVPhysicsActor* pPhysicsData = nullptr;

    ~CollideBoxProp() override {}
    void Init() override;
    // The "box" block: "pos", "rot", "scale".
    int LoadLine(QVIniLine* line) override;
    // Makes the kinematic box in the physics world.
    void LoadDone() override;
    void Deinit() override;
    void Update() override {}
    void Draw() override {}
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
};

class SoundProp : public TZSoundProp {
public:
    unsigned char bActive : 1;
    unsigned char bAutoReset : 1;

    ~SoundProp() override {}
    void Init() override;
    // "bActive" and "AutoReset", then every line to the emitter.
    int LoadLine(QVIniLine* line) override;
    // MSG_FunctionOn, MSG_FunctionOff and MSG_Reset; nothing else.
    void Message(QVMessage* msg) override;
};

class VideoContainer : public QVProp {
public:
    ~VideoContainer() override {}
};
