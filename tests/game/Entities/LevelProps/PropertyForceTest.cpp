// The force prop component, on a state-test actor standing in for the prop's
// entity (no model, no body): its record, the search, the throw with its
// homing, the flight along the path and the release.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/Property_Force.h"
#include "game/Properties/PropertyReflect.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestJumpSplines.h"

namespace {

struct Thing : public StateTestActor {
    Thing() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) { Enter(ACTORSTATE_Idle); }
    void Message(QVMessage*) override {}
    // A prop without a model is placed through its matrix.
    void TeleportTransform(const Matrix& to) override { m = to; }
    using Actor::TeleportTransform;
    void Place(float x, float z) { m.SetTranslation(QVVector3(x, 0.0f, z)); }
};

// A throwable prop at the origin with its component set up.
struct Prop {
    Thing entity;
    PropertyReflect_Force record;
    Property_Force force;
    Prop() {
        record.Init();
        entity.gameEntityFlags = GEFLAG_ForcePushedTarget | GEFLAG_DynamicCollision;
        force.pReflect = &record;
        force.pEntity = &entity;
        force.entityStateBit = 1;
        force.Init();
    }
};

}  // namespace

TEST(PropertyForce, TheRecordReadsItsKeysAndIsMadeByItsRow) {
    const ClassCreatorReflect* row = PropertyReflectClassCreateTable;
    while (row->pName && strcmp(row->pName, "PropertyReflect_Force") != 0) row++;
    ASSERT_NE(row->pCreatorFn, nullptr);
    EntityReflect* made = row->pCreatorFn();
    PropertyReflect_Force* r = dynamic_cast<PropertyReflect_Force*>(made);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, PRT_PropertyReflect_Force);
    TestIni ini("[P]\nfThrowForce = 350\nbUseRayTest = 1\nfRange = 0\n");
    r->Init();
    for (QVIniLine* l = ini.ini.GetSubLine(ini.ini.GetFirstLine()); l; l = ini.ini.GetNextLine(l)) r->LoadLine(l);
    EXPECT_FLOAT_EQ(r->fThrowForce, 350.0f);
    EXPECT_EQ(r->bUseRayTest, 1);
    EXPECT_FLOAT_EQ(r->fMinimumSpeedForWorldDamage, -1.0f);
    EXPECT_FLOAT_EQ(r->fPullSpeed, 2500.0f);
    EXPECT_EQ(r->bRotateOnRefPoint, 1);
    r->Deinit();
    delete made;

    Property_Force f;
    ASSERT_TRUE(f.CreateReflect());
    EXPECT_EQ(f.pReflect->type, PRT_PropertyReflect_Force);
    f.pReflect->Init();
    f.Init();
    EXPECT_FLOAT_EQ(f.fRange, 20.0f) << "a range of 0 becomes 20";
    EXPECT_TRUE(f.bEnableForceProp && f.bHitSurface && f.bPropReleased);
    delete f.pReflect;
}

TEST(PropertyForce, AThrownPropFliesHalfItsPathAndIsReleased) {
    // At fThrowForce 200 on a path 1000 long: half the path takes 2.5 s.
    Prop p;
    p.force.eStatus = ForcePropStatus_Thrown;
    QVVector3 start, dir(0, 0, -1), end(0, 0, -1000);
    p.force.CreateSpline(start, dir, &end);
    ASSERT_NEAR(p.force.m_spline.maxDistance, 1000.0f, 1.0f);
    int frames = 0;
    while (p.force.eStatus == ForcePropStatus_Thrown && frames < 1000) {
        p.force.Update();
        frames++;
    }
    EXPECT_NEAR(frames * gUpdateTimeDelta, 2.5f, 1.01f * gUpdateTimeDelta);
    EXPECT_TRUE(p.force.bPropReleased);
    EXPECT_LT(p.entity.GetPos().z, -400.0f) << "placed along the path while it flew";
}

// A flight takes the shape of the "ForceProp" jump spline (200 up a third of
// the way along its 608), scaled by the throw's distance over the spline's
// length; a throw past that length rises only a tenth of the rest. Without an
// end the flight is the spline's own length.
TEST(PropertyForce, AFlightTakesTheSplinesShapeScaledByItsDistance) {
    TestIni splines(TestJumpSplinesText({{"ForceProp", "0.5", {}, {"0 0 0", "0 200 -300", "0 100 -600"}}}));
    JumpSplineManager manager;
    manager.LoadFromIni(&splines.ini);
    const float length = std::sqrt(100.0f * 100.0f + 600.0f * 600.0f);
    const struct {
        float share;  // of the spline's length; 0: no end
        float rise, along;
    } cases[] = {{0.5f, 100.0f, 150.0f}, {1.0f, 200.0f, 300.0f}, {3.0f, 240.0f, 900.0f}, {0.0f, 200.0f, 300.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        Prop p;
        ASSERT_NEAR(p.force.m_fSplineLength, length, 0.01f);
        QVVector3 start(0, 0, 0), dir(0, 0, -1), end(0, 0, -length * c.share);
        p.force.CreateSpline(start, dir, c.share > 0.0f ? &end : nullptr);
        ASSERT_EQ(p.force.m_spline.nodeIndex, 3);
        const QVVector3 mid = p.force.m_spline.list[1].pos;
        EXPECT_NEAR(mid.y, c.rise, 0.01f);
        EXPECT_NEAR(mid.z, -c.along, 0.01f);
        EXPECT_NEAR(mid.x, 0.0f, 0.01f);
        EXPECT_NEAR(p.force.m_spline.list[2].pos.z, c.share > 0.0f ? end.z : -length, 0.01f);
        p.force.Deinit();
    }
}

TEST(PropertyForce, ThrowsHomeOnAnUnlockedTargetAndWaitForATouchAfterTheRelease) {
    Thing thrower, target;
    ActorTargetting targetting(0);
    thrower.pTargetting = &targetting;
    thrower.Place(0.0f, 200.0f);
    target.Place(0.0f, -800.0f);
    target.tmpl.bForcePropTarget = 1;
    targetting.targetDataAttack.hCurrentForceTarget = &target;

    Prop first, second;  // the target's chest (it has no model) is the origin: the props stand off it
    first.entity.Place(0.0f, -100.0f);
    second.entity.Place(0.0f, -100.0f);
    MsgForceApplied push(&thrower);
    first.force.Message(&push);
    ASSERT_EQ(first.force.eStatus, ForcePropStatus_Thrown);
    EXPECT_EQ(first.force.m_hSoftLockActorTarget.pActor, &target);
    EXPECT_TRUE(target.m_bForcePropSoftLockTarget);
    EXPECT_FALSE(first.force.bHitSurface);
    second.force.Message(&push);
    EXPECT_EQ(second.force.eStatus, ForcePropStatus_Thrown);
    EXPECT_FALSE(second.force.m_hSoftLockActorTarget.IsValid()) << "the target is taken: an unpowered throw flies on";
    EXPECT_EQ(target.m_iTotalForcePropsSoftLockingThisActor, 1);

    first.force.ReleaseProp(false, nullptr);
    EXPECT_FALSE(target.m_bForcePropSoftLockTarget);
    EXPECT_EQ(target.m_iTotalForcePropsSoftLockingThisActor, 0);
    first.force.Message(&push);
    EXPECT_EQ(first.force.eStatus, ForcePropStatus_Ready) << "not pushed again before it touched something";
    QVCollisionResult touch;
    touch.Init();
    first.force.OnStartContact(touch);
    first.force.Message(&push);
    EXPECT_EQ(first.force.eStatus, ForcePropStatus_Thrown);
}

TEST(PropertyForce, APropThatCannotFlyPulsesTheForce) {
    Thing user;
    Prop p;
    p.entity.gameEntityFlags = GEFLAG_ForcePushedTarget;  // not dynamic
    MsgForceApplied push(&user);
    p.force.Message(&push);
    EXPECT_EQ(p.force.eStatus, ForcePropStatus_Ready);
    EXPECT_EQ(user.sm.iState, ACTORSTATE_ForceUsing);
    EXPECT_TRUE(user.m_ForceSystem_bForcePulse);
}

TEST(PropertyForce, TheSearchKeepsTheNearestAndListsTheRest) {
    Thing searcher;
    Prop near, far, behind;
    near.entity.Place(0.0f, -100.0f);
    far.entity.Place(0.0f, -300.0f);
    behind.entity.Place(0.0f, 300.0f);
    MsgFindForceTarget find = {};
    find.eType = MSG_FindForceTarget;
    find.pSender = &searcher;
    find.vDir = QVVector3(0, 0, -1);
    find.fArcAngle = 0.5f;
    find.fMaxDist = 1000.0f;
    find.fBestWeight = 1e9f;
    for (Prop* p : {&far, &near, &behind}) p->force.Message(&find);
    EXPECT_EQ(find.pBestTarget, &near.entity);
    EXPECT_FLOAT_EQ(find.fBestWeight, 100.0f);
    ASSERT_EQ(searcher.m_iTotalForcePropTargets, 1) << "the displaced far prop; the one behind is out of the cone";
    EXPECT_EQ(searcher.m_ForcePropTargetList[0].pEntity, &far.entity);
}
