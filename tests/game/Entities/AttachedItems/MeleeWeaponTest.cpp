// The melee weapon: its record, the damage window and its filter, what a
// sweep strikes and skips, the blows from behind, single-enemy attacks, the
// hit stop and the attack's instant sphere. The entities touched are engine
// collision spheres standing for the actors' bodies.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "../Actors/ActorBodiesFixture.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Tools/DamageFilter.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/render/QVModel.h"

namespace {

// Gives melee weapons to recording actors, opens their damage windows and checks which messages
// reach the owner and the entities touched. Most tests sweep a sphere straight through
// WeaponDamage; the last two let Update place the spheres, from the model's points or from the
// owner's instant sphere. The recording classes copy what they receive into one static log, and
// the assertions read it back by receiver. That log and the global game flags outlive a test, so
// set-up and tear-down both reset them. To strike the same target twice, a test must close and
// reopen the window or let the filter entry expire.
const char* const kTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Dummy]
defaultAbilities = "AA_Biped AA_Flinch"
maxHealth = 100
[RearKill]
defaultAbilities = "AA_Biped"
maxHealth = 100
bRearAttack_KillInstantly = true
[RearDouble]
defaultAbilities = "AA_Biped"
maxHealth = 100
fRearAttack_DamageMultiplier = 2
[Sword]
attachedType = "AIT_MeleeWeapon"
damageType = "DamageType_Blade"
damageAmount = 25
bHasModel = 0
MeleeDamagePoint = "tip"
{
    pRefName = "tip"
    radius = 30
}
pRefPoint
{
    pRefName = "hilt"
    radius = 10
}
MeleeDamagePoint
{
    pRefName = "nowhere"
    radius = 5
}
[Blade]
attachedType = "AIT_MeleeWeapon"
damageAmount = 25
MeleeDamagePoint
{
    pRefName = "tip"
    radius = 30
}
MeleeDamagePoint
{
    pRefName = "hilt"
    radius = 10
}
MeleeDamagePoint
{
    pRefName = "nowhere"
    radius = 5
}
[Club]
attachedType = "AIT_MeleeWeapon"
damageType = "DamageType_Physical"
damageAmount = 10
bHasModel = 0
[Crate]
[Placed]
)";

// What the recording entities were told, kept by the test (entities are torn
// down without their destructors).
struct Told {
    const GameEntity* to;
    // Also null when the weapon touched the world, so a null here does not mark a damage entry.
    // Only `blow` tells the two kinds of entry apart.
    GameEntity* weaponHit;  // pHitEntity of a MsgMyWeaponHit
    const MsgDamage* blow;  // into `blows`, or null
};
std::vector<Told>& TellLog() {
    static std::vector<Told> log;
    return log;
}
// A deque's push_back leaves existing elements where they are. A vector would move them as it grew
// and leave the earlier `blow` pointers in the log dangling.
std::deque<MsgDamage>& BlowStore() {
    static std::deque<MsgDamage> store;  // stable: the log points into it
    return store;
}
// Logs the two kinds of message the tests look at and drops the rest. The damage record is copied,
// so later changes to the message, or its end, do not alter what was logged.
void Tell(const GameEntity* to, QVMessage* msg) {
    if (msg->eType == MSG_MyWeaponHit)
        TellLog().push_back({to, static_cast<MsgMyWeaponHit*>(msg)->pHitEntity, nullptr});
    if (msg->eType == MSG_Damage) {
        BlowStore().push_back(*static_cast<MsgDamage*>(msg));
        TellLog().push_back({to, nullptr, &BlowStore().back()});
    }
}

// An actor that keeps what it is told: the owner messages of its weapon and
// the damage records it receives (before it answers them).
class RecordingActor : public Actor {
public:
    void Message(QVMessage* msg) override {
        // Logged first, so the entry shows the record as it arrived, before the base class can act
        // on it.
        Tell(this, msg);
        Actor::Message(msg);
    }
    // Returns copies in order of arrival, in a new vector for each call. A reference to an element
    // of the result dangles once the full expression ends, so copy the element to keep it.
    std::vector<MsgDamage> blows() const {
        std::vector<MsgDamage> out;
        for (const Told& t : TellLog())
            if (t.to == this && t.blow) out.push_back(*t.blow);
        return out;
    }
    // Holds one entry per contact reported to this actor as weapon owner, with null standing for a
    // piece of the world.
    std::vector<GameEntity*> weaponHits() const {
        std::vector<GameEntity*> out;
        for (const Told& t : TellLog())
            if (t.to == this && !t.blow) out.push_back(t.weaponHit);
        return out;
    }
};

// A plain entity that receives damage records.
class RecordingCrate : public LitGameProp {
public:
    void Message(QVMessage* msg) override {
        Tell(this, msg);
        LitGameProp::Message(msg);
    }
    int blows() const {
        int n = 0;
        // The whole condition is the right-hand side of +=, so each damage entry for this crate
        // adds 1 and any other entry adds 0.
        for (const Told& t : TellLog()) n += t.to == this && t.blow;
        return n;
    }
};

// A weapon that counts its contacts, without and with a delivered message.
class CountingWeapon : public MeleeWeapon {
public:
    int bareHits = 0, messageHits = 0;
    // An entity that is struck passes through here twice in one sweep, once with a null message
    // and once with the delivered one. A contact with the world comes only with null.
    void OnHit(const QVVector3& pos, QVCollisionResult* r, MsgDamage* msg) override {
        (msg ? messageHits : bareHits)++;
        MeleeWeapon::OnHit(pos, r, msg);
    }
};

class MeleeWeaponTest : public ActorBodiesFixture {
protected:
    void SetUp() override {
        SetUpWith(kTypes, 0.1f);
        gb.bBossFight = false;
        gb.m_cheatMask = 0;
        // The log goes before the store, so no entry is left pointing at a destroyed record.
        TellLog().clear();
        BlowStore().clear();
    }
    void TearDown() override {
        gb.bBossFight = false;
        // A test may hang a CloakingAbility from its own stack on an actor. That object is gone by
        // now, so the pointer is dropped before the base tear-down handles the actors.
        for (Actor* a : actors) a->pCloakingAbility = nullptr;
        ActorBodiesFixture::TearDown();
        TellLog().clear();
        BlowStore().clear();
    }
    // A full-health actor at the position facing along `facing` (horizontal), with its body there.
    RecordingActor* Place(const char* type, const QVVector3& at, const QVVector3& facing = QVVector3(0, 0, -1)) {
        RecordingActor* a = Entity<RecordingActor>(Descriptor<ActorDescriptor, RecordingActor>(type), "Placed");
        actors.push_back(a);
        Matrix m = Matrix::identity;
        // Actors look along their local -z, so the z axis is the reverse of `facing`. With the
        // default facing, z is (0,0,1) and x is up cross z, (1,0,0), which gives the identity.
        // Facing (1,0,0) gives z (-1,0,0) and x (0,0,1). `facing` must have length 1 and be
        // horizontal, since a vertical one makes the cross product zero.
        m.SetZAxis(-facing);
        m.SetXAxis(QVVector3(0, 1, 0).Cross(-facing));
        m.SetTranslation(at);
        if (a->pLocalToWorld) *a->pLocalToWorld = m;
        a->m_health = a->GetMaxHealth();
        Body(a, at);
        return a;
    }
    template <class W = MeleeWeapon>
    W* Weapon(Actor* owner, const char* type = "Sword", MeleeWeaponDescriptor* d = nullptr) {
        W* w = Entity<W>(d ? d : Descriptor<MeleeWeaponDescriptor, W>(type));
        w->Setup(owner);
        return w;
    }
    // Returns whether something was struck, not whether something was touched. The stop flag is
    // thrown away, so tests that need it call WeaponDamage themselves.
    static bool Sweep(MeleeWeapon* w, const QVVector3& at, float radius = 10.0f) {
        QVVector4 s(at.x, at.y, at.z, radius);
        bool stop = false;
        return w->WeaponDamage(s, stop);
    }
    static void Open(MeleeWeapon* w, int flags = 0) { w->SetDamageEnabled(true, 1.0f, FR_Back, flags, "Slash"); }
};

TEST_F(MeleeWeaponTest, TheRecordReadsItsDamagePointsInOrderAndTheTypeIsShared) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    MeleeWeaponDescriptor* d = Descriptor<MeleeWeaponDescriptor, MeleeWeapon>("Sword");
    MeleeWeapon* a = Weapon(owner, nullptr, d);
    MeleeWeapon* b = Weapon(owner, nullptr, d);
    const MeleeWeaponTemplateReflect* t = a->GetTemplateReflect();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->refCount, 3);
    EXPECT_STREQ(t->pRefPoint[0].pRefName, "tip");
    EXPECT_EQ(t->pRefPoint[0].radius, 30.0f);
    EXPECT_STREQ(t->pRefPoint[1].pRefName, "hilt");
    EXPECT_STREQ(t->pRefPoint[2].pRefName, "nowhere");
    EXPECT_EQ(a->GetMessageRange(), 500.0f);
    EXPECT_TRUE(a->IsMelee());
    EXPECT_EQ(a->iAttackFlags, -1) << "until the first window";
    EXPECT_EQ(a->eFlinchReaction, 0);
    EXPECT_EQ(t->nonPlayerDamageModifier, 1.0f);
    // The factor on an AI owner's blows belongs to the type.
    a->ModifyDamage(0.5f);
    RecordingActor* dummy = Place("Dummy", QVVector3(0, 0, -100), QVVector3(0, 0, 1));
    // The factor was set through `a` but the blow comes from `b`: 25 * 0.5 = 12.5 shows that both
    // read the same template.
    Open(b);
    ASSERT_TRUE(Sweep(b, QVVector3(0, 0, -100)));
    EXPECT_EQ(dummy->blows()[0].fDamageValue, 12.5f);
    // The creation table makes the class by name.
    bool found = false;
    for (const QVPropCreationTable* row = gCreationTable; row->pName; row++) found |= !strcmp(row->pName, "CLS_MeleeWeapon");
    EXPECT_TRUE(found);
}

TEST_F(MeleeWeaponTest, OneBlowPerWindowUnlessTheFilterLetsEntriesExpire) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    RecordingActor* dummy = Place("Dummy", QVVector3(0, 0, -100), QVVector3(0, 0, 1));
    MeleeWeapon* w = Weapon(owner);
    Open(w);
    // Update is not called here, so no time passes for the filter and only the first of the twenty
    // sweeps gets through.
    for (int frame = 0; frame < 20; frame++) Sweep(w, QVVector3(0, 0, -100));
    ASSERT_EQ(dummy->blows().size(), 1u);
    EXPECT_EQ(dummy->m_health, 75.0f);
    // Copied by value because blows() returns a temporary vector.
    const MsgDamage m = dummy->blows()[0];
    EXPECT_EQ(m.pSender, owner);
    EXPECT_EQ(m.pOwner, owner);
    EXPECT_TRUE(m.bIsMelee);
    EXPECT_FALSE(m.bRearAttack);
    EXPECT_EQ(m.eFlinchReaction, (unsigned)FR_Back);
    EXPECT_STREQ(m.pAttackStateName, "Slash");
    EXPECT_EQ(owner->weaponHits().size(), 1u) << "a filtered contact tells the owner nothing";
    // A new window strikes again.
    w->SetDamageEnabled(false, 1.0f, 0, 0, nullptr);
    Open(w);
    Sweep(w, QVVector3(0, 0, -100));
    EXPECT_EQ(dummy->m_health, 50.0f);
    // With a hold time, the same window strikes again once the entry expires.
    w->SetDamageEnabled(false, 1.0f, 0, 0, nullptr);
    w->SetFilterTime(0.25f);
    Open(w);
    int struck = 0;
    // Frame 0 strikes. The updates after frames 0, 1 and 2 age the entry to 0.1, 0.2 and 0.3 s,
    // which passes 0.25, so frame 3 strikes again. By frame 5 the new entry is only 0.2 s old.
    for (int frame = 0; frame < 6; frame++) {
        struck += Sweep(w, QVVector3(0, 0, -100));
        w->Update();  // ages the filter by 0.1 s
    }
    EXPECT_EQ(struck, 2) << "frames 0 and 3";
}

TEST_F(MeleeWeaponTest, WhatASweepNeverStrikes) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    RecordingActor* ignored = Place("Dummy", QVVector3(0, 0, -100));
    RecordingActor* cloaked = Place("Dummy", QVVector3(300, 0, 0));
    RecordingActor* dead = Place("Dummy", QVVector3(-300, 0, 0));
    MeleeWeapon* w = Weapon(owner);
    w->SetIgnoreProp(ignored);
    CloakingAbility cloak(cloaked);
    cloak.m_state = 0;
    cloaked->pCloakingAbility = &cloak;
    dead->SetState(ACTORSTATE_Dead, false, false);
    Open(w);
    // Bodies reach 50 and the sphere 10, so a sweep touches only what lies within 60. The four
    // spots are at least 100 apart, so each sweep tests one reason for skipping.
    for (const QVVector3& at : {QVVector3(0, 0, 0), QVVector3(0, 0, -100), QVVector3(300, 0, 0), QVVector3(-300, 0, 0)})
        EXPECT_FALSE(Sweep(w, at));
    for (RecordingActor* a : {owner, ignored, cloaked, dead}) EXPECT_TRUE(a->blows().empty());
    EXPECT_TRUE(owner->weaponHits().empty());
    // The ignored entity is named as the sender of what does strike.
    RecordingActor* dummy = Place("Dummy", QVVector3(0, 0, 300));
    EXPECT_TRUE(Sweep(w, QVVector3(0, 0, 300)));
    ASSERT_EQ(dummy->blows().size(), 1u);
    EXPECT_EQ(dummy->blows()[0].pSender, ignored);
    EXPECT_EQ(dummy->blows()[0].pOwner, owner);
}

TEST_F(MeleeWeaponTest, TheWorldAndPlainEntitiesAreTouchedButOnlyEntitiesAreStruck) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Body(nullptr, QVVector3(0, 0, -500));  // a piece of the world
    RecordingCrate* crate = Entity<RecordingCrate>(Type<RecordingCrate>("Crate"));
    Body(crate, QVVector3(500, 0, 0));
    CountingWeapon* w = Weapon<CountingWeapon>(owner);
    Open(w);
    // World contacts are not filtered: three sweeps in one window give three reports to the owner,
    // yet each returns false because nothing took damage.
    for (int frame = 0; frame < 3; frame++) EXPECT_FALSE(Sweep(w, QVVector3(0, 0, -500)));
    EXPECT_EQ(w->bareHits, 3);
    EXPECT_EQ(w->messageHits, 0);
    EXPECT_EQ(owner->weaponHits(), std::vector<GameEntity*>(3, nullptr)) << "every frame of overlap";
    w->bareHits = 0;
    EXPECT_TRUE(Sweep(w, QVVector3(500, 0, 0)));
    EXPECT_EQ(crate->blows(), 1);
    EXPECT_EQ(w->bareHits, 1);
    EXPECT_EQ(w->messageHits, 1);
}

TEST_F(MeleeWeaponTest, BlowsFromBehind) {
    struct Case {
        const char* type;
        QVVector3 facing;  // the target's; the owner faces -z
        float amount;
        unsigned int flinch;
        bool rear;
    } const cases[] = {
        {"Dummy", QVVector3(0, 0, 1), 25.0f, FR_Back, false},  // face to face
        {"Dummy", QVVector3(0, 0, -1), 25.0f, FR_Back, true},  // the default factor keeps amount and reaction
        {"RearDouble", QVVector3(0, 0, -1), 50.0f, FR_LargeForward, true},
        {"RearKill", QVVector3(0, 0, -1), 2500000.0f, FR_LargeForward, true},
    };
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    float x = 0.0f;
    // The targets stand to the owner's side, at x 400, 800, 1200 and 1600, square to the way it
    // faces. Position therefore cannot tell front from rear, and only the target's facing decides.
    // From behind, RearDouble takes 25 * 2 = 50 and RearKill 25 * 100000, far above its 100
    // health.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        x += 400.0f;
        RecordingActor* target = Place(c.type, QVVector3(x, 0, 0), c.facing);
        MeleeWeapon* w = Weapon(owner);
        Open(w);
        ASSERT_TRUE(Sweep(w, QVVector3(x, 0, 0)));
        ASSERT_EQ(target->blows().size(), 1u);
        EXPECT_EQ(target->blows()[0].fDamageValue, c.amount);
        EXPECT_EQ(target->blows()[0].eFlinchReaction, c.flinch);
        EXPECT_EQ(target->blows()[0].bRearAttack, c.rear);
    }
}

TEST_F(MeleeWeaponTest, ASingleEnemyAttackStrikesOnlyItsTarget) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    RecordingActor* near = Place("Dummy", QVVector3(0, 0, -300));
    RecordingActor* aimed = Place("Dummy", QVVector3(0, 0, -340));
    MeleeWeapon* w = Weapon(owner);
    Open(w, AttackActionFlags_SingleEnemyOnly);
    ASSERT_NE(owner->pTargetting, nullptr);
    owner->pTargetting->targetDataAttack.hCurrentTarget = aimed;
    // The centre is 20 from both actors, well inside their bodies' radius of 50, so the sweep
    // touches both and the choice of target is what decides.
    QVVector4 s(0, 0, -320, 10);
    bool stop = false;
    EXPECT_TRUE(w->WeaponDamage(s, stop));
    EXPECT_TRUE(stop);
    EXPECT_TRUE(near->blows().empty());
    EXPECT_EQ(aimed->blows().size(), 1u);
    EXPECT_TRUE(owner->bAttackSystem_SingleEnemyObtained);
    EXPECT_EQ(owner->hAttackSystem_SingleEnemyHandle.pActor, aimed);
    // Without an attack target the first actor touched is struck, and the sweep ends there.
    owner->pTargetting->targetDataAttack.hCurrentTarget = nullptr;
    // Closing the window clears the filter, which would otherwise still hold `aimed` from the
    // first sweep.
    w->SetDamageEnabled(false, 1.0f, 0, 0, nullptr);
    Open(w, AttackActionFlags_SingleEnemyOnly);
    stop = false;
    EXPECT_TRUE(w->WeaponDamage(s, stop));
    // One blow is left from the first window and one is new. Which actor took the new one depends
    // on the order of contacts, so only the sum is checked; a sweep that went on would give 3.
    EXPECT_EQ(near->blows().size() + aimed->blows().size(), 2u);
}

TEST_F(MeleeWeaponTest, AHitPausesOwnerAndTargetUnlessAlreadyPaused) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0));
    RecordingActor* a = Place("Dummy", QVVector3(0, 0, -300));
    RecordingActor* b = Place("Dummy", QVVector3(300, 0, 0));
    MeleeWeapon* w = Weapon(owner);
    Open(w);
    Sweep(w, QVVector3(0, 0, -300));
    EXPECT_FALSE(owner->m_bPauseActor) << "no hit stop without a time";
    owner->m_AttackSystem_fLastHitSlowDownTime = 0.2f;
    b->m_bPauseActor = true;
    b->m_AttackSystem_fHitSlowDownTime = 0.5f;
    // The window is still the one that struck `a`. The filter works per entity, so `b` can still
    // be hit.
    Sweep(w, QVVector3(300, 0, 0));
    EXPECT_TRUE(owner->m_bPauseActor);
    EXPECT_EQ(owner->m_AttackSystem_fHitSlowDownTime, 0.2f);
    EXPECT_EQ(b->m_AttackSystem_fHitSlowDownTime, 0.5f) << "already paused";
    EXPECT_FALSE(a->m_bPauseActor);
}

// Passed to Descriptor as a hook to give the type a model. It has no point called "nowhere", so
// that damage point keeps index -1.
void BladeModel(MeleeWeaponDescriptor* d) { d->pModel = TestModel_Add("blade", {}, {}, {"tip", "hilt"}); }

TEST_F(MeleeWeaponTest, DamagePointsAreFoundOnTheModelAndStrikeOncePerFrameTogether) {
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 1000));
    // The points sit 1 above the origin; the dummy's body reaches 50 from it.
    RecordingActor* dummy = Place("Dummy", QVVector3(0, 0, 0), QVVector3(0, 0, 1));
    MeleeWeaponDescriptor* d = Descriptor<MeleeWeaponDescriptor, MeleeWeapon>("Blade", BladeModel);
    strcpy(d->modelName, "blade");
    QVModel* model = d->pModel;
    // The tip is a sphere of radius 12 (the size's sign dropped); the hilt keeps its ini radius.
    RefPoint* tip = const_cast<RefPoint*>(QVModel_GetRefPointData(model, QVModel_GetRefPointIndex(model, "tip")));
    tip->type = 1;
    tip->orientation.m[0][3] = -12.0f;
    MeleeWeapon* w = Weapon(owner, nullptr, d);
    w->Resolve();
    const MeleeWeaponTemplateReflect* t = w->GetTemplateReflect();
    EXPECT_GE(t->pRefPoint[0].refIndex, 0);
    EXPECT_EQ(t->pRefPoint[0].radius, 12.0f);
    EXPECT_GE(t->pRefPoint[1].refIndex, 0);
    EXPECT_EQ(t->pRefPoint[1].radius, 10.0f);
    EXPECT_EQ(t->pRefPoint[2].refIndex, -1);
    Open(w);
    // Update sweeps both points itself. They share one filter, so the tip's blow also shuts out
    // the hilt's, in this frame and in later ones.
    for (int frame = 0; frame < 20; frame++) w->Update();
    EXPECT_EQ(dummy->blows().size(), 1u) << "two points over one actor, twenty frames, one window";
    EXPECT_EQ(owner->weaponHits().size(), 1u);
}

TEST_F(MeleeWeaponTest, TheInstantSphereFollowsTheOwnersTurnAndStaysOutOfBossFights) {
    // The owner faces +x: its local -z offset of 200 lands at x 200.
    RecordingActor* owner = Place("Fighter", QVVector3(0, 0, 0), QVVector3(1, 0, 0));
    RecordingActor* dummy = Place("Dummy", QVVector3(200, 0, 0));
    MeleeWeapon* w = Weapon(owner, "Club");
    // Turned with the owner, (0,0,-200) becomes (200,0,0), right on the dummy. Unturned, it would
    // lie about 283 away, far beyond the 70 that body and sphere reach together.
    owner->m_AttackSystem_vInstantAttackSphere = QVVector4(0, 0, -200, 20);
    w->Update();
    EXPECT_TRUE(dummy->blows().empty()) << "the window is closed";
    Open(w);
    gb.bBossFight = true;
    w->Update();
    EXPECT_TRUE(dummy->blows().empty());
    gb.bBossFight = false;
    // The update during the boss fight must not have put the dummy in the filter, or this one
    // would strike nothing. Health falls from 100 to 90 by the Club's 10.
    w->Update();
    ASSERT_EQ(dummy->blows().size(), 1u);
    EXPECT_EQ(dummy->blows()[0].type, (unsigned)DamageType_Physical);
    EXPECT_EQ(dummy->m_health, 90.0f);
}

}  // namespace
