// The switch yard, the sample level "t220" (data/input/switchyard.txt):
// the lift east of the walk rides up and down its path; the hero walks north
// into the trigger that switches on the guard's spawn point, which stayed
// dormant from the start (active but not enabled, so the level's start left
// it off); the guard it puts into play walks out of its corner, and the
// trigger watching the point fires as the guard walks in. Its script switches
// the lift off (it leaves the update where it is) and breaks the barrel,
// whose shards show their part of the broken barrel and, fading, shrink where
// they lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/LevelProps/Fragment.h"
#include "game/Entities/LevelProps/PlatformEntity.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/Entities/Regions/Trigger.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace switchyard {
namespace {

// The unique ids of "t220_a.lv3"; the guard takes the spawner's first id.
const int kLift = 60, kPoint = 46, kWake = 47, kWatch = 48, kBarrel = 52;
WatchedActor sGuard(10000, "guard");

struct Seen {
    int wake = 0, spawned = 0, watched = 0;  // first frames: the hero's trigger, the spawn, the guard's trigger
    float guardX = 0.0f, guardZ = 0.0f;      // where the guard stood as its trigger fired
    float liftLow = 1e9f, liftHigh = -1e9f;  // the lift's heights while it ran
    float liftAtStop = 0.0f;                 // its height as it was switched off
    float liftDrift = 0.0f;                  // how far it moved after that
    bool liftUpdatedAfterStop = false;
    int pieces = 0;                  // the barrel's frag pieces
    int shownParts = 0;              // frames a fading piece had its "F_" part hidden
    int fadeFrames = 0;              // frames a piece spent shrinking
    float centreDrift = 0.0f;        // how far a shrinking piece's middle moved sideways
    float smallest = 1.0f;           // the smallest scale seen
} sSeen;

struct PieceTrack {
    bool fading = false;
    float x = 0.0f, z = 0.0f;  // its middle as it started to shrink
} sTrack[8];

bool Within(const Trigger* t) { return t && (t->iTargetFlags & TBF_WasInZone); }

// The world position of the middle of the piece's bounds, and its scale.
bool Middle(FragPiece* f, QVVector3* centre, float* scale) {
    const Matrix* m = f->pModel ? QVModel_GetWorldMatrix(f->pModel) : nullptr;
    const BoundingVolume* v = f->pModel ? QVModel_GetBoundingVolume(f->pModel, SOT_Mesh, -1) : nullptr;
    if (!m || !v) return false;
    QVVector3 local;
    v->GetCentre(&local);
    *centre = QVMath_ApplyMatrix(local, *m);
    *scale = std::sqrt(m->m[0][0] * m->m[0][0] + m->m[0][1] * m->m[0][1] + m->m[0][2] * m->m[0][2]);
    return true;
}

void Watch(int) {
    sGuard.Record();
    const int frame = gFrameCounter + 1;
    auto* wake = dynamic_cast<Trigger*>(World::Find(kWake));
    auto* watch = dynamic_cast<Trigger*>(World::Find(kWatch));
    auto* point = dynamic_cast<SpawnPoint*>(World::Find(kPoint));
    if (!sSeen.wake && Within(wake)) sSeen.wake = frame;
    if (!sSeen.spawned && point && point->pObj && point->pObj->totalSpawned > 0) sSeen.spawned = frame;
    if (!sSeen.watched && Within(watch)) {
        sSeen.watched = frame;
        if (Actor* g = sGuard.Get()) {
            sSeen.guardX = g->GetPos().x;
            sSeen.guardZ = g->GetPos().z;
        }
    }

    // The lift: how high it rode before the guard's trigger, and whether it
    // stayed where it was after.
    if (auto* lift = dynamic_cast<PlatformEntity*>(World::Find(kLift))) {
        const float y = lift->GetPos().y;
        if (!sSeen.watched) {
            sSeen.liftLow = std::min(sSeen.liftLow, y);
            sSeen.liftHigh = std::max(sSeen.liftHigh, y);
            sSeen.liftAtStop = y;
        } else {
            sSeen.liftDrift = std::max(sSeen.liftDrift, std::fabs(y - sSeen.liftAtStop));
            sSeen.liftUpdatedAfterStop |= Entity_IsEnabledInWorkingChunk(lift);
        }
    }

    // The barrel's pieces, once launched: their "F_" part shown, and while
    // they shrink, their middle kept where it was.
    auto* barrel = dynamic_cast<Destructable*>(World::Find(kBarrel));
    if (!barrel || !barrel->ppFragPool) return;
    sSeen.pieces = std::min(barrel->iTotalFrags, 8);
    for (int i = 0; i < sSeen.pieces; i++) {
        FragPiece* f = barrel->ppFragPool[i];
        if (!f || !f->bFading || !f->pModel) continue;
        for (int s = 0; s < QVModel_GetNmbrOfSubObjects(f->pModel, SOT_Mesh); s++)
            if (!QVModel_IsSubObjectEnabled(f->pModel, SOT_Mesh, s)) sSeen.shownParts++;
        QVVector3 c;
        float scale = 1.0f;
        if (f->fLifeTime > 0.0f || f->fFadeTime >= 2.0f || f->fFadeTime <= 0.0f || !Middle(f, &c, &scale)) continue;
        PieceTrack& t = sTrack[i];
        if (!t.fading) {
            t = {true, c.x, c.z};
            continue;
        }
        sSeen.fadeFrames++;
        sSeen.smallest = std::min(sSeen.smallest, scale);
        sSeen.centreDrift = std::max(sSeen.centreDrift, std::hypot(c.x - t.x, c.z - t.z));
    }
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Platform: ", 0) == 0 || line.rfind("Spawn: ", 0) == 0 || line.rfind("the ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr,
            "  frames: wake %d spawned %d watched %d (guard at %.0f, %.0f); lift %.0f..%.0f, stopped at %.0f, "
            "drift %.1f, updated after %d; pieces %d, hidden parts %d, fade frames %d, centre drift %.1f, "
            "smallest %.2f\n",
            sSeen.wake, sSeen.spawned, sSeen.watched, sSeen.guardX, sSeen.guardZ, sSeen.liftLow, sSeen.liftHigh,
            sSeen.liftAtStop, sSeen.liftDrift, sSeen.liftUpdatedAfterStop, sSeen.pieces, sSeen.shownParts,
            sSeen.fadeFrames, sSeen.centreDrift, sSeen.smallest);
    return sGuard.Failed("switchyard", what);
}

int Check() {
    if (!gWatched.InOrder({"the hero wakes the guard post", "Spawn: T53Sentry 10000 spawned by 46 at (-450, 0, -450)",
                           "the guard walks into the yard", "Destructable: T220Barrel 52 destroyed (PropDestroyed)",
                           "the barrel breaks into shards"}))
        return Failed("the lines of the two triggers, the spawn and the barrel");

    // The point stayed dormant through the level's start: it spawned only
    // once the hero's trigger had switched it on.
    if (!sSeen.wake || sSeen.wake < 300) return Failed("the hero's trigger did not fire as the hero walked in");
    if (!sSeen.spawned || sSeen.spawned < sSeen.wake) return Failed("the guard was spawned before the point was switched on");

    // The trigger on the spawn point fired for the guard it spawned, as the
    // guard walked into its region (60 each way round (-100, -100)).
    if (!sSeen.watched || sSeen.watched <= sSeen.spawned) return Failed("the trigger on the point never fired");
    if (std::fabs(sSeen.guardX + 100.0f) > 70.0f || std::fabs(sSeen.guardZ + 100.0f) > 70.0f)
        return Failed("the guard was not in the trigger's region as it fired");

    // The lift rode its path until then, and stopped as it was switched off.
    const auto watched = std::find(gWatched.out.begin(), gWatched.out.end(), "the guard walks into the yard");
    const long startsBefore = std::count_if(gWatched.out.begin(), watched, [](const std::string& l) {
        return l == "Platform: T220Lift 60 OnMoveStart";
    });
    if (startsBefore < 3 || sSeen.liftHigh - sSeen.liftLow < 190.0f) return Failed("the lift did not ride its path");
    for (const std::string& line : gWatched.After("the guard walks into the yard"))
        if (line.rfind("Platform: ", 0) == 0) return Failed("the lift moved on after it was switched off");
    if (sSeen.liftDrift > 0.01f || sSeen.liftUpdatedAfterStop) return Failed("the switched-off lift stayed in the update");

    // The pieces showed their part of the broken barrel and shrank to
    // nothing about their middle, where they lay.
    if (sSeen.pieces != 3) return Failed("the barrel has not three pieces");
    if (sSeen.shownParts != 0) return Failed("a piece's part of the broken barrel was hidden");
    if (sSeen.fadeFrames < 3 * 100 || sSeen.smallest > 0.1f) return Failed("the pieces did not shrink away");
    if (sSeen.centreDrift > 2.0f) return Failed("a shrinking piece's middle slid away");
    return 0;
}

TEST(SampleLevelSwitchYard, DormantPointWatchedByATriggerStopsTheLiftAndBreaksTheBarrel) {
    sSeen = Seen{};
    for (PieceTrack& t : sTrack) t = PieceTrack{};
    sGuard.frames.clear();
    // Frame 570: the lift gone from its place, the guard come out into the
    // yard, the barrel's three striped shards lying where it stood.
    ExpectWatchedLevelPasses("switchyard", "switchyard.txt", 900, Check, "t220", Watch,
                             {570, "t220_switchyard_frame570.png"});
}

}  // namespace
}  // namespace switchyard
