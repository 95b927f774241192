// The helmet yard, the sample level "t120" (data/input/helmet15_hitstop.txt):
// the hero swings twice at the training dummy, which wears a helmet carried as
// a plain attached item; each blow that lands holds the hero and the dummy
// still for a tenth of a second (the swing's "hitSlowDownTime"), after which
// both move on; the end of each swing puts the hero's blaster away or takes
// it out again. Nearby the range's gunner weighs its blaster against its mine
// drum (the drum by the mines it has out) each time it chooses: it lays mines
// where it stands and shoots the range's target.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/EntityQueries.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace helmetyard {
namespace {

// The unique ids of "t120_a.lv3".
WatchedActor sHero(1, "hero");
WatchedActor sDummy(40, "dummy");

// Each frame: whether the hero and the dummy are held still, and whether the
// hero's blaster is out (-1 before the hero is there).
struct HoldFrame {
    int frame;
    bool hero, dummy;
    int blaster;
};
std::vector<HoldFrame> sHolds;
bool sHelmetWorn = false;

bool Held(const WatchedActor& w) {
    Actor* a = w.Get();
    return a && a->m_bPauseActor;
}

int BlasterOut() {
    Actor* hero = sHero.Get();
    AttachedItem* blaster =
        hero && hero->pAttachments ? hero->pAttachments->m_slot[ItemLocation_Slot2].pItem : nullptr;
    return blaster ? Entity_IsEnabledInWorkingChunk(blaster) : -1;
}

void Watch(int frame) {
    sHero.Record();
    sDummy.Record();
    sHolds.push_back({frame, Held(sHero), Held(sDummy), BlasterOut()});
    // The helmet in the dummy's second slot: an item that is no weapon.
    Actor* dummy = sDummy.Get();
    AttachedItem* helmet = dummy && dummy->pAttachments
                               ? dummy->pAttachments->m_slot[ItemLocation_Slot2].pItem
                               : nullptr;
    if (helmet && std::strcmp(QVProp_TypeName(helmet), "T120Helmet") == 0 &&
        !(helmet->GetAttachedType() & AIT_WeaponMask))
        sHelmetWorn = true;
}

int Failed(const char* what) { return sDummy.Failed("helmet yard", what); }

int Check() {
    if (!gWatched.InOrder({"Level t120 start script",
                           "Actor: T120Dummy 40 took 25 damage from T120Hero 1: health 100 -> 75",
                           "Actor: T120Dummy 40 took 25 damage from T120Hero 1: health 75 -> 50"}))
        return Failed("the lines of the two blows");
    if (!sHelmetWorn) return Failed("the helmet in the dummy's second slot");
    // The gunner: mines laid where it stands and the blaster's bolts on the
    // target; no mine lies open but those it laid.
    const std::string laid = "Mine: TestMine 0 laid by T120Gunner 50 at (-457, 115, -278)";
    if (gWatched.Printed(laid) < 1 || gWatched.PrintedStarting("Mine: TestMine 0 lies open at ") !=
                                          gWatched.Printed(laid) ||
        !gWatched.InOrder({"AI: T120Gunner 50 targets TestRangeDummy 51",
                           "Actor: TestRangeDummy 51 took 10 damage from T120Gunner 50: health 400 -> 390"}))
        return Failed("the gunner's mines and its shots");
    // The holds: runs of frames in which both are still, started together.
    std::vector<std::pair<int, int>> holds;  // first frame, length
    for (size_t i = 0; i < sHolds.size(); i++) {
        const HoldFrame& h = sHolds[i];
        if (h.hero != h.dummy) {
            fprintf(stderr, "frame %d: hero %s, dummy %s\n", h.frame, h.hero ? "held" : "free",
                    h.dummy ? "held" : "free");
            return Failed("the hero and the dummy held and let go together");
        }
        if (!h.hero) continue;
        if (i == 0 || !sHolds[i - 1].hero) holds.push_back({h.frame, 0});
        holds.back().second++;
    }
    if (holds.size() != 2) {
        fprintf(stderr, "%zu holds\n", holds.size());
        return Failed("one hold a blow");
    }
    // A tenth of a second, six frames (or seven, as the count crosses zero).
    for (const auto& [first, length] : holds)
        if (length < 5 || length > 8) {
            fprintf(stderr, "the hold from frame %d lasts %d frames\n", first, length);
            return Failed("each hold a tenth of a second");
        }
    if (sHolds.back().hero) return Failed("both free at the end");
    // Each swing toggles the hero's blaster at its end: put away after the
    // first blow, out again after the second.
    std::vector<int> toggles;
    for (size_t i = 1; i < sHolds.size(); i++)
        if (sHolds[i - 1].blaster >= 0 && sHolds[i].blaster != sHolds[i - 1].blaster)
            toggles.push_back(sHolds[i].frame);
    if (toggles.size() != 2 || toggles[0] < holds[0].first || toggles[0] > holds[1].first ||
        toggles[1] < holds[1].first || sHolds.back().blaster != 1) {
        for (int f : toggles) fprintf(stderr, "the blaster toggled in frame %d\n", f);
        return Failed("the blaster toggled once by each swing");
    }
    return 0;
}

TEST(SampleLevelHelmetYard, EachBlowHoldsStrikerAndStruckForATenthOfASecond) {
    sHero.frames.clear();
    sDummy.frames.clear();
    sHolds.clear();
    sHelmetWorn = false;
    // Frame 270: the first blow on the dummy in its helmet.
    ExpectWatchedLevelPasses("helmet15_hitstop", "helmet15_hitstop.txt", 420, Check, "t120", Watch,
                             {270, "t120_hitstop_frame270.png"});
}

}  // namespace
}  // namespace helmetyard
