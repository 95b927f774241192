// The three fights of the hover boss: what each stage starts with, and the
// rule that picks the next attack when one ends.
#include <cfloat>

#include "game/Entities/AttachedItems/Mine.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

namespace {

// Drives a multi-stage boss as state machines, one class per fight, where each stage has its own
// transition method. Activate picks an opening attack for m_stage, and from then on a transition
// method waits until m_status is no longer Active, deactivates the ended child and chooses the
// next one by comparing its address with the member actions. The Activate helpers share a pattern:
// reset the member action, activate it, then hand it to StartChild. Flags and counters such as
// m_bStart and m_numMissiles carry the memory between attacks, and their meaning changes from
// stage to stage. A shock or flinch cuts in by forcing m_status to Finished, so the same call goes
// on to pick the reaction.
constexpr float kMoveArrive = 150.0f;
enum { BanterS = 0, BanterL = 1, BanterW = 2 };

// The pointer is a static of MineDescriptor, so this asks whether one is active at all, not
// whether this fight laid it.
bool MinesActive() { return MineDescriptor::pActive != nullptr; }

// The held prop of a grapple or harpoon action that is the running child.
GameEntity* HeldBy(AIAction* active, AIAction* harpoon, const GameEntityHandle* hHarpoon, AIAction* graple,
                   const GameEntityHandle* hGraple) {
    // The action pointer is tested first, so a fight without one of the two may pass null for both
    // it and its handle. A prop is reported only while its own action is the running child, even
    // if the handle stays valid afterwards.
    if (harpoon && active == harpoon && hHarpoon->IsValid()) return hHarpoon->pEntity;
    if (graple && active == graple && hGraple->IsValid()) return hGraple->pEntity;
    return nullptr;
}

}  // namespace

// ---- fight 1 ---------------------------------------------------------------------------

OrvanDrask_Fight1::OrvanDrask_Fight1(AIBrain* brain, AIMoveObject* move)
    : OrvanDrask_Action(brain, move), m_strafe(brain, 2.5f, 7.5f), m_groundSlam(brain), m_charge(brain),
      m_gattlingAttack(brain), m_groundSlamWait(brain), m_chameleon(brain), m_graple(brain), m_missile(brain),
      m_shower(brain), m_safe(brain), m_harpoon(brain) {}

GameEntity* OrvanDrask_Fight1::GetHeldProp() {
    return HeldBy(m_pActiveAction, &m_harpoon, &m_harpoon.m_prop, &m_graple, &m_graple.m_prop);
}

bool OrvanDrask_Fight1::Activate(bool bMakeCurrent) {
    // A refused base activation leaves before any stage flag is touched or a child is started.
    if (!OrvanDrask_Action::Activate(bMakeCurrent)) return false;
    switch (m_stage) {
        case Stage_1: ActivateGattling(); break;
        case Stage_2:
            // Stage 2 lays no mines. It uses this flag to remember a recovery from a shock, so it
            // must be clear on entry.
            m_bMinesLayed = false;
            ActivateChameleonAttack();
            break;
        case Stage_3:
            m_numHits = 0;
            ActivateSafePos();
            break;
        default: break;
    }
    TargetClosestEnemy();
    return true;
}

// Opens stage 1 and also restarts its cycle. Clearing the flags and both counters here is what
// makes mines, slams and charges run again from the top.
void OrvanDrask_Fight1::ActivateGattling() {
    TargetClosestEnemy();
    m_bStart = true;
    m_bMinesLayed = false;
    m_numGroundSlams = m_numCharges = 0;
    m_delay = 0.0f;
    m_gattlingAttack.Reset();
    m_gattlingAttack.Activate(true);
    StartChild(&m_gattlingAttack);
}
void OrvanDrask_Fight1::ActivateGroundSlam() {
    // The first slam ends the mine half of the cycle. With m_bStart false, later moves lead to
    // slams and charges instead of the summon and the wait.
    m_bStart = false;
    TargetClosestEnemy();
    m_groundSlam.Reset();
    m_groundSlam.Activate(true);
    StartChild(&m_groundSlam);
    m_numGroundSlams++;
}
void OrvanDrask_Fight1::ActivateCharge() {
    m_numCharges++;
    TargetClosestEnemy();
    m_charge.Reset();
    m_charge.Activate(true);
    StartChild(&m_charge);
}
void OrvanDrask_Fight1::ActivateGroundSlamWait() {
    m_groundSlamWait.Reset();
    m_groundSlamWait.Activate(true);
    StartChild(&m_groundSlamWait);
}
void OrvanDrask_Fight1::ActivateSummon() {
    // Set as the summon starts, not when a mine appears, so the next move cannot summon a second
    // time.
    m_bMinesLayed = true;
    const SummonData* s = m_pData ? OrvanDrask_Entry(m_pData->pSummon, m_pData->iSummonCount, 0) : nullptr;
    m_emote.Reset();
    // The summon plays on m_emote, the same action that taunts use. The transitions cannot tell
    // the two apart by address and rely on the flags instead. Without a summon entry the animation
    // name is null.
    m_emote.SetParameters(s ? s->pAnimName : nullptr, m_pOwner ? m_pOwner->GetTarget() : nullptr, 2.0f);
    m_emote.Activate(true);
    StartChild(&m_emote);
}
void OrvanDrask_Fight1::ActivateChameleonAttack() {
    m_bStart = true;
    m_numChameleonAttacks++;
    TargetClosestEnemy();
    m_chameleon.Reset();
    // The hover node is chosen after Reset and before Activate, so the destination is already in
    // place when the action activates.
    RandomHoverNodePos(m_chameleon.m_movePos);
    m_chameleon.Activate(true);
    StartChild(&m_chameleon);
}
// Finds something to throw by broadcasting a query from a point ahead of the boss, then starts the
// grapple with the answer. The action starts even when nothing was found, with a null prop.
void OrvanDrask_Fight1::ActivateGraple() {
    m_graple.Reset();
    m_graple.Activate(true);
    TargetClosestEnemy();
    const Graple* g = m_pData ? OrvanDrask_Entry(m_pData->pGraple, m_pData->iGrappleCount, 0) : nullptr;
    // A random distance between the entry's two ranges. With no entry it is 0, which puts the
    // search point at the boss's own position.
    const float d = g ? QVRand_Float(&gViewSeed, g->minRange, g->maxRange) : 0.0f;
    GameEntity* chosen = nullptr;
    if (m_pOwner && m_pODrask) {
        const QVVector3 p = m_pOwner->GetPos() + m_pODrask->GetFacing() * d;
        MsgOrvanThrowTarget msg;
        msg.eType = MSG_OrvanThrowTarget;
        msg.pSender = m_pODrask;
        // The test position is flattened to height 0, while the broadcast below keeps the real
        // height for its centre.
        msg.m_testPos = QVVector3(p.x, 0.0f, p.z);
        // Starts at the largest float so that a real squared distance compares as nearer. The null
        // target below it means that no answer leaves chosen null.
        msg.m_curRangeSqr = FLT_MAX;
        msg.m_pTarget = nullptr;
        if (World* w = World::Get()) w->BroadcastMessage(&msg, QVVector4(p.x, p.y, p.z, 10000.0f), MLT_InteractTargets, nullptr);
        chosen = msg.m_pTarget;
    }
    // Stored after Reset and Activate, so neither can overwrite the choice, and before StartChild.
    // GetHeldProp reads this same handle.
    m_graple.m_prop = chosen;
    if (chosen) {
        QVMessage inv{MSG_Invulnerable, nullptr};
        chosen->Message(&inv);
    }
    StartChild(&m_graple);
}
void OrvanDrask_Fight1::ActivateMissile() {
    TargetClosestEnemy();
    m_missile.Reset();
    m_missile.Activate(true);
    StartChild(&m_missile);
}
void OrvanDrask_Fight1::ActivateSafePos() {
    m_bStart = true;
    m_safe.Reset();
    m_safe.Activate(true);
    StartChild(&m_safe);
}

// The normal cycle is gattling, move, summon, then wait until the mines are gone, three slams, a
// taunt, three charges and gattling again, with a move between most attacks. While mines remain,
// an ended wait leads to a move, a taunt and another wait.
void OrvanDrask_Fight1::Stage1Transitions() {
    const bool noMines = !MinesActive();
    // Two reasons to cut the child short: a shock, unless the reaction to it is already running,
    // and a wait that has lost its reason because the mines are gone. Without the m_groundSlamWait
    // test, a lasting shock would restart the reaction on each call.
    if ((Shocked() && m_pActiveAction != &m_groundSlamWait) ||
        (m_bMinesLayed && noMines && m_pActiveAction == &m_wait && m_delay > 5.0f))
        m_status = Finished;
    // Added before the Active return, so time counts while a child is still running. It is set to
    // 0 when the summon starts, so the limit of 5.0 also gives the mines time to appear before
    // their absence counts.
    m_delay += gUpdateTimeDelta;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    if (Shocked()) {
        ActivateGroundSlamWait();
        return;
    }
    if (m_bStart && m_bMinesLayed && noMines && m_delay > 5.0f) {
        // Passed twice. The ended wait first leads to a move, and when that move ends the first
        // slam starts and clears m_bStart, which closes this branch.
        if (ended != &m_move) {
            ActivateMove(kMoveArrive);
        } else {
            Banter(BanterW);
            ActivateGroundSlam();
        }
    } else if (ended == &m_gattlingAttack) {
        // The move takes the boss on to the next choice. If it ends while the boss is not
        // hovering, the last else starts another move, so nothing is chosen until Hovering()
        // holds.
        ActivateMove(kMoveArrive);
    } else if (ended == &m_move && Hovering()) {
        if (m_bStart && !m_bMinesLayed) {
            ActivateSummon();
            m_delay = 0.0f;
        } else if (m_bStart) {
            Banter(BanterS);
            ActivateTaunt();
        } else if (m_numGroundSlams < 3) {
            // The counter goes up inside ActivateGroundSlam, so counts 0, 1 and 2 each give a slam
            // and 3 falls through to the taunt. The first slam usually comes from the mine branch
            // above, leaving two for here.
            ActivateGroundSlam();
        } else if (m_numCharges == 0) {
            // Taken once per cycle: the taunt ends as m_emote with m_bStart false, which starts
            // the first charge. Moves then add charges two and three before gattling resets it
            // all.
            ActivateTaunt();
            Banter(BanterL);
        } else if (m_numCharges < 3) {
            ActivateCharge();
        } else {
            ActivateGattling();
        }
    } else if (ended == &m_emote) {
        if (m_bStart) ActivateWait();
        else ActivateCharge();
    } else {
        ActivateMove(kMoveArrive);
    }
}

// Chameleon attacks repeat until one hits or the maximum is reached, then come a move, a grapple,
// a move and a missile, after which the count restarts. A shock replaces the rest of that round
// with a recovery, a move and one grapple.
void OrvanDrask_Fight1::Stage2Transitions() {
    if (Shocked() && m_pActiveAction != &m_groundSlamWait) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    if (Shocked()) {
        // Marks the round as broken off, so the grapple after the recovery goes straight back to
        // chameleon attacks instead of on to the missile.
        m_bStart = false;
        ActivateGroundSlamWait();
        return;
    }
    if (ended == &m_chameleon) {
        if (m_pODrask && m_pODrask->m_bHitActor) {
            ActivateTaunt();
            Banter(BanterL);
        } else if (m_numChameleonAttacks < MaxChameleonAttacks()) {
            ActivateChameleonAttack();
        } else {
            ActivateMove(kMoveArrive);
        }
    } else if (ended == &m_move) {
        // m_bStart means this round's grapple is still due, and m_bMinesLayed means the boss is
        // back from a shock. With both clear the grapple is done and the missile is next.
        if (m_bStart || m_bMinesLayed) {
            Banter(BanterS);
            ActivateGraple();
        } else {
            ActivateMissile();
        }
    } else if (ended == &m_missile) {
        m_numChameleonAttacks = 0;
        ActivateChameleonAttack();
    } else if (ended == &m_groundSlamWait) {
        Banter(BanterW);
        // Needed because the shock cleared m_bStart. Without it the next move would lead to a
        // missile rather than the grapple.
        m_bMinesLayed = true;
        ActivateMove(kMoveArrive);
    } else if (ended == &m_graple) {
        if (!m_bStart) {
            m_bMinesLayed = false;
            m_numChameleonAttacks = 0;
            ActivateChameleonAttack();
        } else {
            m_bStart = false;
            ActivateMove(kMoveArrive);
        }
    } else {
        ActivateMove(kMoveArrive);
    }
}

// After one trip to the safe position, this alternates taunt and grapple. A flinch inserts
// m_groundSlamWait and then goes directly to a grapple, skipping the taunt.
void OrvanDrask_Fight1::Stage3Transitions() {
    if (Flinched() && m_pActiveAction != &m_groundSlamWait) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    // The ended child is deactivated here as everywhere, so its press (the
    // grapple's) does not run on into the next attack.
    if (ended) ended->Deactivate();
    if (Flinched()) {
        ActivateGroundSlamWait();
        return;
    }
    if (ended == &m_graple || ended == &m_safe) {
        Banter(BanterS);
        ActivateTaunt();
    } else if (ended == &m_emote || ended == &m_groundSlamWait) {
        ActivateGraple();
    } else {
        ActivateSafePos();
    }
}

// ---- fight 2 ---------------------------------------------------------------------------

OrvanDrask_Fight2::OrvanDrask_Fight2(AIBrain* brain, AIMoveObject* move)
    : OrvanDrask_Action(brain, move), m_safe(brain), m_charge(brain), m_missile(brain), m_shower(brain),
      m_groundSlamWait(brain), m_gattlingAttack(brain), m_groundSlam(brain) {}

bool OrvanDrask_Fight2::Activate(bool bMakeCurrent) {
    if (!OrvanDrask_Action::Activate(bMakeCurrent)) return false;
    if (m_stage == Stage_1) {
        m_bStart = true;
        m_numCharges = m_numMissiles = 0;
        ActivateSafePos();
    } else if (m_stage == Stage_2) {
        ActivateGattling();
    }
    TargetClosestEnemy();
    return true;
}

void OrvanDrask_Fight2::ActivateSafePos() {
    m_safe.Reset();
    m_safe.Activate(true);
    // Written after Activate, so the random hover node replaces any destination set by Reset or
    // Activate.
    RandomHoverNodePos(m_safe.m_movePos);
    StartChild(&m_safe);
}
void OrvanDrask_Fight2::ActivateCharge() {
    m_numCharges++;
    TargetClosestEnemy();
    m_charge.Reset();
    m_charge.Activate(true);
    StartChild(&m_charge);
}
void OrvanDrask_Fight2::ActivateMissile() {
    m_numMissiles++;
    TargetClosestEnemy();
    m_missile.Reset();
    m_missile.Activate(true);
    StartChild(&m_missile);
}
void OrvanDrask_Fight2::ActivateMissileShower() {
    m_bStart = true;
    // Clearing both counters makes the shower the end of a round in stage 1. Stage 2 has to set
    // m_numMissiles again afterwards.
    m_numCharges = m_numMissiles = 0;
    m_shower.Reset();
    m_shower.Activate(true);
    StartChild(&m_shower);
}
void OrvanDrask_Fight2::ActivateGroundSlamWait() {
    m_groundSlamWait.Reset();
    m_groundSlamWait.Activate(true);
    StartChild(&m_groundSlamWait);
}
void OrvanDrask_Fight2::ActivateGattling() {
    m_bStart = true;
    m_numGroundSlams = m_numMissiles = 0;
    TargetClosestEnemy();
    m_gattlingAttack.Reset();
    m_gattlingAttack.Activate(true);
    StartChild(&m_gattlingAttack);
}
void OrvanDrask_Fight2::ActivateGroundSlam() {
    TargetClosestEnemy();
    m_groundSlam.Reset();
    m_groundSlam.Activate(true);
    StartChild(&m_groundSlam);
    m_numGroundSlams++;
}

// A round is three charges, then five missiles, each started from a new safe position, then a
// shower. After a shock the boss recovers, moves, taunts and goes straight to the shower, which
// drops whatever was left of the round.
void OrvanDrask_Fight2::Stage1Transitions() {
    if (Shocked() && m_pActiveAction != &m_groundSlamWait) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    if (Shocked()) {
        ActivateGroundSlamWait();
        m_bStart = false;
        return;
    }
    if (ended == &m_safe) {
        if (m_numCharges < 3) {
            ActivateCharge();
        } else {
            // Read before ActivateMissile raises the count, so the line is spoken with the third
            // missile.
            if (m_numMissiles == 2) Banter(BanterS);
            ActivateMissile();
        }
    } else if (ended == &m_charge) {
        ActivateSafePos();
    } else if (ended == &m_missile) {
        // The count already includes the missile that just ended: after the fourth it is 4 and the
        // boss repositions, after the fifth it is 5 and the shower follows.
        if (m_numMissiles < 5) {
            ActivateSafePos();
        } else {
            Banter(BanterS);
            ActivateMissileShower();
        }
    } else if (ended == &m_groundSlamWait) {
        ActivateMove(kMoveArrive);
    } else if (ended == &m_emote) {
        ActivateMissileShower();
    } else if (ended == &m_move) {
        Banter(BanterW);
        ActivateTaunt();
    } else {
        ActivateSafePos();
    }
}

// Runs gattling, taunt, safe position, three slams, taunt and shower, with moves in between, then
// returns to gattling. m_bStart separates the first taunt from the second, and a nonzero
// m_numMissiles says that the shower has been fired.
void OrvanDrask_Fight2::Stage2Transitions() {
    if (Shocked() && m_pActiveAction != &m_groundSlamWait) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    if (Shocked()) {
        // Counts the slams as done, so the move after the recovery leads to a taunt. If m_bStart
        // is already false, that taunt is followed by the shower.
        m_numGroundSlams = 3;
        ActivateGroundSlamWait();
        return;
    }
    if (ended == &m_move) {
        // Tested first because the shower also sets m_bStart. Otherwise the move after it would
        // lead to the opening taunt and not to gattling.
        if (m_numMissiles > 0) {
            ActivateGattling();
        } else if (m_bStart || m_numGroundSlams >= 3) {
            Banter(BanterW);
            ActivateTaunt();
        } else {
            if (m_numGroundSlams == 1) Banter(BanterS);
            ActivateGroundSlam();
        }
    } else if (ended == &m_safe) {
        m_bStart = false;
        ActivateGroundSlam();
    } else if (ended == &m_emote) {
        if (m_bStart) {
            ActivateSafePos();
        } else {
            Banter(BanterL);
            ActivateMissileShower();
            // Must follow ActivateMissileShower, which sets this counter to 0. The 1 is a marker
            // for the next ended move, not a number of missiles.
            m_numMissiles = 1;
        }
    } else {
        ActivateMove(kMoveArrive);
    }
}

// ---- fight 3 ---------------------------------------------------------------------------

OrvanDrask_Fight3::OrvanDrask_Fight3(AIBrain* brain, AIMoveObject* move)
    : OrvanDrask_Action(brain, move), m_chameleon(brain), m_charge(brain), m_launch(brain), m_gattlingAttack(brain),
      m_groundSlam(brain), m_flinch(brain), m_missile(brain), m_harpoon(brain), m_safe(brain) {}

GameEntity* OrvanDrask_Fight3::GetHeldProp() {
    return HeldBy(m_pActiveAction, &m_harpoon, &m_harpoon.m_prop, nullptr, nullptr);
}

bool OrvanDrask_Fight3::Activate(bool bMakeCurrent) {
    if (!OrvanDrask_Action::Activate(bMakeCurrent)) return false;
    switch (m_stage) {
        case Stage_1:
            m_numChameleonAttacks = 0;
            m_bShocked = m_bSummon = false;
            Banter(BanterL);
            ActivateTaunt();
            break;
        case Stage_2:
            m_bStart = m_bWait = m_bFirstHalf = m_bGround = true;
            m_numChameleonAttacks = m_totalAttacks = 0;
            ActivateLaunch();
            break;
        case Stage_3:
            // This is global state outside the action, so it outlives the stage unless Deactivate
            // clears it.
            gb.bIncreaseLockAngle = true;
            m_bStart = true;
            m_bSummon = false;
            ActivateSummon();
            break;
        default: break;
    }
    TargetClosestEnemy();
    return true;
}

void OrvanDrask_Fight3::Deactivate() {
    OrvanDrask_Action::Deactivate();
    // Cleared whatever the stage, so no path out through Deactivate leaves the wider lock angle
    // on.
    gb.bIncreaseLockAngle = false;
}

// Rewinds the flags without starting a child. In stage 1 the next ended move then finds a count of
// 0 and can begin a new series of chameleon attacks.
void OrvanDrask_Fight3::DoCustomAttack() {
    if (m_stage == Stage_1) {
        m_bSummon = false;
        m_numChameleonAttacks = 0;
        m_bShocked = false;
    } else if (m_stage == Stage_3) {
        m_bSummon = false;
    }
}

void OrvanDrask_Fight3::ActivateChameleonAttack() {
    m_numChameleonAttacks++;
    TargetClosestEnemy();
    m_chameleon.Reset();
    m_chameleon.Activate(true);
    if (EnsureNodeGraph()) RandomHoverNodePos(m_chameleon.m_movePos);
    StartChild(&m_chameleon);
}
void OrvanDrask_Fight3::ActivateLaserAttack() {
    m_numChameleonAttacks++;
    TargetClosestEnemy();
    m_chameleon.Reset();
    m_chameleon.Activate(true);
    // Reuses the chameleon action with the boss's current position as its destination, so it
    // attacks from where it is. The transitions therefore see a laser attack end as m_chameleon.
    if (m_pODrask) m_chameleon.m_movePos = m_pODrask->GetPosition();
    StartChild(&m_chameleon);
}
void OrvanDrask_Fight3::ActivateSummon() {
    const SummonData* s = m_pData ? OrvanDrask_Entry(m_pData->pSummon, m_pData->iSummonCount, 0) : nullptr;
    m_emote.Reset();
    m_emote.SetParameters(s ? s->pAnimName : nullptr, m_pOwner ? m_pOwner->GetTarget() : nullptr, 2.0f);
    m_emote.Activate(true);
    StartChild(&m_emote);
}
void OrvanDrask_Fight3::ActivateCharge() {
    TargetClosestEnemy();
    m_charge.Reset();
    m_charge.Activate(true);
    StartChild(&m_charge);
}
void OrvanDrask_Fight3::ActivateLaunch() {
    TargetClosestEnemy();
    m_launch.Reset();
    m_launch.Activate(true);
    StartChild(&m_launch);
}
void OrvanDrask_Fight3::ActivateGattling() {
    TargetClosestEnemy();
    m_gattlingAttack.Reset();
    m_gattlingAttack.Activate(true);
    StartChild(&m_gattlingAttack);
}
void OrvanDrask_Fight3::ActivateMissile() {
    TargetClosestEnemy();
    m_missile.Reset();
    m_missile.Activate(true);
    StartChild(&m_missile);
}
void OrvanDrask_Fight3::ActivateSafePos() {
    m_safe.Reset();
    m_safe.Activate(true);
    // Stages 1 and 2 swap the destination for a random hover node, provided there is a node graph.
    // Stage 3 keeps the one the action has after Activate.
    if ((m_stage == Stage_1 || m_stage == Stage_2) && EnsureNodeGraph()) RandomHoverNodePos(m_safe.m_movePos);
    StartChild(&m_safe);
}

// A series of chameleon attacks leads to one summon, then to a loop of charge, move and wait. The
// count stays at its maximum in that loop, and a shock resets it so that the series runs again.
void OrvanDrask_Fight3::Stage1Transitions() {
    if (Shocked() && m_pActiveAction != &m_move) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    if (Shocked()) {
        ActivateMove(kMoveArrive);
        m_numChameleonAttacks = 0;
        // Remembered until the new series is over. The move after it then leads to a charge with a
        // banter line instead of a wait.
        m_bShocked = true;
        return;
    }
    const int maxAttacks = MaxChameleonAttacks();
    if (ended == &m_emote) {
        if (m_bSummon) ActivateCharge();
        else ActivateMove(kMoveArrive);
    } else if (ended == &m_move) {
        if (m_numChameleonAttacks < maxAttacks) {
            ActivateChameleonAttack();
        } else if (!m_bShocked) {
            ActivateWait();
        } else {
            Banter(BanterW);
            ActivateCharge();
            m_bShocked = false;
        }
    } else if (ended == &m_chameleon) {
        if (m_numChameleonAttacks < maxAttacks) {
            ActivateChameleonAttack();
        } else if (!m_bSummon) {
            Banter(BanterS);
            // Set before the summon's emote can end, since that is how the emote branch tells the
            // summon, which leads to a charge, from the opening taunt, which leads to a move.
            m_bSummon = true;
            ActivateSummon();
        } else {
            ActivateMove(kMoveArrive);
        }
    } else if (ended == &m_charge) {
        ActivateMove(kMoveArrive);
    } else if (ended == &m_wait) {
        ActivateCharge();
    }
}

// Opens with launch, taunt, move and gattling, then loops through safe position, missile, move and
// taunt. A shock sends it back to the move before gattling.
void OrvanDrask_Fight3::Stage2Transitions() {
    if (Shocked() && !m_bStart) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    if (Shocked()) {
        ActivateMove(kMoveArrive);
        // Besides making gattling the next attack, this stops the same shock from cutting the move
        // short, as the test at the top needs m_bStart false.
        m_bStart = true;
        m_bFirstHalf = true;
        return;
    }
    if (ended == &m_launch) {
        Banter(BanterL);
        ActivateTaunt();
    } else if (ended == &m_move) {
        if (m_bStart) {
            ActivateGattling();
            m_bStart = false;
        } else if (m_bFirstHalf) {
            Banter(BanterW);
            // Lets the first move after gattling skip the taunt. Later moves find this false and
            // taunt before going to the safe position.
            m_bFirstHalf = false;
            ActivateSafePos();
        } else {
            ActivateTaunt();
        }
    } else if (ended == &m_gattlingAttack) {
        m_move.Set3DTest(false);
        ActivateMove(kMoveArrive);
    } else if (ended == &m_safe) {
        ActivateMissile();
    } else if (ended == &m_emote) {
        if (m_bStart) {
            // The approach to gattling turns the 3D test on and accepts an arrival distance of 300
            // in place of 150. The moves after gattling and after a missile turn the test off
            // again.
            m_move.Set3DTest(true);
            ActivateMove(300.0f);
        } else {
            ActivateSafePos();
        }
    } else {
        m_move.Set3DTest(false);
        ActivateMove(kMoveArrive);
    }
}

void OrvanDrask_Fight3::Stage3Transitions() {
    // The taunt that the flinch starts is left to run: restarting it every
    // frame of the flinch would never let it play.
    if (Flinched() && m_pActiveAction != &m_emote) m_status = Finished;
    if (m_status == Active) return;
    AIAction* ended = m_pActiveAction;
    if (ended) ended->Deactivate();
    // Still true if the flinch outlasts its taunt, in which case another taunt starts. The summon
    // also runs on m_emote, so a flinch does not cut it short either.
    if (Flinched()) {
        Banter(BanterW);
        ActivateTaunt();
        return;
    }
    if (ended == &m_emote) {
        ActivateLaserAttack();
    } else if (ended == &m_chameleon) {
        ActivateWait();
    } else if (m_bSummon) {
        m_bSummon = false;
        ActivateSummon();
    } else {
        GameEntity* safe = World::Find("30");
        const QVVector3 d = safe && m_pODrask ? safe->GetPos() - m_pODrask->GetPosition() : QVVector3::zero;
        // Compares the squared horizontal distance with 400 squared and ignores height. Offsets of
        // 300 and 300 give 180000, so the boss goes back; 200 and 300 give 130000, so it taunts
        // where it is. If the entity is not found it also taunts.
        if (safe && d.x * d.x + d.z * d.z > 160000.0f) {
            ActivateSafePos();
        } else {
            Banter(BanterL);
            ActivateTaunt();
        }
    }
}
