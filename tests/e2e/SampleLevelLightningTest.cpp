// The electric posts of the sample level "TS1_01" in its default run (the strike
// script, 900 frames): their electricity property starts a lightning bolt
// between the two post tops ("R_PostA" to "R_PostB" of "ElectricPosts",
// placed at (520, 0, -380)) every 0.2 to 0.5 seconds, each living half a
// second, so a bolt is up on nearly every frame once the level runs, its
// chain running from one post top to the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/Effects/ElectricityFX.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace lightning {
namespace {

struct Seen {
    int updatesWithTree = 0;
    int updatesWithPostBolt = 0;  // a tree whose chain runs from post top to post top
    int mostTrees = 0;
    int mostArcs = 0;
};
Seen sSeen;

bool Near(const QVVector3& p, float x, float y, float z) {
    return std::fabs(p.x - x) < 1.0f && std::fabs(p.y - y) < 1.0f && std::fabs(p.z - z) < 1.0f;
}

void Watch(int) {
    ElectricityFX* fx = ElectricityFX::Get();
    if (!fx || !fx->treeList.list) return;
    int trees = 0, postBolts = 0;
    for (ElectricityFXTree** it = fx->treeList.Begin(); *it; it++) {
        trees++;
        const ElectricityFXTreeNode* root = (*it)->pRoot;
        if (!root || !root->pArc) continue;
        const ElectricityFXTreeNode* last = root;
        while (last->pChildren[0]) last = last->pChildren[0];
        if (!last->pArc) continue;
        postBolts += Near(root->pArc->vStartPos, 520, 200, -530) && Near(last->pArc->vEndPos, 520, 200, -230);
    }
    sSeen.updatesWithTree += trees > 0;
    sSeen.updatesWithPostBolt += postBolts > 0;
    sSeen.mostTrees = std::max(sSeen.mostTrees, trees);
    sSeen.mostArcs = std::max(sSeen.mostArcs, fx->LiveArcCount());
}

int Check() {
    fprintf(stderr, "lightning: %d updates with a bolt, %d with one between the posts, at most %d bolts of %d arcs\n",
            sSeen.updatesWithTree, sSeen.updatesWithPostBolt, sSeen.mostTrees, sSeen.mostArcs);
    if (sSeen.updatesWithPostBolt < 300) return gWatched.Failed("lightning", "no bolt between the posts for a third of the run");
    if (sSeen.mostArcs >= ELECTRICITYFX_ARCS) return gWatched.Failed("lightning", "the arc pool ran dry");
    return 0;
}

TEST(SampleLevelLightning, AnArcJumpsBetweenTheTwoPosts) {
    ExpectWatchedLevelPasses("lightning", "strike.txt", 900, Check, "TS1_01", Watch);
}

}  // namespace
}  // namespace lightning
