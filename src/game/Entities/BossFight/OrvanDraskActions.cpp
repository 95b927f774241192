/*
 * Runs the hover boss's fight from the AI side. Small attack actions press an input on their owner
 * or request a boss state, then compare the boss's state with the one they wait for. The composite
 * goal keeps one running child in m_pActiveAction; its Process takes over the child's status and
 * then calls the stage rule, which can start another child. Move, wait and taunt helpers set up a
 * child and make it the running one. Activating the goal scans the brain's node graph, and the
 * random node search depends on the results of that scan.
 */
#include "game/Entities/BossFight/OrvanDraskActions.h"

#include <cfloat>

#include "game/AI/NodeGraph.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/World.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

namespace {

// Search range shared by the attacks and the fight goals, so both pick a target from the same
// distance.
constexpr float kEnemyRange = 5000.0f;

// Null for a missing brain, a brain without an actor, or an actor of another type; users of the
// result have to test it.
OrvanDrask* BossOf(AIBrain* brain) {
    Actor* a = brain ? brain->GetActor() : nullptr;
    return a ? dynamic_cast<OrvanDrask*>(a) : nullptr;
}

// Gives -1 without a boss, so callers can compare states without a null test of their own.
int StateOf(const OrvanDrask* boss) { return boss ? boss->OrvanState() : -1; }

}  // namespace

// ---- the attacks ----------------------------------------------------------------------

OrvanDrask_Attack::OrvanDrask_Attack(AIBrain* brain, AttackType input, int watched)
    : AIAction(AIACTION_OrvanDrask, brain), pOrvan(BossOf(brain)), m_input(input), m_watched(watched) {}

int OrvanDrask_Attack::BossState() const { return StateOf(pOrvan); }

void OrvanDrask_Attack::TargetClosestEnemy() {
    if (m_pOwner) m_pOwner->SetTarget(m_pOwner->FindClosestEnemy(kEnemyRange));
}

bool OrvanDrask_Attack::Activate(bool bMakeCurrent) {
    // The fights keep their attacks as members and run them again. A bDone left true would finish
    // the new run on its first tick, before the boss has entered the watched state.
    bDone = false;
    return AIAction::Activate(bMakeCurrent);
}

// Presses the input on each tick and uses bDone as a latch. For boss states idle, watched,
// watched, idle, bDone is false, true, true, and the fourth tick reports Finished.
AIAction::Status OrvanDrask_Attack::Process() {
    if (m_pOwner) m_pOwner->attack = m_input;
    // Until the watched state has been seen, nothing here ends the action, so a slow start is not
    // mistaken for the end of the attack.
    if (BossState() == m_watched) bDone = true;
    else if (bDone) m_status = Finished;
    return m_status;
}

void OrvanDrask_Attack::Deactivate() {
    m_status = Finished;
    // Process writes the input every tick, so it has to be released here or the press would
    // outlast the action.
    if (m_pOwner) m_pOwner->attack = AttackType_None;
}

OrvanDrask_GroundSlam::OrvanDrask_GroundSlam(AIBrain* brain)
    : OrvanDrask_Attack(brain, AttackType_Melee, OrvanDrask::STATE_Melee) {}
bool OrvanDrask_GroundSlam::Activate(bool bMakeCurrent) {
    // The target is chosen anew on each activation, before the base class starts the action.
    TargetClosestEnemy();
    return OrvanDrask_Attack::Activate(bMakeCurrent);
}

OrvanDrask_Charge::OrvanDrask_Charge(AIBrain* brain) : OrvanDrask_Attack(brain, AttackType_Charge, OrvanDrask::STATE_Charge) {}
bool OrvanDrask_Charge::Activate(bool bMakeCurrent) {
    TargetClosestEnemy();
    return OrvanDrask_Attack::Activate(bMakeCurrent);
}

OrvanDrask_Harpoon::OrvanDrask_Harpoon(AIBrain* brain)
    : OrvanDrask_Attack(brain, AttackType_ShootSecondary, OrvanDrask::STATE_Harpoon) {}
bool OrvanDrask_Harpoon::Activate(bool bMakeCurrent) {
    TargetClosestEnemy();
    return OrvanDrask_Attack::Activate(bMakeCurrent);
}

// Presses the same input as the harpoon. Just the watched state tells the two apart, so a harpoon
// shot does not count as this attack having started.
OrvanDrask_Missile::OrvanDrask_Missile(AIBrain* brain)
    : OrvanDrask_Attack(brain, AttackType_ShootSecondary, OrvanDrask::STATE_Missile) {}

OrvanDrask_Graple::OrvanDrask_Graple(AIBrain* brain) : OrvanDrask_Attack(brain, AttackType_Graple, OrvanDrask::STATE_Graple) {}
void OrvanDrask_Graple::Deactivate() {
    // The base releases the input first; clearing the handle then keeps this run's prop from being
    // carried into the next grapple.
    OrvanDrask_Attack::Deactivate();
    m_prop = nullptr;
}

void OrvanDrask_PositionedAttack::MoveToProp(const char* id) {
    if (GameEntity* p = World::Find(id)) m_movePos = p->GetPos();
}

// Has no Activate of its own to choose a place, so m_movePos must be filled by the code that
// starts this attack.
OrvanDrask_ChameleonAttack::OrvanDrask_ChameleonAttack(AIBrain* brain)
    : OrvanDrask_PositionedAttack(brain, AttackType_Shoot, OrvanDrask::STATE_Chameleon) {}

OrvanDrask_MissileShower::OrvanDrask_MissileShower(AIBrain* brain)
    : OrvanDrask_PositionedAttack(brain, AttackType_Shoot, OrvanDrask::STATE_MissileShower) {}
bool OrvanDrask_MissileShower::Activate(bool bMakeCurrent) {
    // Looked up again on each activation, so a prop that has moved since the last run gives its
    // present position.
    MoveToProp("31");
    return OrvanDrask_Attack::Activate(bMakeCurrent);
}

OrvanDrask_SafePos::OrvanDrask_SafePos(AIBrain* brain)
    : OrvanDrask_PositionedAttack(brain, AttackType_Shoot, OrvanDrask::STATE_InvisMove) {}
bool OrvanDrask_SafePos::Activate(bool bMakeCurrent) {
    MoveToProp("30");
    return OrvanDrask_Attack::Activate(bMakeCurrent);
}
AIAction::Status OrvanDrask_SafePos::Process() {
    // The press only until the invisible move has started.
    if (m_pOwner && !bDone) m_pOwner->attack = m_input;
    // The press stands before this test, so the tick that first sees the state still presses once;
    // from the next tick on, attack is left alone.
    if (BossState() == m_watched) bDone = true;
    else if (bDone) m_status = Finished;
    return m_status;
}

// Uses no input: Process asks the boss for the gattling state directly.
OrvanDrask_Gattling::OrvanDrask_Gattling(AIBrain* brain)
    : OrvanDrask_Attack(brain, AttackType_None, OrvanDrask::STATE_Gattling) {}

bool OrvanDrask_Gattling::Activate(bool bMakeCurrent) {
    const OrvanDraskTemplateReflect* t = pOrvan ? pOrvan->Data() : nullptr;
    const Gattling* g = t ? OrvanDrask_Entry(t->pGattling, t->iGattlingCount, 0) : nullptr;
    // The burst lasts a random time between the record's two limits. The weapon timer starts at
    // zero so that the first UpdateWeapons call picks a gun at once.
    m_timer = g ? QVRand_Float(&gViewSeed, g->minTime, g->maxTime) : 0.0f;
    m_weaponTimer = 0.0f;
    if (pOrvan) {
        pOrvan->SetPrimaryWeapon(ItemType_AnyProjectile);
        // Read after the switch to a projectile weapon, so the rotation in UpdateWeapons starts
        // from the item active now.
        m_location = pOrvan->activeItem;
    }
    return OrvanDrask_Attack::Activate(bMakeCurrent);
}

AIAction::Status OrvanDrask_Gattling::Process() {
    const OrvanDraskTemplateReflect* t = pOrvan ? pOrvan->Data() : nullptr;
    // A boss without a gattling record never enters the burst: nothing to wait for.
    if (!t || t->iGattlingCount <= 0) {
        m_status = Finished;
        return m_status;
    }
    // A non-null template implies a boss, which is why pOrvan needs no test here. The request is
    // renewed on each tick until Deactivate replaces it with -1.
    pOrvan->RequestedState(OrvanDrask::STATE_Gattling);
    if (BossState() == OrvanDrask::STATE_Gattling) {
        UpdateWeapons();
        bDone = true;
        // Time runs only inside the gattling state. With a 3 second timer and half a second spent
        // getting into the state, the burst still gets its full 3 seconds.
        m_timer -= gUpdateTimeDelta;
        if (m_timer <= 0.0f) m_status = Finished;
    } else if (bDone) {
        // The boss was in the state and has left it before the timer ran out, so the action ends
        // early.
        m_status = Finished;
    }
    return m_status;
}

void OrvanDrask_Gattling::Deactivate() {
    m_status = Finished;
    if (pOrvan) pOrvan->RequestedState(-1);
}

// Lets the owner choose its attack on every call, but changes guns only when the weapon timer has
// run out.
void OrvanDrask_Gattling::UpdateWeapons() {
    if (m_pOwner) m_pOwner->ChooseAttack();
    m_weaponTimer -= gUpdateTimeDelta;
    if (m_weaponTimer > 0.0f || !pOrvan) return;
    const OrvanDraskTemplateReflect* t = pOrvan->Data();
    const Gattling* g = t ? OrvanDrask_Entry(t->pGattling, t->iGattlingCount, 0) : nullptr;
    // Reloaded before the search, so a boss with no primary item waits a full period before
    // looking again.
    m_weaponTimer = g ? g->weaponSelection : 0.25f;
    if (!pOrvan->pAttachments) return;  // a boss type with no weapons has no gun to pick
    int loc = m_location < 0 ? -1 : (int)m_location;
    // Eight steps modulo 8 try each slot offset once. From 6 the order is 7, 0, 1 and so on back
    // to 6, so a lone gun is found again; from -1 it begins at 0.
    for (int i = 0; i < 8; i++) {
        loc = (loc + 1) % 8;
        const ItemLocation l = (ItemLocation)(ItemLocation_Slot1 + loc);
        if (pOrvan->GetItem(l) && pOrvan->IsItemPrimary(l)) {
            m_location = l;
            pOrvan->SetPrimaryWeapon(l);
            return;
        }
    }
}

OrvanDrask_Wait::OrvanDrask_Wait(AIBrain* brain) : AIAction(AIACTION_OrvanDrask, brain), pOrvan(BossOf(brain)) {}
// Ends as soon as the boss is in none of these three states, so it should be started while one of
// them is running; otherwise it finishes on its first tick. Without a boss it ends at once too.
AIAction::Status OrvanDrask_Wait::Process() {
    const int s = StateOf(pOrvan);
    if (s != OrvanDrask::STATE_Shock && s != OrvanDrask::STATE_Flinch && s != OrvanDrask::STATE_ShockLaunch) m_status = Finished;
    return m_status;
}

OrvanDrask_Flinch::OrvanDrask_Flinch(AIBrain* brain) : AIAction(AIACTION_OrvanDrask, brain), pOrvan(BossOf(brain)) {}
bool OrvanDrask_Flinch::Activate(bool bMakeCurrent) {
    bDone = false;
    return AIAction::Activate(bMakeCurrent);
}
// Same enter-then-leave latch as the attacks, but driven by a state request instead of an input.
AIAction::Status OrvanDrask_Flinch::Process() {
    if (pOrvan) pOrvan->RequestedState(OrvanDrask::STATE_HoverFlinch);
    if (StateOf(pOrvan) == OrvanDrask::STATE_HoverFlinch) bDone = true;
    else if (bDone) m_status = Finished;
    return m_status;
}

OrvanDrask_Launch::OrvanDrask_Launch(AIBrain* brain) : AIAction(AIACTION_OrvanDrask, brain), pOrvan(BossOf(brain)) {}
bool OrvanDrask_Launch::Activate(bool bMakeCurrent) {
    // The goal is fixed at activation, 300 units above the boss: from (10, 0, 20) it is (10, 300,
    // 20). Zero stands for no goal, which GetMovePos then reports.
    m_movePos = pOrvan ? pOrvan->GetPosition() + QVVector3(0.0f, 300.0f, 0.0f) : QVVector3::zero;
    return AIAction::Activate(bMakeCurrent);
}
AIAction::Status OrvanDrask_Launch::Process() {
    // Needs the boss off the floor and within 50 units of the goal, as 50 squared is 2500. At 40
    // units the value is 1600 and the launch ends; at 60 it is 3600 and goes on.
    if (!pOrvan || (!pOrvan->IsOnTheFloor() && (pOrvan->GetPosition() - m_movePos).MagSquared() < 2500.0f))
        m_status = Finished;
    return m_status;
}
bool OrvanDrask_Launch::GetMovePos(QVVector3& out) const {
    out = m_movePos;
    // A position almost at the origin counts as unset; out is written either way.
    return m_movePos.MagSquared() > 0.1f;
}

// ---- the goal base --------------------------------------------------------------------

OrvanDrask_Action::OrvanDrask_Action(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_OrvanDrask, brain), m_move(brain, move), m_emote(brain), m_wait(brain) {
    m_pODrask = BossOf(brain);
    m_pData = m_pODrask ? m_pODrask->Data() : nullptr;
    // The order of these entries is what Banter's index selects, and a null entry makes that
    // banter silent.
    if (m_pODrask) {
        pTaunt[0] = m_pODrask->FindProperty("SmallTaunt");
        pTaunt[1] = m_pODrask->FindProperty("LargeTaunt");
        pTaunt[2] = m_pODrask->FindProperty("Well");
    }
}

// Each link must have a valid index and the hover flag; one that fails rejects the node. An
// enabled node with no links passes, since the loop has nothing to test.
bool OrvanDrask_Action::IsHoverNode(const NodeGraph* graph, const NodeData* n) {
    if (!graph || !graph->pData || !n || !(n->flags & NF_Enabled)) return false;
    for (int i = 0; i < n->linkCount; i++) {
        const int l = n->pLinks[i];
        if (l < 0 || l >= graph->pData->linkCount || !(graph->pData->pLinks[l].flags & NF_Hover)) return false;
    }
    return true;
}

bool OrvanDrask_Action::Activate(bool bMakeCurrent) {
    if (!AIAction::Activate(bMakeCurrent)) return false;
    NodeGraph* graph = m_pOwner ? m_pOwner->GetNodeGraph() : nullptr;
    if (!graph || !graph->pData) return true;
    if (NNode* c = graph->FindNode("center")) m_centerNode = c->pData ? c->pData->index : m_centerNode;
    // Counted afresh because node and link flags may have changed. If nodes 1 and 3 of four are
    // hover nodes, the first index is 1 and the count 2; with none, -1 and 0 make FindNode give
    // up.
    m_firstHoverNode = -1;
    m_hoverNodeCount = 0;
    for (int i = 0; i < graph->pData->nodeCount; i++)
        if (IsHoverNode(graph, &graph->pData->pNodes[i])) {
            if (m_firstHoverNode < 0) m_firstHoverNode = i;
            m_hoverNodeCount++;
        }
    return true;
}

AIAction::Status OrvanDrask_Action::Process() {
    // The child runs first so that the stage rule sees this tick's status and can replace a
    // finished child at once.
    if (m_pActiveAction) m_status = m_pActiveAction->Process();
    CheckForTransition();
    return m_status;
}

void OrvanDrask_Action::CheckForTransition() {
    switch (m_stage) {
        case Stage_1: Stage1Transitions(); break;
        case Stage_2: Stage2Transitions(); break;
        case Stage_3: Stage3Transitions(); break;
        default: break;
    }
}

void OrvanDrask_Action::Deactivate() {
    // The child must be ended before the pointer is dropped, so that an attack can release its
    // input or request.
    if (m_pActiveAction) m_pActiveAction->Deactivate();
    m_pActiveAction = nullptr;
    m_status = Finished;
}

bool OrvanDrask_Action::GetMovePos(QVVector3& out) const {
    if (!m_pActiveAction) {
        out = QVVector3::zero;
        return false;
    }
    return m_pActiveAction->GetMovePos(out);
}

QVVector3 OrvanDrask_Action::GetNodePos() const {
    return m_pActiveAction == &m_move ? m_move.GetNodePos() : QVVector3::zero;
}

void OrvanDrask_Action::StartChild(AIAction* child) {
    // Neither activates the new child nor deactivates the old one; that is left to the caller.
    // Naming the base class below bypasses a fight's own Activate override while still repeating
    // the node scan.
    m_pActiveAction = child;
    OrvanDrask_Action::Activate(true);
}

void OrvanDrask_Action::TargetClosestEnemy() {
    if (m_pOwner) m_pOwner->SetTarget(m_pOwner->FindClosestEnemy(kEnemyRange));
}

void OrvanDrask_Action::Banter(int which) {
    // The index goes straight into pTaunt, so it has to be 0, 1 or 2.
    if (m_pODrask && pTaunt[which]) m_pODrask->PlayBanter(pTaunt[which]);
}

bool OrvanDrask_Action::Shocked() const { return StateOf(m_pODrask) == OrvanDrask::STATE_Shock; }
bool OrvanDrask_Action::Flinched() const { return StateOf(m_pODrask) == OrvanDrask::STATE_Flinch; }
bool OrvanDrask_Action::Hovering() const { return m_pODrask && m_pODrask->IsHovering(); }
bool OrvanDrask_Action::BossOnFloor() const { return m_pODrask && m_pODrask->IsOnTheFloor(); }

NodeGraph* OrvanDrask_Action::EnsureNodeGraph() { return m_pOwner ? m_pOwner->GetNodeGraph() : nullptr; }

int OrvanDrask_Action::MaxChameleonAttacks() const {
    const ChameleonAttack* c = m_pData ? OrvanDrask_Entry(m_pData->pChameleon, m_pData->iChameleonCount, 0) : nullptr;
    return c ? c->maxAttacks : 0;
}

// Takes the hover node with the smallest squared distance, which orders nodes as the true distance
// would. The centre node is left out, and with no candidate m_pCurrentNode stays as it was.
void OrvanDrask_Action::FindNearestNode(NodeGraph* graph) {
    if (!graph || !graph->pData || !m_pODrask) return;
    const QVVector3 H = m_pODrask->GetPosition();
    float best = FLT_MAX;
    for (int i = 0; i < graph->pData->nodeCount; i++) {
        NodeData* n = &graph->pData->pNodes[i];
        if (i == m_centerNode || !IsHoverNode(graph, n)) continue;
        const float d = (QVVector3(n->vSphere.x, n->vSphere.y, n->vSphere.z) - H).MagSquared();
        if (d < best) {
            best = d;
            m_pCurrentNode = n;
        }
    }
}

void OrvanDrask_Action::FindNode(NodeGraph* graph) {
    // Without hover nodes there is nothing to draw from: the node stays.
    if (!graph || !graph->pData || m_hoverNodeCount <= 0 || m_firstHoverNode < 0) return;
    const int count = graph->pData->nodeCount;
    if (count <= 0) return;
    // The draw only sets where the search starts: first hover node 4, a draw of 2 and 10 nodes
    // give 6. That node may be unsuitable, so the loop walks on from there, wrapping, and looks at
    // each node at most once.
    int i = (m_firstHoverNode + QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, m_hoverNodeCount)) % count;
    for (int tries = 0; tries < count; tries++, i = (i + 1) % count) {
        NodeData* n = &graph->pData->pNodes[i];
        // Skipping the current node makes the boss change place; if no other node fits, the
        // current one is kept.
        if (n == m_pCurrentNode || !(n->flags & NF_Enabled)) continue;
        bool ok = true;
        for (int k = 0; k < n->linkCount && ok; k++) {
            const int l = n->pLinks[k];
            if (l < 0 || l >= graph->pData->linkCount) {
                ok = false;
                break;
            }
            const NodeLinkData& link = graph->pData->pLinks[l];
            // A link to the centre node is passed over.
            const int other = link.sourceNodeIndex == i ? link.targetNodeIndex : link.sourceNodeIndex;
            // Looser than IsHoverNode: a node whose sole link without the hover flag leads to the
            // centre is accepted here, though the scan did not count it.
            if (!(link.flags & NF_Hover) && other != m_centerNode) ok = false;
        }
        if (ok) {
            m_pCurrentNode = n;
            return;
        }
    }
}

bool OrvanDrask_Action::RandomHoverNodePos(QVVector3& out) {
    NodeGraph* graph = EnsureNodeGraph();
    if (!graph) return false;
    // Also changes m_pCurrentNode. When the search finds nothing new, the former node's position
    // is returned.
    FindNode(graph);
    if (!m_pCurrentNode) return false;
    out = QVVector3(m_pCurrentNode->vSphere.x, m_pCurrentNode->vSphere.y, m_pCurrentNode->vSphere.z);
    return true;
}

void OrvanDrask_Action::ActivateMove(float arriveDistance) {
    if (NodeGraph* graph = EnsureNodeGraph()) {
        // The first move and a move from the floor go to the nearest hover node; later ones in the
        // air go to a random one.
        if (!m_pCurrentNode || BossOnFloor()) FindNearestNode(graph);
        else FindNode(graph);
        if (m_pCurrentNode) {
            m_move.Reset();
            m_move.SetTargetPos(QVVector3(m_pCurrentNode->vSphere.x, m_pCurrentNode->vSphere.y, m_pCurrentNode->vSphere.z),
                                arriveDistance, false);
            m_move.Activate(true);
        }
    }
    m_pActiveAction = &m_move;
    // Calls the root class directly, so neither a fight's Activate nor the node scan runs again.
    AIAction::Activate(true);
}

void OrvanDrask_Action::ActivateWait() {
    m_wait.Reset();
    m_wait.SetWaitTime(m_pData ? m_pData->waitTimer : 5.0f);
    m_wait.Activate(true);
    m_pActiveAction = &m_wait;
    AIAction::Activate(true);
}

// The last animation in the list is kept for the floor. With four entries the floor taunt is index
// 3 and airborne ones use 0 to 2.
void OrvanDrask_Action::ActivateTaunt() {
    const Taunt* t = m_pData ? OrvanDrask_Entry(m_pData->pTaunt, m_pData->iTauntCount, 0) : nullptr;
    const int n = t ? t->animCount : 0;
    // No list, or an empty one: the taunt has no animation and ends at once.
    const int index = BossOnFloor() ? n - 1 : m_lastTaunt;
    const char* anim = n > 0 && index >= 0 && index < n ? t->pAnimName[index] : nullptr;
    m_emote.Reset();
    m_emote.SetParameters(anim, m_pOwner ? m_pOwner->GetTarget() : nullptr, 2.0f);
    m_emote.Activate(true);
    m_pActiveAction = &m_emote;
    // The next airborne index is drawn after this taunt has started: with four entries, index 2
    // and a draw of 1 give (2 + 1) % 3 = 0.
    AIAction::Activate(true);
    // Airborne taunts cycle through all but the last; with one of them (or
    // none) there is nothing to draw and the index stays 0.
    if (n - 1 >= 2) m_lastTaunt = (m_lastTaunt + QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, n - 1)) % (n - 1);
    else m_lastTaunt = 0;
}
