// The fencing yard, the sample level "t37" (data/input/combat4_drill.txt):
// the player character, the fencer ("TestFencer"), drills the moves of its
// attack data ("TestFencer.ini") in a ring of dummies: a swing (B) that cuts
// off the north dummy's arm, its sword thrown round it on the force's button
// (Z), a guard (Minus) held for its time and ended with a cut, a swing whose
// held B charges into a heavy cut; then it runs west, cutting as it goes
// (B on the run, and B as the stick turns behind it). Meanwhile the kneeler
// fires at its target and then crouches behind its gun, the marksman takes
// single aimed shots from its attack idle that strike the target, and the
// sapper lays a timed mine and leaves the game; the mine counts down and goes
// off beside the dummy there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace fencingyard {
namespace {

// The fencer, the player character (recorded through the player's slot),
// and by their unique ids in "t37_a.lv3" the sliced dummy, the kneeler and
// the marksman.
WatchedActor sFencer(0, "fencer");
WatchedActor sSlice(71, "sliced dummy");
WatchedActor sKneeler(77, "kneeler");
WatchedActor sMarksman(78, "marksman");

void RecordFencer() {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (!a || !a->pSM || !a->pLocalToWorld) return;
    const float* m = a->pLocalToWorld->m[3];
    sFencer.frames.push_back({gFrameCounter + 1, a->pSM->iState, m[0], m[1], m[2], a->fYaw, false});
}

void Watch(int) {
    RecordFencer();
    sSlice.Record();
    sKneeler.Record();
    sMarksman.Record();
}

// The spans of frames the actor spent in the state, each from its first
// frame to its last.
std::vector<std::pair<int, int>> Spans(const WatchedActor& a, int state) {
    std::vector<std::pair<int, int>> r;
    for (const WatchedActor::Frame& f : a.frames) {
        if (f.state != state) continue;
        if (!r.empty() && r.back().second == f.frame - 1) r.back().second = f.frame;
        else r.push_back({f.frame, f.frame});
    }
    return r;
}

// The span of the state that holds the frame, or {0, 0}.
std::pair<int, int> SpanAt(const WatchedActor& a, int state, int frame) {
    for (const auto& s : Spans(a, state))
        if (s.first <= frame && frame <= s.second) return s;
    return {0, 0};
}

int Check() {
    if (sFencer.frames.empty()) return gWatched.Failed("fencing yard", "no fencer");
    if (!gWatched.InOrder({"Actor: TestFencer 1's blade glows", "Actor: T37SliceDummy 71 lost slice piece 0 (M_L_Arm)",
                           "Actor: T37SliceDummy 71 took 25 damage from TestFencer 1: health 300 -> 275",
                           "AI: T37Kneeler 77 targets T37Target 76", "AI: T37Sapper 79 lays its mine",
                           "AI: T37Sapper 79 leaves the game after its mine",
                           "Actor: T37Dummy 75 took 40 damage from T37TimedMine 0: health 300 -> 260"}))
        return sFencer.Failed("fencing yard", "the lines of the first swing, the kneeler's aim and the sapper's mine");
    // The throw (Z at 260): the sword flies round the fencer for about a
    // second and a half, and the fencer stands again.
    const auto thrown = SpanAt(sFencer, ACTORSTATE_ThrowBlade, 300);
    fprintf(stderr, "fencing yard: sword thrown %d-%d\n", thrown.first, thrown.second);
    if (thrown.first < 260 || thrown.first > 270) return sFencer.Failed("fencing yard", "the sword was not thrown");
    if (thrown.second - thrown.first < 60 || thrown.second > 400)
        return sFencer.Failed("fencing yard", "the throw was cut short or never ended");
    // The guard (Minus at 450) is held for one to one and a half seconds,
    // then ends with a cut: longer than any one swing.
    const auto guard = SpanAt(sFencer, ACTORSTATE_Attack, 500);
    fprintf(stderr, "fencing yard: guard %d-%d\n", guard.first, guard.second);
    if (guard.first < 450 || guard.first > 460 || guard.second - guard.first < 90)
        return sFencer.Failed("fencing yard", "the guard was not held");
    // The charge (B held from 640 to 730) keeps the fencer attacking while B
    // is down; the heavy cut follows its release.
    const auto charge = SpanAt(sFencer, ACTORSTATE_Attack, 720);
    fprintf(stderr, "fencing yard: charge %d-%d\n", charge.first, charge.second);
    if (charge.first < 640 || charge.first > 650 || charge.second < 760)
        return sFencer.Failed("fencing yard", "the charge did not hold until B was let go");
    // West on the stick: cuts on the run; it ends standing in the west.
    if (Spans(sFencer, ACTORSTATE_Attack).size() < 5) return sFencer.Failed("fencing yard", "too few cuts");
    if (sFencer.frames.back().x > -400.0f) return sFencer.Failed("fencing yard", "the fencer did not run west");
    // The slice dummy's blows: four, by the swings about it.
    if (gWatched.PrintedStarting("Actor: T37SliceDummy 71 took 25 damage from TestFencer 1") != 4)
        return sSlice.Failed("fencing yard", "the sliced dummy was not struck four times");
    // The kneeler fires standing, then crouches behind its gun; the marksman
    // goes into its one-shot fire and back again and again.
    const long kneelerHits = gWatched.PrintedStarting("Actor: T37Target 76 took 10 damage from T37Kneeler 77");
    fprintf(stderr, "fencing yard: %ld shots of the kneeler struck\n", kneelerHits);
    if (kneelerHits < 3) return sKneeler.Failed("fencing yard", "the kneeler's shots did not strike");
    if (sKneeler.Span(ACTORSTATE_CrouchingFire).first == 0) return sKneeler.Failed("fencing yard", "no crouch");
    const size_t shots = Spans(sMarksman, ACTORSTATE_SimpleIdleFire).size();
    fprintf(stderr, "fencing yard: the marksman took aim %zu times\n", shots);
    if (shots < 10) return sMarksman.Failed("fencing yard", "the marksman did not take its single shots");
    // It stands facing its target (the one-shot fire does not turn it), so
    // its shots strike, and nothing else.
    const long marksmanHits = gWatched.PrintedStarting("Actor: T37Target 76 took 10 damage from T37Marksman 78");
    fprintf(stderr, "fencing yard: %ld shots of the marksman struck\n", marksmanHits);
    if (marksmanHits < 10) return sMarksman.Failed("fencing yard", "the marksman's shots did not strike");
    if (marksmanHits != gWatched.PrintedStarting("Actor: T37Target 76 took") - kneelerHits)
        return sMarksman.Failed("fencing yard", "something else struck the target");
    return 0;
}

TEST(SampleLevelFencingYard, TheFencerDrillsItsMovesWhileTheGunnersShoot) {
    for (WatchedActor* a : {&sFencer, &sSlice, &sKneeler, &sMarksman}) a->frames.clear();
    // Frame 300: the fencer in its ring of dummies, its sword thrown and
    // flying round it, the sliced dummy without its left arm north of it;
    // the gunners and their target on the left, the lone dummy on the right,
    // inside the brick walls.
    ExpectWatchedLevelPasses("fencingyard", "combat4_drill.txt", 1150, Check, "t37", Watch,
                             {300, "t37_fencing_frame300.png"});
}

}  // namespace
}  // namespace fencingyard
