// The property block of entities built from ini records: the order of the
// block and its updating tail, the walks and their filters, the state mask,
// teardown; and the simple kinds (timer, rotate, vector sequencer, chatter,
// sub-objects) driven through it.
#include "game/Entities/PropertyKinds/PropertySystem.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/Camera/CameraManager.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/PropertyKinds/Property_Event.h"
#include "game/Entities/PropertyKinds/Property_Message.h"
#include "game/Entities/PropertyKinds/Property_Rotate.h"
#include "game/Entities/PropertyKinds/Property_Sound.h"
#include "game/Entities/PropertyKinds/Property_Subobject.h"
#include "game/Entities/PropertyKinds/Property_VectorSequencer.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Properties.h"
#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "support/game/TestSeenVariable.h"

namespace propertysystem {
namespace {

constexpr float kPi = 3.14159265f;

// The test types' models: one of a sub-object, one of a lid and a body.
void BoxModel(GameEntityDescriptor* d) { d->pModel = TestModel_Add("box", {"body"}, {"wood"}); }
// With exactly two sub-objects, the index of the body can be had as 1 - lid, which the sub-object
// test relies on.
void LidModel(GameEntityDescriptor* d) { d->pModel = TestModel_Add("lidbox", {"lid", "body"}, {"wood"}); }

// Sets up the globals that entities and their scripts need around the heap of EntityTest. A test
// loads ini text, makes a type from a section and an entity from the type, then drives the
// entity's property block through Frames or Message. Scripts in the records report back by raising
// the variable that Seen() reads.
class PropertyTest : public EntityTest {
protected:
    PropertySystem* system = nullptr;
    GameMessageStrings* strings = nullptr;
    ScriptManager* manager = nullptr;
    SeenVariable* seen = nullptr;
    GameScript* game = nullptr;

    // The modules before the test's heap is made current, so that they
    // outlive it: the entities' blocks go with the heap's teardown.
    void SetUp() override {
        system = new PropertySystem;
        strings = new GameMessageStrings;
        manager = new ScriptManager;
        // The manager is initialised before the variable is built on it, and the variable exists
        // before a test loads a script that names it.
        manager->Init();
        seen = new SeenVariable(manager);
        game = new GameScript;  // the instances scripts run on
        game->Init();
        EntityTest::SetUp();
        // A fixed step turns frame counts into time: 60 updates are one second, 30 are half a
        // second.
        gUpdateTimeDelta = 1.0f / 60.0f;
        bGamePaused = false;
    }
    void TearDown() override {
        EntityTest::TearDown();  // the entities' blocks go first
        // From here on the modules go in the reverse of the order SetUp made them, so the variable
        // is deleted while its manager still exists.
        game->Deinit();
        delete game;
        delete seen;
        manager->Deinit();
        delete manager;
        delete strings;
        delete system;
    }
    float Seen() const { return seen->value.fValue; }
    // Needs an entity that has a block: pProperties is null when no record made a component, so
    // tests check for that first.
    static Property** Array(GameEntity* e) { return e->pProperties->Array(); }
    static int Count(GameEntity* e) {
        int n = 0;
        // The array ends in a null pointer, which is what stops this and the other walks.
        for (Property** p = Array(e); *p; p++) n++;
        return n;
    }
    // A type whose instances get their own model of the type's.
    GameEntityDescriptor* ModelType(const char* section, void (*model)(GameEntityDescriptor*), const char* name) {
        // Callers pass as name the same one that their callback gives to TestModel_Add, for
        // example "box" with BoxModel.
        GameEntityDescriptor* d = Type(section, model);
        strcpy(d->modelName, name);
        return d;
    }
    void Frames(GameEntity* e, int n) {
        // Calls the block directly instead of running a whole game frame, so a test counts exactly
        // the updates its components get.
        for (int i = 0; i < n; i++) e->pProperties->Update();
    }
};

// ---------------------------------------------------------------------------
// The block

TEST_F(PropertyTest, TemplateAndInstanceRecordsMakeOneBlockWithTheUpdatingTail) {
    Load(R"([Box]
*PropertyReflect_Timer = ppProperty
{
    pName = T
}
[Inst]
*PropertyReflect_Event = ppProperty
{
    pName = E
}
[Bare]
)");
    GameEntityDescriptor* d = Type("Box");
    GameEntity* a = Entity(d, "Inst");
    GameEntity* b = Entity(d, "Inst");
    ASSERT_NE(a->pProperties, nullptr);
    // One record comes from the type's section and one from the instance's. The array reads Event,
    // Timer, null, and ppUpdate points at index 1, where the updating tail begins.
    ASSERT_EQ(Count(a), 2);
    EXPECT_NE(dynamic_cast<Property_Event*>(Array(a)[0]), nullptr) << "the non-updating one first";
    EXPECT_NE(dynamic_cast<Property_Timer*>(Array(a)[1]), nullptr);
    EXPECT_EQ(a->pProperties->ppUpdate, &Array(a)[1]);
    EXPECT_EQ(a->pProperties->GetLastProperty(), &Array(a)[1]);
    EXPECT_EQ(a->FindProperty("t"), Array(a)[1]) << "names compare without case";
    EXPECT_EQ(a->FindProperty("Nosuch"), nullptr);
    // uids rise over every entity in creation order.
    const int first = Array(a)[1]->uid;
    // The array order is not the creation order. If the first timer has uid 10, its event has 11,
    // and the second entity's timer and event have 12 and 13.
    EXPECT_EQ(Array(a)[0]->uid, first + 1) << "the template's record is made first";
    EXPECT_EQ(Array(b)[1]->uid, first + 2);
    EXPECT_EQ(Array(b)[0]->uid, first + 3);
    // The block, its array and every component are 16-byte aligned.
    for (GameEntity* e : {a, b}) {
        EXPECT_EQ((uintptr_t)Array(e) % 16, 0u);
        for (Property** p = Array(e); *p; p++) EXPECT_EQ((uintptr_t)*p % 16, 0u);
    }
    EXPECT_EQ(Entity(Type("Bare"))->pProperties, nullptr) << "no records, no block";
}

TEST_F(PropertyTest, DataFlagsDecideWhoUpdatesAndWhoHearsMessages) {
    Load(R"([Box]
*PropertyReflect_Timer = ppProperty
{
    pName = Still
    flags = 1
    bActive = 1
    minInterval = 0.1
    maxInterval = 0.1
    pScript = "increment seen"
}
*PropertyReflect_ScriptVariable = ppProperty
{
    pName = Moving
    flags = 2
}
*PropertyReflect_Rotate = ppProperty
{
    pName = Rotate
    flags = 8
}
[Shadowed]
*PropertyReflect_Shadow = ppProperty
{
    pName = Nothing
}
)");
    GameEntity* e = Entity(Type("Box"));
    ASSERT_EQ(Count(e), 3);
    // "flags" 1 takes the timer off the updating tail; a data bit 2 puts the
    // script variable (whose kind never updates) on it.
    EXPECT_EQ(e->FindProperty("Still")->pReflect->flags & PRF_Update, 0);
    // ppUpdate points at the first component of the tail, so finding Moving there shows that the
    // record's bit overrode its kind.
    EXPECT_EQ(*e->pProperties->ppUpdate, e->FindProperty("Moving"));
    // 30 updates are 0.5 s, five times the timer's 0.1 s interval, so a timer that did update
    // would have fired by now.
    Frames(e, 30);
    EXPECT_EQ(Seen(), 0.0f) << "the still timer never fires";
    // A data bit 8 lets the rotate component (whose kind takes none) hear the walk.
    MsgObjectRotate turn(1.0f, 2.0f);
    // Sent through the entity and not straight to the component, because it is the entity's walk
    // that applies the filter under test.
    e->Message(&turn);
    EXPECT_FLOAT_EQ(static_cast<Property_Rotate*>(e->FindProperty("Rotate"))->m_rotateAmount, 1.0f);
    // A class whose row makes nothing is read and skipped.
    EXPECT_EQ(Entity(Type("Shadowed"))->pProperties, nullptr);
}

TEST_F(PropertyTest, StateChangesPickOneBitAndIgnoreListsFilterOneComponent) {
    struct Case {
        unsigned int state;
        unsigned int bit;
    } cases[] = {{3, 8}, {40, 0}, {64, 1}, {31, 0x80000000u}, {0, 1}};
    // The expected bits fit a shift by the low six bits of the state: 3 gives 8, 31 gives the top
    // bit, 40 lies past bit 31 and gives 0, and 64 wraps round to 0 and gives 1.
    for (const Case& c : cases) {
        // A new component and record for each case, so that the masks set further down do not
        // reach the next one.
        Property p;
        PropertyReflect r;
        p.Init(nullptr, &r);
        EXPECT_TRUE(p.IsEnabled()) << "a fresh component with the default mask";
        MsgU32 m(MSG_EntityPropertyStateChange, c.state);
        p.Message(&m);
        EXPECT_EQ(p.entityStateBit, c.bit) << c.state;
        // The mask is changed in the record after the message, and IsEnabled must follow it at
        // once: it compares the stored bit with the record's present mask.
        r.entityStateMask = 8;
        EXPECT_EQ(p.IsEnabled(), c.bit == 8) << c.state;
        // As an int this mask is negative, so a test for "greater than zero" would wrongly report
        // the component as disabled.
        r.entityStateMask = (int)0x80000000u;
        EXPECT_EQ(p.IsEnabled(), c.bit == 0x80000000u) << "an unsigned test: " << c.state;
    }

    Load(R"([Box]
*PropertyReflect_VectorSequencer = ppProperty
{
    pName = Deaf
    bEnabled = 0
    pIgnoreMessages = MessageType_On
    pIgnoreMessages = MessageType_WarningOn
}
*PropertyReflect_VectorSequencer = ppProperty
{
    pName = Hearing
    bEnabled = 0
}
)");
    GameEntity* e = Entity(Type("Box"));
    auto* deaf = static_cast<Property_VectorSequencer*>(e->FindProperty("Deaf"));
    auto* hearing = static_cast<Property_VectorSequencer*>(e->FindProperty("Hearing"));
    ASSERT_EQ(deaf->pReflect->iIgnoreMessagesCount, 2);
    EXPECT_EQ(deaf->pReflect->pIgnoreMessages[1], MSG_WarningOn) << "the warning message, not the rail one";
    QVMessage on = {MSG_On, nullptr};
    // Both components start disabled and hear the same walk, so the difference between them comes
    // from the ignore list alone.
    e->Message(&on);
    EXPECT_FALSE(deaf->m_bEnabled);
    EXPECT_TRUE(hearing->m_bEnabled);
    // The whole entity in a state above 31: nothing updates.
    MsgU32 state(MSG_EntityPropertyStateChange, 40);
    // State 40 leaves a bit of 0, which no mask can match, so the updates below must pass the
    // component by and leave its timer as it was.
    e->Message(&state);
    const float timer = hearing->m_timer;
    Frames(e, 5);
    EXPECT_EQ(hearing->m_timer, timer);
}

// Components built in a block of the heap, logging their teardown.
struct OrderProperty : public Property {
    // Shared by the components and pointed at a list local to the test. It must be set before one
    // of them is torn down, because Deinit and the destructor write through it without a check.
    static inline std::vector<std::string>* log = nullptr;
    const char* name = "";
    void Deinit() override { log->push_back(std::string("deinit ") + name); }
    ~OrderProperty() override { log->push_back(std::string("gone ") + name); }
};

TEST_F(PropertyTest, DestroyRunsDeinitFromTheLastComponentToTheFirst) {
    Load("[Box]\n");
    GameEntity* e = Entity(Type("Box"));
    // The section has no records, so the block built by hand below does not displace one made by
    // the loader.
    ASSERT_EQ(e->pProperties, nullptr);
    std::vector<std::string> log;
    OrderProperty::log = &log;
    PropertyReflect records[2];
    // Rounds the size up to a multiple of 16, so that the second object is as well aligned as the
    // first: 40 bytes would become (40 + 15) with the low four bits cleared, which is 48.
    const size_t object = (sizeof(OrderProperty) + 15) & ~size_t(15);
    // One allocation holds the header, then the pointer array, then the two objects, the layout
    // that Destroy has to take apart.
    char* block = (char*)QV_ALLOC(Properties::HeaderBytes() + Properties::ArrayBytes(2) + 2 * object);
    Properties* props = new (block) Properties;
    char* memory = block + Properties::HeaderBytes() + Properties::ArrayBytes(2);
    const char* names[] = {"Event", "Timer"};
    for (int i = 0; i < 2; i++) {
        // Built in place inside the block, so it must not be deleted on its own; its destructor is
        // run by Destroy.
        auto* p = new (memory + i * object) OrderProperty;
        p->Init(e, &records[i]);
        p->name = names[i];
        props->Array()[i] = p;
    }
    // Closes the array at the index after the last component; a walk would run on into the objects
    // without it.
    props->Array()[2] = nullptr;
    e->pProperties = props;
    PropertySystem::Destroy(e);
    EXPECT_EQ(e->pProperties, nullptr);
    // Each component is finished completely before the one ahead of it is touched: the Timer's
    // destructor runs before the Event's Deinit, rather than both Deinits coming first.
    EXPECT_EQ(log, (std::vector<std::string>{"deinit Timer", "gone Timer", "deinit Event", "gone Event"}));
}

// ---------------------------------------------------------------------------
// Timer

TEST_F(PropertyTest, ATwoSecondTimerFiresOnceAndKeepsItsTimeAcrossOffAndOn) {
    Load(R"([Box]
*PropertyReflect_Timer = ppProperty
{
    pName = T
    minInterval = 2
    maxInterval = 2
    bActive = 1
    pScript = "increment seen"
}
[Idle]
*PropertyReflect_Timer = ppProperty
{
    pName = T
    minInterval = 3
    maxInterval = 1
    pScript = "increment seen"
}
)");
    GameEntity* e = Entity(Type("Box"));
    auto* timer = static_cast<Property_Timer*>(e->FindProperty("T"));
    ASSERT_NE(timer->m_pScript, nullptr);
    EXPECT_TRUE(timer->m_bActive);
    // Equal minimum and maximum leave no choice of interval, so the wait is known to be 2 seconds.
    EXPECT_FLOAT_EQ(timer->m_timer, 2.0f);
    int fired = -1;
    // 300 updates are 5 seconds, long enough for a repeating timer to fire at 2 and again at 4, so
    // the single count below proves that it stops after one.
    for (int frame = 1; frame <= 300; frame++) {
        e->pProperties->Update();
        // Keeps the first frame at which the script's effect shows; later frames no longer change
        // it.
        if (fired < 0 && Seen() > 0.0f) fired = frame;
    }
    EXPECT_NEAR(fired, 120, 1) << "2.0 s at 60 updates a second";
    EXPECT_EQ(Seen(), 1.0f) << "once per activation";
    QVMessage on = {MSG_On, nullptr}, off = {MSG_Off, nullptr};
    // Arms the timer for another 2 seconds. The 60 updates that follow use up one of them before
    // the Off.
    timer->Message(&on);
    Frames(e, 60);
    timer->Message(&off);
    Frames(e, 200);
    EXPECT_EQ(Seen(), 1.0f) << "off stops it without firing";
    timer->Message(&on);
    // With 60 updates spent before the Off, 59 more make 119 of the 120 needed; the two after that
    // bring it to 121 and past the firing point, whichever way the float steps round.
    Frames(e, 59);
    EXPECT_EQ(Seen(), 1.0f);
    Frames(e, 2);
    EXPECT_EQ(Seen(), 2.0f) << "the remaining second was kept";

    // Minimum above the maximum waits the minimum; inactive until MSG_On.
    GameEntity* idle = Entity(Type("Idle"));
    auto* t = static_cast<Property_Timer*>(idle->FindProperty("T"));
    // 400 updates are more than 6 seconds, twice the 3 second wait, so an idle timer that ran by
    // itself would show up here.
    Frames(idle, 400);
    EXPECT_EQ(Seen(), 2.0f);
    t->Message(&on);
    EXPECT_FLOAT_EQ(t->m_timer, 3.0f);
}

// ---------------------------------------------------------------------------
// Rotate

TEST_F(PropertyTest, RotateTurnsExactlyTheAmountAtItsSpeedEitherWay) {
    Load(R"([Box]
*PropertyReflect_Rotate = ppProperty
{
    pName = Rotate
}
)");
    GameEntity* e = Entity(ModelType("Box", BoxModel, "box"));
    ASSERT_NE(e->pModel, nullptr);
    auto* rotate = static_cast<Property_Rotate*>(e->FindProperty("Rotate"));
    // A tilt about another axis goes with the first step.
    Matrix tilted = *e->pLocalToWorld;
    // Gives the entity pitch and roll but no yaw, so the turn starts from a yaw of 0 while the
    // other two angles have something to lose.
    tilted.SetRotationPYR(QVVector3(0.3f, 0.0f, 0.2f));
    tilted.SetTranslation(QVVector3(5.0f, 0.0f, 7.0f));
    e->TeleportTransform(tilted);

    MsgObjectRotate none(0.0f, 1.0f);
    rotate->Message(&none);
    Frames(e, 3);
    EXPECT_FALSE(rotate->m_hasStarted) << "an amount of 0 does nothing";

    struct Case {
        float amount, end;
        // At 1 radian a second a step is 1/60, and a quarter turn of about 1.5708 takes 94.2
        // steps: 94 full ones and a clamped 95th. The second case starts where the first ended and
        // turns back to 0, so their order matters.
        int frames;
    } cases[] = {{kPi / 2, kPi / 2, 95}, {-kPi / 2, 0.0f, 95}};
    for (const Case& c : cases) {
        MsgObjectRotate turn(c.amount, 1.0f);
        rotate->Message(&turn);
        int frames = 0;
        // The amount left reaches exactly 0 because the last step is clamped to it; the limit of
        // 200 keeps a component that overshoots from hanging the test.
        while (rotate->m_rotateAmount != 0.0f && frames < 200) {
            e->pProperties->Update();
            frames++;
        }
        EXPECT_EQ(frames, c.frames) << "the last step is clamped: " << c.amount;
        const QVVector3 pyr = e->pLocalToWorld->GetRotationPYR();
        EXPECT_NEAR(pyr.y, c.end, 1e-4f);
        EXPECT_NEAR(pyr.x, 0.0f, 1e-5f) << "pitch dropped";
        EXPECT_NEAR(pyr.z, 0.0f, 1e-5f) << "roll dropped";
        EXPECT_FLOAT_EQ(e->pLocalToWorld->Translation3().x, 5.0f);
        EXPECT_FALSE(rotate->m_hasStarted);
        // The speed stays positive after a negative turn too, so the direction comes from the sign
        // of the amount.
        EXPECT_FLOAT_EQ(rotate->m_rotateSpeed, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Vector sequencer

TEST_F(PropertyTest, VectorSequencerBlendsRedAndBlueAndFreezesWhenOff) {
    Load(R"([Box]
*PropertyReflect_VectorSequencer = ppProperty
{
    pName = Colour
    vectorID = SCV_ModelColor
    VectorData
    {
        vector = 1 0 0 1
        time = 1
        tweenTime = 0.5
    }
    VectorData
    {
        vector = 0 0 1 1
        time = 1
        tweenTime = 0.5
    }
}
[Empty]
*PropertyReflect_VectorSequencer = ppProperty
{
    pName = Colour
    vectorID = SCV_ModelColor
}
)");
    GameEntity* e = Entity(ModelType("Box", BoxModel, "box"));
    ASSERT_NE(e->pModel, nullptr);
    auto* seq = static_cast<Property_VectorSequencer*>(e->FindProperty("Colour"));
    // Starts the sequence from its beginning, so that the frame numbers below count from the first
    // key.
    seq->Reset();
    // At 60 updates a second: the blend's middle a quarter second into a key
    // (within the update that started it), then the key held.
    struct Step {
        int frame;
        // Keys last 60 updates and blend over the first 30. Frame 15 is half way from blue to red,
        // so the first key blends in from the last one; 45 holds red, 75 is half way to blue, 105
        // holds blue, and 135 is 15 updates into the second round.
        float r, b;
    } steps[] = {{15, 0.5f, 0.5f}, {45, 1, 0}, {75, 0.5f, 0.5f}, {105, 0, 1}, {135, 0.5f, 0.5f}};
    int frame = 0;
    for (const Step& s : steps) {
        // frame carries on from step to step, so the second step runs 30 more updates, from 15 to
        // 45, and not 45.
        for (; frame < s.frame; frame++) e->pProperties->Update();
        const QVVector4* c = QVModel_GetColor(e->pModel);
        // One update moves a blending channel by 1/30, about 0.033, so the tolerance allows for a
        // shift of a single update.
        EXPECT_NEAR(c->x, s.r, 0.04f) << s.frame;
        EXPECT_NEAR(c->y, 0.0f, 1e-6f) << s.frame;
        EXPECT_NEAR(c->z, s.b, 0.04f) << s.frame;
        EXPECT_FLOAT_EQ(c->w, 1.0f);
    }
    QVMessage off = {MSG_Off, nullptr};
    e->Message(&off);
    // A copy of the colour, not the pointer, since comparing the model's colour with itself would
    // prove nothing.
    const QVVector4 frozen = *QVModel_GetColor(e->pModel);
    // The Off came in the middle of a blend, where three more updates would move blue by about 0.1
    // if the sequencer still ran.
    Frames(e, 3);
    EXPECT_EQ(QVModel_GetColor(e->pModel)->z, frozen.z);

    // No keys: nothing to read, nothing set.
    GameEntity* empty = Entity(ModelType("Empty", BoxModel, "box"));
    const QVVector4 before = *QVModel_GetColor(empty->pModel);
    Frames(empty, 10);
    EXPECT_EQ(QVModel_GetColor(empty->pModel)->x, before.x);
}

// ---------------------------------------------------------------------------
// Chatter and sub-objects

TEST_F(PropertyTest, ChatterPhrasesByEventName) {
    struct Case {
        const char* event;
        int phrase;
    } cases[] = {{"LoseArm", 3}, {"idle", 0}, {"PULLED", 6}, {"Falling", 4}, {"loseleg", 5}, {"Cheer", -1},
                 {nullptr, -1}};
    // Names match whatever their case, as "PULLED" does; an unknown name and a null one both give
    // -1.
    for (const Case& c : cases) EXPECT_EQ(Property_ChatterEvent::PhraseTypeOf(c.event), c.phrase) << c.event;
}

TEST_F(PropertyTest, ASubobjectTheModelLacksSwitchesNothing) {
    Load(R"([Box]
*PropertyReflect_SubobjectEnable = ppProperty
{
    pName = Enable
    pSubobjectName = Handle
    bStartEnabled = False
    bDisableOnStart = True
}
*PropertyReflect_SubobjectVisibility = ppProperty
{
    pName = Visibility
    pSubobjName = Handle
    bFunctionOnOff = True
}
*PropertyReflect_SubobjectEnable = ppProperty
{
    pName = Lid
    pSubobjectName = lid
    bStartEnabled = True
    bDisableOnStart = True
}
)");
    GameEntity* e = Entity(ModelType("Box", LidModel, "lidbox"));
    ASSERT_NE(e->pModel, nullptr);
    auto* enable = static_cast<Property_SubobjectEnable*>(e->FindProperty("Enable"));
    auto* visibility = static_cast<Property_SubobjectVisibility*>(e->FindProperty("Visibility"));
    // 65535 is the index a component holds when the model has no sub-object of that name; the
    // model here has a lid and a body but no Handle.
    EXPECT_EQ(enable->m_subObjectIndex, 65535);
    EXPECT_EQ(visibility->Record()->iSubobjIdx, 65535);
    const int lid = static_cast<Property_SubobjectEnable*>(e->FindProperty("Lid"))->m_subObjectIndex;
    // The index is checked before it is used on the model, since for a missing lid both it and 1 -
    // lid below would be out of range.
    ASSERT_TRUE(Property_SubobjectIndexValid(lid));
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(e->pModel, SOT_Mesh, lid)) << "on at start, then off";
    // The body is named by none of the records, so its state serves as the witness that a message
    // to an absent sub-object does not land on another.
    const bool body = QVModel_IsSubObjectEnabled(e->pModel, SOT_Mesh, 1 - lid);
    for (int id : {MSG_On, MSG_Off, MSG_Apply, MSG_TrapOn, MSG_WarningOff}) {
        QVMessage m = {id, nullptr};
        // Sent straight to the two components without a sub-object, so that the lid's component
        // does not hear these and react as well.
        enable->Message(&m);
        visibility->Message(&m);
        EXPECT_EQ(QVModel_IsSubObjectEnabled(e->pModel, SOT_Mesh, 1 - lid), body) << id;
    }
    QVMessage trap = {MSG_TrapOn, nullptr};
    // This one goes through the entity, so the lid's component gets it and switches its sub-object
    // back on.
    e->Message(&trap);
    EXPECT_TRUE(QVModel_IsSubObjectEnabled(e->pModel, SOT_Mesh, lid)) << "the lid's component heard it";
}

// A HUD target's image is placed over the marked point at a scale that halves
// as the camera's distance doubles; a marked point at the camera itself has
// no place on the screen, and nothing is drawn.
TEST_F(PropertyTest, AHudTargetScalesWithTheCamerasDistanceAndDrawsNothingAtTheCamera) {
    Load(R"([Marked]
*PropertyReflect_HudTarget = ppProperty
{
    pName = Marker
}
)");
    GameEntity* e = Entity(ModelType("Marked", BoxModel, "box"));
    ASSERT_NE(e->pModel, nullptr);
    auto* marker = static_cast<Property_HudTarget*>(e->FindProperty("Marker"));
    ASSERT_NE(marker, nullptr);
    QVView_InitModule();  // the view the image is projected in
    CameraManager cameras;
    cameras.Init();
    // A reference into the player camera itself, so the assignments below move the camera that
    // Draw measures from.
    Matrix& cam = cameras.GetCamera(CID_Player)->m_cameraDataVisual.matrix;
    const QVVector3 at = QVModel_GetWorldMatrix(e->pModel)->Translation3();
    for (float distance : {500.0f, 1000.0f}) {
        cam = Matrix::identity;
        // The camera is set back along z from the marked point, which makes the distance exact:
        // 500 must give a scale of 1000 / 500 = 2, and 1000 a scale of 1.
        cam.SetTranslation(at - QVVector3(0.0f, 0.0f, distance));  // looking along z at the point
        marker->Draw();
        EXPECT_FLOAT_EQ(marker->m_pImage->m_scale, 1000.0f / distance);
        EXPECT_TRUE(std::isfinite(marker->m_pImage->m_position.x) && std::isfinite(marker->m_pImage->m_position.y));
    }
    // Marks the image with values the placing would overwrite, so finding them unchanged after
    // Draw shows that it stopped before writing either.
    marker->m_pImage->m_scale = 7.0f;
    marker->m_pImage->m_position = QVVector3(1.0f, 2.0f, 0.0f);
    cam = Matrix::identity;
    // Puts the camera on the marked point itself: the distance is 0, and 1000 divided by it would
    // give no usable scale.
    cam.SetTranslation(at);
    marker->Draw();
    EXPECT_EQ(marker->m_pImage->m_scale, 7.0f) << "not placed";
    EXPECT_EQ(marker->m_pImage->m_position, QVVector3(1.0f, 2.0f, 0.0f));
    cameras.Deinit();
}

}  // namespace
}  // namespace propertysystem
