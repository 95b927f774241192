#pragma once
// A prop placed in a level that plays one sound event, 2D or at its position,
// once or repeatedly with random pauses, optionally a limited number of
// times. The class name of the creation table is "CLS_TZSoundProp".
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/scene/QVProp.h"

enum : int {
    TZSOUNDPROP_START = 1,
    TZSOUNDPROP_PLAYING = 2,
    TZSOUNDPROP_WAITING = 3,
};

class TZSoundPropDescriptor : public QVPropDescriptor {
public:
    BoundingVolume box;  // the type's bounding volume: 10 units around the prop

    void Init() override;
};

class TZSoundProp : public QVProp {
public:
    Matrix localToWorld;
    int channel;
    int iState;
    int iSoundIdx;
    int iRepeatCount;       // -1 unlimited
    int iCurrentPlayCount;  // updates spent waiting
    float fDelay;
    float fMinDelay;
    float fMaxDelay;
    int iRadius;  // read and not used: the range is the event's zeroDist
    unsigned int bLooping : 1;
    unsigned int bIs2D : 1;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
    void Reset() override;
    void Update() override;
    void Message(QVMessage* msg) override;

    // Starts the sound without a voice, else checks the voice; the channel.
    int Play();

private:
    // Stops a playing voice and forgets it.
    void StopVoice();
};

// Creators for the prop creation table.
QVPropDescriptor* TZSoundProp_CreateDescriptor();
QVProp* TZSoundProp_Create(QVPropDescriptor* descriptor);
