/*
 * Checks how the prop registry lists props, delivers messages to them and pushes overlapping
 * actors apart. Listeners append themselves to a shared vector when a message arrives, so one
 * comparison covers both who was reached and in what order. The fixture empties that vector and
 * initialises a fresh registry before each test. Lists are named by a bit mask when adding,
 * removing and sending, but by index in HasPropBeenAdded and propList. The push-out tests send no
 * message; they read the velocities, flags and handles left on the actors' movement objects.
 */
#include "game/Entities/Core/PropRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Messages/MsgListType.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVMessage.h"

namespace {

std::vector<const QVProp*> gDelivered;

// pLocalToWorld points at the listener's own matrix, so At moves the prop as the registry sees it.
struct RegistryListener : public QVProp {
    Matrix m = Matrix::identity;
    RegistryListener() { pLocalToWorld = &m; }
    void At(float x, float y, float z) { m.SetTranslation(QVVector3(x, y, z)); }
    void Message(QVMessage*) override { gDelivered.push_back(this); }
};

class PropRegistryTest : public ::testing::Test {
protected:
    PropRegistry registry;
    QVMessage msg = {MSG_Enable_, nullptr};
    static constexpr int MSG_Enable_ = 1;

    void SetUp() override {
        gDelivered.clear();
        registry.Init();
    }
    void TearDown() override { registry.Deinit(); }
    // Clears the record first, so the result holds this send's deliveries alone.
    std::vector<const QVProp*> Send(int mask) {
        gDelivered.clear();
        registry.SendMessage(mask, &msg);
        return gDelivered;
    }
};

TEST_F(PropRegistryTest, NewestFirstSwapRemoveAndOneDeliveryPerList) {
    RegistryListener older, newer, both, off;
    registry.Add(MLT_ForceTargets, &older);
    registry.Add(MLT_ForceTargets, &newer);
    registry.Add(MLT_ForceTargets, &newer);  // a second add is ignored
    EXPECT_EQ(Send(MLT_ForceTargets), (std::vector<const QVProp*>{&newer, &older}));
    registry.Remove(MLT_ForceTargets, &older);
    registry.Remove(MLT_ForceTargets, &older);  // not listed any more: ignored
    EXPECT_EQ(Send(MLT_ForceTargets), (std::vector<const QVProp*>{&newer}));
    EXPECT_EQ(registry.propList[0].Count(), 1);

    registry.Add(MLT_ForceTargets | MLT_Actors, &both);
    // This call takes a list index, not a mask: MLT_Actors is bit 4, hence list 4.
    EXPECT_TRUE(registry.HasPropBeenAdded(4, &both));
    EXPECT_TRUE(registry.BroadcastListExists(&both, MLT_Actors | MLT_Explosion));
    EXPECT_FALSE(registry.BroadcastListExists(&both, MLT_Explosion));
    EXPECT_FALSE(registry.BroadcastListExists(nullptr, -1));
    // 0x11 sets bits 0 and 4. List 0 gives both, then newer; list 4 gives both again, so a prop in
    // two chosen lists hears the message twice.
    EXPECT_EQ(Send(0x11), (std::vector<const QVProp*>{&both, &newer, &both})) << "once per list, in list order";

    registry.Add(MLT_Actors, &off);
    off.Disable();
    EXPECT_EQ(Send(MLT_Actors), (std::vector<const QVProp*>{&both})) << "disabled props are skipped";

    // Removing the first entry and a middle one keeps the others reachable.
    RegistryListener a, b, c;
    for (RegistryListener* p : {&a, &b, &c}) registry.Add(MLT_Explosion, p);
    // Delivery order starts as c, b, a. Taking out b leaves c, a, and taking out c, the first
    // delivered, leaves a.
    registry.Remove(MLT_Explosion, &b);
    EXPECT_EQ(Send(MLT_Explosion), (std::vector<const QVProp*>{&c, &a}));
    registry.Remove(MLT_Explosion, &c);
    EXPECT_EQ(Send(MLT_Explosion), (std::vector<const QVProp*>{&a}));
}

TEST_F(PropRegistryTest, FullListsRefuseAndReport) {
    struct Case {
        int list;
        int mask;
        int capacity;
    } cases[] = {{0, MLT_ForceTargets, 510}, {8, MLT_Explosion, 765}, {2, MLT_BladeTargets, 255}};
    for (const Case& c : cases) {
        // Sized once and never grown, because the registry holds the addresses of these elements
        // and a reallocation would move them.
        std::vector<RegistryListener> props((size_t)c.capacity + 1);
        for (int i = 0; i < c.capacity; i++) registry.Add(c.mask, &props[(size_t)i]);
        // Capture starts after the list is full, so the text searched below comes from the refused
        // add alone.
        testing::internal::CaptureStdout();
        registry.Add(c.mask, &props.back());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(registry.HasPropBeenAdded(c.list, &props.back())) << c.capacity;
        EXPECT_TRUE(registry.HasPropBeenAdded(c.list, &props.front())) << "nothing listed is overwritten";
        EXPECT_EQ(registry.propList[c.list].Count(), c.capacity);
        EXPECT_NE(out.find(propListTable[c.list].pName), std::string::npos) << out;
        // The listeners die at the end of this pass, so they leave the list first. The last one
        // was never listed, and its removal is ignored.
        for (RegistryListener& p : props) registry.Remove(c.mask, &p);
        EXPECT_TRUE(registry.propList[c.list].IsEmpty());
    }
}

// A bare model whose whole box is the corner and size given.
struct BoxModel {
    // Zeroed raw storage stands for the template and the model; no constructor runs, and only the
    // volume and pTemplate are filled in. pTemplate points into this same object, so a copy would
    // still refer to the original's storage.
    alignas(QVModelTemplate) unsigned char t[sizeof(QVModelTemplate)] = {};
    alignas(QVModel) unsigned char m[sizeof(QVModel)] = {};
    BoxModel(const QVVector3& corner, const QVVector3& size) {
        QVModelTemplate* tmpl = (QVModelTemplate*)t;
        tmpl->volume.v1 = corner;
        // v2 is an extent, not the opposite corner: corner -50 with size 40 ends at -10.
        tmpl->volume.v2 = size;
        ((QVModel*)m)->pTemplate = tmpl;
    }
    QVModel* Model() { return (QVModel*)m; }
};

TEST_F(PropRegistryTest, BoundedBroadcastReachesNearPropsAndModelBoxes) {
    RegistryListener inside, outside, boxed, missed, far, except;
    inside.At(3, 0, 0);
    outside.At(30, 0, 0);
    far.At(300, 0, 0);
    except.At(0, 0, 0);
    // The box spans x from -50 to -10 in the prop's space; the prop stands at
    // x = 30, so the box lies at -20..20 and reaches the cube of half-side 10.
    boxed.At(30, 0, 0);
    BoxModel box(QVVector3(-50, -1, -1), QVVector3(40, 2, 2));
    boxed.pModel = box.Model();
    missed.At(30, 0, 0);
    // This box covers x from 30 to 70 in the world, clear of the cube's edge at 10.
    BoxModel missedBox(QVVector3(0, -1, -1), QVVector3(40, 2, 2));
    missed.pModel = missedBox.Model();
    // Moved by 300, this box covers x from 0 to 4, within the cube, yet the prop standing that far
    // away is expected to be left out.
    BoxModel farBox(QVVector3(-300, -1, -1), QVVector3(4, 2, 2));
    far.pModel = farBox.Model();
    for (RegistryListener* p : {&inside, &outside, &boxed, &missed, &far, &except}) registry.Add(MLT_Explosion, p);
    // The except prop stands at the very centre, so only its being named here keeps it from the
    // message. The two reached arrive newest first, boxed before inside.
    registry.SendMessageWithBB(MLT_Explosion, &msg, QVVector3(0, 0, 0), 10.0f, &except);
    EXPECT_EQ(gDelivered, (std::vector<const QVProp*>{&boxed, &inside}));

    const Matrix* m = &boxed.m;
    QVVector3 v = PropRegistry::ApplyMatrix(QVVector3(1, 2, 3), m);
    EXPECT_FLOAT_EQ(v.x, 31.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
}

// An actor whose answers to the push-out's questions are plain fields. Two of them reach 30 + 30 =
// 60 apart, the distance behind the expected numbers below. TestStateFlags says yes only to a
// query for exactly 0x400.
struct PushActor : public Actor {
    ActorTemplateReflect tmpl;
    MovementObject move;
    Matrix m = Matrix::identity;
    bool can = true, pushable = true, stateFlag = false;

    PushActor() {
        pMovementObject = &move;
        pLocalToWorld = &m;
        tmpl.collisionHeight = 100.0f;
        tmpl.collisionRadius = 20.0f;
        tmpl.pushOutRadius = 30.0f;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    bool CanPush() const override { return can; }
    bool IsPushable() const override { return pushable; }
    bool TestStateFlags(unsigned long long f) const override { return stateFlag && f == 0x400; }
};

TEST_F(PropRegistryTest, OverlappingActorsArePushedApart) {
    PushActor a, b;
    registry.Add(MLT_Actors, &b);
    registry.Add(MLT_Actors, &a);  // a comes first in the list
    // Same place: apart along a's facing (yaw 0 faces -z), half the reach each.
    registry.ActorPushOut();
    // The actors are 0 apart, so the overlap is the full 60 and each takes 30, in opposite
    // directions.
    EXPECT_FLOAT_EQ(a.move.vPushVelocity.z, -30.0f);
    EXPECT_FLOAT_EQ(b.move.vPushVelocity.z, 30.0f);
    EXPECT_EQ(a.move.flags & (MOF_Pushed | MOF_PushedHard), (unsigned int)MOF_Pushed);
    EXPECT_EQ(a.move.hActorPushedInTo.pActor, &b);
    EXPECT_EQ(b.move.hActorPushedInTo.pActor, &a);
    EXPECT_FLOAT_EQ(a.move.fSlowDownTimer, 0.1f);

    struct Case {
        const char* what;
        float bx, by;
        bool disable, canA, pushB, stateA;
        unsigned int aFlags;
        // The checks negate these. At distance 40 the overlap is 60 - 40 = 20, so ax 10 and bxv
        // -10 mean x moves at -10 and y at +10, away from each other. When one actor takes it all,
        // it gets 20; with MOF_PushDamped on the pusher, that 20 becomes 1.
        float ax, bxv;  // pushes along x expected
    } cases[] = {
        {"apart by half the overlap", 40, 0, false, true, true, false, 0, 10, -10},
        {"out of reach", 61, 0, false, true, true, false, 0, 0, 0},
        {"no vertical overlap", 10, 141, false, true, true, false, 0, 0, 0},
        {"push-out disabled", 10, 0, true, true, true, false, 0, 0, 0},
        {"a in a pushing state takes it all", 40, 0, false, true, true, true, 0, 20, 0},
        {"b pushes a only", 40, 0, false, false, true, false, 0, 20, 0},
        {"a pushes b only", 40, 0, false, true, true, false, 0, 0, -20},
        {"a damped", 40, 0, false, true, true, false, MOF_PushDamped, 0, -1},
        {"a blocked", 40, 0, false, true, true, false, MOF_PushDamped | MOF_PushBlocked, 0, 0},
    };
    for (const Case& c : cases) {
        // New actors for each case, since a push leaves velocity, flags and a timer on the
        // movement object.
        PushActor x, y;
        y.m.SetTranslation(QVVector3(c.bx, c.by, 0));
        y.tmpl.bDisablePushOut = c.disable;
        x.can = c.canA;
        x.stateFlag = c.stateA;
        x.move.flags = c.aFlags;
        const std::string w = c.what;
        // The case's text decides who cannot be pushed, so rewording a row changes what it tests.
        // rfind with position 0 matches only at the start of the text.
        if (w == "b pushes a only") y.pushable = false;
        if (w.rfind("a pushes", 0) == 0 || w.rfind("a damped", 0) == 0 || w.rfind("a blocked", 0) == 0) x.pushable = false;
        // Only the first pass finds a and b listed; later removals do nothing. Each case must see
        // its own pair alone.
        registry.Remove(MLT_Actors, &a);
        registry.Remove(MLT_Actors, &b);
        registry.Add(MLT_Actors, &y);
        registry.Add(MLT_Actors, &x);
        registry.ActorPushOut();
        EXPECT_NEAR(x.move.vPushVelocity.x, -c.ax, 1e-4) << c.what;
        EXPECT_NEAR(y.move.vPushVelocity.x, -c.bxv, 1e-4) << c.what;
        registry.Remove(MLT_Actors, &x);
        registry.Remove(MLT_Actors, &y);
    }
}

// A prop of another class in the actors' list (a type may name the list
// whatever its class) takes no part in the push-out: the actors beside it
// are still pushed apart.
TEST_F(PropRegistryTest, APropThatIsNoActorInTheActorsListIsLeftOut) {
    PushActor a, b;
    RegistryListener crate;
    registry.Add(MLT_Actors, &b);
    // Added between b and a, the crate sits between the two actors in the list, so the pairing has
    // to get past it.
    registry.Add(MLT_Actors, &crate);
    registry.Add(MLT_Actors, &a);
    registry.ActorPushOut();
    EXPECT_FLOAT_EQ(a.move.vPushVelocity.z, -30.0f);
    EXPECT_FLOAT_EQ(b.move.vPushVelocity.z, 30.0f);
}

}  // namespace
