/*
 * Keeps the places where AI can take cover and settles who gets one when several want it. A
 * point's position, flags and starting state come from its record, while its on/off switch and
 * lock live in the point itself. A CoverPointHandle holds a point for its owner by locking it
 * again at each Update; a lock that is no longer renewed lapses by the frame counter. The manager
 * finds named points through a hash table and keeps unnamed ones in a list.
 */
#include "game/Entities/Placements/CoverPointManager.h"

#include <cstdio>

#include "game/Entities/Regions/CoverRegion.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"

const EnumReflect CoverTypeFlagsTable[] = {
    {"CT_Shoot", CT_Shoot},         {"CT_Grenade", CT_Grenade}, {"CT_Turret", CT_Turret},
    {"CT_Mine", CT_Mine},           {"CT_NoCrouch", CT_NoCrouch}, {"CT_NoStand", CT_NoStand},
    {"CT_NoFireControl", CT_NoFireControl}, {"CT_InOpen", CT_InOpen}, {nullptr, 0},
};
const int CoverTypeFlagsFlags = REFLECT_ACCUMULATE;
const EnumReflect CoverTeamTypeTable[] = {
    {"CTT_Any", CTT_Any}, {"CTT_Player", CTT_Player}, {"CTT_Enemy", CTT_Enemy}, {nullptr, 0},
};
const int CoverTeamTypeFlags = 0;
const EnumReflect CoverActorTypeFlagsTable[] = {
    {"CAT_MiteMekkan", CAT_MiteMekkan},
    {"CAT_WeaverMekkan", CAT_WeaverMekkan},
    {"CAT_Glyd", CAT_Glyd},
    {"CAT_BastionMekkan", CAT_BastionMekkan},
    {"CAT_ChameleonMekkan", CAT_ChameleonMekkan},
    {"CAT_SabotageMekkan", CAT_SabotageMekkan},
    {"CAT_PravikGuardMekkan", CAT_PravikGuardMekkan},
    {"CAT_HarrierMekkan", CAT_HarrierMekkan},
    {"CAT_HVKMekkan", CAT_HVKMekkan},
    {"CAT_RWLK", CAT_RWLK},
    {"CAT_BruteMekkan", CAT_BruteMekkan},
    {"CAT_GruntMekkan", CAT_GruntMekkan},
    {"CAT_Trispindle", CAT_Trispindle},
    {"CAT_Vardan", CAT_Vardan},
    {"CAT_Vexan", CAT_Vexan},
    {nullptr, 0},
};
const int CoverActorTypeFlagsFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL_BASE(CoverPointReflect, COVERPOINTREFLECT_FIELDS, GameEntityReflect)

namespace {
const int kCoverPointBuckets = 256;
}  // namespace

// ---------------------------------------------------------------------------
// Points

CoverPoint::CoverPoint(CoverPointReflect* reflect) : m_pReflect(reflect) { Reset(); }

// The switch follows the new record, so an earlier On or Off message does not carry over.
void CoverPoint::SetReflect(CoverPointReflect* reflect) {
    m_pReflect = reflect;
    Reset();
}

// Puts the switch back to the record's setting, which the On and Off messages leave untouched.
// Without a record the current state stays.
void CoverPoint::Reset() {
    if (m_pReflect) m_bEnabled = m_pReflect->bEnabled != 0;
}

QVVector3 CoverPoint::GetPos() const { return m_pReflect ? m_pReflect->mWorld.Translation3() : QVVector3::zero; }

QVVector3 CoverPoint::GetDirection() const {
    // The same direction an identity frame would give.
    if (!m_pReflect) return QVVector3(0.0f, 0.0f, -1.0f);
    const QVVector3& back = m_pReflect->mWorld.row[2];
    return QVVector3(-back.x, -back.y, -back.z);
}

unsigned int CoverPoint::GetCoverFlags() const { return m_pReflect ? m_pReflect->coverFlags : 0; }

// Overwrites an earlier holder without asking, so a caller that must respect one checks GetLocked
// first, as CoverPointHandle::Update does.
void CoverPoint::Lock(const void* who, float distSquared) {
    m_iLockFrame = gFrameCounter;
    m_pLockingObject = who;
    m_fLockingObjectDistSquared = distSquared;
}

// Tells whether the point is closed to this asker, not just whether somebody holds it. A
// switched-off point or region is closed even to the current holder, while the holder's own lock
// never shuts it out.
bool CoverPoint::GetLocked(const void* who, float distSquared) const {
    if (!m_bEnabled) return true;
    if (m_pOwningRegion && !m_pOwningRegion->IsEnabled()) return true;
    // A lock holds for the frame in which it was taken and the next one.
    const bool taken = m_iLockFrame > gFrameCounter - 2 && m_pLockingObject != who;
    // A lock taken in frame 10 still counts in frame 11 (10 > 9) but not in frame 12 (10 > 10), so
    // it has to be renewed.
    if (!taken) return false;
    // A strictly nearer asker may take the point over: with the holder at 25, an asker at 16 finds
    // it open, and one at 25 does not. Both distances must be above zero, so the -1 that stands
    // for an unknown distance never decides the matter.
    const bool nearer = distSquared > 0.0f && m_fLockingObjectDistSquared > 0.0f &&
                        distSquared < m_fLockingObjectDistSquared;
    return !nearer;
}

void CoverPoint::Message(QVMessage* msg) {
    if (!msg) return;
    switch (msg->eType) {
        case MSG_On:
            m_bEnabled = true;
            OSReport("CoverPoint: %s switched on\n", GetName() ? GetName() : "(unnamed)");
            break;
        case MSG_Off:
            m_bEnabled = false;
            OSReport("CoverPoint: %s switched off\n", GetName() ? GetName() : "(unnamed)");
            break;
        case MSG_Reset:
            Reset();
            OSReport("CoverPoint: %s reset\n", GetName() ? GetName() : "(unnamed)");
            break;
        default:
            break;
    }
}

// Reports just the first problem it meets, in the order cover flags, team, actor types. The text
// goes to the caller's buffer if there is one and to the log otherwise; a null record fails with
// no text.
bool CoverPoint::Check(const CoverPointReflect* r, char* why, int whySize) {
    if (!r) return false;
    char msg[160];
    msg[0] = 0;
    if (r->coverFlags & ~kCoverTypeFlagsAll)
        snprintf(msg, sizeof msg, "coverFlags 0x%X has bits no CoverTypeFlags name (known: 0x%X)", r->coverFlags,
                 kCoverTypeFlagsAll);
    else if (r->eTeamType < CTT_Any || r->eTeamType > CTT_Enemy)
        snprintf(msg, sizeof msg, "eTeamType %d is not a CoverTeamType (0 to 2)", r->eTeamType);
    else if (r->actorTypes & ~kCoverActorTypeFlagsAll)
        snprintf(msg, sizeof msg, "actorTypes 0x%X has bits no CoverActorTypeFlags name (known: 0x%X)", r->actorTypes,
                 kCoverActorTypeFlagsAll);
    // An empty message means that none of the tests above objected.
    if (!msg[0]) return true;
    const char* name = r->pName ? r->pName : "(unnamed)";
    if (why && whySize > 0)
        snprintf(why, (size_t)whySize, "CoverPoint \"%s\": %s", name, msg);
    else
        OSReport("CoverPoint \"%s\": %s\n", name, msg);
    return false;
}

// ---------------------------------------------------------------------------
// The manager

void CoverPointManager::Init() {
    m_pCoverPointHash.Deinit();
    m_pCoverPointHash.Init("CoverPoints", kCoverPointBuckets);
    m_pCoverPointList.Clear();
}

void CoverPointManager::Deinit() {
    m_pCoverPointHash.Deinit();
    m_pCoverPointList.Clear();
}

void CoverPointManager::Add(CoverPoint* point) {
    // Named points go to the table and unnamed ones to the list, so Find cannot reach a point
    // without a name.
    if (!point) return;
    if (const char* name = point->GetName())
        m_pCoverPointHash.Insert(name, point);
    else
        m_pCoverPointList.Append(point);
}

void CoverPointManager::Remove(CoverPoint* point) {
    if (!point) return;
    // By the point's own name text: a point of the same name elsewhere stays
    // listed, and this one never stays behind to dangle.
    if (point->GetName() && m_pCoverPointHash.RemoveKey(point->GetName())) return;
    // Unnamed points come here, as they were put in the list and not in the table.
    point->Unlink();
}

CoverPoint* CoverPointManager::Find(const char* name) const { return m_pCoverPointHash.Find(name); }

// ---------------------------------------------------------------------------
// Holding a point

float CoverPointHandle::OwnerDistSquared() const {
    // A negative result means the distance is unknown; GetLocked then leaves the point with
    // whoever holds it.
    if (!m_pOwner || !m_pOwner->pLocalToWorld || !m_pCoverPoint) return -1.0f;
    return (m_pOwner->pLocalToWorld->Translation3() - m_pCoverPoint->GetPos()).MagSquared();
}

// Takes the point without checking for another holder. Passing null lets go of the current one,
// whose lock is not cleared but runs out by itself.
void CoverPointHandle::Lock(CoverPoint* point) {
    m_pCoverPoint = point;
    if (point) point->Lock(m_pOwner, OwnerDistSquared());
}

// Needs calling each frame to keep the hold. False means there is no point any more: none was
// held, it was switched off, or another owner has locked it and this one is not nearer.
bool CoverPointHandle::Update() {
    if (!m_pCoverPoint) return false;
    const float d2 = OwnerDistSquared();
    if (m_pCoverPoint->GetLocked(m_pOwner, d2)) {
        m_pCoverPoint = nullptr;
        return false;
    }
    // Renews the lock with the present distance, so later askers are compared with where the owner
    // is now.
    m_pCoverPoint->Lock(m_pOwner, d2);
    return true;
}
