// The jet-pack: the thrust message switches the four jet properties, an actor
// without the optional jet-pack starts with it enabled, and the smoothed
// hover velocity follows the move or decays at one rate.
#include <gtest/gtest.h>

#include "game/Entities/Actors/StrafeActorFixture.h"
#include "game/Messages/GameMessages.h"

namespace hover {
namespace {

TEST(HoverAbility, AZeroThrustSwitchesTheJetsOffAnyOtherOnInTheirOrder) {
    // Zero is matched exactly, with no dead band: -0.0 compares equal to 0 and switches off, while
    // 1e-6 and a negative thrust switch on.
    struct Case {
        float thrust;
        int id;
    } const cases[] = {{0.0f, MSG_Off}, {-0.0f, MSG_Off}, {1.0f, MSG_On}, {-1.0f, MSG_On}, {1e-6f, MSG_On}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thrust);
        StrafeActor a;
        // One log shared by the four recorders, so it shows the order between the jets as well. An
        // entry is the recorder's id times 100 plus the message id: the third jet switched on
        // gives 300 + MSG_On.
        std::vector<int> log;
        MessageRecorder jets[4];
        for (int i = 0; i < 4; i++) {
            jets[i].log = &log;
            jets[i].id = i + 1;
        }
        HoverAbility* h = a.hover;
        h->pJetPackSteamProperty[0] = &jets[0];
        h->pJetPackSteamProperty[1] = &jets[1];
        h->pJetPackFlameProperty[0] = &jets[2];
        h->pJetPackFlameProperty[1] = &jets[3];
        MsgSetJetpackThrust msg(c.thrust);
        h->Message(&msg);
        EXPECT_EQ(log, (std::vector<int>{100 + c.id, 200 + c.id, 300 + c.id, 400 + c.id}));

        log.clear();
        h->pJetPackSteamProperty[1] = nullptr;  // a missing one is skipped
        h->Message(&msg);
        EXPECT_EQ(log, (std::vector<int>{100 + c.id, 300 + c.id, 400 + c.id}));
        log.clear();
        // The same message the jets are sent; arriving at the ability itself, it must not be
        // passed on to them.
        QVMessage other{MSG_On, nullptr};
        h->Message(&other);
        EXPECT_TRUE(log.empty()) << "other messages are ignored";
    }
}

TEST(HoverAbility, WithoutTheOptionalJetPackItStartsEnabledAndOnlyTheFlagChanges) {
    StrafeActor a;
    HoverAbility* h = a.hover;
    EXPECT_TRUE(h->bJetPackIsEnabled);
    EXPECT_EQ(h->iJetPackSubObject, -1);
    EXPECT_EQ(h->iJetPackNozzleIndex[0], -1);
    HoverAbility_EnableJetPack(&a, false);
    EXPECT_FALSE(h->bJetPackIsEnabled);
    HoverAbility_EnableJetPack(&a, true);
    EXPECT_TRUE(h->bJetPackIsEnabled);
    a.tmpl.defaultAbilities2 |= AA2_HasOptionalJetpack;
    // The flag counts when the ability is made, so a.hover, made before it was set, cannot show
    // this and a second one is built.
    HoverAbility optional(&a);
    EXPECT_FALSE(optional.bJetPackIsEnabled) << "no level says the troopers start with it";
}

TEST(HoverAbility, TheSmoothedVelocityFollowsTheMoveAndDecaysAtTheSameRate) {
    StrafeActor a;
    HoverAbility* h = a.hover;
    QVVector3 face(0, 0, -1);
    h->vSmoothHoverDir = face;
    h->CalculateFacing(face, QVVector3(1, 0, 0), 1.0f);
    EXPECT_NEAR(h->vSmoothHoverVel.x, 5.0f * 0.05f, 1e-6f);
    // Starts from 1 so that the decay has room: one frame of 0.05 s at rate 5 takes off 0.25 and
    // leaves 0.75, the same step the move gained above.
    h->vSmoothHoverVel = QVVector3(1, 0, 0);
    h->CalculateFacing(face, QVVector3(1, 0, 0), 0.1f);
    EXPECT_NEAR(h->vSmoothHoverVel.x, 1.0f - 5.0f * 0.05f, 1e-6f) << "0.1 is at rest";
}

}  // namespace
}  // namespace hover
