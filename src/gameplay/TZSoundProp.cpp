/*
 * Drives one sound through a small state machine run by Update: start a voice, watch it until it
 * ends or leaves range, then wait and perhaps start again. LoadLine fills in the settings and
 * LoadDone supplies the matrix whose translation places a 3D sound. The voice is held in channel,
 * where -1 means none. Reset, Deinit and the left-update message give it up through StopVoice.
 */
#include "gameplay/TZSoundProp.h"

#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVRand.h"
#include "qv/scene/QVMessage.h"

void TZSoundPropDescriptor::Init() {
    QVPropDescriptor::Init();
    // This runs after the base Init so that clearing the bits has the last word on flags.
    flags &= ~(QVPF_TypeMask | QVPF_NoUpdate);
    box.v1 = QVVector3(-5.0f, -5.0f, -5.0f);
    box.v2 = QVVector3(10.0f, 10.0f, 10.0f);
    // pVolume points into this object, so the descriptor must stay in place while the volume is in
    // use.
    pVolume = &box;
}

void TZSoundProp::Init() {
    QVProp::Init();
    localToWorld = Matrix::identity;
    pLocalToWorld = &localToWorld;
    iSoundIdx = 0;
    channel = -1;
    iState = TZSOUNDPROP_START;
    fDelay = fMinDelay = fMaxDelay = 0.0f;
    bLooping = 1;
    bIs2D = 0;
    iRepeatCount = -1;
    iCurrentPlayCount = 0;
    iRadius = 0;
}

int TZSoundProp::LoadLine(QVIniLine* line) {
    if (QVProp::LoadLine(line)) return 1;
    if (line->IsField("pSoundName")) {
        const char* name = line->GetString(0);
        if (!name) name = "";
        // A leading '*' is not part of the name: "*door" resolves as "door". The null check above
        // makes this dereference valid.
        if (*name == '*') name++;
        iSoundIdx = TZSound_ResolveSound(name, nullptr);
        return 1;
    }
    // The comma operator stores the value and then returns 1, which marks the field as handled.
    if (line->IsField("iRepeatCount")) return iRepeatCount = line->GetInt(0), 1;
    if (line->IsField("iRadius")) return iRadius = line->GetInt(0), 1;
    // The field is accepted and its value ignored.
    if (line->IsField("dummySphere")) return 1;
    if (line->IsField("loop")) return bLooping = line->GetBool(0) ? 1 : 0, 1;
    if (line->IsField("play2D")) return bIs2D = line->GetBool(0) ? 1 : 0, 1;
    if (line->IsField("fMinDelay")) return fMinDelay = line->GetFloat(0), 1;
    if (line->IsField("fMaxDelay")) return fMaxDelay = line->GetFloat(0), 1;
    return 0;
}

void TZSoundProp::LoadDone() {
    QVProp::LoadDone();
    localToWorld = loadInfo.localToWorld;
    pLocalToWorld = &localToWorld;
}

void TZSoundProp::StopVoice() {
    if (TZSound_IsPlaying(channel)) TZSound_Stop(channel);
    channel = -1;
}

void TZSoundProp::Deinit() {
    QVProp::Deinit();
    StopVoice();
}

// One call does one step: it starts a voice, stops one out of range, or forgets one that has
// ended. After the last two it returns -1, and a further call is needed to start again.
int TZSoundProp::Play() {
    QVVector3 pos = localToWorld.Translation3();
    if (channel == -1) {
        channel = bIs2D ? TZSound_Play(iSoundIdx, 0, 1.0f, 0.0f) : TZSound_Play3D(iSoundIdx, &pos, 0, 1.0f, false);
    } else if (!bIs2D && !TZSound_IsInRange(iSoundIdx, &pos)) {
        StopVoice();
    } else if (!TZSound_IsPlaying(channel)) {
        channel = -1;
    }
    return channel;
}

void TZSoundProp::Update() {
    switch (iState) {
    case TZSOUNDPROP_START:
        // While Play returns -1 the state stays, so the start is tried again on the next update.
        if (Play() != -1) iState = TZSOUNDPROP_PLAYING;
        break;
    case TZSOUNDPROP_PLAYING: {
        QVVector3 pos = localToWorld.Translation3();
        if (!bIs2D && channel != -1 && !TZSound_IsInRange(iSoundIdx, &pos)) StopVoice();
        if (TZSound_IsPlaying(channel)) break;
        channel = -1;
        iState = TZSOUNDPROP_WAITING;
        if (bLooping) fDelay = QVRand_Float(&gViewSeed, fMinDelay, fMaxDelay);
        break;
    }
    case TZSOUNDPROP_WAITING:
        iCurrentPlayCount++;
        if (iRepeatCount > 0 && iCurrentPlayCount >= iRepeatCount) {
            bLooping = 0;
            Disable();
        }
        // With a delay of 0.5 and updates of 0.25, the second waiting update reaches 0 and
        // restarts. Without bLooping the prop stays here until Reset or the left-update message.
        if (bLooping) {
            fDelay -= gUpdateTimeDelta;
            if (fDelay <= 0.0f) iState = TZSOUNDPROP_START;
        }
        break;
    default:
        break;
    }
}

void TZSoundProp::Reset() {
    QVProp::Reset();
    StopVoice();
    fDelay = 0.0f;
    iState = TZSOUNDPROP_START;
}

void TZSoundProp::Message(QVMessage* msg) {
    if (msg && msg->eType == QVMSG_LeftUpdate && iState != 0) {
        StopVoice();
        iState = TZSOUNDPROP_START;
    }
    QVProp::Message(msg);
}

QVPropDescriptor* TZSoundProp_CreateDescriptor() { return QV_NEW TZSoundPropDescriptor; }
QVProp* TZSoundProp_Create(QVPropDescriptor*) { return QV_NEW TZSoundProp; }
