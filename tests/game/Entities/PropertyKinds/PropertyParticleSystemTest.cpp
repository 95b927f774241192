// The particle components over a particle entity built by hand: one envelope
// system and one emitter of rate 1, so that a burst of N makes N particles.
#include <gtest/gtest.h>

#include "game/Effects/VISFXParticleSystem.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZParticleEmitter.h"
#include "gameplay/TZParticleSystem.h"
#include "qv/core/FrameGlobals.h"
#include "support/RefPointModel.h"

namespace {

// Holds a particle system, its emitter, the update instance and the entity as plain members tied
// together by raw pointers. A test lends the entity to a component, drives that component by
// message or direct call, and reads the outcome back from emitter.bActive and from the particles
// alive in sys. The component must get its Deinit inside the test, while these members are still
// linked, because TearDown takes the links apart.
class ParticleComponent : public ::testing::Test {
protected:
    TZEnvParticleSystemDescriptor desc;
    TZEnvParticleSystem sys;
    TZParticleEmitter emitter;
    CQVEmitter link;
    CQVParticleUpdateInstance ui;
    CQVParticleSystem entity;
    GameEntity owner;
    Matrix ownerMatrix = Matrix::identity;

    void SetUp() override {
        QVParticleSystem_InitModule(240);
        desc.Init();
        desc.LoadDone();
        sys.pDescriptor = &desc;
        sys.Init();
        sys.bLive = true;
        emitter.Init();
        emitter.rate = 1.0f;
        // With both ends of the velocity range at zero a particle gets no speed of its own, so its
        // position can be compared with the place of the burst.
        emitter.minVel = emitter.maxVel = 0.0f;
        emitter.LoadDone();
        emitter.pSys = &sys;
        ui.Init();
        ui.pTZParticleSystem = &sys;
        ui.pCQVParticleSystem = &entity;
        link.Init();
        link.pTZEmitter = &emitter;
        ui.AddEmitter(&link, false);
        entity.pUpdateInstance = &ui;
        owner.pLocalToWorld = &ownerMatrix;
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        // Particles go first, while their system and the module are still up, and the link leaves
        // ui before ui is closed.
        sys.DestroyAllParticles();
        ui.RemoveEmitter(&link);
        ui.Deinit();
        entity.pUpdateInstance = nullptr;
        // ownerMatrix is declared after owner and so is destroyed before it; without this, owner
        // would end its life holding a dangling pointer. pModel may likewise point into a model
        // local to the test that just ended.
        owner.pLocalToWorld = nullptr;
        owner.pModel = nullptr;
        QVParticleSystem_DeinitModule();
    }
    // The component on the hand-made entity, as Init leaves it (Init itself
    // makes the entity through the scene manager), then resolved.
    void Start(Property_ParticleSystem& p, PropertyReflect_ParticleSystem& r) {
        // The component keeps a pointer to the caller's record, so the record has to outlive it.
        p.pReflect = &r;
        p.pEntity = &owner;
        p.pParticleSystem = &entity;
        p.Resolve();
    }
    std::vector<QVVector3> Positions() {
        std::vector<QVVector3> out;
        QVBaseParticleSystem::ParticleRec rec;
        // rec is the cursor of the walk: the first call fills it and the next ones advance it
        // until null. The positions are the stored ones, before the draw matrix is applied.
        for (QVParticle* q = sys.GetFirstParticle(&rec); q; q = sys.GetNextParticle(&rec))
            out.push_back(QVParticle_GetPos(q));
        return out;
    }
    static void Send(Property& p, int id) {
        QVMessage m{};
        m.eType = id;
        p.Message(&m);
    }
};

TEST_F(ParticleComponent, AnEffectStartedDarkWaitsForItsOnAndStaysDarkOnceItsLastParticleDies) {
    PropertyReflect_ParticleSystem r;
    // The record's start switch is what separates the two halves of this test: with 0, Resolve
    // leaves both bOn and the emitter off.
    r.bInitEnabled = 0;
    Property_ParticleSystem p;
    Start(p, r);
    EXPECT_FALSE(p.bOn);
    EXPECT_FALSE(emitter.bActive) << "emitters off after Resolve";
    p.Enable();
    EXPECT_FALSE(emitter.bActive) << "the entity's Enable does not start it";
    Send(p, MSG_On);
    EXPECT_TRUE(p.bOn);
    EXPECT_TRUE(emitter.bActive);
    // Gives the system three living particles, so that the Update after the Off still finds some
    // and keeps bOn set.
    p.Burst(3, nullptr, nullptr);
    Send(p, MSG_Off);
    EXPECT_FALSE(emitter.bActive);
    p.Update();
    EXPECT_TRUE(p.bOn) << "particles still alive";
    // The emitter is off both before and after this; what lets the second Update clear bOn is that
    // the particles are gone.
    Send(p, MSG_Reset);
    p.Update();
    EXPECT_FALSE(p.bOn);
    p.Enable();
    EXPECT_FALSE(emitter.bActive) << "no restart once dark";
    p.Deinit();

    // Started on, the entity's Enable starts it again after an Off.
    PropertyReflect_ParticleSystem on;
    // q takes over the entity p has just given up, so the emitter state p left behind would carry
    // over if the flags were not set again.
    Property_ParticleSystem q;
    ui.SetFlags(3);  // as a fresh update instance has them
    Start(q, on);
    EXPECT_TRUE(q.bOn);
    EXPECT_TRUE(emitter.bActive);
    q.Off();
    q.Enable();
    EXPECT_TRUE(emitter.bActive);
    q.Disable();
    EXPECT_FALSE(emitter.bActive);
    q.Deinit();
}

TEST_F(ParticleComponent, EmittersOfAnIdStartOffAndAnswerOnlyTheirId) {
    PropertyReflect_ParticleSystem r;
    r.iEmitterID = 2;
    Property_ParticleSystem p;
    Start(p, r);
    EXPECT_FALSE(emitter.bActive);
    // Asked for id 1 against the record's 2, the component leaves its emitter alone; the matching
    // id below switches it on.
    p.EnableEmitters(true, 1);
    EXPECT_FALSE(emitter.bActive);
    p.EnableEmitters(true, 2);
    EXPECT_TRUE(emitter.bActive);
    p.Deinit();
}

TEST_F(ParticleComponent, ABurstMessageEmitsAtTheEntityInWorldAxes) {
    // Moves the owner off the origin before the burst, so that particles made at the origin by
    // mistake would be 5 units out.
    ownerMatrix.SetTranslation(QVVector3(5, 0, 0));
    PropertyReflect_ParticleSystem r;
    Property_ParticleSystem p;
    Start(p, r);
    MsgInt burst(MSG_Burst, 10);
    p.Message(&burst);
    const std::vector<QVVector3> at = Positions();
    ASSERT_EQ(at.size(), 10u) << "10 x the rate per emitter";
    for (const QVVector3& v : at) EXPECT_NEAR((v - QVVector3(5, 0, 0)).Magnitude(), 0.0f, 1e-3f);
    p.Update();
    // The stored positions already contain the owner's 5, so the draw matrix has to stay at the
    // origin; a translation of 5 here would show them at 10.
    EXPECT_EQ(p.pParticleDrawInstance->localToWorld.Translation3(), QVVector3(0, 0, 0, 1));
    // A burst for another system's instance does nothing.
    EXPECT_FALSE(p.Burst(1, "NotThisOne", nullptr));
    EXPECT_EQ(Positions().size(), 10u);
    p.Deinit();
}

// Each particle where it shows: its place through the draw matrix.
QVVector3 Shown(const QVVector3& v, const Matrix& m) { return v + m.Translation3(); }

TEST_F(ParticleComponent, AReferenceEffectBurstAtAPlaceStaysThereAndShowsItOnce) {
    ownerMatrix.SetTranslation(QVVector3(5, 0, 0));
    PropertyReflect_ParticleSystemRef r;
    Property_ParticleSystemRef p;
    p.pReflect = &r;
    p.pEntity = &owner;
    // Init runs before the entity is lent, and Resolve after it, so that Resolve finds the
    // hand-made system.
    p.Init();  // no name: makes no entity
    p.pParticleSystem = &entity;
    p.Resolve();
    MsgInt burst(MSG_Burst, 4);
    p.Message(&burst);
    // Moves the owner away after the burst. A draw matrix that followed it would carry 50 instead
    // of keeping the effect at 5.
    ownerMatrix.SetTranslation(QVVector3(50, 0, 0));
    p.Update();
    const Matrix& draw = p.pParticleDrawInstance->localToWorld;
    EXPECT_EQ(p.vManualPos, QVVector3(5, 0, 0));
    ASSERT_EQ(Positions().size(), 4u);
    for (const QVVector3& v : Positions()) {
        // Stored place plus draw translation must come to 5: if both held the burst's place the
        // sum would be 10, and if neither did, 0.
        const QVVector3 shown = Shown(v, draw);
        EXPECT_NEAR(shown.x, 5.0f, 1e-3f) << "at the burst's place, not twice it";
        EXPECT_NEAR(shown.y, 0.0f, 1e-3f);
    }
    p.Deinit();
}

TEST_F(ParticleComponent, AReferenceEffectFollowsItsPointOrTheModel) {
    // The point sits 30 above the model's origin and the model stands at x = 100, so following the
    // point gives (100, 30, 0) and falling back to the model gives (100, 0, 0).
    RefPointModel model{{{"R_Exhaust", QVVector3(0, 30, 0)}}};
    model.MoveTo(QVVector3(100, 0, 0));
    owner.pModel = model.Model();
    // The first name differs from the model's in case and must still match as index 0; the second
    // is absent and must give -1.
    for (const char* point : {"r_exhaust", "R_Missing"}) {
        SCOPED_TRACE(point);
        PropertyReflect_ParticleSystemRef r;
        r.pRefPointName = point;
        Property_ParticleSystemRef p;
        p.pReflect = &r;
        p.pEntity = &owner;
        p.Init();
        p.pParticleSystem = &entity;
        p.Resolve();
        p.Update();
        // The third letter tells the two names apart: 'e' in "r_exhaust", 'M' in "R_Missing".
        const bool found = point[2] == 'e';
        EXPECT_EQ(p.iRefPointIndex, found ? 0 : -1);
        EXPECT_EQ(p.pParticleDrawInstance->localToWorld.Translation3(), QVVector3(100, found ? 30 : 0, 0, 1));
        p.SetGroupScale(QVVector3(2, 2, 2));
        // The scale is looked for in the draw matrix after another Update, which rebuilds it.
        p.Update();
        EXPECT_FLOAT_EQ(p.pParticleDrawInstance->localToWorld.m[0][0], 2.0f);
        r.pRefPointName = nullptr;  // the record's copy is the test's
        p.Deinit();
    }
}

TEST_F(ParticleComponent, WithoutASystemEverythingDoesNothing) {
    PropertyReflect_ParticleSystem r;
    Property_ParticleSystem p;
    p.pReflect = &r;
    p.pEntity = &owner;
    // pParticleSystem is left unset here, so Resolve has nothing to draw and the calls below must
    // get by without a draw instance.
    p.Resolve();
    p.Update();
    p.Draw();
    p.SetColor(QVVector4(1, 0, 0, 1));
    Send(p, MSG_On);
    EXPECT_FALSE(p.Burst(5, nullptr, nullptr));
    EXPECT_EQ(p.pParticleDrawInstance, nullptr);
    p.Deinit();
}

}  // namespace
