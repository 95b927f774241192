/*
 * Watches whether targets stand in a volume and reacts when they enter or leave. Trigger finds its
 * targets by name, tests them each update according to its target type, and runs a compiled script
 * on entry and on exit. The record's flags hold the settings and the kind of target, while
 * iTargetFlags holds the live state that CheckForEvent compares from one update to the next.
 * PlaneTrigger instead follows both players through one box and raises events for entering and for
 * the end by which they left.
 */
#include "game/Entities/Regions/Trigger.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/QVString.h"

#include <cstdlib>
#include <cstring>

const EnumReflect TriggerTargetTypeTable[] = {
    {"TTT_Both", TTT_Both},         {"TTT_Either", TTT_Either},           {"TTT_Target1", TTT_Target1},
    {"TTT_Target2", TTT_Target2},   {"TTT_EitherLocked", TTT_EitherLocked}, {"TTT_PlayersAll", TTT_PlayersAll},
    {"TTT_PlayersAny", TTT_PlayersAny}, {nullptr, 0},
};
const int TriggerTargetTypeFlags = 0;
const EnumReflect TriggerFlagsTable[] = {
    {"TBF_Enable", TBF_Enable},
    {"TBF_DisableEvents", TBF_DisableEvents},
    {"TBF_TriggerOnce", TBF_TriggerOnce},
    {"TBF_InZone", TBF_InZone},
    {"TBF_WasInZone", TBF_WasInZone},
    {"TBF_EnterTransition", TBF_EnterTransition},
    {"TBF_ExitTransition", TBF_ExitTransition},
    {"TBF_EnterTriggered", TBF_EnterTriggered},
    {"TBF_ExitTriggered", TBF_ExitTriggered},
    {"TBF_ForwardTriggered", TBF_ForwardTriggered},
    {"TBF_BackwardTriggered", TBF_BackwardTriggered},
    {"TBF_Player", TBF_Player},
    {"TBF_SpawnPoint", TBF_SpawnPoint},
    {nullptr, 0},
};
const int TriggerFlagsFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL_BASE(TriggerReflect, TRIGGERREFLECT_FIELDS, GameEntityReflect)
REFLECT_RECORD_REFLECTALL_BASE(PlaneTriggerReflect, PLANETRIGGERREFLECT_FIELDS, GameEntityReflect)

namespace {
// The spawn point the entity answers that it is, or null.
SpawnPoint* AsSpawnPoint(GameEntity* e) {
    if (!e) return nullptr;
    MsgIsType q(MSG_IsTypeSpawnPoint);
    e->Message(&q);
    // The cast also turns a null answer, or an entity of another class, into null.
    return dynamic_cast<SpawnPoint*>(q.m_pEntity);
}
bool IsSpawnPoint(GameEntity* e) { return AsSpawnPoint(e) != nullptr; }
// The actor test must come before the static_cast, as the entity may be of any class.
bool IsHuman(GameEntity* e) { return e && e->IsActor() && static_cast<Actor*>(e)->IsPlayerBrainActive(); }
}  // namespace

// ---------------------------------------------------------------------------
// Trigger

bool Trigger::CreateReflect() {
    pReflect = QV_NEW TriggerReflect;
    return pReflect != nullptr;
}

void Trigger::LoadDone() {
    GameEntity::LoadDone();
    hTarget1 = GameEntityHandle();
    hTarget2 = GameEntityHandle();
    hLockedTarget = GameEntityHandle();
    hTarget = GameEntityHandle();
    m_scriptPlaying = false;
    m_netFlags = 0;
    TriggerReflect* r = Record();
    if (!r) return;
    // Only these three flags are settings taken from the level data; the others are state or
    // target kinds worked out at run time, so values loaded for them are dropped.
    r->iTriggerFlags &= TBF_Enable | TBF_DisableEvents | TBF_TriggerOnce;
    // Compiled only when the record has no compiled script yet, so loading again does not replace
    // one.
    if (r->pScriptOnEnter && !r->pCompiledScriptOnEnter) r->pCompiledScriptOnEnter = ScriptManager::Compile(r->pScriptOnEnter);
    if (r->pScriptOnExit && !r->pCompiledScriptOnExit) r->pCompiledScriptOnExit = ScriptManager::Compile(r->pScriptOnExit);
}

void Trigger::Deinit() {
    if (TriggerReflect* r = Record()) {
        ScriptManager::Destroy(&r->pCompiledScriptOnEnter);
        ScriptManager::Destroy(&r->pCompiledScriptOnExit);
    }
    GameEntity::Deinit();
}

// Finds the named target and notes its kind in the record's flags. The caller must have checked
// that the record exists.
void Trigger::ResolveTarget(GameEntityHandle& h, const char* name, bool markPlayer) {
    TriggerReflect* r = Record();
    // "Player1" and "Player2" are the entities of the player slots (whatever
    // their ids), as the players' actor handles take them. A slot not filled
    // yet leaves the handle empty, so that the update looks again: read as an
    // id, the name would take whatever prop has unique id 1 or 2.
    const int slot = QVString_CaseCompare(name, "Player1") == 0 ? 0 : QVString_CaseCompare(name, "Player2") == 0 ? 1 : -1;
    PlayerManager* pm = PlayerManager::Get();
    if (slot >= 0) h = pm ? pm->GetPlayerEntity(slot) : nullptr;
    else h.Resolve(name);
    // Matches any name that starts with "Player", even if the slot is still empty. The update's
    // later lookups pass markPlayer as false and go on to the spawn point test, so a spawn point
    // that turns up late is still flagged.
    if (markPlayer && strncmp(name, "Player", 6) == 0) {
        r->iTriggerFlags |= TBF_Player;
        return;
    }
    if (h.IsValid() && IsSpawnPoint(h.pEntity)) r->iTriggerFlags |= TBF_SpawnPoint;
}

void Trigger::Resolve() {
    GameEntity::Resolve();
    TriggerReflect* r = Record();
    if (r) {
        RegionHelper::Resolve(&r->region);
        if (r->pTarget1Name) ResolveTarget(hTarget1, r->pTarget1Name, true);
        if (r->pTarget2Name) ResolveTarget(hTarget2, r->pTarget2Name, true);
    }
    // Comes after the targets, because Reset copies the record's flags, including the target kinds
    // just set, into the live ones.
    Reset();
}

void Trigger::Reset() {
    TriggerReflect* r = Record();
    // Clearing TBF_WasInZone lets a target already standing inside count as entering again.
    if (r && r->iTriggerFlags) iTargetFlags = r->iTriggerFlags & ~TBF_WasInZone;
    hTarget = GameEntityHandle();
    hLockedTarget = GameEntityHandle();
}

bool Trigger::IsTargetWithin(GameEntity* entity) {
    TriggerReflect* r = Record();
    if (!entity || !r) return false;
    // A spawn point is inside while any actor it has spawned stands inside.
    if (r->iTriggerFlags & TBF_SpawnPoint) {
        SpawnPoint* point = AsSpawnPoint(entity);
        const SpawnPointObject* obj = point ? point->pObj : nullptr;
        if (!obj) return false;
        for (int i = 0; i < obj->numCurrentlySpawned; i++) {
            // Entries of the spawned list may be null.
            const Actor* a = obj->pSpawnedList[i];
            if (a && RegionHelper::IsTargetWithin(&r->region, a->GetPos(), nullptr, nullptr)) return true;
        }
        return false;
    }
    return RegionHelper::IsTargetWithin(&r->region, entity->GetPos(), nullptr, nullptr);
}

void Trigger::RunScript(Script* script) {
    if (script) ScriptManager::Run(script, this);
    // The flags are copied after the caller has updated them. This and the playing mark are set
    // even when there is no script to run.
    m_netFlags = (int)iTargetFlags;
    m_scriptPlaying = true;
}

void Trigger::Enter(GameEntity* target) {
    TriggerReflect* r = Record();
    hTarget = target;
    // The zone state is recorded before the checks below, so a trigger with its events disabled
    // still keeps track of who is inside, and clearing that flag later does not cause a late
    // entry.
    iTargetFlags |= TBF_WasInZone | TBF_EnterTransition;
    if (iTargetFlags & TBF_DisableEvents) return;
    // Entry and exit have separate "triggered" flags, so a trigger-once trigger can run each of
    // its two scripts one time.
    if ((iTargetFlags & TBF_TriggerOnce) && (iTargetFlags & TBF_EnterTriggered)) return;
    if (iTargetFlags & TBF_TriggerOnce) iTargetFlags |= TBF_EnterTriggered;
    RunScript(r->pCompiledScriptOnEnter);
}

// Turns the current state into an entry or exit by comparing it with TBF_WasInZone. `inside` and
// `outside` are separate because both can be false: with TTT_Both, one target in and one out gives
// false and false, so nothing fires and the earlier state holds until both agree. Returns true on
// a change of state, even when the script was held back.
bool Trigger::CheckForEvent(bool inside, bool outside, GameEntity* target) {
    TriggerReflect* r = Record();
    if (inside) iTargetFlags |= TBF_InZone;
    else iTargetFlags &= ~TBF_InZone;
    if (inside && !(iTargetFlags & TBF_WasInZone)) {
        Enter(target);
        return true;
    }
    if (outside && (iTargetFlags & TBF_WasInZone)) {
        iTargetFlags &= ~TBF_WasInZone;
        iTargetFlags |= TBF_ExitTransition;
        const bool once = iTargetFlags & TBF_TriggerOnce;
        if (!(iTargetFlags & TBF_DisableEvents) && !(once && (iTargetFlags & TBF_ExitTriggered))) {
            if (once) iTargetFlags |= TBF_ExitTriggered;
            RunScript(r->pCompiledScriptOnExit);
        }
        hTarget = GameEntityHandle();
        return true;
    }
    return false;
}

void Trigger::CheckForEitherEvent(GameEntity* t1, GameEntity* t2) {
    const bool in1 = IsTargetWithin(t1);
    const bool in2 = t2 ? IsTargetWithin(t2) : false;
    // While a target is held, the zone stays occupied as long as either one is inside; the exit
    // comes when both are out and clears hTarget.
    if (hTarget.IsValid()) {
        CheckForEvent(in1 || in2, !in1 && !in2, nullptr);
        return;
    }
    if (!in1 && !in2) return;
    iTargetFlags |= TBF_InZone;
    // The first target is reported when both enter in the same update.
    if (!(iTargetFlags & TBF_WasInZone)) Enter(in1 ? t1 : t2);
}

void Trigger::CheckForEitherLockedEvent(GameEntity* t1, GameEntity* t2) {
    // Only the locked target counts until it leaves. If t1 holds the lock, t2 enters and then t1
    // leaves, the exit runs and the lock is dropped; the next update finds t2 inside, locks it and
    // runs the entry.
    if (hLockedTarget.IsValid()) {
        const bool in = IsTargetWithin(hLockedTarget.pEntity);
        CheckForEvent(in, !in, nullptr);
        if (!in) hLockedTarget = GameEntityHandle();
        return;
    }
    const bool in1 = IsTargetWithin(t1);
    const bool in2 = t2 ? IsTargetWithin(t2) : false;
    if (!in1 && !in2) return;
    GameEntity* t = in1 ? t1 : t2;
    hLockedTarget = t;
    iTargetFlags |= TBF_InZone;
    if (!(iTargetFlags & TBF_WasInZone)) Enter(t);
}

void Trigger::CheckForPlayerEvent(bool all) {
    PlayerManager* pm = PlayerManager::Get();
    GameEntity* p1 = pm ? pm->GetPlayerEntity(0) : nullptr;
    GameEntity* p2 = pm ? pm->GetPlayerEntity(1) : nullptr;
    // Both player entities must exist, even when only one is controlled by a human.
    if (!p1 || !p2) return;
    const bool human1 = IsHuman(p1), human2 = IsHuman(p2);
    if (human1 && human2) {
        const bool in1 = IsTargetWithin(p1), in2 = IsTargetWithin(p2);
        // With `all`, entry needs both players inside, but exit waits until both are out. One
        // player stepping out and back in therefore triggers nothing.
        CheckForEvent(all ? (in1 && in2) : (in1 || in2), !in1 && !in2, in1 ? p1 : p2);
        return;
    }
    // With one human, only that player counts; with none, the first player does.
    GameEntity* p = human2 && !human1 ? p2 : p1;
    const bool in = IsTargetWithin(p);
    CheckForEvent(in, !in, p);
}

void Trigger::Update() {
    GameEntity::Update();
    TriggerReflect* r = Record();
    if (!r) return;
    // Targets that were not there yet (spawned later) are looked for again.
    if (!hTarget1.IsValid() && r->pTarget1Name) ResolveTarget(hTarget1, r->pTarget1Name, false);
    if (!hTarget2.IsValid() && r->pTarget2Name) ResolveTarget(hTarget2, r->pTarget2Name, false);
    const bool v1 = hTarget1.IsValid(), v2 = hTarget2.IsValid();
    if (!v1 && !v2) return;
    // The transition flags last for one update. They are cleared before the enable test, so a
    // disabled trigger does not go on showing an old transition.
    iTargetFlags &= ~(TBF_EnterTransition | TBF_ExitTransition);
    if (!(iTargetFlags & TBF_Enable)) return;
    GameEntity* t1 = v1 ? hTarget1.pEntity : nullptr;
    GameEntity* t2 = v2 ? hTarget2.pEntity : nullptr;
    switch (r->iType) {
    case TTT_Both:
        // With one target missing there is no test at all, so the zone state stays as it was.
        if (t1 && t2) {
            const bool in1 = IsTargetWithin(t1), in2 = IsTargetWithin(t2);
            CheckForEvent(in1 && in2, !in1 && !in2, t1);
        }
        break;
    case TTT_Target1: {
        // A null target gives false here, and the check below then leaves the state alone.
        const bool in = IsTargetWithin(t1);
        if (t1) CheckForEvent(in, !in, t1);
        break;
    }
    case TTT_Target2: {
        const bool in = IsTargetWithin(t2);
        if (t2) CheckForEvent(in, !in, t2);
        break;
    }
    // t1 may be null here; IsTargetWithin answers false for it.
    case TTT_EitherLocked: CheckForEitherLockedEvent(t1, t2); break;
    case TTT_PlayersAll: CheckForPlayerEvent(true); break;
    case TTT_PlayersAny: CheckForPlayerEvent(false); break;
    // TTT_Either and unlisted types. A lone second target moves into first place, so the first
    // argument is never null: the update has already returned if both were missing.
    default: CheckForEitherEvent(t1 ? t1 : t2, t1 ? t2 : nullptr); break;
    }
}

void Trigger::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_Enable) iTargetFlags |= TBF_Enable;
    if (msg->eType == MSG_Disable) {
        iTargetFlags &= ~TBF_Enable;
        // Disabling stops here, while enabling goes on to the base class. TBF_WasInZone is kept,
        // so a target that left while the trigger was disabled causes its exit at the first test
        // after enabling.
        return;
    }
    GameEntity::Message(msg);
}

// ---------------------------------------------------------------------------
// PlaneTrigger

bool PlaneTrigger::CreateReflect() {
    pReflect = QV_NEW PlaneTriggerReflect;
    return pReflect != nullptr;
}

// Sets up the two end planes of the box, facing outwards along its z axis. For a box at z = 10
// with half-size 2 and axis (0, 0, 1), the positive plane passes through z = 12 facing +z and the
// negative one through z = 8 facing -z.
void PlaneTrigger::LoadDone() {
    GameEntity::LoadDone();
    m_flags[0] = m_flags[1] = 0;
    PlaneTriggerReflect* r = Record();
    if (!r) return;
    BoxData& box = r->boxData;
    const QVVector3 z = QVVector3(box.mLocalToWorld.ZAxis3().x, box.mLocalToWorld.ZAxis3().y, box.mLocalToWorld.ZAxis3().z);
    const QVVector3 t(box.mLocalToWorld.Translation3().x, box.mLocalToWorld.Translation3().y, box.mLocalToWorld.Translation3().z);
    const float ez = box.volume.v2.z;
    m_positiveZAxis.Set(t + z * ez, z);
    m_negativeZAxis.Set(t - z * ez, z * -1.0f);
    // The inside test reads this inverse. The box is not part of a region, so
    // RegionHelper::Resolve does not prepare it here.
    box.mWorldToLocal.InverseSimple(&box.mLocalToWorld);
}

// Each player's flags: 0x8 has been inside and not yet left, 0x2 left by the positive end, 0x4
// left by the negative end. 0x1 is used in entry 0 only and stands for both players: the entry
// event has been raised.
void PlaneTrigger::Update() {
    GameEntity::Update();
    PlaneTriggerReflect* r = Record();
    PlayerManager* pm = PlayerManager::Get();
    if (!r || !pm) return;
    GameEntity* players[2];
    bool inside[2];
    bool any = false;
    for (int i = 0; i < 2; i++) {
        players[i] = pm->GetPlayerEntity(i);
        if (!players[i]) return;
        inside[i] = RegionHelper::IsTargetInside(&r->boxData, players[i]->GetPos(), nullptr, nullptr);
        if (inside[i]) {
            // Coming back inside cancels an earlier exit, so that player must leave again to
            // count.
            m_flags[i] = (m_flags[i] | 0x8) & ~0x6u;
            any = true;
        }
    }
    if (any) {
        // Raised once when the box becomes occupied, and not again until an update finds both
        // players outside.
        if (!(m_flags[0] & 0x1)) {
            m_flags[0] |= 0x1;
            GenerateEvent("onEnter");
        }
    } else {
        m_flags[0] &= ~0x1u;
    }
    for (int i = 0; i < 2; i++) {
        if (!(m_flags[i] & 0x8)) continue;
        const QVVector3 p = players[i]->GetPos();
        // Being beyond an end plane decides the side. A player who left through another face,
        // between the two planes, loses 0x8 without a side, and so counts for neither exit until
        // entering again.
        if (m_positiveZAxis.GetDistanceTo(p) > 0.0f) m_flags[i] = (m_flags[i] | 0x2) & ~0x8u;
        else if (m_negativeZAxis.GetDistanceTo(p) > 0.0f) m_flags[i] = (m_flags[i] | 0x4) & ~0x8u;
        else if (!inside[i]) m_flags[i] &= ~0x8u;
    }
    // The players need not leave together. If player 0 leaves by the positive end, 0x2 waits; when
    // player 1 does the same some updates later, onPosExit is raised. One at each end raises
    // nothing.
    const bool allFront = (m_flags[0] & 0x2) && (m_flags[1] & 0x2);
    const bool allBack = (m_flags[0] & 0x4) && (m_flags[1] & 0x4) && !(m_flags[0] & 0x2) && !(m_flags[1] & 0x2);
    if (allFront) GenerateEvent("onPosExit");
    else if (allBack) GenerateEvent("onNegExit");
    // Forgetting the sides makes the exit event fire once; both players must go through the box
    // again for another.
    if (allFront || allBack) {
        m_flags[0] &= ~0x6u;
        m_flags[1] &= ~0x6u;
    }
}
