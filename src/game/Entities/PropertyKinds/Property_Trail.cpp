/*
 * Samples two points of a model each frame and adds them as nodes to a pooled trail. Resolve must
 * have turned the two point names into indices before a node can be added; On takes a trail from
 * the pool and Off lets it go. The trail is held by handle and looked up again at each use, since
 * the pool may have taken it back.
 */
#include "game/Entities/PropertyKinds/Property_Trail.h"

#include <cstring>

#include "game/Effects/WeaponTrailPool.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/Tools.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

bool Property_Trail::CreateReflect() { return MakeReflect<PropertyReflect_Trail>(); }

void Property_Trail::Init() {
    bOn = false;
    hTrail.Clear();
    pMaterial = Record() && Record()->pMaterialName ? QVMaterial_Create(Record()->pMaterialName) : nullptr;
}

void Property_Trail::Resolve() {
    PropertyReflect_Trail* r = Record();
    if (!r) return;
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    // The start name alone decides for both ends: with a start of "R_Tip", the end name is also
    // looked up as a reference point. The prefix test is case-sensitive.
    const bool refPt = r->pStartNodeName && strncmp(r->pStartNodeName, "R_", 2) == 0;
    r->bRefPt = refPt ? 1 : 0;
    auto index = [&](const char* name) {
        // AddNode adds nothing while either index is -1.
        if (!model || !name) return -1;
        return refPt ? QVModel_GetRefPointIndex(model, name) : Tools_GetMatchingNodeIndex(model, name);
    };
    r->iStartNodeIdx = index(r->pStartNodeName);
    r->iEndNodeIdx = index(r->pEndNodeName);
}

void Property_Trail::Deinit() {
    if (pMaterial) QVMaterial_Destroy(pMaterial);
    pMaterial = nullptr;
    // Frees the trail at once, without the fade that Off gives it.
    WeaponTrailPool::FreeTrail(hTrail);
    hTrail.Clear();
}

void Property_Trail::Update() {
    // If the pool has reclaimed the trail, bOn stays true but no nodes are added; it takes an Off
    // and then an On to get another.
    if (bOn && WeaponTrailPool::GetTrail(hTrail)) AddNode();
}

void Property_Trail::AddNode() {
    const PropertyReflect_Trail* r = Record();
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    WeaponTrail* trail = WeaponTrailPool::GetTrail(hTrail);
    if (!r || !model || !trail || r->iStartNodeIdx == -1 || r->iEndNodeIdx == -1) return;
    QVVector3 a, b;
    if (r->bRefPt) {
        QVModel_CalculateRefPointWorldPosition(model, r->iStartNodeIdx, &a);
        QVModel_CalculateRefPointWorldPosition(model, r->iEndNodeIdx, &b);
    } else {
        QVModel_CalculateNodeWorldPosition(model, r->iStartNodeIdx, &a);
        QVModel_CalculateNodeWorldPosition(model, r->iEndNodeIdx, &b);
    }
    trail->AddNode(a, b, r->fNodeAge);
}

void Property_Trail::On() {
    // A repeated MSG_On must not replace the trail that is already being laid.
    if (bOn) return;
    bOn = true;
    if (WeaponTrail* old = WeaponTrailPool::GetTrail(hTrail)) old->SetFadeout(0.2f);
    hTrail = WeaponTrailPool::AllocTrailHandle();
    WeaponTrail* trail = WeaponTrailPool::GetTrail(hTrail);
    if (!trail) return;
    const PropertyReflect_Trail* r = Record();
    if (r) trail->Reset(pMaterial, r->drawType, r->vColor);
    // The first node is laid now, so the ribbon begins where the points are at switch-on and not
    // one update later.
    AddNode();
}

void Property_Trail::Off() {
    bOn = false;
    if (WeaponTrail* trail = WeaponTrailPool::GetTrail(hTrail)) trail->SetFadeout(0.1f);
    // Dropping the handle leaves the old trail to fade in the pool while the next On takes its
    // own.
    hTrail.Clear();
}

void Property_Trail::Message(QVMessage* msg) {
    if (msg->eType == MSG_On) On();
    if (msg->eType == MSG_Off) Off();
    Property::Message(msg);
}
