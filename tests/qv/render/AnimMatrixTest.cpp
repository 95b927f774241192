/*
 * Checks how an animation turns its node tree into matrices: for one node, for a full pass with a
 * cache, and with custom matrices put in at various positions. Tests build the same small chain
 * through Make, then compare translations worked out by hand. The custom matrices come either from
 * the animation's own array or from a shared pool, which the last test runs until it is empty.
 */
#include <cstring>

#include "qv/render/AnimFixture.h"

namespace {

// A chain of seven nodes (c0 .. c6, each moved 1 along x from its parent)
// with side branches; c0 is a root at (0, 0, 10); c1 turns a quarter about z
// around its pivot (1, 0, 0).
const char* kChain = R"(
frames 31
node c0 kind trsi
key 0 pos 0 0 10
key 30 pos 0 0 10
node side0 parent c0 kind ri
key 0 rot 0 0 0 1
key 30 rot 0 0 0 1
node c1 parent c0 origin 1 0 0 kind ri
key 0 rot 0 0 0.70710678 0.70710678
key 30 rot 0 0 0.70710678 0.70710678
node c2 parent c1 kind trsi
key 0 pos 1 0 0
key 30 pos 1 0 0
node side1 parent c1 kind ri
key 0 rot 0 0 0 1
key 30 rot 0 0 0 1
node c3 parent c2 kind trsi
key 0 pos 1 0 0
key 30 pos 1 0 0
node c4 parent c3 kind trsi
key 0 pos 1 0 0
key 30 pos 1 0 0
node c5 parent c4 kind trsi
key 0 pos 1 0 0
key 30 pos 1 0 0
node side2 parent c4 kind ri
key 0 rot 0 0 0 1
key 30 rot 0 0 0 1
node c6 parent c5 kind trsi
key 0 pos 1 0 0
key 30 pos 1 0 0
)";

class AnimMatrixTest : public AnimFixture {
protected:
    Animation* a = nullptr;
    // Must run before anything that uses the animation, Node included; the cache mode is fixed
    // here at creation.
    void Make(int cacheMode) {
        AddAnm("chain", kChain);
        Mount();
        a = Animation::Create("chain", cacheMode);
        ASSERT_NE(a, nullptr);
    }
    // The base TearDown expects no template loaded and the pool shut down, so both go first.
    // Deinit also runs after tests that never called Init.
    void TearDown() override {
        if (a) a->Destroy();
        QVCustomMatrixPool::Deinit();
        AnimFixture::TearDown();
    }
    int Node(const char* n) { return QVAnimation_GetNodeIndex(a, n); }
    // Row 3 of a matrix holds its translation.
    static void ExpectPoint(const Matrix& m, float x, float y, float z) {
        EXPECT_NEAR(m.m[3][0], x, 1e-3f);
        EXPECT_NEAR(m.m[3][1], y, 1e-3f);
        EXPECT_NEAR(m.m[3][2], z, 1e-3f);
    }
};

TEST_F(AnimMatrixTest, OneNodeEvaluatesOnlyItsChain) {
    Make(0);
    Matrix m;
    a->CalculateNodeMatrix(&m, Node("c6"), nullptr);
    int evaluated = 0;
    for (int i = 0; i < a->GetNmbrOfNodes(); i++) {
        bool done = a->frames[i].flags & Animation::FrameInstance::frameCalculated;
        evaluated += done;
        // Chain nodes are named c and branches side, so the first letter tells which nodes c6
        // depends on.
        EXPECT_EQ(done, strncmp(a->GetNodeName(i), "c", 1) == 0) << a->GetNodeName(i);
    }
    EXPECT_EQ(evaluated, 7);
    // c1 turns a quarter about its pivot (1, 0, 0), which stays put: its
    // x axis becomes -y, so c2 sits at (1, 0, 10) and c6 four steps down y.
    ExpectPoint(m, 1.0f, -4.0f, 10.0f);
    Matrix world;
    world.SetIdentity();
    world.SetTranslation(QVVector3(100, 0, 0));
    // The parent matrix applies on top of the root: c2 moves from (1, 0, 10) to (101, 0, 10).
    a->CalculateNodeMatrix(&m, Node("c2"), &world);
    ExpectPoint(m, 101.0f, 0.0f, 10.0f);
}

TEST_F(AnimMatrixTest, FullPassesUseTheCacheForOneParentMatrix) {
    Make(AMCM_WorldSpace);
    // The first pass fills the cache but returns another array; only a repeat with the same parent
    // matrix returns the cache itself.
    Matrix* first = a->CalculateMatrices(nullptr, 0, nullptr, nullptr);
    EXPECT_NE(first, a->pCachedMatrices);
    EXPECT_EQ(a->CalculateMatrices(nullptr, 0, nullptr, nullptr), a->pCachedMatrices);
    Matrix world;
    world.SetIdentity();
    world.SetTranslation(QVVector3(0, 50, 0));
    Matrix* moved = a->CalculateMatrices(nullptr, 0, nullptr, &world);
    EXPECT_NE(moved, a->pCachedMatrices);
    // The cache has one entry beyond the nodes, holding the parent matrix it was made for. A pass
    // with a different parent refills it.
    EXPECT_EQ(MatrixCompare(&a->pCachedMatrices[a->GetNmbrOfNodes()], &world), 0u);
    ExpectPoint(a->pCachedMatrices[0], 0.0f, 50.0f, 10.0f);
    Matrix one;
    a->CalculateNodeMatrix(&one, 0, &world);  // served from the cache
    ExpectPoint(one, 0.0f, 50.0f, 10.0f);
    // Tweening makes the cached pose stale, so the next pass recalculates even though the parent
    // matrix is unchanged.
    a->Tween(3.0f, 1.0f);
    EXPECT_TRUE(a->cacheDirty);
    EXPECT_NE(a->CalculateMatrices(nullptr, 0, nullptr, &world), a->pCachedMatrices);
}

TEST_F(AnimMatrixTest, CustomMatricesByPosition) {
    Make(0);
    Matrix lift;
    lift.SetIdentity();
    lift.SetTranslation(QVVector3(0, 0, 5));
    const int c0 = Node("c0"), c2 = Node("c2"), c3 = Node("c3");
    Matrix m;

    a->SetCustomMatrix(c2, &lift, AMP_ReplaceWorld, false);
    EXPECT_EQ(a->frames[c2].matrixPosition, AMP_None) << "dropped while the array is off";
    // Set by hand, since SetCustomMatrix stores nothing while the array is off.
    a->frames[c2].matrixPosition = AMP_ReplaceWorld;
    a->SetCustomMatrix(c2, nullptr, AMP_None, false);
    EXPECT_EQ(a->frames[c2].matrixPosition, AMP_None) << "null resets even without the array";

    // The return value tells whether the state changed, so a second identical call gives false.
    ASSERT_TRUE(a->EnableCustomMatrices(true, false));
    EXPECT_FALSE(a->EnableCustomMatrices(true, false));

    QVAnimation_OverrideNodeMatrix(a, c2, &lift);  // ignores the parent chain; children follow
    a->CalculateNodeMatrix(&m, c2, nullptr);
    ExpectPoint(m, 0.0f, 0.0f, 5.0f);
    a->CalculateNodeMatrix(&m, c3, nullptr);
    // c3 adds its own step of 1 along x. The override has no rotation, so the quarter turn of c1
    // no longer reaches it.
    ExpectPoint(m, 1.0f, 0.0f, 5.0f);
    a->SetCustomMatrix(c2, nullptr, AMP_None, false);

    a->SetCustomMatrix(c0, &lift, AMP_PostParent, true);  // no effect on a root
    a->CalculateNodeMatrix(&m, c0, nullptr);
    ExpectPoint(m, 0.0f, 0.0f, 10.0f);

    Matrix turn;
    turn.SetIdentity();
    turn.SetRotationRoll(0.5f);
    Matrix with, without;
    // Compares the child c3 rather than c2, because a difference made by the flag would have to
    // show further down the chain.
    a->SetCustomMatrix(c2, &turn, AMP_PreMultiply, true);
    a->CalculateNodeMatrix(&with, c3, nullptr);
    a->SetCustomMatrix(c2, &turn, AMP_PreMultiply, false);
    a->CalculateNodeMatrix(&without, c3, nullptr);
    EXPECT_EQ(MatrixCompare(&with, &without), 0u) << "the bone flag changes nothing before the pose";

    a->SetNodeMatrix(c2, &lift, true);  // replaces the local matrix
    a->CalculateNodeMatrix(&m, c2, nullptr);
    // c1 maps its local origin to (1, 1, 0): relative to the pivot that is (-1, 0, 0), which turns
    // to (0, 1, 0), and the pivot is added back. c0 then adds 10 in z, and the new local matrix 5
    // more.
    ExpectPoint(m, 1.0f, 1.0f, 15.0f);  // (0, 0, 5) under c1, whose origin lies at (1, 1, 10)

    // Switching the array off also resets the node positions, so no node still refers to a matrix
    // that is gone.
    EXPECT_TRUE(a->EnableCustomMatrices(false, false));
    EXPECT_EQ(a->frames[c2].matrixPosition, AMP_None);
    EXPECT_FALSE(a->EnableCustomMatrices(false, false));
}

TEST_F(AnimMatrixTest, PoolLendsFixedBlocks) {
    Make(0);
    // Six blocks of 64 matrices each. A request has to fit into one block, so 65 fails even with
    // all six free.
    QVCustomMatrixPool::Init(6, 64);
    EXPECT_EQ(QVCustomMatrixPool::RequestMatrices(a, 65), nullptr);
    ASSERT_TRUE(a->EnableCustomMatrices(true, true));
    EXPECT_TRUE(QVCustomMatrixPool::IsCustomMatrixPool(a->pCustomMatrices));
    Matrix id = Matrix::identity;
    a->SetCustomMatrix(1, &id, AMP_Replace, false);
    // The animation's own array already holds one block, which leaves five. A request for 10
    // matrices still uses up a whole block.
    Matrix* taken[5];
    for (Matrix*& m : taken) m = QVCustomMatrixPool::RequestMatrices(a, 10);
    EXPECT_NE(taken[4], nullptr);
    EXPECT_EQ(QVCustomMatrixPool::RequestMatrices(a, 10), nullptr) << "all six lent";
    for (Matrix* m : taken) QVCustomMatrixPool::ReleaseMatrices(m);
    EXPECT_EQ(a->frames[1].matrixPosition, AMP_None) << "a release clears its borrower's positions";
    // Set again because the releases above cleared it, so the next check really tests the
    // switch-off.
    a->SetCustomMatrix(1, &id, AMP_Replace, false);
    EXPECT_TRUE(a->EnableCustomMatrices(false, true));
    EXPECT_EQ(a->frames[1].matrixPosition, AMP_None);
    EXPECT_EQ(a->pCustomMatrices, nullptr);
}

}  // namespace
