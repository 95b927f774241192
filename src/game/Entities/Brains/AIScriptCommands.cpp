/*
 * Lets scripts steer AI actors: a table pairs command texts with handler functions, and
 * registering it with the script manager makes them callable. A handler receives the running
 * script, its parameters with their count, and a slot for the result. Typically it looks up the
 * script's own actor and AI brain, evaluates the parameters and passes the work to a brain method,
 * so lasting state sits in the brain, the actor or the graph node and not here. When something
 * needed is absent, a handler returns quietly, gives a null or zero result, or calls Resume so
 * that the script goes on although no action was started.
 */
#include "game/Entities/Brains/AIScriptCommands.h"

#include "game/AI/NodeGraphManager.h"
#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/Script/Language/ScriptManager.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVRand.h"

namespace {

// All handlers share this signature because the command table stores them as one function pointer
// type. The bodies rely on these parameter names: p holds the parameters, n says how many were
// given, and r takes the result.
#define AI_CMD(name) void name(ScriptInstance* inst, const ScriptParam* p, int n, ScriptParam* r)

// Brain flags past the named ones.
const unsigned int kBrainCanTargetDestructables = 0x40;
// Set by AICmd_MoveToNode once FireRule has started the weapon.
const unsigned int kBrainFireWhileMoving = 0x100;
// Lives in the flags of a graph node's data, not in the brain's; SetNodeEnabled switches it.
const unsigned int kNodeEnabled = 0x2000;

// Accepts null and gives null for anything that is not an actor, so lookups can be nested and
// tested once at the end. The IsActor test is what makes the static cast valid.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }
// The script's own actor and its AI brain.
Actor* Me(ScriptInstance* inst) { return AsActor(inst->pEntity); }
AIBrain* Brain(ScriptInstance* inst) {
    // Null when the script's entity is no actor or the actor has no AI brain. A non-null brain
    // therefore proves that Me(inst) is non-null too, and several handlers rely on that without
    // testing the actor again.
    Actor* a = Me(inst);
    return a ? a->pAIBrain : nullptr;
}
// The prop an entity parameter holds, when it is a game entity.
GameEntity* Ent(ScriptInstance* inst, const ScriptParam& p) {
    // The value is read back as a QVProp pointer, the type SetEntity stores, and only then
    // narrowed. The dynamic cast gives null for a prop that is not a game entity, so callers must
    // test the result.
    return dynamic_cast<GameEntity*>((QVProp*)p.EvaluateCustomType(inst, SPT_Entity));
}
const char* Str(ScriptInstance* inst, const ScriptParam& p) { return p.EvaluateString(inst); }
float F(ScriptInstance* inst, const ScriptParam& p) { return p.EvaluateFloat(inst); }
// Optional parameter i, or the default.
float Opt(ScriptInstance* inst, const ScriptParam* p, int n, int i, float def) { return n > i ? F(inst, p[i]) : def; }
// Null tells the callee that the script left the parameter out.
const char* OptStr(ScriptInstance* inst, const ScriptParam* p, int n, int i) { return n > i ? Str(inst, p[i]) : nullptr; }
GameEntity* OptEnt(ScriptInstance* inst, const ScriptParam* p, int n, int i) { return n > i ? Ent(inst, p[i]) : nullptr; }
// The script has no separate truth value here: yes is 1 and no is 0, both as floats.
void SetBool(ScriptParam* r, bool v) { r->SetFloat(v ? 1.0f : 0.0f); }
// The cast to QVProp must come before the pointer is stored, since Ent reads it back as exactly
// that type. A null entity stays null.
void SetEntity(ScriptParam* r, GameEntity* e) { r->SetPtr(SPT_Entity, static_cast<QVProp*>(e)); }
// Does nothing for a brain without data, so callers need not test pData themselves.
void SetBrainFlag(AIBrain* b, unsigned int flag, bool on) {
    if (!b->pData) return;
    if (on) b->pData->flags |= flag;
    else b->pData->flags &= ~flag;
}
// Gives -1 when the actor has no template data, so callers can compare the result with the GAT_
// values without a null test.
int GameActorTypeOf(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t ? (int)t->eGameActorType : -1;
}
// An entity without a matrix counts as standing at the world origin, so distances to it are
// measured from there.
QVVector3 Position(const GameEntity* e) { return e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero; }
// Squared to spare the root; compare it with a squared range, never with a plain one.
float DistSquared(const GameEntity* a, const GameEntity* b) { return (Position(a) - Position(b)).MagSquared(); }

// Spawned actors whose spawn point lets them fire shoot while they move:
// at the brain's target, or at one it acquires.
bool FireRule(ScriptInstance* inst) {
    Actor* a = Me(inst);
    AIBrain* b = Brain(inst);
    SpawnPointObject* point = a ? a->pSpawnPoint : nullptr;
    // A script may run on an actor that came from no spawn point, so every link is tested. The
    // false result tells the caller that no firing was started.
    if (!b || !point || !point->pData || !(point->pData->flags & SPF_EnableFiring)) return false;
    // A target the brain already has is kept; a new one is sought only when there is none.
    if (!b->GetTarget()) b->AcquireTarget();
    a->StartWeaponFiring();
    return true;
}

// --- goals

AI_CMD(AICmd_EnableGoal) {
    if (AIBrain* b = Brain(inst)) b->EnableGoal(Str(inst, p[0]));
}
AI_CMD(AICmd_DisableGoal) {
    if (AIBrain* b = Brain(inst)) b->DisableGoal(Str(inst, p[0]));
}
AI_CMD(AICmd_SetGoal) {
    // Here and in the query below, an actor without a brain answers 0 instead of leaving the
    // result unset.
    AIBrain* b = Brain(inst);
    SetBool(r, b && b->SetGoal(Str(inst, p[0])));
}
AI_CMD(AICmd_IsGoalAvailable) {
    AIBrain* b = Brain(inst);
    SetBool(r, b && b->IsGoalAvailable(Str(inst, p[0])));
}
AI_CMD(AICmd_SetActorGoal) {
    const char* goal = Str(inst, p[1]);
    // The first parameter is read both as a number and as an entity. When the number is 2, the
    // first player's actor is given the goal as well, but the result comes only from the entity
    // lookup that follows, so success with the player does not show in it.
    if (F(inst, p[0]) == 2.0f) {
        PlayerManager* pm = PlayerManager::Get();
        Actor* first = pm ? AsActor(pm->GetPlayerEntity(0)) : nullptr;
        if (first && first->pAIBrain) first->pAIBrain->SetGoal(goal);
    }
    Actor* a = AsActor(Ent(inst, p[0]));
    SetBool(r, a && a->pAIBrain && a->pAIBrain->SetGoal(goal));
}

// --- movement

AI_CMD(AICmd_MoveTo) {
    AIBrain* b = Brain(inst);
    GameEntity* e = Ent(inst, p[0]);
    if (!b || !e) return;
    // The script's distance is multiplied by 100 for the brain: 2.5 becomes 250. When it is left
    // out, the default of -1 becomes -100 and so stays negative.
    b->MoveTo(e, 100.0f * Opt(inst, p, n, 1, -1.0f));
    FireRule(inst);
}
AI_CMD(AICmd_MoveToPos) {
    AIBrain* b = Brain(inst);
    // All three coordinates are required; with fewer the command does nothing. They are passed on
    // unscaled, unlike the distance of AICmd_MoveTo.
    if (!b || n < 3) return;
    b->MoveTo(QVVector3(F(inst, p[0]), F(inst, p[1]), F(inst, p[2])));
    FireRule(inst);
}
AI_CMD(AICmd_MoveToNode) {
    AIBrain* b = Brain(inst);
    if (!b) return;
    b->MoveToNode(Str(inst, p[0]));
    // The flag follows FireRule's answer, so an actor whose spawn point does not allow firing
    // never gets it from here. The order also means that the move has been requested before the
    // weapon starts.
    if (FireRule(inst)) SetBrainFlag(b, kBrainFireWhileMoving, true);
}
AI_CMD(AICmd_MoveToSpecial) {
    Actor* a = Me(inst);
    AIBrain* b = Brain(inst);
    const char* type = Str(inst, p[0]);
    if (!b) return;
    if (type && QVString_CaseCompare(type, "SpawnPos") == 0) {
        b->MoveTo(Position(a));
    } else if (type && QVString_CaseCompare(type, "RandomPos") == 0) {
        // The direction has no vertical part, so the destination keeps the actor's own height.
        // Normalizing it makes the distance drawn next the true length of the offset.
        QVVector3 dir(QVRand_Float(&gViewSeed, -1.0f, 1.0f), 0.0f, QVRand_Float(&gViewSeed, -1.0f, 1.0f));
        dir.Normalize();
        // Drawn between the two optional parameters and scaled by 100 below: with limits 2 and 5,
        // a draw of 3 puts the destination 300 units away. With both left out the distance is 0
        // and the destination is the actor's own position.
        const float dist = QVRand_Float(&gViewSeed, Opt(inst, p, n, 1, 0.0f), Opt(inst, p, n, 2, 0.0f));
        b->MoveTo(Position(a) + dir * (100.0f * dist));
    } else {
        // No other place is known: the script goes on without moving.
        inst->Resume();
    }
}
AI_CMD(AICmd_MoveToRandomNode) {
    if (AIBrain* b = Brain(inst)) b->MoveToRandomNode();
}
// This command and the next make the same brain call and differ only in the last argument: false
// to go to the point, true to use it as well.
AI_CMD(AICmd_MoveToActionPoint) {
    if (AIBrain* b = Brain(inst)) b->MoveToActionPoint(Str(inst, p[0]), false);
}
AI_CMD(AICmd_UseActionPoint) {
    if (AIBrain* b = Brain(inst)) b->MoveToActionPoint(Str(inst, p[0]), true);
}
AI_CMD(AICmd_SetMoveType) {}
AI_CMD(AICmd_Follow) {
    AIBrain* b = Brain(inst);
    GameEntity* e = Ent(inst, p[0]);
    if (!b || !e) return;
    // The brain is told of the change before the move is requested. The distance of -1 is handed
    // over unscaled.
    b->ReportChange("follows", e);
    b->MoveTo(e, -1.0f);
    FireRule(inst);
}
AI_CMD(AICmd_SquadMove) {
    if (AIBrain* b = Brain(inst)) b->SquadMove();
}
AI_CMD(AICmd_MoveOnCamera) {
    if (AIBrain* b = Brain(inst)) b->MoveOnCamera(Str(inst, p[0]), Opt(inst, p, n, 1, 5.0f));
}
AI_CMD(AICmd_SetNodeGraph) {
    AIBrain* b = Brain(inst);
    NodeGraphManager* m = NodeGraphManager::pInstance;
    // When no graph is found the brain is still called, with null, so a misspelt name is not
    // simply ignored here.
    if (b) b->SetNodeGraph(m ? m->Find(Str(inst, p[0])) : nullptr);
}
// Looks up the graph by the first name and the node by the second; a failure at any step leaves
// everything unchanged. The flag belongs to the node itself, so the change is not limited to the
// actor whose script made it.
void SetNodeEnabled(ScriptInstance* inst, const ScriptParam* p, bool on) {
    NodeGraphManager* m = NodeGraphManager::pInstance;
    NodeGraph* g = m ? m->Find(Str(inst, p[0])) : nullptr;
    NNode* node = g ? g->FindNode(Str(inst, p[1])) : nullptr;
    if (!node || !node->pData) return;
    if (on) node->pData->flags |= kNodeEnabled;
    else node->pData->flags &= ~kNodeEnabled;
}
AI_CMD(AICmd_EnableNode) { SetNodeEnabled(inst, p, true); }
AI_CMD(AICmd_DisableNode) { SetNodeEnabled(inst, p, false); }

// Moves while shooting at the closest enemy in range.
AI_CMD(AICmd_MoveToEntityAndFire) {
    AIBrain* b = Brain(inst);
    GameEntity* e = Ent(inst, p[0]);
    if (!b || !e) return;
    // The target is replaced by whatever the search returns, before the move is requested. The
    // range goes to the brain unscaled.
    b->SetTarget(b->FindClosestEnemy(F(inst, p[1])));
    b->MoveTo(e, -1.0f);
    // Firing starts whatever the spawn point says, unlike in FireRule. The actor needs no test
    // because a brain was found through it.
    Me(inst)->StartWeaponFiring();
}
AI_CMD(AICmd_MoveToPosAndFire) {
    AIBrain* b = Brain(inst);
    if (!b) return;
    // The range is the fourth parameter here, after the coordinates; in the node variant below it
    // is the second.
    b->SetTarget(b->FindClosestEnemy(F(inst, p[3])));
    b->MoveTo(QVVector3(F(inst, p[0]), F(inst, p[1]), F(inst, p[2])));
    Me(inst)->StartWeaponFiring();
}
AI_CMD(AICmd_MoveToNodeAndFire) {
    AIBrain* b = Brain(inst);
    if (!b) return;
    b->SetTarget(b->FindClosestEnemy(F(inst, p[1])));
    b->MoveToNode(Str(inst, p[0]));
    Me(inst)->StartWeaponFiring();
}

// --- actions on entities

AI_CMD(AICmd_Interact) {
    AIBrain* b = Brain(inst);
    SetBool(r, b && b->Interact(Ent(inst, p[0])));
}
AI_CMD(AICmd_UseForce) {
    AIBrain* b = Brain(inst);
    // The two options are numbers used as switches: anything but 0 turns one on, and leaving it
    // out turns it off.
    SetBool(r, b && b->UseForce(Ent(inst, p[0]), Opt(inst, p, n, 1, 0.0f) != 0.0f, Opt(inst, p, n, 2, 0.0f) != 0.0f));
}
AI_CMD(AICmd_UseWeapon) {
    AIBrain* b = Brain(inst);
    SetBool(r, b && b->UseWeapon(Str(inst, p[0]), Ent(inst, p[1])));
}
AI_CMD(AICmd_Mount) {
    AIBrain* b = Brain(inst);
    GameEntity* e = Ent(inst, p[0]);
    // A missing entity is refused here and answers 0, so Mount is never called with null from this
    // command.
    SetBool(r, b && e && b->Mount(e));
}
// The closest visible rideable robot of a team the actor is not allied with.
AI_CMD(AICmd_MountClosestToy) {
    // The answer is set to no at the start, so the early return and a search without a find both
    // leave a valid result.
    SetBool(r, false);
    Actor* me = Me(inst);
    AIBrain* b = Brain(inst);
    TeamManager* tm = TeamManager::Get();
    TeamData* mine = me ? me->pTeamData : nullptr;
    // The own team is needed both for the alliance test and for the sight records, so an actor
    // without team data cannot search at all.
    Team* myTeam = mine && tm ? tm->GetTeam((unsigned int)mine->teamID) : nullptr;
    if (!b || !myTeam) return;
    Actor* best = nullptr;
    float bestDist = 0.0f;
    for (int id = 0; id < tm->GetNumTeams(); id++) {
        Team* other = tm->GetTeam((unsigned int)id);
        // Empty team slots, the actor's own team and its allies are passed over.
        if (!other || id == mine->teamID || myTeam->IsAlliedWith(other)) continue;
        for (int i = 0; i < other->numActivteMembers; i++) {
            Actor* toy = AsActor(other->pList[i].pProp);
            if (!toy) continue;
            const int type = GameActorTypeOf(toy);
            if (type != GAT_WeaverMekkan && type != GAT_BruteMekkan) continue;
            // Sight records are kept per observer and target: the actor's team and place in it on
            // one side, the other team's id and member index on the other. That is why the loop's
            // own indices are passed. A toy counts as seen when the actor or a squad member sees
            // it.
            LOSReadable* los = tm->GetLosDataForTarget(mine->teamID, mine->locationID, id, i);
            if (!los || !(los->bVisible || los->bVisibleBySquadMember)) continue;
            // A toy held by the force, already driven or cloaked is passed over even when it is
            // the nearest.
            if (toy->IsBeingForceControlled() || toy->GetDriver() || toy->IsCloaked()) continue;
            const float d = DistSquared(me, toy);
            // The test for no best yet lets the first candidate in, as bestDist starts at 0 and
            // nothing could be below it. The comma keeps both assignments under the one condition.
            // Ties keep the earlier toy: squared distances 900, 400 and 400 select the second.
            if (!best || d < bestDist) best = toy, bestDist = d;
        }
    }
    // The result is what Mount answers, so finding a toy is not enough for a yes.
    if (best) SetBool(r, b->Mount(best));
}
AI_CMD(AICmd_Dismount) {
    if (AIBrain* b = Brain(inst)) b->Dismount();
}
AI_CMD(AICmd_Wait) {
    if (AIBrain* b = Brain(inst)) b->Wait(F(inst, p[0]));
}
AI_CMD(AICmd_Emote) {
    if (AIBrain* b = Brain(inst)) b->Emote(Str(inst, p[0]), OptEnt(inst, p, n, 1), Opt(inst, p, n, 2, 0.0f));
}

// --- attacks. A named target the scene has switched off starts nothing and
// lets the script go on.

bool DisabledInScene(GameEntity* e) { return e && !Entity_IsEnabledInWorkingChunk(e); }
AI_CMD(AICmd_Attack) {
    AIBrain* b = Brain(inst);
    GameEntity* e = OptEnt(inst, p, n, 0);
    if (!b) return;
    // A null entity does not count as disabled, so an attack without a named target still reaches
    // the brain, with null as its target.
    if (DisabledInScene(e)) {
        inst->Resume();
        return;
    }
    const float t = Opt(inst, p, n, 1, 0.0f);
    Actor* target = AsActor(e);
    // The target's type selects the brain's attack method, so a script can use the one command
    // against any target. No target, or one that is no actor, yields -1 and falls through to the
    // ordinary attack.
    const int type = target ? GameActorTypeOf(target) : -1;
    if (type == GAT_HarrierMekkan) b->AttackHarrierMekkan(e, t, false);
    else if (type == GAT_Trispindle) b->AttackTrispindleMekkan(e, t, false);
    else b->Attack(e, t, false);
}
AI_CMD(AICmd_AttackHarrierMekkan) {
    AIBrain* b = Brain(inst);
    GameEntity* e = OptEnt(inst, p, n, 0);
    if (!b) return;
    if (DisabledInScene(e)) inst->Resume();
    else b->AttackHarrierMekkan(e, Opt(inst, p, n, 1, 0.0f), false);
}
// Makes the same Attack call as AICmd_Attack but with the last argument true, and without choosing
// a method by the target's type.
AI_CMD(AICmd_HoldPosition) {
    AIBrain* b = Brain(inst);
    GameEntity* e = OptEnt(inst, p, n, 0);
    if (!b) return;
    if (DisabledInScene(e)) inst->Resume();
    else b->Attack(e, Opt(inst, p, n, 1, 0.0f), true);
}
AI_CMD(AICmd_VardanAttack) {
    AIBrain* b = Brain(inst);
    GameEntity* e = Ent(inst, p[0]);
    if (!b) return;
    // A target is required here: null lets the script go on, whereas AICmd_Attack would pass it to
    // the brain. AICmd_SwarmTarget follows the same rule.
    if (e && Entity_IsEnabledInWorkingChunk(e)) b->VardanAttack(e, Opt(inst, p, n, 1, 0.0f), false);
    else inst->Resume();
}
AI_CMD(AICmd_SwarmTarget) {
    AIBrain* b = Brain(inst);
    GameEntity* e = Ent(inst, p[0]);
    if (!b) return;
    if (e && Entity_IsEnabledInWorkingChunk(e)) b->Swarm_Target(e);
    else inst->Resume();
}
AI_CMD(AICmd_Guard) {
    AIBrain* b = Brain(inst);
    if (!b) return;
    // The script's order differs from the brain's: time, roam distance and node name arrive as
    // parameters 0, 1 and 2. With 10, 20 and a node name, the call gets the name first, then 10,
    // the two fixed distances, 20 and true.
    b->Guard(OptStr(inst, p, n, 2), Opt(inst, p, n, 0, 0.0f), 10000.0f, 10000.0f, Opt(inst, p, n, 1, 0.0f), true);
    FireRule(inst);
}
AI_CMD(AICmd_CoverGuard) { AICmd_Guard(inst, p, n, r); }
AI_CMD(AICmd_Chameleon) {
    AIBrain* b = Brain(inst);
    if (!b) return;
    // AIChameleon and AISabotage both lead here; the action itself tells the sabotage robot from
    // the chameleon. Without parameters it receives -100 and no node name.
    b->StartChameleonAction(Opt(inst, p, n, 0, -100.0f), OptStr(inst, p, n, 1));
    FireRule(inst);
}
AI_CMD(AICmd_DoGLYD) {
    // The default radius, like the default range in the next command, is passed on as it stands,
    // without the factor of 100 some distances get.
    if (AIBrain* b = Brain(inst)) b->DoGLYD(Opt(inst, p, n, 0, 1200.0f));
}
AI_CMD(AICmd_FindClosestGlyd) {
    AIBrain* b = Brain(inst);
    SetEntity(r, b ? b->FindClosestGlyd(Opt(inst, p, n, 0, 5000.0f)) : nullptr);
}
AI_CMD(AICmd_Panic) {
    if (AIBrain* b = Brain(inst)) b->Panic(0.0f);
}
AI_CMD(AICmd_IsPanicking) {
    AIBrain* b = Brain(inst);
    // The result is an entity, not a number: the actor itself means yes and null means no. Panic
    // counts as running while the brain's panic time is above 0.
    SetEntity(r, b && b->m_fPanicTime > 0.0f ? Me(inst) : nullptr);
}
AI_CMD(AICmd_FallBack) {
    if (AIBrain* b = Brain(inst)) b->FallBack(Opt(inst, p, n, 0, 2.5f), Opt(inst, p, n, 1, 5.0f));
}
AI_CMD(AICmd_FallBackReady) {
    AIBrain* b = Brain(inst);
    SetBool(r, b && b->IsFallBackReady());
}
AI_CMD(AICmd_DangerIsNear) {
    AIBrain* b = Brain(inst);
    // The script's distance is scaled by 100, so 3 asks for danger within 300 units.
    SetBool(r, b && b->FindDanger(100.0f * F(inst, p[0])));
}
AI_CMD(AICmd_EnableDestructibleTargetting) {
    if (AIBrain* b = Brain(inst)) SetBrainFlag(b, kBrainCanTargetDestructables, F(inst, p[0]) != 0.0f);
}

// The boss fights take their stage from the script; without one the script goes on.
void BossFight(ScriptInstance* inst, const ScriptParam* p, int n, void (AIBrain::*activate)(int)) {
    // The boss commands differ only in the brain method they pass in as a member pointer. To add
    // another fight, supply a method that takes an int and a row in the table.
    AIBrain* b = Brain(inst);
    if (!b) return;
    if (n > 0) (b->*activate)(ScriptParam::FloatToInt(F(inst, p[0])));
    else inst->Resume();
}
AI_CMD(AICmd_OrvanDraskFight) { BossFight(inst, p, n, &AIBrain::ActivateOrvan); }
AI_CMD(AICmd_VarkosFight) { BossFight(inst, p, n, &AIBrain::ActivateVarkos); }
AI_CMD(AICmd_NyxaFight) { BossFight(inst, p, n, &AIBrain::ActivateNyxa); }
AI_CMD(AICmd_MineDrop) {
    if (AIBrain* b = Brain(inst)) b->ActivateMineDrop();
}

// --- questions

AI_CMD(AICmd_FindClosestEnemy) {
    AIBrain* b = Brain(inst);
    GameEntity* e = b ? b->FindClosestEnemy(F(inst, p[0])) : nullptr;
    SetEntity(r, e);
    // A successful search also alerts the actor through pBrain, so this question has a side
    // effect. An enemy can only have been found through a brain, so the actor is known to exist
    // here.
    if (e && Me(inst)->pBrain) Me(inst)->pBrain->Alert(true);
}
AI_CMD(AICmd_FindClosestPlayer) {
    SetEntity(r, nullptr);
    Actor* me = Me(inst);
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* closest = me && pm ? pm->GetClosestPlayer(Position(me)) : nullptr;
    GameEntity* player = closest ? closest->hEntity.pActor : nullptr;
    const float range = F(inst, p[0]);
    // Only the closest player is tested. The comparison is strict and on squares: for a range of
    // 500, a player at 400 passes with 160000 below 250000, while one at exactly 500 does not.
    if (player && DistSquared(me, player) < range * range) SetEntity(r, player);
}
AI_CMD(AICmd_AcquireTarget) {
    AIBrain* b = Brain(inst);
    SetEntity(r, b ? b->AcquireTarget() : nullptr);
}
AI_CMD(AICmd_GetLastAttacker) {
    AIBrain* b = Brain(inst);
    SetEntity(r, b ? b->GetLastAttacker(Opt(inst, p, n, 0, 0.0f)) : nullptr);
}
AI_CMD(AICmd_TargetInRange) {
    AIBrain* b = Brain(inst);
    GameEntity* t = b ? b->GetTarget() : nullptr;
    const float d = F(inst, p[0]);
    // Here the limit itself counts as in range, unlike in AICmd_FindClosestPlayer: a target at 300
    // with a distance of 300 gives yes.
    SetBool(r, t && DistSquared(Me(inst), t) <= d * d);
}
AI_CMD(AICmd_TargetIsType) {
    SetBool(r, false);
    Actor* me = Me(inst);
    // The target is read through pBrain, not pAIBrain, so this question does not require an AI
    // brain.
    Actor* t = me && me->pBrain ? AsActor(me->pBrain->GetTarget()) : nullptr;
    const char* type = Str(inst, p[0]);
    if (!t || !type) return;
    // Pairs the names a script may use with entity flags. Accepting another type takes one more
    // row.
    static const struct {
        const char* name;
        unsigned int flag;
    } kTypes[] = {{"Actor", GEFLAG_Actor}, {"Player", GEFLAG_Player}, {"Vexan", GEFLAG_Vexan}, {"Mekkan", GEFLAG_Mekkan}};
    // Names are compared without regard to case. One that matches no row leaves the result at the
    // 0 set above.
    for (const auto& k : kTypes)
        if (QVString_CaseCompare(type, k.name) == 0) SetBool(r, (t->gameEntityFlags & k.flag) != 0);
}
// Off camera: the actor's box, placed by its matrix, lies wholly behind one
// of the six planes of the active camera's frustum.
AI_CMD(AICmd_IsOffCamera) {
    // Null stands for no, and it is also the answer when there is no camera manager, no active
    // camera or no matrix. The actor is therefore reported as off camera only when the view test
    // could really be made.
    SetEntity(r, nullptr);
    Actor* me = Me(inst);
    CameraManager* cm = CameraManager::Get();
    if (!me || !cm || !cm->GetActiveCamera() || !me->pLocalToWorld) return;
    if (!InActiveCameraView(me)) SetEntity(r, me);
}

// --- despawning

AI_CMD(AICmd_Despawn) {
    if (Actor* a = Me(inst)) a->Despawn(false);
}
AI_CMD(AICmd_ActorDespawn) {
    // Acts on an actor found by name in the world, not on the script's own, and does nothing when
    // the name finds none.
    Actor* a = World::FindActor(Str(inst, p[0]));
    if (!a) return;
    // One line of the run's output; the id is gone once the actor is.
    OSReport("Actor: %s %d despawned by a script\n", QVProp_TypeName(a), a->uniqueID);
    a->Despawn(false);
}
AI_CMD(AICmd_UseActionPointFor) {
    // The order goes to the named actor's brain, while the calling script's own actor is left
    // alone.
    Actor* a = World::FindActor(Str(inst, p[0]));
    if (a && a->pAIBrain) a->pAIBrain->MoveToActionPoint(Str(inst, p[1]), true);
}

// The AI's commands, in their order.
ScriptCommandDescriptor_Init scriptCommands[] = {
    {AICmd_EnableGoal, "AIEnableGoal string:goalName", "Enable a goal", false},
    {AICmd_DisableGoal, "AIDisableGoal string:goalName", "Disable a goal", false},
    {AICmd_SetGoal, "float AISetGoal string:goalName", "Set a new goal to be active", false},
    {AICmd_MoveTo, "AIMoveTo entity:targetEntity [float:distance]", "Move to the specified entity", true},
    {AICmd_MoveToPos, "AIMoveToPos float:x float:y float:z", "Move to the specified node", true},
    {AICmd_MoveToNode, "AIMoveToNode string:nodeName", "Move to the specified node", true},
    {AICmd_MoveToSpecial, "AIMoveToSpecial string:specialType [float:minDist float:maxDist]",
     "Move to a special location", true},
    {AICmd_MoveToRandomNode, "AIMoveToRandomNode", "Move to a random node", true},
    {AICmd_MoveToActionPoint, "AIMoveToActionPoint string:actionPointName", "Move to an action point", true},
    {AICmd_UseActionPoint, "AIUseActionPoint string:actionPointName", "Move to an action point and use it's goal",
     true},
    {AICmd_SetMoveType, "AISetMoveType float", "Set the movement type", true},
    {AICmd_Interact, "float AIInteract entity:targetName", "Interact with a specified entity", true},
    {AICmd_UseForce, "float AIUseForce entity:targetName [float:pathToTarget float:autoTerminate]",
     "Use the force on a specified entity", true},
    {AICmd_UseWeapon, "float AIUseWeapon string:weaponID entity:targetName", "Use a specific weapon on a target",
     true},
    {AICmd_Mount, "float AIMount entity:targetName", "Attempt to mount a target entity", true},
    {AICmd_MountClosestToy, "float AIMountClosestToy", "Attempt to mount the closest toy", true},
    {AICmd_Dismount, "void AIDismount", "Dismount if you are mounted", true},
    {AICmd_Wait, "AIWait float:time", "Wait for a specified time", true},
    {AICmd_FindClosestEnemy, "entity AIFindClosestEnemy float:range", "Find the closest enemy within a range", false},
    {AICmd_FindClosestPlayer, "entity AIFindClosestPlayer float:range", "Find the closest player within a range",
     false},
    {AICmd_AcquireTarget, "entity AIAcquireTarget", "Acquire the best target from the team manager", false},
    {AICmd_GetLastAttacker, "entity AIGetLastAttacker float:time",
     "Return the last entity to attack us within the specified time", false},
    {AICmd_TargetInRange, "float AITargetInRange float:distance", "Return if the target is in range", false},
    {AICmd_Attack, "AIAttack [entity:targetName float:time]", "Attack an entity for a specified time", true},
    {AICmd_AttackHarrierMekkan, "AIAttackHarrierMekkan [entity:targetName]", "Attack a harrier mekkan", true},
    {AICmd_HoldPosition, "AIHoldPosition [entity:targetName float:time]", "Hold position for a specified time", true},
    {AICmd_Guard, "AIGuard [float:time float:maxRoamDistance, string:nodeName]",
     "Guard against enemy for a certain time", true},
    {AICmd_CoverGuard,
     "AICoverGuard [float:time float:minDist float:maxDist float:maxRoamDistance, string:nodeName]",
     "Guard against enemy for a certain time, with start and stop ranges", true},
    {AICmd_Chameleon, "AIChameleon [float:maxRoamDistance, string:nodeName]",
     "Starts the chameleon behaviour for this actor", true},
    {AICmd_Chameleon, "AISabotage [float:maxRoamDistance, string:nodeName]",
     "Starts the sabotage behaviour for this actor", true},
    {AICmd_DoGLYD, "AIDoGLYD [float:orbitRadius]", "Starts the GLYD behaviour for this actor", true},
    {AICmd_FindClosestGlyd, "AIFindClosestGlyd [float:range]", "Find the closest Glyd to this actor", true},
    {AICmd_Follow, "AIFollow entity:targetName [float:time]", "Follow an entity for a specified time", true},
    {AICmd_Emote, "AIEmote string:emoteID [entity:targetName float:duration]", "Emote (to an optional target entity)",
     true},
    {AICmd_SquadMove, "AISquadMove", "Follow the squad commander", true},
    {AICmd_IsPanicking, "entity AIIsPanicking", "True if the AI is panicking", true},
    {AICmd_Panic, "AIPanic", "Panic", true},
    {AICmd_FallBack, "AIFallBack [float:fallBackTime float:coolDownTime]", "Fall back if we have AA2_FallBack", true},
    {AICmd_SetNodeGraph, "AISetNodeGraph string:nodeGraphName", "Set an Actor's node graph", false},
    {AICmd_MoveToEntityAndFire, "AIMoveToEntityAndFire entity:targetEntity float:range",
     "Move to the specified entity and fire", true},
    {AICmd_MoveToPosAndFire, "AIMoveToPosAndFire float:x float:y float:z float:range",
     "Move to the specified pos and fire", true},
    {AICmd_MoveToNodeAndFire, "AIMoveToNodeAndFire string:nodeName float:range", "Move to the specified node and fire",
     true},
    {AICmd_TargetIsType, "float AITargetIsType string:targetType", "Test if the target is a specified type", false},
    {AICmd_VardanAttack, "AIVardanAttack entity:targetName [float:time]", "Attack an entity for a specified time",
     true},
    {AICmd_DangerIsNear, "AIDangerIsNear float:distance", "Check to see it the AI is too near a danger point", false},
    {AICmd_FallBackReady, "AIFallBackReady",
     "Check to see if the fallback action is ready to be launched again", false},
    {AICmd_EnableDestructibleTargetting, "AIEnableDestructibleTargetting float:value",
     "Sets whether we can target destructables or not", false},
    {AICmd_OrvanDraskFight, "OrvanDrask_Fight [float:fight]", "Orvan Drask's fight AI", true},
    {AICmd_VarkosFight, "Varkos_Fight [float:fight]", "Varkos's fight AI", true},
    {AICmd_NyxaFight, "NyxaFight [float:fight]", "Nyxa's fight AI", true},
    {AICmd_MineDrop, "MineDrop", "Drop a Mine", true},
    {AICmd_SwarmTarget, "AISwarmTarget entity:targetName", "Swarm around a target", true},
    {AICmd_SetActorGoal, "float SetActorGoal entity:actorName string:goalName", "Set the goal for an Actor", false},
    {AICmd_EnableNode, "EnableNode string:nodeGraphName string:nodeName",
     "Enable a node in the specified node graph", false},
    {AICmd_DisableNode, "DisableNode string:nodeGraphName string:nodeName",
     "Disable a node in the specified node graph", false},
    {AICmd_Despawn, "AIDespawn", "Despawn the actor", false},
    {AICmd_ActorDespawn, "ActorDespawn string:actorName", "Despawn the specified actor", false},
    {AICmd_IsGoalAvailable, "AIIsGoalAvailable string:goalName", "Test if a goal is available", false},
    {AICmd_UseActionPointFor, "UseActionPoint string:actorName string:actionPointName",
     "Tell an actor to go and use an action point", false},
    {AICmd_IsOffCamera, "AIIsOffCamera", "Returns true if the actor is outside of the active camera's frustrum", true},
    {AICmd_MoveOnCamera, "AIMoveOnCamera string:actionPointName [float:time]",
     "Move to an action point, die after time seconds ", true},
    {nullptr, nullptr, nullptr, false},
};

}  // namespace

void AIBrain::RegisterScriptCommands() {
    // Without a script manager nothing is registered and no error is raised, so the manager must
    // exist before this is called. No count is passed; the table closes with a row of nulls.
    if (ScriptManager* m = ScriptManager::pInstance) m->RegisterCommands(scriptCommands);
}

// A free function, so a caller can register the commands without knowing the brain class.
void RegisterGameCommands() { AIBrain::RegisterScriptCommands(); }
