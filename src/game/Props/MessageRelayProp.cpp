/*
 * Passes messages on to a list of props, places an invisible box in the physics world, and
 * switches a sound emitter on and off. The relay's listeners are borrowed pointers kept in blocks
 * of 16, which AddListener allocates as needed and Deinit frees. The box gathers its transform
 * from ini lines first and becomes a physics actor in LoadDone, so later changes to the matrix do
 * not reach the actor through this code. The emitter runs or rests through the prop's
 * QVPF_NoUpdate flag.
 */
#include "game/Props/MessageRelayProp.h"

#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysics.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"

#include <cstring>

// ---------------------------------------------------------------------------
// The relay

void MessageRelayProp::Init() {
    QVProp::Init();
    listenerPropCount = 0;
    for (QVProp**& block : pListenerProps) block = nullptr;
    Disable();
}

void MessageRelayProp::Deinit() {
    QVProp::Deinit();
    for (QVProp**& block : pListenerProps) {
        if (block) QVH_FREE(block, __FILE__, __LINE__);
        block = nullptr;
    }
    listenerPropCount = 0;
}

bool MessageRelayProp::AddListener(QVProp* listener) {
    if (!listener) return false;
    if (listenerPropCount >= kBlockSize * kMaxBlocks) {
        OSReport("MessageRelayProp: prop %d not added to relay %d: it has %d listeners already\n", listener->LogID(),
                 LogID(), kBlockSize * kMaxBlocks);
        return false;
    }
    // The 17th listener comes with a count of 16, so it goes to block 1, slot 0. A failed
    // allocation returns before the count rises, so a later call tries the same slot again.
    const int block = listenerPropCount / kBlockSize;
    if (!pListenerProps[block]) {
        pListenerProps[block] = (QVProp**)QV_ALLOC(sizeof(QVProp*) * kBlockSize);
        if (!pListenerProps[block]) return false;
        memset(pListenerProps[block], 0, sizeof(QVProp*) * kBlockSize);
    }
    pListenerProps[block][listenerPropCount % kBlockSize] = listener;
    listenerPropCount++;
    return true;
}

void MessageRelayProp::Message(QVMessage* msg) {
    if (!msg) return;
    // The count is read again on each turn, so a listener that joins during delivery gets this
    // message too.
    for (int i = 0; i < listenerPropCount; i++)
        if (QVProp* p = GetListener(i)) p->Message(msg);
}

// ---------------------------------------------------------------------------
// The collision box

void CollideBoxProp::Init() {
    TZPropEx::Init();
    matrix = Matrix::identity;
    scale = QVVector3(1.0f, 1.0f, 1.0f);
    pPhysicsData = nullptr;
    // Points into this object, so what LoadLine writes to matrix is the prop's world transform
    // without a copy.
    pLocalToWorld = &matrix;
}

int CollideBoxProp::LoadLine(QVIniLine* line) {
    if (TZPropEx::LoadLine(line)) return 1;
    if (!line || !line->IsField("box")) return 0;
    QVIni* ini = line->GetIni();
    for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
        QVVector3 v;
        if (sub->LoadVector3("pos", &v)) matrix.SetTranslation(QVVector3(v.x, v.y, v.z, 1.0f));
        else if (sub->LoadVector3("rot", &v)) matrix.SetRotationPYR(v);
        else if (sub->LoadVector3("scale", &v)) scale = v;
    }
    return 1;
}

void CollideBoxProp::LoadDone() {
    QVVector3 zero = QVVector3::zero;
    pPhysicsData = QVPhysics_CreateShapeExplicit(QVPhys_Box, matrix, scale, QVPhys_MoveState_Kinematic, "CollideBoxProp",
                                                 0, zero, 2.7e-9f, nullptr, QV_ALL_SHAPES, QV_ALL_SHAPES);
    TZPropEx::LoadDone();
}

void CollideBoxProp::Deinit() {
    TZPropEx::Deinit();
    if (pPhysicsData) QVPhysics_Remove(pPhysicsData);
    pPhysicsData = nullptr;
}

void CollideBoxProp::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_Disable) Disable();
    else if (msg->eType == MSG_Enable) Enable();
    else TZPropEx::Message(msg);
}

void CollideBoxProp::Enable() {
    TZProp::Enable();
    // Before LoadDone there is no actor, and only the prop itself changes state.
    if (pPhysicsData && !QVPhysicsActor_IsEnabled(pPhysicsData)) QVPhysicsActor_Enable(pPhysicsData);
}

void CollideBoxProp::Disable() {
    TZProp::Disable();
    if (pPhysicsData && QVPhysicsActor_IsEnabled(pPhysicsData)) QVPhysicsActor_Disable(pPhysicsData);
}

// ---------------------------------------------------------------------------
// The sound prop

void SoundProp::Init() {
    TZSoundProp::Init();
    bActive = 1;
    bAutoReset = 0;
}

int SoundProp::LoadLine(QVIniLine* line) {
    bool b;
    if (line && line->LoadBool("bActive", &b)) {
        bActive = b;
        // The flag has to follow bActive here, because bActive itself is read again only on
        // MSG_Reset. The line still goes on to the base class, whose result is returned.
        if (b) flags &= ~QVPF_NoUpdate;
        else flags |= QVPF_NoUpdate;
    } else if (line && line->LoadBool("AutoReset", &b)) {
        bAutoReset = b;
    }
    return TZSoundProp::LoadLine(line);
}

void SoundProp::Message(QVMessage* msg) {
    if (!msg) return;
    switch (msg->eType) {
    case MSG_FunctionOn:
        flags &= ~QVPF_NoUpdate;
        // Restarts an emitter that is waiting and does not loop; in another state it simply
        // carries on.
        if (bAutoReset && !bLooping && iState == TZSOUNDPROP_WAITING) iState = TZSOUNDPROP_START;
        break;
    case MSG_FunctionOff: flags |= QVPF_NoUpdate; break;
    case MSG_Reset:
        Reset();
        // Goes back to the loaded bActive, undoing what MSG_FunctionOn or MSG_FunctionOff did
        // since.
        if (bActive) flags &= ~QVPF_NoUpdate;
        else flags |= QVPF_NoUpdate;
        break;
    default: break;
    }
}
