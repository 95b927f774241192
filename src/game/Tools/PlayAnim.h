#pragma once
// Plays one anim of an animation script on a node subtree of an Animation,
// over whatever the animation already shows: fades it in, plays it once,
// holds, loops or fades it out, keeps the code events passed in the last
// update and starts the anim's sounds. Used for layered actions on top of an
// actor's main animation.
#include "platform/Types.h"
#include "qv/math/QVVector3.h"

class Animation;
class TZProp;
struct QVAnim;

class SVRPlayAnim {
public:
    enum State {
        STATE_Off = 0,
        STATE_MixIn = 1,
        STATE_MixOut = 2,
        STATE_Loop = 3,
        STATE_Hold = 4,
    };

    QVAnim* pAnim;
    State state;
    bool bHoldOnEnd;
    float fMix;
    float fMixInRate;
    float fMixOutRate;
    float fOldFrame;
    float fFrame;
    float animSpeedModifer;
    int node;
    u64 eventMask;

    void Init(QVAnim* anim, int node);
    void Start(float mixInTime, float mixOutTime);
    void Stop(bool forget);
    int Update(Animation* anim, const QVVector3* position, int soundFlags, bool loop, TZProp* prop);
    bool CheckEvent(int bit) const;
    const char* CheckEvent(const char* name) const;
    const char* GetEventParameter(int bit, int k) const;
    void ParseEvents(float oldFrame, float newFrame, const QVVector3* position, int soundFlags, TZProp* prop);
};
