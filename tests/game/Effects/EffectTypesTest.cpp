// The effect classes that keep what they play: the enveloped model's own
// animation scripts, and the effect prop placed and carried by its entity's
// own teleport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Effects/EffectTypes.h"
#include "game/Entities/EntityFixture.h"
#include "qv/DiscFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "support/TestScene.h"
#include "support/game/VISFXFixture.h"

namespace effecttypes {
namespace {

std::string EffectLine(const char* cls, const char* name, const std::string& entries, const std::string& desc = "") {
    return std::string("VISFXEffectType\n{\n pClassName = ") + cls + "\n pEffectName = " + name + "\n" + entries +
           (desc.empty() ? "" : " effectDesc\n {\n" + desc + " }\n") + "}\n";
}

// ---- enveloped models --------------------------------------------------------------------

// A glow whose "Idle" plays once, over a second of its 30 frames.
const char* kGlowSkeleton = R"(
frames 30
node root kind trsi
key 0 pos 0 0 0
key 29 pos 0 0 0
)";
const char* kGlowScript = R"(
mesh = glow.ase
skeleton = glow_anim.anm
anim = Idle
0-29
)";

// The script "glow" on the disc, mounted before the test's heap is made current.
class GlowDisc : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        WriteArchive("Glow_WI.rkv", {TestModel_Bbi("glow", kGlowScript)});
        ASSERT_TRUE(QVArchive_RegisterArchive("Glow_WI.rkv", false));
    }
    void TearDown() override {
        QVArchive_DeregisterArchive("Glow_WI.rkv");
        DiscFixture::TearDown();
    }
};

class EnvelopedModelTest : public GameplayTestOn<GlowDisc> {
protected:
    VISFXManager fx;
    VISFXFixture effects;
    float savedDelta = 0.0f;
    void SetUp() override {
        GameplayTestOn<GlowDisc>::SetUp();
        TestModel_Serve("glow", {"ball"}, {}, {}, 0, 1);
        TestModel_AddAnm("glow_anim", kGlowSkeleton);
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        effects.Stop();
        gUpdateTimeDelta = savedDelta;
        GameplayTestOn<GlowDisc>::TearDown();
    }
};

// Each of the three models has its own script playing "Idle"; the model
// drawn is the script's, and when "Idle" stops the model ends, whatever time
// it had left.
TEST_F(EnvelopedModelTest, EachModelPlaysItsOwnIdleScriptAndEndsWhenItStops) {
    effects.Start(fx, EffectLine("EffectEnvelopedModel", "Glow", " ppParticleSysName = glow\n"));
    const int id = fx.ResolveEffectID("Glow");
    EffectData d;
    d.fTime = 5.0f;
    for (int i = 0; i < 3; i++) fx.DoEffect(id, d);
    const std::vector<EffectModel*> played = effects.Played("Glow");
    ASSERT_EQ(played.size(), 3u);
    std::vector<QVAnimScript*> scripts;
    for (EffectModel* m : played) {
        ASSERT_NE(m->pAnimScr, nullptr);
        EXPECT_STREQ(m->pAnimScr->GetCurrentAnimName(), "Idle");
        for (QVAnimScript* s : scripts) EXPECT_NE(s, m->pAnimScr) << "one script each";
        scripts.push_back(m->pAnimScr);
    }
    NQScreenEffectManager* screen = NQScreenEffectManager::Get();
    fx.Draw();
    ASSERT_EQ(screen->modelDrawSize[QVRL_Alpha], 3);
    for (int i = 0; i < 3; i++) {
        bool own = false;
        for (QVAnimScript* s : scripts) own |= screen->modelDraw[QVRL_Alpha][i].pModel == s->pModel;
        EXPECT_TRUE(own) << "draw " << i << " is a script's own model";
    }
    int frames = 0;
    while (!effects.Played("Glow").empty() && frames < 600) {
        fx.Update();
        frames++;
    }
    EXPECT_NEAR(frames, 62, 3) << "ended with its one-second Idle, not after 5 s";
}

// ---- effect props ------------------------------------------------------------------------

// An entity that counts its teleports and keeps where the last put it (it
// lives on the test's heap: no member that allocates).
class Flare : public GameEntity {
public:
    int teleports = 0;
    Matrix last = Matrix::identity;
    int ons = 0;
    void TeleportTransform(const Matrix& m) override {
        teleports++;
        last = m;
        GameEntity::TeleportTransform(m);
    }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_EffectPropOn) ons++;
        GameEntity::Message(msg);
    }
};

class EffectPropTest : public EntityTest {
protected:
    VISFXManager fx;
    VISFXFixture effects;
    TestSceneManager scene;
    QVSceneManager* savedScene = nullptr;
    void SetUp() override {
        EntityTest::SetUp();
        savedScene = gQV;
        gQV = &scene;
    }
    void TearDown() override {
        effects.Stop();
        gQV = savedScene;
        EntityTest::TearDown();
    }
};

// The effect places its prop through the prop's own teleport (which takes a
// body along where the prop has one), switches it on and, with its
// orientation replaced, keeps it on the caller's model; a prop that switches
// itself off frees its slot.
TEST_F(EffectPropTest, ThePropIsPlacedAndCarriedByItsOwnTeleport) {
    Load("[Flare]\n");
    GameEntityDescriptor* type = Type<Flare>("Flare");
    effects.Start(fx, EffectLine("EffectEffectProp", "Spark", " ppParticleSysName = Flare\n",
                                 "  iOrientUse = EO_Replace\n"));
    auto* e = static_cast<EffectEffectProp*>(fx.ppEffectTypes[fx.ResolveEffectID("Spark")]);
    ASSERT_NE(e, nullptr);
    std::vector<Flare*> flares;
    for (EffectProp** s = e->propList.Begin() - 1; *s; s--) {  // the free slots: as Resolve gives them props
        flares.push_back(Entity<Flare>(type));
        (*s)->pProp = flares.back();
    }
    ASSERT_EQ(flares.size(), 5u);
    QVModel* carrier = TestModel_Add("carrier", {"body"}, {});
    ASSERT_NE(carrier, nullptr);
    struct Gone {
        QVModel* m;
        ~Gone() { QVModel_Destroy(m); }
    } gone{carrier};
    Matrix there = Matrix::identity;
    there.SetTranslation(QVVector3(100, 0, 0));
    QVModel_SetWorldMatrix(carrier, there);
    EffectData d;
    d.mLTW.SetTranslation(QVVector3(0, 50, 0));
    d.pModel = carrier;
    fx.DoEffect(fx.ResolveEffectID("Spark"), d);
    Flare* f = static_cast<Flare*>((*e->propList.Begin())->pProp);
    ASSERT_EQ(f->teleports, 1);
    EXPECT_EQ(f->last.Translation3(), QVVector3(0, 50, 0));
    EXPECT_EQ(f->ons, 1);
    EXPECT_TRUE(f->IsEnabled());

    there.SetTranslation(QVVector3(100, 0, 200));
    QVModel_SetWorldMatrix(carrier, there);
    fx.Update();
    ASSERT_EQ(f->teleports, 2);
    EXPECT_EQ(f->last.Translation3(), QVVector3(100, 0, 200)) << "it follows the model";

    f->Disable();
    fx.Update();
    EXPECT_EQ(*e->propList.Begin(), nullptr) << "the slot is free again";
}

}  // namespace
}  // namespace effecttypes
