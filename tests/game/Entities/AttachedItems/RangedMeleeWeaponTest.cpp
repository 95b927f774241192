// The weapon on a rope: its record and class row, the head thrown at a
// speed past its target, held and pulled back, sticking to the first thing
// it meets (and riding on a struck entity), and nothing at all while the
// weapon's damage is off.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "../Actors/ActorBodiesFixture.h"
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"

namespace {

const char* const kRopeTypes = R"([Harpoon]
attachedType = "AIT_MeleeWeapon"
bHasModel = 0
attackDistance = 900
numSections = 12
[Grapple]
attachedType = "AIT_MeleeWeapon"
bHasModel = 0
bStopOnCollision = 1
[Crate]
)";

constexpr float kRopeDt = 1.0f / 64.0f;

class RangedMeleeWeaponTest : public ActorBodiesFixture {
protected:
    void SetUp() override {
        SetUpWith(kRopeTypes, kRopeDt);
    }
    // The rope's length now: its links' rest length times the links.
    static float RopeLength(const Rope& r) { return std::sqrt(r.LinkAt(0)->fMaxLengthSq) * (float)r.numLinks; }
    RangedMeleeWeapon* Weapon(const char* type = "Harpoon") {
        RangedMeleeWeapon* w = Entity<RangedMeleeWeapon>(Descriptor<RangedMeleeWeaponDescriptor, RangedMeleeWeapon>(type));
        w->TeleportTransform(Matrix::identity);
        return w;
    }
    static void Frames(RangedMeleeWeapon* w, int n) {
        for (int i = 0; i < n; i++) w->Update();
    }
    static void On(RangedMeleeWeapon* w, bool on) { w->SetDamageEnabled(on, 1.0f, 0, 0, nullptr); }
};

TEST_F(RangedMeleeWeaponTest, TheRecordTheRopeAndTheClassRow) {
    RangedMeleeWeapon* w = Weapon();
    const RangedMeleeWeaponTemplateReflect* t = w->GetRangedTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numRopeSides, 5);
    EXPECT_EQ(t->numItterations, 3);
    EXPECT_EQ(t->ropeRadius, 25.0f);
    EXPECT_EQ(t->gravity, 980.0f);
    EXPECT_EQ(t->damageRadius, 100.0f);
    EXPECT_EQ(t->bStopOnCollision, 0);
    EXPECT_EQ(t->attackDistance, 900.0f) << "the melee weapon's keys follow";
    // The rope spans the melee weapon's reach in "numSections" links, both ends pinned.
    EXPECT_EQ(w->rope.rope.iFlags, 3);
    ASSERT_EQ(w->rope.rope.numLinks, 12);
    EXPECT_NEAR(RopeLength(w->rope.rope), 900.0f, 1e-3f);
    EXPECT_EQ(w->rope.rope.pSourcePos, &w->rope.startPos);
    EXPECT_EQ(w->rope.rope.pTargetPos, &w->rope.endPos);

    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_RangedMeleeWeapon") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<RangedMeleeWeaponDescriptor*>(made), nullptr);
    QVHeapObject::operator delete(made);
}

TEST_F(RangedMeleeWeaponTest, ThrownHeldAndPulledBack) {
    RangedMeleeWeapon* w = Weapon();
    // The target lies 200 away; at 1000 a second the head passes it.
    w->SetTarget(QVVector3(0, 0, -200), 1000.0f);
    On(w, true);
    Frames(w, 32);
    EXPECT_NEAR(w->rope.endPos.z, -500.0f, 1e-3f) << "0.5 s";
    EXPECT_EQ(w->rope.endPos.x, 0.0f);
    EXPECT_NEAR(RopeLength(w->rope.rope), 500.0f, 1e-2f);
    EXPECT_EQ(w->rope.scale, 1.0f);
    // Held where it is, then pulled back along the line to the target.
    w->HoldTarget(nullptr);
    Frames(w, 8);
    EXPECT_NEAR(w->rope.endPos.z, -500.0f, 1e-3f);
    EXPECT_NEAR(RopeLength(w->rope.rope), 500.0f, 1e-2f);
    const QVVector3 at(0, 0, -300);
    w->HoldTarget(&at);
    w->Update();
    EXPECT_NEAR(w->rope.endPos.z, -300.0f, 1e-3f);
    w->Retract(400.0f);
    Frames(w, 16);
    EXPECT_NEAR(w->rope.endPos.z, -(200.0f - 100.0f), 1e-3f) << "from the target's distance, 400 a second";
    Frames(w, 32);
    EXPECT_NEAR(w->rope.endPos.z, 100.0f, 1e-3f) << "nothing stops it at the hand";
}

TEST_F(RangedMeleeWeaponTest, WithDamageOffNothingMovesOrShows) {
    for (int state : {RTS_Thrown, RTS_Held}) {
        SCOPED_TRACE(state);
        RangedMeleeWeapon* w = Weapon();
        w->SetTarget(QVVector3(0, 0, -1000), 1000.0f);
        On(w, true);
        Frames(w, 16);
        if (state == RTS_Held) w->HoldTarget(nullptr);
        On(w, false);
        Matrix moved = Matrix::identity;
        moved.SetTranslation(QVVector3(50, 0, 0));
        w->TeleportTransform(moved);
        w->Update();
        EXPECT_NEAR(RopeLength(w->rope.rope), 0.1f, 1e-6f);
        EXPECT_EQ(w->rope.scale, 0.0f);
        EXPECT_EQ(w->rope.timer, 0.0f);
        if (state == RTS_Thrown) EXPECT_EQ(w->rope.endPos.x, 50.0f) << "the head follows the hand";
        else EXPECT_NEAR(w->rope.endPos.z, -250.0f, 1e-3f) << "the head stays";
        w->Draw();
        EXPECT_EQ(w->rope.rope.tube.index, 0) << "not drawn at all";
    }
}

TEST_F(RangedMeleeWeaponTest, AStickingHeadStopsAtTheFirstThingAndRidesOnIt) {
    // A harpoon without the key passes through walls.
    Body(nullptr, QVVector3(0, 0, -300), QVCM_Static);
    RangedMeleeWeapon* through = Weapon();
    through->SetTarget(QVVector3(0, 0, -1000), 1000.0f);
    On(through, true);
    Frames(through, 32);
    EXPECT_EQ(through->m_state, RTS_Thrown);
    EXPECT_NEAR(through->rope.endPos.z, -500.0f, 1e-3f);

    // A grapple sticks to the wall where this frame put the head.
    RangedMeleeWeapon* w = Weapon("Grapple");
    w->SetTarget(QVVector3(0, 0, -1000), 1000.0f);
    On(w, true);
    int frames = 0;
    while (w->m_state == RTS_Thrown && frames < 64) {
        w->Update();
        frames++;
    }
    ASSERT_EQ(w->m_state, RTS_Held);
    EXPECT_FALSE(w->m_prop.IsValid()) << "the world";
    const float stuck = w->rope.endPos.z;
    EXPECT_LE(stuck, -250.0f);
    Frames(w, 16);
    EXPECT_EQ(w->rope.endPos.z, stuck);

    // Struck on an entity, it rides on the entity as it moves.
    ClearBodies();
    GameEntity* crate = Entity<GameEntity>(Type<GameEntity>("Crate"));
    Matrix m = Matrix::identity;
    m.SetTranslation(QVVector3(0, 0, -300));
    *crate->pLocalToWorld = m;
    Body(crate, QVVector3(0, 0, -300), QVCM_Dynamic);
    RangedMeleeWeapon* g = Weapon("Grapple");
    g->SetTarget(QVVector3(0, 0, -1000), 1000.0f);
    On(g, true);
    for (int i = 0; i < 64 && g->m_state == RTS_Thrown; i++) g->Update();
    ASSERT_EQ(g->m_state, RTS_Held);
    ASSERT_TRUE(g->m_prop.IsValid());
    EXPECT_EQ(g->m_prop.pEntity, crate);
    const QVVector3 offset = g->m_localHitPos;
    m.SetTranslation(QVVector3(200, 0, -300));
    *crate->pLocalToWorld = m;
    g->Update();
    EXPECT_NEAR(g->rope.endPos.x, 200.0f + offset.x, 1e-3f);
    EXPECT_NEAR(g->rope.endPos.z, -300.0f + offset.z, 1e-3f);
}

TEST_F(RangedMeleeWeaponTest, EnablingBringsTheHeadToTheHand) {
    RangedMeleeWeapon* w = Weapon();
    w->SetTarget(QVVector3(0, 0, -1000), 1000.0f);
    On(w, true);
    Frames(w, 16);
    w->HoldTarget(nullptr);
    w->Disable();
    Matrix moved = Matrix::identity;
    moved.SetTranslation(QVVector3(0, 10, 0));
    w->TeleportTransform(moved);
    const Rope& r = w->rope.rope;
    const QVVector3 before = r.PointFromStart(r.numLinks)->vPos;
    const QVVector3 beforeOld = r.PointFromStart(r.numLinks)->vOldPos;
    const QVVector3 moved_by = QVVector3(0, 10, 0) - w->rope.endPos;
    w->Enable();
    EXPECT_EQ(w->rope.endPos.y, 10.0f);
    EXPECT_EQ(w->rope.endPos.z, 0.0f);
    // The rope moved with its head, keeping its motion.
    const QVVector3 after = r.PointFromStart(r.numLinks)->vPos;
    EXPECT_NEAR(after.z - before.z, moved_by.z, 1e-3f);
    EXPECT_NEAR(after.y - before.y, moved_by.y, 1e-3f);
    EXPECT_NEAR(r.PointFromStart(r.numLinks)->vOldPos.z - beforeOld.z, moved_by.z, 1e-3f);
}

}  // namespace
