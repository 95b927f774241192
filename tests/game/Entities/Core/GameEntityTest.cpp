/*
 * Builds game entities from short ini texts and drives them through set-up, Resolve, messages,
 * drawing, updates and clean-up. Text goes into a descriptor first, entities are then made from
 * that type and an optional instance section, and the checks read the resulting fields or the
 * counts kept by test components. Later tests hand query structures to entities and follow how the
 * best target and the side lists change. Many tests hang local objects on an entity or change
 * global state, and these are detached or put back before the test ends.
 */
#include "game/Entities/Core/GameEntity.h"

#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/LitGameProp.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameSystems/GameSystems.h"
#include "game/Props/LitPropEx.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/Tools/PlayAnim.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "support/game/TestActor.h"
#include "support/game/TestPlayers.h"
#include "support/game/TestCollisionManager.h"

namespace {

TEST_F(EntityTest, StartDisabledStaysDisabledAfterResolveOthersAreEnabled) {
    Load("[Sleeper]\ngameEntityFlags = GEFLAG_StartDisabled\n[Plain]\n[Off]\nbEnabled = 0\n");
    GameEntity* sleeper = Entity(Type("Sleeper"), "Off");
    GameEntity* plain = Entity(Type("Plain"), "Off");
    CountingProperty counts;
    TestPropertyBlock block({{"Counts", &counts}});
    // Both entities share one counting block, so the counts below are sums over the two.
    sleeper->pProperties = plain->pProperties = block.Get();
    EXPECT_FALSE(sleeper->IsEnabled());
    EXPECT_FALSE(plain->IsEnabled());
    sleeper->Resolve();
    plain->Resolve();
    EXPECT_FALSE(sleeper->IsEnabled());
    EXPECT_TRUE(plain->IsEnabled());
    // Only plain is enabled by Resolve, though both components are resolved. GEFLAG_StartDisabled
    // holds back the enabling, not the resolving.
    EXPECT_EQ(counts.enables, 1);
    EXPECT_EQ(counts.resolves, 2);
    // The block is local to the test, so the entities let go of it before it is destroyed.
    sleeper->pProperties = plain->pProperties = nullptr;
}

TEST_F(EntityTest, InitSetsFlagsAndSpreadsGroundColourTimers) {
    Load("[Crate]\n");
    GameEntityDescriptor* d = Type("Crate");
    GameEntity* a = Entity(d);
    GameEntity* b = Entity(d);
    // Entities made one after another take consecutive values modulo 4, so a timer of 3 is
    // followed by 0.
    EXPECT_EQ((a->groundColourTimer + 1) % 4, b->groundColourTimer);
    EXPECT_EQ(a->gamePropFlags, GPF_NoLineRead | GPF_AutoSleep) << "no instance line read";
    EXPECT_EQ(a->flags & (QVPF_Entity1 | QVPF_Entity2), QVPF_Entity1 | QVPF_Entity2);
    // The remembered flags contain the two entity bits as well, so they must be taken after those
    // bits are set.
    EXPECT_EQ(a->originalFlags, a->flags);
    // Making an entity also marks its type in the search mask.
    EXPECT_NE(d->searchMask & GESM_GameEntity, 0u);
}

TEST_F(EntityTest, InstanceKeysSetGameFlags) {
    Load(R"([Crate]
gameEntityFlags = "GEFLAG_TeamData|GEFLAG_ValidAttackTarget"
iBroadcastCategories = "MLT_Actors|MLT_Explosion"
[Inst]
gameEntityFlags = GEFLAG_Mekkan
bAutoSleep = 0
GamePropFlags = NoDetach NoVisZoneCull Unknown NoVisZoneCull-
bIgnoreFog = 1
bDynamicPhysicsOnly = 0
pTeamName = Rebels
squadID = 4
CoverSize = 3
)");
    GameEntity* e = Entity(Type("Crate"), "Inst");
    EXPECT_EQ(e->gameEntityFlags, GEFLAG_TeamData | GEFLAG_ValidAttackTarget | GEFLAG_Mekkan)
        << "template and instance records together";
    EXPECT_EQ(e->broadcastCategories, 0x110u);
    // NoVisZoneCull is set and then taken back by the word with a trailing minus, the unknown word
    // adds nothing, and bAutoSleep = 0 clears a flag that is set by default. Reading an instance
    // section also leaves GPF_NoLineRead unset.
    EXPECT_EQ(e->gamePropFlags, GPF_NoDetach | GPF_IgnoreFog);
    ASSERT_NE(e->pTeamData, nullptr);
    // The team data exists because of GEFLAG_TeamData, but its squad is still -1 at this point;
    // the 4 from the ini is so far only in the instance record.
    EXPECT_EQ(e->pTeamData->squadID, -1);
    EXPECT_STREQ(e->Instance()->pTeamName, "Rebels");
    EXPECT_EQ(e->Instance()->squadID, 4);
    // The cover size is kept on the descriptor class, not on this entity.
    EXPECT_EQ(GameEntityDescriptor::propMaxCoverSize, 3);
    EXPECT_STREQ(e->Template()->pName, "Crate") << "the template record takes the type's name";
}

TEST_F(EntityTest, UnknownWordsAndBadNumbersNameTheEntityKeyAndWord) {
    Load("[Crate]\n[Inst]\ngameEntityFlags = \"GEFLAG_Mekkan|GEFLAG_Bogus\"\nsquadID = four\n");
    testing::internal::CaptureStdout();
    GameEntity* e = Entity(Type("Crate"), "Inst");
    const std::string out = testing::internal::GetCapturedStdout();
    // An unknown word in a list does not spoil the known words beside it.
    EXPECT_EQ(e->gameEntityFlags, GEFLAG_Mekkan);
    EXPECT_EQ(e->Instance()->squadID, -1) << "the default stays";
    // The report has to lead a reader to the faulty text: the type, the key and the word as
    // written, for flag words and numbers alike.
    for (const char* s : {"Crate", "gameEntityFlags", "GEFLAG_Bogus", "squadID", "four"})
        EXPECT_NE(out.find(s), std::string::npos) << s << " missing from:\n" << out;
}

// Handed to Type() to set the flag on a type whose section names no model. It adds to the flags
// already there.
void ShapeOnly(GameEntityDescriptor* d) { d->flags |= QVPF_CanHandleMissingFiles; }

TEST_F(EntityTest, ShapeOnlySphereOwnsItsMatrixUntilDeinit) {
    Load("[Zone]\n[Inst]\nSphere\n{\npos = 1 2 3\nscale = 2 3 4\nradius = 7\n}\n[Plain]\n");
    GameEntityDescriptor* d = Type("Zone", ShapeOnly);
    GameEntity* e = Entity(d, "Inst");
    ASSERT_NE(e->pLocalToWorld, nullptr);
    EXPECT_EQ(e->pLocalToWorld, e->pOwnedLocalToWorld);
    // The position goes in row 3 and the scale on the diagonal. The radius of 7 stays out of the
    // matrix: the first diagonal entry is 2, not 14.
    const Matrix& m = *e->pLocalToWorld;
    EXPECT_FLOAT_EQ(m.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], 3.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 3.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 4.0f);
    // The bit sits on the type and so covers every instance. Whether one entity owns its matrix is
    // told by its own pOwnedLocalToWorld, as the next instance shows.
    EXPECT_NE(d->type & GEDT_OwnMatrix, 0u);
    // Another instance of the type without a shape keeps the matrix its
    // components give it, and its Deinit must not release that one.
    GameEntity* plain = Entity(d, "Plain");
    EXPECT_EQ(plain->pOwnedLocalToWorld, nullptr);
    // The test calls Deinit itself, so it takes each entity off the fixture's list first. The
    // newest is at the back, hence plain before e.
    props.pop_back();
    plain->Deinit();
    props.pop_back();
    e->Deinit();
    EXPECT_EQ(e->pOwnedLocalToWorld, nullptr);
    EXPECT_EQ(e->pLocalToWorld, nullptr);
}

TEST_F(EntityTest, DisableMessageActsTwiceAroundTheComponents) {
    Load("[Crate]\n*Recorder = R\n*TZScript = OnDisable\n{\nscript = R c1\n}\n*TZScript = OnEnable\n{\nscript = R c2\n}\n");
    GameEntityDescriptor* d = Type("Crate");
    ASSERT_NE(d->pOnDisableScript, nullptr);
    GameEntity* e = Entity(d);
    CountingProperty counts;
    TestPropertyBlock block({{"Counts", &counts}});
    e->pProperties = block.Get();
    e->Resolve();
    EXPECT_TRUE(e->IsEnabled());
    // Drops whatever the enabling in Resolve may have logged, so that the log holds the effects of
    // the message alone.
    RecorderLog().clear();
    QVMessage off = {MSG_Disable, nullptr};
    e->Message(&off);
    EXPECT_FALSE(e->IsEnabled());
    // The entity disables itself before and after passing the message on, so the script runs twice
    // and the component counts two disables but one message.
    EXPECT_EQ(RecorderLog(), (std::vector<std::string>{"R 1", "R 1"}));
    EXPECT_EQ(counts.disables, 2);
    EXPECT_EQ(counts.messages, 1);

    RecorderLog().clear();
    QVMessage on = {MSG_Enable, nullptr};
    e->Message(&on);
    EXPECT_TRUE(e->IsEnabled());
    EXPECT_EQ(RecorderLog(), (std::vector<std::string>{"R 2"})) << "the second Enable finds it enabled";
    // One enable came from Resolve and two from the message. The component is reached both times,
    // although the script ran only once.
    EXPECT_EQ(counts.enables, 1 + 2);
    e->pProperties = nullptr;
}

TEST_F(EntityTest, FlagMessagesChangeOnlyTheirBit) {
    Load("[Crate]\n[Inst]\nbReactToCollisionsOnlyAfterForceAffected = 1\nbIgnoreFog = 1\n");
    GameEntity* e = Entity(Type("Crate"), "Inst");
    CountingProperty counts;
    TestPropertyBlock block({{"Counts", &counts}});
    e->pProperties = block.Get();
    const unsigned int before = e->gamePropFlags;
    ASSERT_NE(before & GPF_ReactAfterForce, 0u);
    // While GPF_ReactAfterForce is set, and no force has acted on the entity, collision damage is
    // refused. Clearing the bit by message allows it below.
    EXPECT_FALSE(e->AllowCollisionDamage(nullptr, false));
    QVMessage m = {MSG_DisableReactToCollisionsOnlyAfterForceAffected, nullptr};
    e->Message(&m);
    // Comparing the whole word with the earlier value shows that no neighbouring bit moved.
    EXPECT_EQ(e->gamePropFlags, before & ~GPF_ReactAfterForce);
    EXPECT_TRUE(e->AllowCollisionDamage(nullptr, false));
    QVMessage dyn = {MSG_AllowDynamicPhysicsOnly, nullptr};
    e->Message(&dyn);
    EXPECT_EQ(e->gamePropFlags, (before & ~GPF_ReactAfterForce) | GPF_DynamicPhysicsOnly);
    // A joint break at an entity without collision data stops after the components.
    const int messages = counts.messages;
    QVMessage brk = {MSG_ODEJointBreak, nullptr};
    e->Message(&brk);
    EXPECT_EQ(counts.messages, messages + 1);
    e->pProperties = nullptr;
}

TEST_F(EntityTest, InteractQueryPicksTheNearestWithin200) {
    Load("[Crate]\n[A]\npos = 150 0 0\n[B]\npos = 0 0 120\n[C]\npos = 250 0 0\n");
    GameEntityDescriptor* d = Type("Crate");
    GameEntity* a = Entity(d, "A");
    GameEntity* b = Entity(d, "B");
    GameEntity* c = Entity(d, "C");
    // The query asks from the origin, so the distances are 150, 120 and 250. Running it in both
    // orders shows that the nearest wins, not the first or last to answer.
    for (auto order : {std::vector<GameEntity*>{a, b, c}, std::vector<GameEntity*>{c, b, a}}) {
        MsgFindInteractTarget q = {};
        q.eType = MSG_FindInteractTarget;
        q.fBestWeight = 1e9f;
        for (GameEntity* e : order) e->Message(&q);
        EXPECT_EQ(q.pBestTarget, b);
        EXPECT_FLOAT_EQ(q.fBestWeight, 120.0f);
    }
    MsgFindInteractTarget far = {};
    far.eType = MSG_FindInteractTarget;
    far.fBestWeight = 1e9f;
    // The weight still stands at 1e9, so only the limit of 200 can turn this entity down.
    c->Message(&far);
    EXPECT_EQ(far.pBestTarget, nullptr) << "250 away never answers";
}

TEST_F(EntityTest, CameraTargetPositionAndEvents) {
    Load("[Crate]\n[A]\npos = 1 2 3\n");
    GameEntity* e = Entity(Type("Crate"), "A");
    MsgGetPos q = {};
    q.eType = MSG_GetCameraTargetPos;
    e->Message(&q);
    EXPECT_FLOAT_EQ(q.vPos.y, 2.0f);
    CountingProperty counts;
    TestPropertyBlock block({{"Counts", &counts}});
    e->pProperties = block.Get();
    e->GenerateEvent(nullptr);
    EXPECT_EQ(counts.messages, 0) << "no name, no message";
    e->GenerateEvent("Opened");
    // A named event reaches the components as one MSG_Event message.
    EXPECT_EQ(counts.ids, std::vector<int>{MSG_Event});
    e->pProperties = nullptr;
}

TEST_F(EntityTest, LitEntitiesDrawInsideALightSetUpAndDisableDrawDrawsNothing) {
    Load("[Crate]\nLit = true\n[Hidden]\nLit = true\ngameEntityFlags = GEFLAG_DisableDraw\n");
    GameEntity* plain = Entity(Type("Crate"));
    plain->Draw();
    // The flag serves as a trace of the light set-up, so the entity that is not lit has to draw
    // first, while it is still false.
    EXPECT_FALSE(GameLightManager::bResetLights) << "not a lit class: no lights chosen";
    LitGameProp* lit = Entity<LitGameProp>(Type<LitGameProp>("Crate"));
    lit->Draw();
    EXPECT_TRUE(GameLightManager::bResetLights) << "lights chosen for the draw";
    EXPECT_FALSE(lit->lightHint.bResample);
    EXPECT_EQ(GameLightManager::pModelCur, nullptr) << "the set-up was ended";

    // Lowered by hand, because the draw above left it raised and would hide what the next one
    // does.
    GameLightManager::bResetLights = false;
    LitGameProp* hidden = Entity<LitGameProp>(Type<LitGameProp>("Hidden"));
    hidden->Resolve();
    // The shadow is shown on purpose, so that finding it hidden after Update proves that Update
    // did it.
    hidden->shadow.Show(true);
    hidden->Draw();
    EXPECT_FALSE(GameLightManager::bResetLights);
    hidden->Update();
    EXPECT_FALSE(hidden->shadow.IsVisible());
}

TEST_F(EntityTest, LitPropExWithoutMatrixTakesTheVolumeCentre) {
    GameLightManager::InitModule();
    // A small dynamic light beside the volume's centre (3, 5, 7) reaches only there.
    GameLight* near = GameLightManager::AddDynamicLight();
    near->pos = QVVector3(3, 5, 7.5f);
    near->SetRadius(1.0f);
    Load("[Lamp]\nLit = true\n");
    TZPropExDescriptor* d = Descriptor<TZPropExDescriptor, LitPropEx>("Lamp");
    // The volume is given as a corner and a size, so the centre is 2 + 2/2 = 3, 4 + 1 = 5 and 6 +
    // 1 = 7.
    BoundingVolume v = {QVVector3(2, 4, 6), QVVector3(2, 2, 2)};
    d->pVolume = &v;
    LitPropEx* p = Prop<LitPropEx>(d);
    // Without a matrix there is no position to light from, which makes the draw fall back on the
    // volume.
    p->pLocalToWorld = nullptr;
    p->Draw();
    // The volume is a local, so the descriptor gives it up before the test returns.
    d->pVolume = nullptr;
    EXPECT_EQ(p->lightHint.pLight[0], near);
    // The light is 0.5 from the centre with a radius of 1, and 0.75 agrees with 1 - 0.5 * 0.5.
    EXPECT_FLOAT_EQ(p->lightHint.brightness[0], 0.75f);
    GameLightManager::DeinitModule();
}

TEST_F(EntityTest, ScenesContainersLinkTheObstructionRecord) {
    Load("[Crate]\n");
    GameEntityDescriptor* d = Type("Crate");
    GameEntity* a = Entity(d);
    GameEntity* b = Entity(d);
    EXPECT_EQ(a->AddCustomData(nullptr), nullptr) << "no record: the head stays";
    SphereObstruction sa{}, sb{};
    ObstructionObject oa{OOT_Sphere, nullptr, &sa, 0.0f, nullptr, nullptr, &oa};
    ObstructionObject ob{OOT_Sphere, nullptr, &sb, 0.0f, nullptr, nullptr, &ob};
    a->pObstObject = &oa;
    b->pObstObject = &ob;
    // Each call takes the current head of the list and returns the new one, so the result must be
    // kept. Adding b puts its record in front of a's.
    void* head = a->AddCustomData(nullptr);
    head = b->AddCustomData(head);
    EXPECT_EQ(head, &ob);
    EXPECT_EQ(ob.m_pNext, &oa);
    EXPECT_NE(oa.m_type & OOT_Linked, 0u);
    // Here a is not the head: its record is unlinked from behind b's and the head comes back
    // unchanged. The record that stays is marked as changed, and the removed one has its cell
    // distance set back.
    head = a->RemoveCustomData(head);
    EXPECT_EQ(head, &ob);
    EXPECT_EQ(ob.m_pNext, nullptr);
    EXPECT_NE(ob.m_type & OOT_Changed, 0u);
    EXPECT_EQ(sa.distToCellSide, -FLT_MAX);
    // Removing the last record leaves an empty list, shown by a null head.
    EXPECT_EQ(b->RemoveCustomData(head), nullptr);
    a->pObstObject = b->pObstObject = nullptr;
}

// A new id comes from the game's own counter, which its reset starts at 10000.
TEST_F(EntityTest, AssignUIDTakesTheGamesCounter) {
    Load("[Crate]\n");
    GameEntityDescriptor* d = Type("Crate");
    GameEntity* a = Entity(d);
    GameEntity* b = Entity(d);
    // Reset after both entities exist, so ids taken while making them cannot shift the expected
    // numbers.
    gb.Reset();
    a->AssignUID();
    b->AssignUID();
    EXPECT_EQ(a->uniqueID, 10000);
    EXPECT_EQ(b->uniqueID, 10001);
    EXPECT_EQ(gb.uniqueID, 10002) << "one counter, advanced once per id";
    gb.Reset();
    EXPECT_EQ(gb.uniqueID, 10000);
}

TEST(GameEntityResourceTracker, IsTheOneTheGameSystemsHold) {
    // Compares addresses: the entity class must hand out the very tracker in gameSystems, not a
    // copy of it.
    EXPECT_EQ(GameEntity::GetResourceTracker(), &gameSystems.resourceTracker);
}

// The entity's update advances its animator's overlay layers, with the
// entity as the owner; the secondary animator's layers run without a prop.
TEST_F(EntityTest, UpdateAdvancesTheAnimatorsLayers) {
    Load("[Crate]\n");
    GameEntity* e = Entity(Type("Crate"));
    QVAnim anim = {};
    anim.from = 0;
    anim.to = 30;
    SVRPlayAnim layerAnim;
    layerAnim.Init(&anim, -1);
    layerAnim.Start(0.0f, 0.0f);
    Animator animator;
    animator.Init(e, nullptr);
    animator.CreateLayer("arms")->pPlayAnim = &layerAnim;
    e->pAnimator = &animator;
    gUpdateTimeDelta = 0.1f;
    e->Update();
    // A time step of 0.1 moves the layer by 3 frames, which is 30 frames per unit of time. The
    // second update adds the same again and reaches 6.
    EXPECT_FLOAT_EQ(layerAnim.fFrame, 3.0f);
    e->Update();
    EXPECT_FLOAT_EQ(layerAnim.fFrame, 6.0f);
    gUpdateTimeDelta = 0.0f;
    // The layer refers to a local animation and the entity to a local animator, so both links are
    // cut before these go out of scope. The global time step is put back to zero as well.
    animator.DestroyLayers();
    e->pAnimator = nullptr;
}

// ---------------------------------------------------------------------------
// Damage and target queries

class TargetQueryTest : public EntityTest {
protected:
    GameEntityDescriptor* actorType = nullptr;
    Actor* sender = nullptr;
    void SetUp() override {
        EntityTest::SetUp();
        // The section names give the z position, and the sender stays at the origin. The targets
        // lie straight ahead, so a target's weight is simply its distance.
        Load("[Trooper]\n[At3]\npos = 0 0 3\n[At2]\npos = 0 0 2\n[At5]\npos = 0 0 5\n[Home]\n"
             "[Target]\ngameEntityFlags = \"GEFLAG_ValidAttackTarget|GEFLAG_ValidForceTarget\"\n");
        actorType = Type<Actor>("Trooper");
        sender = Entity<Actor>(actorType, "Home");
    }
    MsgFindAttackTarget Query() {
        MsgFindAttackTarget q = {};
        q.eType = MSG_FindAttackTarget;
        q.pSender = sender;
        q.vDir = QVVector3(0, 0, 1);
        q.fArcAngle = 0.7071f;
        q.fMinDist = 1.0f;
        q.fMaxDist = 10.0f;
        // Starts far above the distances used here, so the first acceptable target always becomes
        // the best.
        q.fBestWeight = 1e9f;
        return q;
    }
};

TEST_F(TargetQueryTest, DamageFromAPlayerWithDoubleDamageIsDoubled) {
    Actor* ai = Entity<Actor>(actorType);
    PlayerInfo info(0);
    // Having a player record is what sets this actor apart from the AI one; both are of the same
    // type.
    sender->pPlayerInfo = &info;
    // This refers to global save data, so the timer set here outlasts the message. Setting it to
    // zero further down both tests the plain case and restores the state.
    PowerUp& doubleDamage = g_SaveGameData.playerProgressData[0].m_powerUpList[PUT_DoubleDamage];
    doubleDamage.fTimer = 5.0f;
    MsgDamage fromPlayer(DamageType_Blade, sender, nullptr, nullptr);
    fromPlayer.SetDamageAmount(10.0f);
    EXPECT_EQ(fromPlayer.fDamageValue, 20.0f);
    MsgDamage fromAI(DamageType_Blade, ai, nullptr, nullptr);
    fromAI.SetDamageAmount(10.0f);
    EXPECT_EQ(fromAI.fDamageValue, 10.0f);
    EXPECT_EQ(fromAI.pOwner, ai);
    doubleDamage.fTimer = 0.0f;
    MsgDamage plain(DamageType_Blade, sender, nullptr, nullptr);
    plain.SetDamageAmount(10.0f);
    EXPECT_EQ(plain.fDamageValue, 10.0f) << "no power-up";
    sender->pPlayerInfo = nullptr;
}

TEST_F(TargetQueryTest, AttackQueryBestTargetListsAndLimits) {
    Actor* t3 = Entity<Actor>(actorType, "At3");
    Actor* t2 = Entity<Actor>(actorType, "At2");
    MsgFindAttackTarget q = Query();
    q.Respond(t3, t3->GetPos(), 2.0f, false, false);
    EXPECT_EQ(q.pBestTarget, t3);
    // At distance 3 the target passes the limit of 10 - 2 = 8, and its weight is that distance.
    EXPECT_FLOAT_EQ(q.fBestWeight, 3.0f);
    EXPECT_EQ(q.iTotalTargetsInRadius, 1);
    EXPECT_EQ(q.pTargetList[0], t3);
    q.Respond(t2, t2->GetPos(), 2.0f, false, false);
    EXPECT_EQ(q.pBestTarget, t2);
    EXPECT_EQ(q.iTotalForceTargets, 1);
    EXPECT_EQ(q.pForceTargetList[0], t3) << "the old best moves to the force list";
    // Repeated answers are not filtered out. Two targets plus three repeats give 5 in radius, and
    // t3, never again the best, joins the force list each time: 1 + 3 = 4.
    for (int i = 0; i < 3; i++) q.Respond(t3, t3->GetPos(), 2.0f, false, false);
    EXPECT_EQ(q.iTotalTargetsInRadius, 5);
    EXPECT_EQ(q.pTargetList[3], t3);
    EXPECT_EQ(q.iTotalForceTargets, 4);

    Actor* t5 = Entity<Actor>(actorType, "At5");
    MsgFindAttackTarget edge = Query();
    edge.Respond(t5, t5->GetPos(), 5.0f, false, false);
    EXPECT_EQ(edge.pBestTarget, nullptr) << "5 is not below 10 - 5";
    EXPECT_EQ(edge.iTotalTargetsInRadius, 0);
}

TEST_F(TargetQueryTest, DeadOrSameTeamTargetsChangeNothing) {
    Actor* t3 = Entity<Actor>(actorType, "At3");
    ActorStateMachine<Actor, ActorStateData> sm;
    sm.iState = ACTORSTATE_Dead;
    ActorStateMachine<Actor, ActorStateData>* own = t3->pSM;  // the actor's own, made by LoadDone
    // A local state machine takes the place of the actor's own, so its state can be set freely.
    // The original is put back below, before the local one disappears.
    t3->pSM = &sm;
    MsgFindAttackTarget q = Query();
    q.Respond(t3, t3->GetPos(), 2.0f, false, false);
    EXPECT_EQ(q.pBestTarget, nullptr);
    EXPECT_EQ(q.iTotalTargetsInRadius, 0);
    EXPECT_EQ(q.iTotalForceTargets, 0);
    sm.iState = ACTORSTATE_Death;
    q.Respond(t3, t3->GetPos(), 2.0f, false, false);
    EXPECT_EQ(q.pBestTarget, nullptr) << "dying";
    t3->pSM = own;

    // The actor has its own state machine again, so the shared team is now the only reason to turn
    // it down. Being on the same team means having equal pTeam pointers.
    TeamData mine, theirs;
    Team* team = reinterpret_cast<Team*>(&mine);
    mine.pTeam = theirs.pTeam = team;
    sender->pTeamData = &mine;
    t3->pTeamData = &theirs;
    q.Respond(t3, t3->GetPos(), 2.0f, false, false);
    EXPECT_EQ(q.pBestTarget, nullptr);
    EXPECT_EQ(q.iTotalTargetsInRadius, 0);
    sender->pTeamData = t3->pTeamData = nullptr;
}

TEST_F(TargetQueryTest, EntitiesAnswerOnlyAsValidAttackAndForceTargets) {
    GameEntityDescriptor* valid = Type<Actor>("Target");
    Actor* a = Entity<Actor>(valid, "At3");
    Actor* b = Entity<Actor>(actorType, "At3");
    MsgFindAttackTarget q = Query();
    // The wider range applies to all three answers, and a and b stand at the same spot. What
    // differs is only the type's target flags and whether a is enabled.
    q.fMaxDist = 200.0f;
    b->Message(&q);
    EXPECT_EQ(q.pBestTarget, nullptr) << "not a valid target";
    a->Disable();
    a->Message(&q);
    EXPECT_EQ(q.pBestTarget, nullptr) << "disabled";
    a->Enable();
    a->Message(&q);
    EXPECT_EQ(q.pBestTarget, a);
    EXPECT_FLOAT_EQ(q.fBestWeight, 3.0f);
}

TEST_F(TargetQueryTest, ForceLightningAndThrowQueriesKeepTheNearest) {
    Actor* t3 = Entity<Actor>(actorType, "At3");
    Actor* t5 = Entity<Actor>(actorType, "At5");

    MsgFindForceTarget f = {};
    f.pSender = sender;
    f.vDir = QVVector3(0, 0, 1);
    f.fArcAngle = 0.5f;
    f.fMaxDist = 100.0f;
    f.fBestWeight = 1e9f;
    // The farther target answers first, so the nearer one has to displace it. The displaced target
    // goes to a list on the sender, not on the message.
    f.Respond(t5, false);
    f.Respond(t3, false);
    EXPECT_EQ(f.pBestTarget, t3);
    EXPECT_FLOAT_EQ(f.fBestWeight, 3.0f);
    ASSERT_EQ(sender->m_iTotalForcePropTargets, 1) << "the displaced best goes to the sender's list";
    EXPECT_EQ(sender->m_ForcePropTargetList[0].pEntity, t5);

    MsgLightningBallTarget l = {};
    l.m_startDir = QVVector3(0, 0, 1);
    l.m_curRangeSqr = 30.0f;
    l.m_curAngle = 0.9f;
    l.Process(t5, false);
    EXPECT_EQ(l.m_pTarget, t5);
    // Ranges are compared as squares: 25 is below the starting 30, and 9 is then below 25.
    EXPECT_FLOAT_EQ(l.m_curRangeSqr, 25.0f);
    l.Process(t3, false);
    EXPECT_EQ(l.m_pTarget, t3);
    // Forcing overrides the distance: t5 wins back the place although 25 is more than 9. The range
    // then becomes 0, so no target can be nearer afterwards.
    l.Process(t5, true);
    EXPECT_EQ(l.m_pTarget, t5) << "forced";
    EXPECT_EQ(l.m_curRangeSqr, 0.0f);

    MsgOrvanThrowTarget o = {};
    // The test position is 100 up, yet t3 is accepted at 3 * 3 = 9, because only the horizontal
    // distance counts.
    o.m_testPos = QVVector3(0, 100, 0);
    o.m_curRangeSqr = 16.0f;
    o.Process(t5);
    EXPECT_EQ(o.m_pTarget, nullptr) << "25 is not below 16 (height ignored)";
    o.Process(t3);
    EXPECT_EQ(o.m_pTarget, t3);
    EXPECT_FLOAT_EQ(o.m_curRangeSqr, 9.0f);
}

TEST_F(TargetQueryTest, WarpMovesThePlayersToTheEntity) {
    PlayerManager players;
    GameEntityDescriptor* playerType = Type<TestActor>("Trooper");
    TestActor* p1 = Entity<TestActor>(playerType, "At2");
    TestActor* p2 = Entity<TestActor>(playerType, "At3");
    GameEntity* marker = Entity(Type("Trooper"), "At5");
    TestPlayers_SetActor(0, p1);
    QVMessage warp = {MSG_Warp, nullptr};
    marker->Message(&warp);
    EXPECT_EQ(p1->teleports, 1);
    // Row 3 holds the translation, so this is the marker's z position.
    EXPECT_FLOAT_EQ(p1->lastTeleport.m[3][2], 5.0f);
    EXPECT_FALSE(marker->m_bPlayersWarped) << "the second slot is empty";
    TestPlayers_SetActor(1, p2);
    marker->Message(&warp);
    // The first warp moved player 1 but did not count as done, since one slot was empty. The
    // repeated message therefore moves that player a second time, and the flag is set once both
    // have been moved.
    EXPECT_EQ(p1->teleports, 2);
    EXPECT_EQ(p2->teleports, 1);
    EXPECT_TRUE(marker->m_bPlayersWarped);
}

}  // namespace

namespace {

// The entity set-up passes position before movement and gives NoDetach
// entities no flag of their own in the collision data.
TEST_F(EntityTest, MeshCollisionTypesTakeACollisionDataWithTheirSettings) {
    // Created before the entity, so that the manager is there when the set-up adds its collision
    // data.
    TestCollisionManager manager;
    Load("[Wall]\nbAllowMeshCollision = 1\n[Inst]\nGamePropFlags = NoDetach NoVisZoneCull\n");
    GameEntity* e = Entity(Type("Wall"), "Inst");
    ASSERT_NE(e->pCollisionData, nullptr);
    CollisionData* d = e->pCollisionData;
    EXPECT_EQ(manager.numCollisionData, 1);
    EXPECT_EQ(d->flags, 0x210113u);
    EXPECT_EQ(d->mode, QVCM_Static);
    EXPECT_EQ(d->shape, CS_Prop);
    EXPECT_EQ(d->pProp, e);
    // Having collision data is also recorded in the search mask of the type.
    EXPECT_NE(e->Desc()->searchMask & GESM_Collision, 0u);
    EXPECT_EQ(CollisionData::GetCollisionData(e), d);
    // Released by hand while the manager still exists, which brings its count back to zero. The
    // entity's pointer is cleared so that nothing uses the data afterwards.
    d->Deinit();
    e->pCollisionData = nullptr;
    EXPECT_EQ(manager.numCollisionData, 0);
}

}  // namespace
