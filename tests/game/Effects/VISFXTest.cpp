// The effect database, the effect manager's playing of effects and its fog,
// the particle systems and emitters of the gameplay layer, shockwaves,
// decals and pooled systems; and the database records the manager refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Props/Lights/GameLightManager.h"
#include "game/Reflection/VISFXReflect.h"
#include "gameplay/TZParticleEmitter.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "support/game/VISFXFixture.h"

namespace {

// Builds the text of one effect record. The entries go in as they are, so each must bring its own
// line break. An empty desc leaves the effectDesc block out altogether, which is how a test gets
// an effect with nothing but default modes.
std::string EffectLine(const char* cls, const char* name, const std::string& entries, const std::string& desc = "") {
    return std::string("VISFXEffectType\n{\n pClassName = ") + cls + "\n pEffectName = " + name + "\n" + entries +
           (desc.empty() ? "" : " effectDesc\n {\n" + desc + " }\n") + "}\n";
}

// The manager is declared before the helper, so the helper, which is handed the manager by Start,
// is destroyed first.
class VISFXTest : public ::testing::Test {
protected:
    VISFXManager fx;
    VISFXFixture effects;
    // Stop must bear being called here a second time, and without a Start: some tests stop the
    // effects themselves, and the damaged database test never starts them. The frame time is a
    // global, so it is put back for the tests that follow.
    void TearDown() override {
        effects.Stop();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    // Steps the manager n times; the time that passes is n * dt, so 30 frames of 1/60 s are 0.5 s.
    // The frame time stays set afterwards.
    void Frames(int n, float dt) {
        gUpdateTimeDelta = dt;
        for (int i = 0; i < n; i++) fx.Update();
    }
};

TEST_F(VISFXTest, TheDatabaseReadsItsFourShapes) {
    // Single records and list blocks are mixed on purpose, with spark and particle records between
    // them. Effects A, C and E come under the record's own key, B and D under the list's key, and
    // the ids must still follow the order of the text.
    effects.Start(fx,
                  "bladeSparkData\n{\n damagedColour = 0 0 1 1\n defaultColour = 0 1 0 1\n}\n" +
                      EffectLine("EffectType", "A", "") + "pParticleTypes\n{\n pName = P0\n}\n" +
                      "pEffectTypes\n{\n pClassName = EffectType\n pEffectName = B\n}\n" + EffectLine("EffectType", "C", "") +
                      "bladeSparkData\n{\n blockedColour = 0.5 0.5 0.5 1\n}\n" + "VISFXParticleType\n{\n pName = P1\n}\n" +
                      "pEffectTypes\n{\n pClassName = EffectType\n pEffectName = D\n}\n" + EffectLine("EffectType", "E", "") +
                      "DecalDescriptor\n{\n pMatName = Mark\n vScale = 2 3 4\n}\n");
    const VISFXReflectionData* d = fx.pVISFXReflect;
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->iEffectTypesCount, 5) << "both keys of the list, in file order";
    const char* names[] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; i++) {
        EXPECT_STREQ(d->pEffectTypes[i].pEffectName, names[i]);
        EXPECT_EQ(fx.ResolveEffectID(names[i]), i);
    }
    EXPECT_EQ(fx.ResolveEffectID("c"), 2) << "names ignore case";
    EXPECT_EQ(fx.ResolveEffectID("Z"), -1);
    EXPECT_EQ(fx.ResolveEffectID(nullptr), -1);
    // P0 comes from the list's key and P1 from the record's own key; both go into one array, so P1
    // gets index 1.
    EXPECT_EQ(fx.ResolveVISFXParticleSystemID("P1"), 1);
    // The second spark record replaced the first whole: its other colours are the defaults.
    EXPECT_EQ(fx.GetBladeSparkColour(4)->x, 0.5f);
    // The first record gave this colour as 0 0 1 1, whose y is 0. Reading 0.5 shows that nothing
    // of that record was merged into the second.
    EXPECT_EQ(fx.GetBladeSparkColour(5)->y, 0.5f) << "the damaged colour's default (1, 0.5, 0, 1)";
    for (unsigned k : {0u, 1u, 2u, 3u, 6u}) {
        EXPECT_EQ(fx.GetBladeSparkColour(k)->y, 1.0f) << k;
        EXPECT_EQ(fx.GetBladeSparkColour(k)->z, 0.0f) << "the default colour's default (1, 1, 0, 1)";
    }
    ASSERT_EQ(d->iDecalDescriptorCount, 1);
    EXPECT_EQ(d->pDecalDescriptors[0].vScale, QVVector3(2, 3, 4));
    // The text gives three numbers; the fourth component is filled with 1.
    EXPECT_EQ(d->pDecalDescriptors[0].vScale.w, 1.0f);
    // An effect without modes leaves the caller's data; one run, envelopes off.
    const Effect& e = d->pEffectTypes[0].effectDesc;
    // Record A has no effectDesc block, so these are the values an effect has when its text says
    // nothing. With every mode at EO_None, what the caller passes to DoEffect goes through
    // unchanged.
    EXPECT_EQ(e.iVelocityUse, EO_None);
    EXPECT_EQ(e.iColorUse, EO_None);
    EXPECT_EQ(e.iScaleUse, EO_None);
    EXPECT_EQ(e.iTimeUse, EO_None);
    EXPECT_EQ(e.iEmitCount, 1);
    EXPECT_EQ(e.colorEnvelope.iEnvUse, EO_None);
}

TEST_F(VISFXTest, DoEffectRunsTheClassOnAFreshCopyForEachEmission) {
    // Three records of the same class: one that emits three times with a random scale, one that
    // emits zero times, and one whose colour and velocity modes are compared with what the caller
    // passes.
    effects.Start(fx, EffectLine("EffectEnvelopedModel", "Three", " ppParticleSysName = M\n",
                             "  iEmitCount = 3\n  iScaleUse = EO_RandomReplace\n  vMinRandScale = 1 1 1\n"
                             "  vMaxRandScale = 5 5 5\n") +
                          EffectLine("EffectEnvelopedModel", "None", " ppParticleSysName = M\n", "  iEmitCount = 0\n") +
                          EffectLine("EffectEnvelopedModel", "Kept", " ppParticleSysName = M\n",
                                 "  iColorUse = EO_RandomAdd\n  vColor = 9 9 9 9\n  iVelocityUse = EO_Replace\n"
                                 "  vVelocity = 0 0 100\n"));
    EffectData d;
    // 7 lies outside the record's random range of 1 to 5, so a copy that kept the caller's scale
    // would show.
    d.vScale = QVVector3(7, 7, 7);
    // A quarter turn. If the record's velocity of 0 0 100 were turned by this matrix it would
    // leave the z axis, and the velocity check on the last effect would fail.
    d.mLTW.SetRotationYaw(1.5707964f);
    fx.DoEffect(fx.ResolveEffectID("Three"), d);
    const std::vector<EffectModel*> three = effects.Played("Three");
    ASSERT_EQ(three.size(), 3u);
    // One draw shared by all emissions would give the copies equal scales, so the random modes
    // have to be applied inside the emission loop, on a new copy of the caller's data each time.
    EXPECT_NE(three[0]->baseData.vScale.x, three[1]->baseData.vScale.x) << "each copy draws anew";
    for (EffectModel* m : three) EXPECT_LT(m->baseData.vScale.x, 5.0f) << "from the caller's 7, replaced";
    fx.DoEffect(fx.ResolveEffectID("None"), d);
    EXPECT_TRUE(effects.Played("None").empty());
    d.vColor = QVVector4(0.25f, 0.5f, 0.75f, 1.0f);
    fx.DoEffect(fx.ResolveEffectID("Kept"), d);
    ASSERT_EQ(effects.Played("Kept").size(), 1u);
    const EffectData& k = effects.Played("Kept")[0]->baseData;
    // The record asks for EO_RandomAdd with a colour of 9 9 9 9, yet the caller's 0.25 comes
    // through untouched. Colour takes no random modes, unlike scale in the first record.
    EXPECT_EQ(k.vColor.x, d.vColor.x) << "no random colour modes";
    EXPECT_EQ(k.vColor.z, d.vColor.z);
    EXPECT_EQ(k.vVelocity, QVVector3(0, 0, 100)) << "replaced, not turned by the matrix";
    // -1 is what ResolveEffectID returns for an unknown name or a null one, so a caller may pass a
    // failed lookup straight on.
    fx.DoEffect(-1, d);  // nothing
}

TEST_F(VISFXTest, FogMovesFromTheSettledFogToTheNewOne) {
    effects.Start(fx, "");
    // All three values differ between the two fogs, so near plane, far plane and colour each show
    // their own blend.
    VISFXManager::FogParams old, f;
    old.nearPlane = 100.0f;
    old.farPlane = 1000.0f;
    old.colour = QVVector4(1, 1, 1, 1);
    f.nearPlane = 500.0f;
    f.farPlane = 5000.0f;
    f.colour = QVVector4(0, 0, 0, 0);
    fx.SetFogParameters(old, 0.0f);
    EXPECT_EQ(fx.actualFog.nearPlane, 100.0f) << "time 0 takes effect at once";
    // The blend starts from the fog in force now, which is why the old fog was settled first with
    // a time of 0.
    fx.SetFogParameters(f, 2.0f);
    Frames(30, 1.0f / 60.0f);
    // 30 frames are 0.5 s of the 2 s, so a quarter of the way is done and three quarters of the
    // difference remain: 500 - 400 * 0.75 = 200 for the near plane, 5000 - 4000 * 0.75 = 2000 for
    // the far plane, and 0.75 for a colour going from 1 to 0.
    EXPECT_NEAR(fx.actualFog.nearPlane, 500.0f + (100.0f - 500.0f) * 0.75f, 0.01f);
    EXPECT_NEAR(fx.actualFog.farPlane, 5000.0f + (1000.0f - 5000.0f) * 0.75f, 0.1f);
    EXPECT_NEAR(fx.actualFog.colour.x, 0.75f, 1e-4f);
    Frames(100, 1.0f / 60.0f);
    // 130 frames are about 2.17 s, past the end of the blend. The comparison is exact, so a
    // finished blend must land on the new fog itself and leave no rounding rest.
    EXPECT_EQ(fx.actualFog.nearPlane, 500.0f) << "settled";
    EXPECT_TRUE(fx.fogEnabled);
}

TEST_F(VISFXTest, ShockwavesGrowAndFadeInAPoolOfTen) {
    effects.Start(fx, "");
    for (int i = 0; i < 11; i++)
        fx.SpawnShockwave(0, QVVector3(i, 0, 0), QVVector3(0, 1, 0), QVVector3(1, 0, 0), 100.0f, 1.0f,
                          QVVector4(1, 1, 1, 1), 1.0f, nullptr);
    // A full pool drops the new shockwave and does not recycle an old one, the opposite of what
    // the decals do.
    ASSERT_EQ(effects.Shockwaves().size(), 10u) << "the eleventh is not made";
    fx.SpawnShockwave(0, QVVector3(), QVVector3(0, 1, 0), QVVector3(1, 0, 0), 100.0f, 0.0f, QVVector4(1, 1, 1, 1),
                      1.0f, nullptr);  // a life of 0 is refused too
    Frames(30, 1.0f / 60.0f);
    const Shockwave* s = effects.Shockwaves()[0];
    // Size follows 1 - t and alpha follows t, so a wave that grows while it fades needs t to fall
    // from 1 to 0 over its life.
    const float t = s->fTimer / s->fMaxTime;
    // With a full size of 100 and a life of 1 s, 30 frames of 1/60 s leave t at 0.5, and 100 * (1
    // - 0.5) = 50.
    EXPECT_NEAR(s->fScale * (1.0f - t), 50.0f, 1e-3f) << "half-size after 0.5 s";
    EXPECT_NEAR(t, 0.5f, 1e-4f) << "alpha times 0.5";
    // The spawn call gives only up and right; the third axis is derived. (0, 1, 0) x (1, 0, 0) =
    // (0, 0, -1), and swapping the operands would flip its sign.
    EXPECT_EQ(s->vFwd, QVVector3(0, 0, -1)) << "up x right";
    // 61 frames in all, one more than the life of 1 s needs, so the rounding in a sum of sixtieths
    // cannot keep a wave alive.
    Frames(31, 1.0f / 60.0f);
    EXPECT_TRUE(effects.Shockwaves().empty()) << "gone after 1 s";
}

TEST_F(VISFXTest, TheFiftyFirstDecalReplacesTheOldest) {
    // The colour fade time is set out of range and the alpha fade time is left out, so one value
    // shows the clamp and the other the default.
    effects.Start(fx, "DecalDescriptor\n{\n pMatName = Mark\n fColorFadeTime = 2\n}\n");
    DecalDescriptor* kind = DecalFX::ResolveDecalDesc("MARK");
    ASSERT_NE(kind, nullptr) << "found by material name in any case";
    // The loop index goes into x, so each decal can be told by its position: 0 for the oldest, 50
    // for the newest.
    for (int i = 0; i < 51; i++)
        DecalFX::SpawnDecal(QVVector3(i, 0, 0), QVVector3(0, 1, 0), QVVector3(10, 10, 10), QVVector3(1, 0, 0), kind);
    const std::vector<DecalStruct*> d = effects.Decals();
    ASSERT_EQ(d.size(), 50u);
    EXPECT_EQ(d[0]->mLTW.Translation3().x, 50.0f) << "the newest first";
    // 51 decals in a store of 50 cost the one at x = 0, so the list runs from 50 down to 1.
    EXPECT_EQ(d[49]->mLTW.Translation3().x, 1.0f) << "the first is gone";
    // SpawnDecal writes the clamped value back into the descriptor it is given, here 2 down to
    // 0.5. The descriptor is shared, so later users of this kind see the clamped time too.
    EXPECT_EQ(kind->fColorFadeTime, 0.5f) << "clamped at the first spawn";
    EXPECT_EQ(kind->fAlphaFadeTime, 0.5f);
    DecalFX::SpawnDecal(QVVector3(), QVVector3(0, 1, 0), QVVector3(1, 1, 1), QVVector3(1, 0, 0), nullptr);
    // A decal stamped by the null call would sit at the origin and head the list with x = 0.
    EXPECT_EQ(effects.Decals()[0]->mLTW.Translation3().x, 50.0f) << "a null kind stamps nothing";
}

TEST_F(VISFXTest, APooledSystemGoesBackAtTheFirstUpdateWithoutALiveParticle) {
    // The second pool names no size and so holds no systems; asking it for one must give null,
    // just as a pool id of -1 does.
    effects.Start(fx, "GameParticleSystemPoolType\n{\n pName = Pool\n iSize = 1\n}\n"
                      "GameParticleSystemPoolType\n{\n pName = Empty\n}\n");
    EXPECT_EQ(fx.AllocGameParticleSystemFromPool(fx.ResolveGameParticleSystemPoolID("Empty")), nullptr);
    EXPECT_EQ(fx.AllocGameParticleSystemFromPool(-1), nullptr);
    // A system of the pool with one live particle, made by hand.
    QVParticleSystem_InitModule(120);
    // The descriptor is completed with Init and LoadDone before the system's own Init, which finds
    // it through pDescriptor.
    TZEnvParticleSystemDescriptor desc;
    desc.Init();
    desc.LoadDone();
    TZEnvParticleSystem sys;
    sys.pDescriptor = &desc;
    sys.Init();
    sys.bLive = true;
    // This object links the pooled system to the particles: the GameParticleSystem points to the
    // entity, the entity to this update instance, and the instance to the particle system. The
    // pool decides by the live particles at the end of that chain.
    CQVParticleUpdateInstance ui;
    ui.Init();
    ui.pTZParticleSystem = &sys;
    CQVParticleSystem entity;
    entity.pUpdateInstance = &ui;
    GameParticleSystemPool* pool = fx.ppSystemPools[0];
    GameParticleSystem* g = fx.AllocGameParticleSystemFromPool(0);
    ASSERT_NE(g, nullptr);
    // The only system is out, so the pool gives null and does not grow.
    EXPECT_EQ(fx.AllocGameParticleSystemFromPool(0), nullptr) << "a pool of one";
    g->pParticleSystem = &entity;
    ASSERT_EQ(ui.pExplorer->CreateParticle(), 1);
    // With one particle alive, this update has to keep the system running and out of the pool.
    fx.UpdateParticleSystemPools();
    EXPECT_TRUE(g->bRunning);
    EXPECT_EQ(fx.AllocGameParticleSystemFromPool(0), nullptr) << "still running";
    // 70 frames are about 1.17 s. Only the manager's Update is called here, so it must both age
    // the particle and then find the system empty.
    Frames(70, 1.0f / 60.0f);  // the particle outlives its second
    EXPECT_FALSE(g->bRunning);
    EXPECT_EQ(fx.AllocGameParticleSystemFromPool(0), g) << "back in the pool";
    // The entity lives on this test's stack, while the pooled system lasts until TearDown. The
    // link has to be cut before the test returns, or Stop would meet a pointer to a dead object.
    g->pParticleSystem = nullptr;
    (void)pool;
    // Taken apart from the top down: first the update instance, then the entity's link to it, and
    // last the module, whose particles they were using.
    ui.Deinit();
    entity.pUpdateInstance = nullptr;
    QVParticleSystem_DeinitModule();
}

// ---- the gameplay layer's systems and emitters ------------------------------------------

TEST(TZParticles, EnvelopeDeltasAreFixedPointPerSpan) {
    // One unit is 4096 steps. 1/8192 comes to half a step, which is cut to 0 and not rounded up,
    // so a change that small has no effect; -0.5 comes to -2048.
    TZParticleEnvelope k{};
    k.SetDeltaAlpha(1.0f);
    EXPECT_EQ(k.ideltaAlpha, 4096);
    k.SetDeltaScale(1.0f / 8192.0f);
    EXPECT_EQ(k.ideltaScale, 0) << "truncated";
    k.SetDeltaAlpha(-0.5f);
    EXPECT_EQ(k.ideltaAlpha, -2048);
}

TEST(TZParticles, DampingIsTheShareKeptAfterASecondAtAnyFrameRate) {
    QVParticleSystem_InitModule(24);
    // Damping is a share per second, so each frame has to apply it raised to the frame time: about
    // 0.977 at 30 frames a second and 0.989 at 60. A fixed factor per frame would give the two
    // rates different results.
    for (int fps : {30, 60}) {
        SCOPED_TRACE(fps);
        gUpdateTimeDelta = 1.0f / (float)fps;
        TZParticleSystemDescriptor desc;
        desc.Init();
        desc.damping = 0.5f;
        // Much longer than the one second measured, so the particle cannot die of age during the
        // loop.
        desc.maxParticleAge = 10.0f;
        desc.LoadDone();
        desc.Update();
        TZParticleSystem sys;
        sys.pDescriptor = &desc;
        sys.Init();
        sys.bLive = true;
        QVParticle* p = sys.AllocateParticle();
        ASSERT_NE(p, nullptr);
        auto* r = static_cast<QVParticleSystem::ParticleData*>(p->pUserData);
        *r = {};
        // The velocity is written by hand, without an emitter, so that damping is what brings 100
        // down to 50.
        r->vel = QVVector4(100, 0, 0, 1);
        for (int i = 0; i < fps; i++) sys.UpdateParticles();
        EXPECT_NEAR(r->vel.x, 50.0f, 0.01f);
        // Gives the particle back before the system goes out of scope, as both rounds draw on the
        // same module.
        sys.DestroyAllParticles();
    }
    // These tests have no fixture to put the global frame time back, so they do it themselves.
    gUpdateTimeDelta = 1.0f / 60.0f;
    QVParticleSystem_DeinitModule();
}

TEST(TZParticles, EmittersCarryFractionsBurstWholeAndInheritAnEighthOfTheirSpeed) {
    QVParticleSystem_InitModule(240);
    TZParticleSystemDescriptor desc;
    desc.Init();
    desc.LoadDone();
    TZParticleSystem sys;
    sys.pDescriptor = &desc;
    sys.Init();
    sys.bLive = true;
    TZParticleEmitter e;
    e.Init();
    // At 0.1 s a frame this adds 0.25 of a particle per update. The fraction is kept between
    // updates and reaches a whole particle on the fourth and the eighth.
    e.rate = 2.5f;
    e.LoadDone();
    e.pSys = &sys;
    gUpdateTimeDelta = 0.1f;
    std::string pattern;
    for (int i = 0; i < 8; i++) {
        // The system itself is not updated in this loop, so no particle ages away and a higher
        // count can only mean a new one.
        const int before = sys.numLiveParticles;
        e.Update();
        pattern += sys.numLiveParticles > before ? '1' : '0';
    }
    EXPECT_EQ(pattern, "00010001") << "one particle on every 4th update";
    const int before = sys.numLiveParticles;
    // A burst takes the whole part of the rate at once and ignores the frame time: 2 particles,
    // where an update would add a quarter of one.
    e.Burst();
    EXPECT_EQ(sys.numLiveParticles - before, 2) << "a burst of (int)2.5";
    // At rest, then moved 6 units in a frame of 1/60 s.
    TZParticleEmitter m;
    m.Init();
    m.LoadDone();
    m.pSys = &sys;
    gUpdateTimeDelta = 1.0f / 60.0f;
    // The first update is made at rest, so the second one measures the move of 6 units against it:
    // 6 / (1/60) = 360 units a second, of which an eighth is 45.
    m.Update();
    m.transform.SetTranslation(QVVector3(6, 0, 0));
    m.Update();
    EXPECT_NEAR(m.velocity.x, 45.0f, 1e-3f) << "0.125 x 360";
    // Min above max is swapped; fewer than one sub-texture is one.
    TZParticleEmitter s;
    s.Init();
    s.minVel = 10.0f;
    s.maxVel = 5.0f;
    s.maxTextureIndex = 0;
    // The correction is made here, on the fields as they now stand, so they have to be filled in
    // first.
    s.LoadDone();
    EXPECT_EQ(s.minVel, 5.0f);
    EXPECT_EQ(s.maxVel, 10.0f);
    EXPECT_EQ(s.maxTextureIndex, 1);
    // All the emitters fed this one system; its particles must be gone before the module that
    // holds them ends.
    sys.DestroyAllParticles();
    QVParticleSystem_DeinitModule();
}

// A light flash takes a dynamic light of the effect's radius and of its
// record's colour (not the caller's), fades it with the time left and gives it
// back when its time is up; five flashes at once, and a flash that finds no
// free light runs its time without one.
TEST_F(VISFXTest, ALightFlashLightsAndFadesOverItsTime) {
    // The light manager has to be up before a flash is played and to outlast the effects, since
    // live flashes hold its lights.
    GameLightManager::InitModule();
    // Counts the free lights by taking them until the manager returns null, then gives back just
    // those it took, so lights held by flashes or by the test stay where they are.
    const auto freeLights = [] {
        std::vector<GameLight*> taken;
        while (GameLight* l = GameLightManager::AddDynamicLight()) taken.push_back(l);
        for (GameLight* l : taken) GameLightManager::RemoveDynamicLight(l);
        return (int)taken.size();
    };
    // The record sets a colour but no colour mode, and the caller's colour below is different, so
    // the light's colour tells which of the two was used.
    effects.Start(fx, EffectLine("EffectLightFlash", "Flash", "", "  vColor = 1 0.5 0.2 1\n"));
    const int id = fx.ResolveEffectID("Flash");
    EffectData d;
    d.fTime = 0.5f;
    d.vScale = QVVector3(300, 300, 300);
    d.vColor = QVVector4(0, 0, 1, 1);
    d.mLTW.SetTranslation(QVVector3(10, 20, 30));
    fx.DoEffect(id, d);
    // The list ends with a null entry, so a null first entry means that no flash is alive. The
    // counting loop further down relies on the same rule.
    ASSERT_NE(*EffectLightFlash::flashList.Begin(), nullptr);
    GameLight* l = (*EffectLightFlash::flashList.Begin())->pGameLight;
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->bEnabled);
    EXPECT_EQ(l->pos, QVVector3(10, 20, 30));
    EXPECT_FLOAT_EQ(l->pos.w, 300.0f) << "the radius";
    // The falloff works with the inverse square of the radius: 1 / (300 * 300) = 1 / 90000.
    EXPECT_FLOAT_EQ(l->fInvRadiusSq, 1.0f / 90000.0f);
    EXPECT_EQ(l->color.x, 1.0f) << "full colour at once";
    EXPECT_EQ(l->color.y, 0.5f);
    EXPECT_EQ(l->color.z, 0.2f);
    float b;
    QVVector3 dir;
    // The point is 100 units from the light, well within its radius of 300.
    EXPECT_TRUE(l->CalcLight(QVVector3(10, 20, 130), 0.0f, &b, &dir)) << "it lights what is near";
    EXPECT_EQ(freeLights(), GAMELIGHT_DYNAMIC_LIGHTS - 1);
    // 15 frames are 0.25 s, half of the 0.5 s life, so each colour channel is halved while w stays
    // at 1.
    Frames(15, 1.0f / 60.0f);
    EXPECT_NEAR(l->color.x, 0.5f, 1e-4f) << "half the colour after half the time";
    EXPECT_NEAR(l->color.y, 0.25f, 1e-4f);
    EXPECT_NEAR(l->color.z, 0.1f, 1e-4f);
    EXPECT_EQ(l->color.w, 1.0f);
    // 31 frames in all are about 0.517 s, just past the life of 0.5 s.
    Frames(16, 1.0f / 60.0f);
    EXPECT_FALSE(l->bEnabled);
    EXPECT_EQ(*EffectLightFlash::flashList.Begin(), nullptr);
    EXPECT_EQ(freeLights(), GAMELIGHT_DYNAMIC_LIGHTS) << "given back";

    // Six at once: the sixth is dropped. Without a free light a flash still runs its time.
    std::vector<GameLight*> hoard;
    while (hoard.size() < GAMELIGHT_DYNAMIC_LIGHTS - 4) hoard.push_back(GameLightManager::AddDynamicLight());
    // The test holds all but four lights. The first four flashes take those, the fifth finds none
    // and still joins the list, and the sixth is dropped because five are alive already. That
    // gives 5 live flashes and 4 lit ones.
    for (int i = 0; i < 6; i++) fx.DoEffect(id, d);
    int live = 0, lit = 0;
    for (LightFlash** f = EffectLightFlash::flashList.Begin(); *f; f++, live++) lit += (*f)->pGameLight != nullptr;
    EXPECT_EQ(live, 5);
    EXPECT_EQ(lit, 4);
    // The manager's end gives back what the live flashes hold.
    effects.Stop();
    for (GameLight* h : hoard) GameLightManager::RemoveDynamicLight(h);
    // The four lights of the live flashes and the hoard must add up to the full number; a flash
    // that kept its light through Stop would leave the count short.
    EXPECT_EQ(freeLights(), GAMELIGHT_DYNAMIC_LIGHTS);
    GameLightManager::DeinitModule();
}

// ---- what the manager refuses --------------------------------------------------------------

// Each case spoils one good database; the spoiled record is refused at load
// with a message naming it, and playing it does nothing.
TEST_F(VISFXTest, SpoiledRecordsAreRefusedByName) {
    struct Case {
        const char* what;
        std::string record;
        const char* message;
    } const cases[] = {
        {"an unknown class", EffectLine("EffectSparkle", "Bad", " ppParticleSysName = X\n"), "unknown class \"EffectSparkle\""},
        {"a burst without its particle type",
         EffectLine("EffectSingleParticleBurst", "Bad", ""), "needs 1 \"ppParticleSysName\" entry, it has 0"},
        {"debris under two entries", EffectLine("EffectDebrisChunks", "Bad", " ppParticleSysName = M\n"),
         "needs 2 \"ppParticleSysName\" entries, it has 1"},
        {"a shockwave of no time", EffectLine("EffectShockwave", "Bad", " ppParticleSysName = M\n",
                                          "  iTimeUse = EO_Replace\n  fTime = 0\n"),
         "needs a time above 0"},
        {"an envelope of one step", EffectLine("EffectEnvelopedModel", "Bad", " ppParticleSysName = M\n",
                                           "  colorEnvelope\n  {\n   iEnvUse = EO_Replace\n   EffectEnvStep\n   {\n"
                                           "    vEnv = 1 1 1 1\n   }\n  }\n"),
         "colorEnvelope is in use with 1 step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refusals are printed while the database loads, so the capture has to begin before
        // Start.
        testing::internal::CaptureStdout();
        effects.Start(fx, EffectLine("EffectEnvelopedModel", "Good", " ppParticleSysName = M\n") + c.record);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("effect type 1 \"Bad\" refused"), std::string::npos) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // The refused record leaves a null in its slot, and the good record keeps id 0.
        EXPECT_EQ(fx.ppEffectTypes[1], nullptr);
        EXPECT_NE(fx.ppEffectTypes[0], nullptr) << "the good record stands";
        // Id 1 is in range but its slot is null, which is another path than the -1 of an unknown
        // name; it too must play nothing.
        fx.DoEffect(1, EffectData());
        fx.Update();
        // The same manager is used for every case, so it is stopped here before the next Start.
        effects.Stop();
    }
}

// A particle type whose entity type makes no particle system is named at
// load; nothing is emitted into it, and the other types work.
TEST_F(VISFXTest, AParticleTypeWithoutASystemIsRefusedByName) {
    testing::internal::CaptureStdout();
    effects.Start(fx, "VISFXParticleType\n{\n pClassName = VISFXParticleSystem\n pParticleSystemName = Live\n"
                      " pName = Good\n}\n"
                      "VISFXParticleType\n{\n pClassName = VISFXParticleSystem\n pParticleSystemName = NoSuchSystem\n"
                      " pName = Bad\n}\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Effects: particle type 1 \"Bad\" refused: its entity type \"NoSuchSystem_CQVPS\" makes no "
                       "particle system; nothing is emitted into it"),
              std::string::npos)
        << out;
    // Type 0 gets its system only after the load, since the check on the message needs just the
    // names.
    effects.GiveSystem(0);
    // The same begin, emit and end calls are made for both types, so a caller need not ask first
    // whether a type was refused.
    for (int id : {0, 1}) {
        fx.BeginParticleEmission(id);
        fx.EmitParticle(QVVector3(1, 2, 3), QVVector3(), QVVector4(1, 1, 1, 1), 0, 0, 0);
        fx.EndParticleEmission();
    }
    // Exactly one: the particle sent to the refused type must not end up in the system of the type
    // used before it.
    EXPECT_EQ(effects.Particles(0).size(), 1u);
    fx.Update();
}

// A damaged compiled database is not read at all: the game runs without effects.
TEST_F(VISFXTest, ADamagedDatabaseGivesNoEffects) {
    std::vector<uint8_t> image;
    std::string err;
    ASSERT_TRUE(Ini_Compile("[VISFXReflectionData]\n" + EffectLine("EffectType", "A", ""), "VISFX.ini", &image, &err));
    struct Case {
        const char* what;
        size_t keep;
        size_t flip;
    } const cases[] = {{"cut short", image.size() / 2, 0}, {"empty", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad(image.begin(), image.begin() + c.keep);
        if (c.flip && !bad.empty()) bad[0] ^= 0xFF;
        QVIni ini;
        memset((void*)&ini, 0, sizeof ini);
        // At least one byte is asked for, because malloc(0) may return null and the empty case
        // should test the size of 0, not a null block. A refused image is given back by the
        // loader, so it is not freed here.
        void* block = malloc(bad.size() ? bad.size() : 1);
        if (!bad.empty()) memcpy(block, bad.data(), bad.size());
        const bool loaded = ini.InitFromImage("VISFX.ini", block, (int)bad.size(), 0, nullptr) == 1;
        EXPECT_FALSE(loaded);
        testing::internal::CaptureStdout();
        // A failed load is passed on as a null database, and the manager must come up on it: names
        // resolve to -1, and playing and updating do nothing.
        fx.InitWith(loaded ? &ini : nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("VISFX.ini is missing or damaged; no effects"), std::string::npos) << out;
        EXPECT_EQ(fx.ResolveEffectID("A"), -1);
        fx.DoEffect(0, EffectData());
        fx.Update();
        // Pairs with InitWith in each round, as the fixture's Start and Stop are not used here.
        fx.Deinit();
        if (loaded) ini.Deinit();  // a refused image was given back by the loader
    }
}

}  // namespace
