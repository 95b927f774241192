// Jump targets on actors: reserving by group, the jump-lock answer's height
// limits and ranking, who may answer, and the side position of a point.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "support/game/StateTestActor.h"

namespace {

// One template entry with the template's defaults (heights in metres).
ActorJumpTarget JumpEntry(int type, int refPoint, int group = 0, bool flagged = false) {
    ActorJumpTarget e;
    e.iType = type;
    e.iGroupId = group;
    e.bEnableWhenOtherPointsInUse = flagged;
    e.fMaxHeight = 3.0f;
    e.fMinHeight = -2.0f;
    // Drivers get a lower ceiling than passengers, 1.2 against 3.0, and the height test below
    // tells the two apart by it.
    e.fMaxDriverHeight = 1.2f;
    e.fMaxPassengerHeight = 3.0f;
    e.fTargetSphereRadius = 0.5f;
    e.iAttachRefPtIndex = refPoint;
    return e;
}

// An actor offering the entries: model-less, so the test places the points
// and gives their ref point indexes after building.
struct JumpTargetOwner : StateTestActor {
    std::vector<ActorJumpTarget> entries;
    explicit JumpTargetOwner(std::vector<ActorJumpTarget> e) : StateTestActor(AA_Biped, {}), entries(std::move(e)) {
        // The template borrows the vector's storage, so entries must not grow or shrink after
        // this; changing an element in place is fine and is seen through the template.
        tmpl.pJumpTarget = entries.data();
        tmpl.iJumpTargetCount = (int)entries.size();
        // The ref point indexes are saved before the jump targets are built and written back
        // afterwards, so the entries end with the test's values whatever building does to them
        // without a model.
        std::vector<int> refPoints;
        for (const ActorJumpTarget& j : entries) refPoints.push_back(j.iAttachRefPtIndex);
        pJumpTargets = QV_NEW ActorJumpTargets(this);
        for (size_t i = 0; i < entries.size(); i++) entries[i].iAttachRefPtIndex = refPoints[i];
        Enter(ACTORSTATE_Idle);
    }
    ~JumpTargetOwner() override {
        delete pJumpTargets;
        // The entries are destroyed before the base destructor runs, so the template must stop
        // pointing at them here.
        tmpl.pJumpTarget = nullptr;
        tmpl.iJumpTargetCount = 0;
    }
    void Place(int i, const QVVector3& p) { pJumpTargets->pInstances[i].mAttachMatrix.SetTranslation(p); }
    std::vector<bool> Reserved() const {
        std::vector<bool> r;
        for (size_t i = 0; i < entries.size(); i++) r.push_back(pJumpTargets->pInstances[i].bReserved);
        return r;
    }
    // Names Actor's handler directly, so queries and reservations get the game's own handling
    // instead of any the test base puts in between.
    void Message(QVMessage* m) override { Actor::Message(m); }
};

// A jump-lock query from `searcher` at the origin facing -z, no answer yet.
MsgFindMoveTargetJumpLock JumpLockQuery(Actor* searcher) {
    // Zeroing leaves pBestTarget and pIgnoreMe null, which is what the tests read as no answer and
    // nobody ignored.
    MsgFindMoveTargetJumpLock q = {};
    q.eType = MSG_FindMoveTargetJumpLock;
    q.pSender = searcher;
    q.vDir = QVVector3(0, 0, -1);
    // The cosine of 30 degrees. A point at (200, 0, -200) lies 45 degrees off the facing
    // direction, cosine 0.707, and so falls outside.
    q.fArcAngle = 0.866025f;
    q.fMaxDist = 3000.0f;
    // A lower weight wins, so the start value is far above any distance used here and the first
    // acceptable point can replace it.
    q.fBestWeight = 10000000.0f;
    q.iTargetType = q.iTargetRefPointIndex = -1;
    return q;
}

TEST(ActorJumpTargets, AGroupIsReservedAndFreedTogetherAndFlaggedEntriesFlip) {
    // Entries 0, 1 and 4 share group 0, but only 4 is flagged. That mix shows whether the flag or
    // the group decides an entry's state.
    JumpTargetOwner owner({JumpEntry(TMT_DriverTarget, 1, 0), JumpEntry(TMT_GunnerTarget, 2, 0),
                           JumpEntry(TMT_PassengerTarget, 3, 1, true), JumpEntry(TMT_StepupTarget, 4, 2),
                           JumpEntry(TMT_PassengerTarget, 5, 0, true)});
    ActorJumpTargets& jt = *owner.pJumpTargets;
    EXPECT_EQ(owner.Reserved(), (std::vector<bool>{false, false, true, false, true})) << "flagged entries start reserved";
    // 0xFFFF means that no ref point is held. The next check is still true, so being on a jump
    // target follows from the reserved entries and not from this id.
    EXPECT_EQ(jt.iRefPointID, 0xFFFF);
    EXPECT_TRUE(owner.ActorOnJumpTarget());

    jt.Reserve(&owner, 1, true);
    EXPECT_EQ(owner.Reserved(), (std::vector<bool>{true, true, false, false, false}))
        << "the group is reserved; the flagged entries, of any group, are freed";
    EXPECT_EQ(jt.iRefPointID, 1);

    jt.Reserve(&owner, 9, false);
    EXPECT_EQ(owner.Reserved(), (std::vector<bool>{true, true, false, false, false})) << "no entry on ref point 9";

    // Freeing through ref point 2 releases ref point 1 as well, since they share a group, and the
    // flagged entries become reserved again.
    jt.Reserve(&owner, 2, false);
    EXPECT_EQ(owner.Reserved(), (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(jt.iRefPointID, 1) << "only freeing the point reserved last clears it";
    // The group is already free by now; naming the remembered ref point is what resets the id.
    jt.Reserve(&owner, 1, false);
    EXPECT_EQ(jt.iRefPointID, 0xFFFF);

    // The same reservation made by message: ref point 4 is alone in group 2, so only entry 3 is
    // taken while both flagged entries are freed.
    MsgJumpTargetReserve reserve(4, true, true);
    owner.Message(&reserve);
    EXPECT_EQ(owner.Reserved(), (std::vector<bool>{false, false, false, true, false}));
    // Frees the flagged entries too, unlike an ordinary release, which would leave them reserved
    // and the actor still counted as on a target.
    jt.FreeAll(&owner);
    EXPECT_FALSE(owner.ActorOnJumpTarget());
}

// The searcher stands at the origin; each row is one target ahead of it.
TEST(ActorJumpTargets, HeightLimitsDependOnTheKindOfTarget) {
    // Positions are in centimetres and the entry limits in metres, so y = 130 is over the 1.2
    // ceiling and 110 is under it. The floor of -2.0 stops the passenger at -300 but not the
    // driver. The row at 470 is refused although the query allows 3000, so the answer applies a
    // shorter reach of its own.
    struct Case {
        const char* what;
        int type;
        QVVector3 at;
        bool offered;
    } cases[] = {
        {"a driver 3 m below", TMT_DriverTarget, {0, -300, -200}, true},
        {"a passenger 3 m below", TMT_PassengerTarget, {0, -300, -200}, false},
        {"a passenger 2.5 m above", TMT_PassengerTarget, {0, 250, -200}, true},
        {"a driver 1.3 m above", TMT_DriverTarget, {0, 130, -200}, false},
        {"a step-up 1.3 m above", TMT_StepupTarget, {0, 130, -200}, false},
        {"a gunner 1.1 m above", TMT_GunnerTarget, {0, 110, -200}, true},
        {"470 away", TMT_DriverTarget, {0, 0, -470}, false},
        {"off to the side", TMT_DriverTarget, {200, 0, -200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new owner and a new query for each row keep one row's reservations and best weight out
        // of the next.
        JumpTargetOwner owner({JumpEntry(c.type, 7)});
        owner.Place(0, c.at);
        StateTestActor searcher(AA_Biped | AA_Jump, {});
        searcher.Enter(ACTORSTATE_Idle);
        MsgFindMoveTargetJumpLock q = JumpLockQuery(&searcher);
        owner.Message(&q);
        EXPECT_EQ(q.pBestTarget, c.offered ? &owner : nullptr);
        // The type and ref point are checked only for an offer; otherwise the query keeps the -1
        // it began with.
        if (c.offered) {
            EXPECT_EQ(q.iTargetType, c.type);
            EXPECT_EQ(q.iTargetRefPointIndex, 7);
            EXPECT_FLOAT_EQ(q.vTargetPos.y, c.at.y);
        }
    }
}

TEST(ActorJumpTargets, ADriverOutranksAStepUpWhateverTheDistance) {
    JumpTargetOwner owner({JumpEntry(TMT_StepupTarget, 1), JumpEntry(TMT_DriverTarget, 2)});
    StateTestActor searcher(AA_Biped | AA_Jump, {});
    searcher.Enter(ACTORSTATE_Idle);
    owner.Place(0, QVVector3(0, 0, -100));
    owner.Place(1, QVVector3(0, 0, -300));
    MsgFindMoveTargetJumpLock q = JumpLockQuery(&searcher);
    owner.Message(&q);
    EXPECT_EQ(q.iTargetType, TMT_DriverTarget) << "the farther driver replaced the nearer step-up";
    // The weight is the driver's distance. It is worse than the step-up's 100, so the kind of
    // target was compared ahead of the weight.
    EXPECT_FLOAT_EQ(q.fBestWeight, 300.0f);

    // The reverse order: a step-up never replaces a driver.
    JumpTargetOwner reversed({JumpEntry(TMT_DriverTarget, 2), JumpEntry(TMT_StepupTarget, 1)});
    reversed.Place(0, QVVector3(0, 0, -300));
    reversed.Place(1, QVVector3(0, 0, -100));
    MsgFindMoveTargetJumpLock r = JumpLockQuery(&searcher);
    reversed.Message(&r);
    EXPECT_EQ(r.iTargetType, TMT_DriverTarget);
}

TEST(ActorJumpTargets, AnActorOffersItsOwnPointsOnlyThroughALinkCheckOverride) {
    // The entries are in different groups, 0 and 1, so reserving ref point 1 below leaves ref
    // point 2 free to answer.
    std::vector<ActorJumpTarget> entries = {JumpEntry(TMT_DriverTarget, 1), JumpEntry(TMT_StepupTarget, 2, 1)};
    JumpTargetOwner owner(entries);
    owner.Place(0, QVVector3(0, 0, -100));
    owner.Place(1, QVVector3(0, 0, -200));
    // The owner is its own searcher here, and both points are free and within reach, yet neither
    // is offered.
    MsgFindMoveTargetJumpLock own = JumpLockQuery(&owner);
    owner.Message(&own);
    EXPECT_EQ(own.pBestTarget, nullptr);

    // The template points at this vector, so the change reaches the jump targets that are already
    // built.
    owner.entries[0].bDisableTargetLinkCheck = true;
    owner.pJumpTargets->Reserve(&owner, 1, true);
    own = JumpLockQuery(&owner);
    owner.Message(&own);
    EXPECT_EQ(own.pBestTarget, &owner) << "the reserved point allows it";
    EXPECT_EQ(own.iTargetRefPointIndex, 2) << "only the free point answers";

    StateTestActor searcher(AA_Biped, {});
    searcher.Enter(ACTORSTATE_Idle);
    MsgFindMoveTargetJumpLock ignored = JumpLockQuery(&searcher);
    // Ref point 2 is still free, but a query whose pIgnoreMe names the owner gets no answer from
    // it.
    ignored.pIgnoreMe = &owner;
    owner.Message(&ignored);
    EXPECT_EQ(ignored.pBestTarget, nullptr);
}

TEST(ActorJumpTargets, TheSidePositionWritesTheQuadrantOnlyWhenAsked) {
    JumpTargetOwner owner({JumpEntry(TMT_DriverTarget, -1)});
    owner.m.SetTranslation(QVVector3(10, 0, 20));
    // A null quadrant pointer is accepted. With ref point -1 the result has the owner's own x and
    // z, 10 and 20.
    const QVVector3 p = owner.GetSideTargetPos(QVVector3(10, 0, -500), -1, nullptr);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    // Starts at -1 so that a result of 0 can only come from a write.
    int quadrant = -1;
    owner.GetSideTargetPos(QVVector3(10, 0, -500), -1, &quadrant);
    EXPECT_EQ(quadrant, 0) << "a point facing away from the jumper is mirrored";
}

}  // namespace
