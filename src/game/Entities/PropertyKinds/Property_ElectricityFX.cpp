/*
 * Counts down one timer per effect and, when it runs out, picks a node pair, refreshes its end
 * points, spawns the arc, lights it and strikes team members in reach. Resolve has to run before
 * that: it turns names into indices and teams, moves the usable pairs to the front of the record's
 * list and allocates the end points. Draw and Update work together through bDrawLastFrame, so
 * bolts and newly taken lights need a drawn entity, while damage goes out either way. The lights
 * come from one static pool, which InitModule must fill first; without a free light an arc is
 * fired unlit.
 */
#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"

#include "game/AI/TeamManager.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/Lights/GameLight.h"
#include "game/Props/Lights/GameLightManager.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

namespace {

// Gives -1 for a missing model or name, the same value Resolve tests for when it drops unusable
// pairs.
int PointIndex(QVModel* model, const char* name, bool refPt) {
    if (!model || !name) return -1;
    return refPt ? Tools_GetMatchingRefPointIndex(model, name) : Tools_GetMatchingNodeIndex(model, name);
}

// A missing model or a negative index yields the zero vector, so the caller gets a defined
// position in either case.
QVVector3 PointPosition(QVModel* model, int index, bool refPt) {
    QVVector3 p = QVVector3::zero;
    if (!model || index < 0) return p;
    if (refPt)
        QVModel_CalculateRefPointWorldPosition(model, index, &p);
    else
        QVModel_CalculateNodeWorldPosition(model, index, &p);
    return p;
}

// Left squared to spare a root per team member; compare it with fElectrocuteRadiusSq, not with the
// plain radius.
float DistSq(const QVVector3& a, const QVVector3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

bool Property_ElectricityFX::CreateReflect() { return MakeReflect<PropertyReflect_ElectricityFX>(); }

void Property_ElectricityFX::InitModule() {
    lightList.InitPool(ELECTRICITY_LIGHT_COUNT);
    // Used entries run forward from Begin() and free ones backward from it, each side ending at a
    // null. Nothing has been taken yet, so the backward walk meets the whole pool.
    for (ElectricityLight** s = lightList.Begin(); s[-1]; s--) {
        ElectricityLight* r = s[-1];
        r->pGameLight = GameLightManager::AddDynamicLight();
        // The light stays dark until Update places it at an arc. An entry left without a game
        // light is kept in the pool, and AllocLight refuses to hand it out.
        if (r->pGameLight) r->pGameLight->bEnabled = false;
    }
}

void Property_ElectricityFX::DeinitModule() {
    if (!lightList.list) return;
    // Must come before the walk: entries still in use lie on the forward side, where the backward
    // loop below would miss them and leave their game lights registered.
    lightList.DestroyAll();
    for (ElectricityLight** s = lightList.Begin(); s[-1]; s--) {
        ElectricityLight* r = s[-1];
        GameLightManager::RemoveDynamicLight(r->pGameLight);
        r->pGameLight = nullptr;
    }
    lightList.DeinitPool();
}

// An entry without a game light goes straight back and the caller gets null, just as with an empty
// pool, so callers need one test only.
ElectricityLight* Property_ElectricityFX::AllocLight() {
    if (!lightList.list) return nullptr;
    ElectricityLight* r = lightList.Take();
    if (!r) return nullptr;
    if (r->pGameLight) return r;
    FreeLight(r);
    return nullptr;
}

// Searches the used entries because Destroy wants the slot, not the light; a light that is not in
// use is ignored. The game light is not switched off here, so Update and Deinit clear bEnabled
// before they call this.
void Property_ElectricityFX::FreeLight(ElectricityLight* light) {
    if (!lightList.list || !light) return;
    for (ElectricityLight** s = lightList.Begin(); *s; s++)
        if (*s == light) {
            lightList.Destroy(s);
            return;
        }
}

int Property_ElectricityFX::LightsInUse() {
    int n = 0;
    if (lightList.list)
        for (ElectricityLight** s = lightList.Begin(); *s; s++) n++;
    return n;
}

// Overwrites the pointers without releasing what they held, so a component that has already been
// resolved must pass through Deinit before it comes here again.
void Property_ElectricityFX::Init() {
    fEmitTimer = fLightTimer = fLightRadius = 0.0f;
    iCurrPair = 0;
    bOn = false;
    pLight = nullptr;
    pElecReflect = nullptr;
    pInstanceNodePairs = nullptr;
    iNodePairsCount = 0;
    bDrawLastFrame = false;
}

void Property_ElectricityFX::Resolve() {
    PropertyReflect_ElectricityFX* r = static_cast<PropertyReflect_ElectricityFX*>(pReflect);
    pElecReflect = r;
    if (!r) return;
    // Squared once here because Update compares it with squared distances.
    r->fElectrocuteRadiusSq = r->fElectrocuteRadius * r->fElectrocuteRadius;
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    for (int i = 0; i < r->iNodePairsCount; i++) {
        ElectricityNodePair& p = r->pNodePairs[i];
        p.iStartNodeIndex = PointIndex(model, p.pStartNodeName, p.bRefPt != 0);
        p.iEndNodeIndex = PointIndex(model, p.pEndNodeName, p.bRefPt != 0);
    }
    TeamManager* teams = TeamManager::Get();
    for (int i = 0; i < r->iElectrocuteTeamCount; i++) {
        ElectrocuteTeam& t = r->pElectrocuteTeam[i];
        t.pTeam = nullptr;
        if (teams && t.pTeamName) {
            const int id = teams->GetTeamID(t.pTeamName);
            if (id >= 0) t.pTeam = teams->GetTeam((unsigned int)id);
        }
    }
    // The usable pairs first: an unmatched pair swaps with the last counted one.
    iNodePairsCount = r->iNodePairsCount;
    // With pairs A, B, C and B unmatched, i = 1 swaps B with C and the count drops to 2. The index
    // stays at 1 so that C is tested too, and the loop ends with A, C in front and B behind the
    // count.
    for (int i = 0; i < iNodePairsCount;) {
        ElectricityNodePair& p = r->pNodePairs[i];
        if (p.iStartNodeIndex != -1 && p.iEndNodeIndex != -1) {
            i++;
            continue;
        }
        ElectricityNodePair& last = r->pNodePairs[iNodePairsCount - 1];
        if (&last != &p) {
            ElectricityNodePair t = p;
            p = last;
            last = t;
        }
        iNodePairsCount--;
    }
    // Resolve can run more than once and the number of usable pairs may differ, so the old array
    // is dropped and a new one sized to the count.
    QVH_FREE(pInstanceNodePairs, __FILE__, __LINE__);
    pInstanceNodePairs = nullptr;
    if (iNodePairsCount > 0) {
        pInstanceNodePairs = static_cast<ElectricityFX_NodePair*>(
            QVH_ALLOC(sizeof(ElectricityFX_NodePair) * iNodePairsCount, __FILE__, __LINE__));
        // A failed allocation counts as having no pairs: the loop below is skipped and Update
        // returns before it touches the array.
        if (!pInstanceNodePairs) iNodePairsCount = 0;
        for (int i = 0; i < iNodePairsCount; i++) pInstanceNodePairs[i] = {QVVector3::zero, QVVector3::zero};
    }
}

void Property_ElectricityFX::Deinit() {
    QVH_FREE(pInstanceNodePairs, __FILE__, __LINE__);
    pInstanceNodePairs = nullptr;
    // A light still lit goes back to the pool with its owner.
    if (pLight) {
        if (pLight->pGameLight) pLight->pGameLight->bEnabled = false;
        FreeLight(pLight);
        pLight = nullptr;
    }
}

// Also restarts an effect that is already on: the wait is cut short and a chain begins again at
// its first pair.
void Property_ElectricityFX::On() {
    bOn = true;
    fEmitTimer = 0.0f;
    iCurrPair = 0;
}

// Reads pReflect because pElecReflect is null until Resolve has run.
void Property_ElectricityFX::Enable() {
    if (pReflect && static_cast<PropertyReflect_ElectricityFX*>(pReflect)->bEnabled) On();
}

void Property_ElectricityFX::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On:
        case MSG_TrapOn:
            On();
            break;
        case MSG_Off:
        case MSG_TrapOff:
            // Stops new arcs only. A light already burning runs out its time in Update, which
            // handles it before testing bOn.
            bOn = false;
            break;
        default:
            break;
    }
    Property::Message(msg);
}

// The index refers to the record's list as Resolve reordered it and must be below iNodePairsCount;
// pElecReflect must be set, which Update checks first.
void Property_ElectricityFX::PairPositions(int pair, QVVector3* start, QVVector3* end) const {
    const ElectricityNodePair& p = pElecReflect->pNodePairs[pair];
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    *start = PointPosition(model, p.iStartNodeIndex, p.bRefPt != 0);
    *end = PointPosition(model, p.iEndNodeIndex, p.bRefPt != 0);
}

void Property_ElectricityFX::Update() {
    // Runs ahead of the early returns below, so that a light still expires and returns to the pool
    // after the effect has been switched off.
    if (pLight && pLight->pGameLight) {
        GameLight* l = pLight->pGameLight;
        fLightTimer -= gUpdateTimeDelta;
        // The flicker: an arc 100 long gives a radius between 90 and 110, drawn anew each update
        // from the stored length so that the changes do not build up.
        l->SetRadius(fLightRadius * QVRand_Float(&gViewSeed, 0.9f, 1.1f));
        if (fLightTimer <= 0.0f) {
            l->bEnabled = false;
            FreeLight(pLight);
            pLight = nullptr;
        }
    }
    PropertyReflect_ElectricityFX* r = pElecReflect;
    if (!bOn || iNodePairsCount <= 0 || !r || !pInstanceNodePairs) return;
    // Bolts are spawned with pointers to these end points, so rewriting them each update lets a
    // live bolt follow the moving model. Otherwise they change only when their pair fires.
    if (r->bDynamic)
        for (int i = 0; i < iNodePairsCount; i++)
            PairPositions(i, &pInstanceNodePairs[i].vStart, &pInstanceNodePairs[i].vEnd);
    fEmitTimer -= gUpdateTimeDelta;
    if (fEmitTimer > 0.0f) {
        bDrawLastFrame = false;
        return;
    }
    int pair = 0;
    if (r->iEmissionType == EFXET_Chained) {
        // With three pairs the chain fires 0, 1, 2, waiting each pair's own lifetime in between.
        // The next expiry finds iCurrPair at 3, fires nothing, goes back to 0 and waits a random
        // pause before the next round.
        if (iCurrPair >= iNodePairsCount) {
            iCurrPair = 0;
            fEmitTimer = QVRand_Float(&gViewSeed, r->fMinRate, r->fMaxRate);
            return;
        }
        pair = iCurrPair++;
        fEmitTimer = r->pNodePairs[pair].fLifeTime;
    } else {
        fEmitTimer = QVRand_Float(&gViewSeed, r->fMinRate, r->fMaxRate);
        pair = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, iNodePairsCount);
    }
    const float life = r->pNodePairs[pair].fLifeTime;
    ElectricityFX_NodePair& inst = pInstanceNodePairs[pair];
    // Needed for pairs that are not dynamic too, so that the arc starts from the model's present
    // pose and not from the previous firing.
    PairPositions(pair, &inst.vStart, &inst.vEnd);
    QVVector3& S = inst.vStart;
    QVVector3& E = inst.vEnd;
    if (bDrawLastFrame) ElectricityFX::SpawnTree(S, E, &S, &E, r->vColor, 1.0f, life, nullptr);

    // A light still held from the previous arc is reused: it moves to the new arc and its time
    // starts over, so one effect holds no more than one pool entry.
    if (!pLight && bDrawLastFrame) pLight = AllocLight();
    if (pLight && pLight->pGameLight) {
        GameLight* l = pLight->pGameLight;
        fLightTimer = life;
        const QVVector3 d{E.x - S.x, E.y - S.y, E.z - S.z};
        fLightRadius = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        // Assigning a whole vector would replace w as well, so it is saved and put back.
        const float w = l->pos.w;
        // Placed halfway with the full length as radius, so both ends are well inside: ends at x =
        // 0 and x = 10 give a light at 5 with radius 10.
        l->pos = QVVector3((S.x + E.x) * 0.5f, (S.y + E.y) * 0.5f, (S.z + E.z) * 0.5f);
        l->pos.w = w;
        l->color = r->vColor;
        l->SetRadius(fLightRadius);
        l->bEnabled = true;
    }

    for (int t = 0; t < r->iElectrocuteTeamCount; t++) {
        Team* team = r->pElectrocuteTeam[t].pTeam;
        if (!team || !team->pList) continue;
        for (int m = 0; m < team->numActivteMembers; m++) {
            GameEntity* member = team->pList[m].pProp;
            if (!member || !member->pLocalToWorld) continue;
            const QVVector3 at = member->pLocalToWorld->Translation3();
            // Reach is measured from the start point alone. A member next to the end point but
            // farther than the radius from the start is not struck.
            if (DistSq(at, S) > r->fElectrocuteRadiusSq) continue;
            // The member may fill in pTarget while handling this message. It is read right after
            // the call, and stays null if the member does not answer.
            MsgGetElectricityTarget ask{};
            ask.eType = MSG_GetElectricityTarget;
            ask.pSender = pEntity;
            ask.pTarget = nullptr;
            member->Message(&ask);
            if (bDrawLastFrame) {
                // The start is a copy made here: the bolt must not follow it once this frame is over.
                const QVVector3 from = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2) == 0 ? S : E;
                ElectricityFX::SpawnTree(from, at, nullptr, nullptr, r->vColor, 1.0f, life, ask.pTarget);
            }
            // Sent whether or not a bolt was drawn, so members are struck off screen too. The
            // damage value is 0, which leaves the damage type to tell the member what hit it.
            MsgDamage hurt(DamageType_Electricity, pEntity, nullptr, pEntity);
            hurt.fDamageValue = 0.0f;
            hurt.fExplosionForce = -1.0f;
            hurt.iMekkanType = -1;
            member->Message(&hurt);
        }
    }
    bDrawLastFrame = false;
}
