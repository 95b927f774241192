/*
 * Turns fixed spline names into pointers held by the actor type's descriptor. ResolveJumpSplines
 * drops the earlier sets through FreeSplines, then allocates the sets its flags ask for and fills
 * each pair through ResolveSplines. ResolveForceSpline looks up a single spline and measures it.
 * The lookups go through the JumpSplineManager instance, so it has to exist first; without it the
 * pointers come out null.
 */
#include "game/Entities/Actors/ActorDescriptor.h"

#include "qv/core/Debug.h"
#include "qv/core/QVString.h"

void ResolveSplines(JumpSpline** a_ppSpline, const char* a_pSplineName) {
    JumpSplineManager* m = JumpSplineManager::pInstance;
    a_ppSpline[0] = m ? m->GetSpline(a_pSplineName) : nullptr;
    // For "SwingSpline" this looks up "SwingSpline_LowGravity"; if that is missing, both entries
    // share the normal spline, so low-gravity code can read [1] without its own fallback.
    JumpSpline* low = m ? m->GetSpline(Str_Printf("%s_LowGravity", a_pSplineName)) : nullptr;
    a_ppSpline[1] = low ? low : a_ppSpline[0];
}

AttackState* ActorDescriptor::AttackSystem_FindState(const char*) {
    PLACEHOLDER();
    return nullptr;
}

void ActorDescriptor::ResolveJumpSplines(bool jump, bool basicJump, bool swing) {
    // Freeing first keeps a repeated call from leaking the old sets, and leaves null any set not
    // asked for this time.
    FreeSplines();
    if (jump) {
        ActorJumpSplines* j = pJumpSplines = QV_NEW ActorJumpSplines;
        struct {
            JumpSpline** pair;
            const char* name;
        } const rows[] = {
            {j->pJump, "NormalJump"},
            {j->pJumpDouble, "DoubleJump"},
            {j->pJumpBoost, "BoostJump"},
            {j->pJumpSprint, "JumpSprint"},
            {j->pJumpUp, "JumpUpSpline"},
            {j->pJumpFromWallBack, "JumpFromWallBackSpline"},
            {j->pJumpToActorSide, "JumpToActorSideSpline"},
            {j->pJumpToActorTop, "JumpToActorTop"},
            {j->pJumpFromActorToActor, "JumpFromActorToActor"},
            {j->pJumpToWall, "JumpToWallSpline"},
            {j->pJumpFromWallToWall, "JumpFromWallToWallSpline"},
            {j->pJumpFromWallFlipUp, "JumpWall_FlipUpSpline"},
            {j->pFallFromActorLand, "FallFromActorLandSpline"},
            {j->pBigDismount, "BigDismountSpline"},
            {j->pJumpReact, "JumpReactSpline"},
            {j->pWallDrop, "WallDropSpline"},
            {j->pLedgeDrop, "LedgeDropSpline"},
            {j->pTrispindleJump, "TrispindleJump"},
        };
        for (const auto& r : rows) ResolveSplines(r.pair, r.name);
    } else if (basicJump) {
        // Reached only when the full jump set is not wanted; with both flags set,
        // pJumpBasicSplines stays null.
        pJumpBasicSplines = QV_NEW ActorBasicJumpSplines;
        ResolveSplines(pJumpBasicSplines->pJump, "RWLKJump");
    }
    if (swing) {
        ActorSwingSplines* s = pSwingSplines = QV_NEW ActorSwingSplines;
        ResolveSplines(s->pSwing, "SwingSpline");
        ResolveSplines(s->pSwingToSwing, "SwingDismountToSwingSpline");
        ResolveSplines(s->pSwingDismount, "SwingDismountSpline");
        ResolveSplines(s->pSwingMount, "SwingMount");
        ResolveSplines(s->pSwingDropToSwing, "SwingMountDropSpline");
        ResolveSplines(s->pSwingSwitch180, "SwingSwitch180");
    }
}

void ActorDescriptor::ResolveForceSpline() {
    JumpSplineManager* m = JumpSplineManager::pInstance;
    m_ForceSystem_pLocalSpline = m ? m->GetSpline("ForceProp") : nullptr;
    m_ForceSystem_fSplineLength = 0.0f;
    // Without the spline (or with fewer than two nodes) there is no length.
    const JumpSpline* s = m_ForceSystem_pLocalSpline;
    if (s && s->pSpline && s->pSpline->nodeIndex >= 2) {
        const PZSpline* c = s->pSpline;
        // Straight distance between the end nodes, not the length along the curve: ends at (0,0,0)
        // and (3,4,0) give 5 whatever lies between.
        m_ForceSystem_fSplineLength = (c->list[c->nodeIndex - 1].pos - c->list[0].pos).Magnitude();
    }
}

// Deletes the sets only; the splines they point to came from the manager and are left alone.
void ActorDescriptor::FreeSplines() {
    delete pSwingSplines;
    delete pJumpSplines;
    delete pJumpBasicSplines;
    pSwingSplines = nullptr;
    pJumpSplines = nullptr;
    pJumpBasicSplines = nullptr;
}
