/*
 * Advances one layered anim by a frame step each update, poses it at a mix weight and collects the
 * events the step passed. Init resets everything, including the speed modifier, which Start leaves
 * alone; Start sets the fade rates and the first frame. Update then moves the state machine and
 * hands the window from fOldFrame to fFrame to ParseEvents, which fills eventMask and starts
 * sounds. The same window stays in the object, so the name and parameter queries test against it
 * until the next Update.
 */
#include "game/Tools/PlayAnim.h"

#include "gameplay/TZProp.h"
#include "gameplay/TZSound.h"
#include "qv/core/QVString.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/system/System.h"

namespace {

// An event range [from, to] passed by the window (old, new]; a window with
// old > new wrapped round the anim's end.
bool Passed(const QVAnimScriptedEvent& e, float oldFrame, float newFrame) {
    // An event at frame 10 passes for the window 9 to 10 but not for 10 to 11, so it fires once.
    // In the wrapped window 28 to 2, frame 29 passes by the first test and frame 1 by the second.
    float from = (float)e.frameNo, to = (float)e.to;
    return oldFrame <= newFrame ? (to > oldFrame && from <= newFrame) : (to > oldFrame || from <= newFrame);
}

void Pose(Animation* anim, float frame, float mix, int node) {
    if (!anim) return;
    if (node == -1)
        anim->Tween(frame, mix);  // the whole animation
    else
        QVAnimation_TweenNode(anim, frame, mix, node);
}

}  // namespace

void SVRPlayAnim::Init(QVAnim* anim, int n) {
    pAnim = anim;
    node = n;
    state = STATE_Off;
    fMix = fOldFrame = fFrame = 0.0f;
    fMixInRate = fMixOutRate = 0.0f;
    animSpeedModifer = 1.0f;
    eventMask = 0;
    bHoldOnEnd = false;
}

void SVRPlayAnim::Start(float mixInTime, float mixOutTime) {
    state = STATE_MixIn;
    // A fade of 0.25 s gives a rate of 4 per second; zero or less starts at full weight.
    if (mixInTime > 0.0f) {
        fMix = 0.0f;
        fMixInRate = 1.0f / mixInTime;
    } else {
        fMix = 1.0f;
        fMixInRate = 1.0f;
    }
    // A zero rate doubles as the mark for no fade-out: Update then goes straight to STATE_Off at
    // the last frame.
    fMixOutRate = mixOutTime > 0.0f ? 1.0f / mixOutTime : 0.0f;
    fFrame = fOldFrame = pAnim ? (float)pAnim->from : 0.0f;
    eventMask = 0;
    bHoldOnEnd = false;
}

void SVRPlayAnim::Stop(bool forget) {
    fMix = 0.0f;
    state = STATE_Off;
    bHoldOnEnd = false;
    if (forget) pAnim = nullptr;
}

int SVRPlayAnim::Update(Animation* anim, const QVVector3* position, int soundFlags, bool loop, TZProp* prop) {
    const float dt = gUpdateTimeDelta;
    // Anims run at 30 frames a second: with dt 1/60 and a modifier of 1 the step is half a frame.
    const float step = 30.0f * dt * animSpeedModifer;
    fOldFrame = fFrame;
    if (state == STATE_Off) return 0;
    if (!pAnim) {  // forgotten while playing: nothing left to play
        state = STATE_Off;
        return 0;
    }
    const float from = (float)pAnim->from, to = (float)pAnim->to;
    switch (state) {
    case STATE_MixIn:
        fMix = fMix + dt * fMixInRate < 1.0f ? fMix + dt * fMixInRate : 1.0f;
        fFrame += step;
        if (fFrame >= to) {
            fFrame = to;
            // Looping needs both the caller's flag and the anim's own cycleType. The overshoot is
            // dropped, and the frame falling back to the start makes the window a wrapped one, so
            // events near the end still pass.
            if (loop && pAnim->cycleType == 1) {
                state = STATE_Loop;
                fFrame = from;
            } else if (bHoldOnEnd) {
                // Start clears bHoldOnEnd, so a caller that wants the hold has to set it after
                // Start.
                state = STATE_Hold;
            } else {
                state = fMixOutRate > 0.0f ? STATE_MixOut : STATE_Off;
            }
        }
        Pose(anim, fFrame, fMix, node);
        break;
    case STATE_MixOut:
        fMix -= dt * fMixOutRate;
        fFrame += step;
        // The fade-out begins on the last frame and stays there; only the weight changes.
        if (fFrame >= to) fFrame = to;
        if (fMix <= 0.0f)
            state = STATE_Off;
        else
            Pose(anim, fFrame, fMix, node);
        break;
    case STATE_Loop:
        fFrame += step;
        if (fFrame >= to) fFrame = from;
        [[fallthrough]];
    case STATE_Hold:
        // An anim shorter than its fade-in arrives here below full weight, so the fade goes on:
        // 0.5 s of a 1 s fade leaves 0.5 to gain.
        fMix = fMix + dt * fMixInRate < 1.0f ? fMix + dt * fMixInRate : 1.0f;
        Pose(anim, fFrame, fMix, node);
        break;
    default:
        return 0;
    }
    // The update that switches to STATE_Off also gets here, so events on the last frame are not
    // lost.
    ParseEvents(fOldFrame, fFrame, position, soundFlags, prop);
    return 0;
}

void SVRPlayAnim::ParseEvents(float oldFrame, float newFrame, const QVVector3* position, int soundFlags, TZProp* prop) {
    eventMask = 0;
    if (!pAnim) return;
    for (int k = 0; k < pAnim->noOfCodeEvents; k++) {
        const QVAnimScriptedEvent& e = pAnim->pCodeEvents[k];
        // The mask has 64 bits; an event with an index outside them can still be found by name.
        if (e.index >= 0 && e.index < 64 && Passed(e, oldFrame, newFrame)) eventMask |= (u64)1 << e.index;
    }
    for (int k = 0; k < pAnim->noOfSoundEvents; k++) {
        QVAnimScriptedEvent& e = pAnim->pSoundEvents[k];
        if (!Passed(e, oldFrame, newFrame)) continue;
        int voice = TZSound_Play3D(e.soundId, const_cast<QVVector3*>(position), (unsigned)soundFlags, 1.0f, false);
        // Only sounds whose event spans a range of frames are handed to the prop; one-frame sounds
        // are not.
        if (prop && e.to != e.frameNo) prop->AddSoundHandle(&e, voice, e.soundId);
    }
}

bool SVRPlayAnim::CheckEvent(int bit) const { return bit >= 0 && bit < 64 && ((eventMask >> bit) & 1); }

const char* SVRPlayAnim::CheckEvent(const char* name) const {
    if (!pAnim || !name) return nullptr;
    for (int k = 0; k < pAnim->noOfCodeEvents; k++) {
        const QVAnimScriptedEvent& e = pAnim->pCodeEvents[k];
        if (e.pName && Str_CompareIgnoreCase(e.pName, name) == 0 && Passed(e, fOldFrame, fFrame)) return e.pName;
    }
    return nullptr;
}

const char* SVRPlayAnim::GetEventParameter(int bit, int k) const {
    if (!pAnim) return nullptr;
    for (int i = 0; i < pAnim->noOfCodeEvents; i++) {
        const QVAnimScriptedEvent& e = pAnim->pCodeEvents[i];
        // The event whose parameters are asked for is the one that fired in
        // the last update, the update that reaches or steps past its range's
        // end included: its parameters go with it.
        if (e.index != bit || !Passed(e, fOldFrame, fFrame)) continue;
        for (int j = i + 1; j < pAnim->noOfCodeEvents; j++) {
            const QVAnimScriptedEvent& p = pAnim->pCodeEvents[j];
            // Parameters are the entries right after the event with both frames zero. For k = 1
            // the first such entry brings k to 0 and the second is returned; running out of them
            // gives null.
            if (p.frameNo != 0 || p.to != 0) return nullptr;
            if (k-- == 0) return p.pName;
        }
        return nullptr;
    }
    return nullptr;
}
