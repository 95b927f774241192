// The automatic block: paid from the force meter, the block animation chosen
// by the side a hit comes from, shots reflected and sword hits held.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Tools/PlayAnim.h"
#include "qv/collision/QVCollisionTypes.h"
#include "support/game/StateTestActor.h"

namespace {

// Facing -z in the idle state (which allows blocking), with its ten block animations.
struct BlockActor : public StateTestActor {
    AutoBlockAnims set{};
    ForcePower meter;
    AutoBlockAbility* block = nullptr;
    BlockActor()
        : StateTestActor(AA_Biped | AA_AutoBlock,
                         {{"Idle", 40, {}, 1}, {"Front", 10}, {"Front_2", 10}, {"Front_3", 10}, {"Front_4", 10},
                          {"Right", 10}, {"Right_2", 10}, {"Back", 10}, {"Back_2", 10}, {"Left", 10}, {"Left_2", 10}}) {
        set = {anims.Find("Front"), anims.Find("Front_2"), anims.Find("Front_3"), anims.Find("Front_4"),
               anims.Find("Right"), anims.Find("Right_2"), anims.Find("Back"),    anims.Find("Back_2"),
               anims.Find("Left"),  anims.Find("Left_2")};
        desc.m_pAutoBlockAnims = &set;
        animator.PlayAnim(anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
        meter.m_pOwner = this;
        meter.m_currentForcePower = 500.0f;
        m_pForcePower = &meter;
        Enter(ACTORSTATE_Idle);
        block = QV_NEW AutoBlockAbility(this);
    }
    ~BlockActor() override {
        delete block;
        m_pForcePower = nullptr;
        desc.m_pAutoBlockAnims = nullptr;
    }
    // Where the main animation is (the block keeps to it).
    void MainAt(float relPos) { anims.Script()->currAnim.relPos = relPos; }
    const char* Shown() {
        SVRPlayAnim* p = block->m_pLayer ? block->m_pLayer->pPlayAnim : nullptr;
        return p && p->pAnim ? p->pAnim->pName : "";
    }
};

// A hit of `type` and `amount` landing at `at`, flying along -at.
struct BlockHit {
    QVCollisionResult contact;
    MsgDamage msg;
    BlockHit(unsigned int type, float amount, const QVVector3& at) : msg(type, nullptr, &contact, nullptr) {
        contact.Init();
        contact.pos = at;
        msg.fDamageValue = amount;
        msg.m_damageVel = -at;
    }
};

// Its front is -z and its right its -x side (its world matrix's -x axis).
const QVVector3 kHitFront(0, 0, -100), kHitBack(0, 0, 100), kHitRight(-100, 0, 0), kHitLeft(100, 0, 0);

}  // namespace

TEST(AutoBlockAbility, TheForceMeterPaysForTheBlock) {
    BlockActor a;
    a.meter.m_currentForcePower = 0.0f;
    BlockHit empty(DamageType_Blade, 30.0f, kHitFront);
    EXPECT_FALSE(a.block->Block(&empty.msg));
    EXPECT_FALSE(a.block->IsBlocking());

    a.meter.m_currentForcePower = 10.0f;
    BlockHit paid(DamageType_Blade, 30.0f, kHitFront);
    EXPECT_TRUE(a.block->Block(&paid.msg));
    EXPECT_EQ(a.meter.m_currentForcePower, 0.0f);
    EXPECT_TRUE(a.block->IsBlocking());
    EXPECT_EQ(std::string(a.Shown()).rfind("Front", 0), 0u) << a.Shown();
}

TEST(AutoBlockAbility, EachSideHasItsAnimationsAndTheBackOnesAlternate) {
    struct Case {
        QVVector3 at;
        std::vector<std::string> shown;
    } cases[] = {
        {kHitBack, {"Back_2", "Back", "Back_2"}},
        {kHitRight, {"Right_2", "Right", "Right_2"}},
        {kHitLeft, {"Left_2", "Left", "Left_2"}},
    };
    for (const Case& c : cases) {
        BlockActor a;
        std::vector<std::string> shown;
        for (size_t i = 0; i < c.shown.size(); i++) {
            a.MainAt(0.85f);  // late in the main animation a new block may start
            BlockHit shot(DamageType_Blaster, 1.0f, c.at);
            EXPECT_TRUE(a.block->Block(&shot.msg));
            shown.push_back(a.Shown());
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(AutoBlockAbility, ShotsAreReflectedAndSwordHitsHeld) {
    BlockActor a;
    BlockHit shot(DamageType_Blaster, 5.0f, kHitFront);
    ASSERT_TRUE(a.block->Block(&shot.msg));
    EXPECT_EQ(shot.msg.responseType, (unsigned)DR_Reflected);
    EXPECT_EQ(a.block->m_holdBlock, -1);

    BlockActor b;
    BlockHit blade(DamageType_Blade, 5.0f, kHitRight);
    ASSERT_TRUE(b.block->Block(&blade.msg));
    EXPECT_EQ(blade.msg.responseType, (unsigned)DR_None);
    EXPECT_EQ(b.block->m_holdBlock, 1);
    // More sword hits from the held side are blocked by the block already shown.
    b.MainAt(0.85f);
    const std::string first = b.Shown();
    BlockHit again(DamageType_Blade, 5.0f, kHitRight);
    EXPECT_TRUE(b.block->Block(&again.msg));
    EXPECT_EQ(b.Shown(), first);
    // A frame without a sword hit lets the side go.
    b.block->Update();
    EXPECT_EQ(b.block->m_holdBlock, 1);
    b.block->Update();
    EXPECT_EQ(b.block->m_holdBlock, -1);
}

TEST(AutoBlockAbility, OutsideABlockingStateNothingIsBlockedAndTheBlockStops) {
    BlockActor a;
    BlockHit first(DamageType_Blaster, 5.0f, kHitBack);
    ASSERT_TRUE(a.block->Block(&first.msg));
    a.Enter(ACTORSTATE_Dead);
    BlockHit second(DamageType_Blaster, 5.0f, kHitBack);
    EXPECT_FALSE(a.block->Block(&second.msg));
    EXPECT_EQ(second.msg.responseType, (unsigned)DR_None);
    a.block->Update();
    EXPECT_FALSE(a.block->IsBlocking());

    // A hit without a contact point is paid for but not blocked.
    BlockActor b;
    BlockHit blind(DamageType_Blaster, 5.0f, kHitBack);
    blind.msg.m_pContact = nullptr;
    EXPECT_FALSE(b.block->Block(&blind.msg));
    EXPECT_EQ(b.meter.m_currentForcePower, 495.0f);
}
