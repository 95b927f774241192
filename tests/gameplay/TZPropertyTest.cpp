/*
 * Checks how a type's components are created from its ini lines, ordered, given per-instance
 * memory and driven by commands. A test loads ini text, builds a type (descriptor) and then a prop
 * from it, and talks to components through PropertyContextHelper, which selects the prop whose
 * instance data they see. Recording components write received commands and updates to the shared
 * log gLog, so the order in which scripts, state machines, events and messages fire can be
 * compared as a list of strings. The animation tests add a mounted disc archive with a door script
 * and advance the prop in fixed time steps.
 */
#include "gameplay/TZProperty.h"

#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "gameplay/TZParticleEffects.h"
#include "qv/DiscFixture.h"
#include "gameplay/Tools.h"
#include "qv/system/System.h"

namespace {

// A component that records the commands it receives; "update = 1" makes it update.
std::vector<std::string> gLog;
// Commands have the form "c<number>", so a script line "A c5" reaches the recorder named A as
// Command(5) and is logged as "A 5". Names not starting with 'c' resolve to 0.
class RecorderProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    bool bUpdate = false;
    // Returning false leaves a line unclaimed; "update" is the sole field this component takes
    // from its type block.
    bool LoadLine(QVIniLine* line) override {
        if (!line->IsField("update")) return false;
        bUpdate = line->GetBool(0);
        return true;
    }
    // Query(1) is the question whether the component wants updates; Resolve uses the answer to
    // sort the list, so it must be settled by the type's lines before Resolve runs.
    int Query(int what) override { return what == 1 && bUpdate; }
    int ResolveCommand(const char* name) const override { return name[0] == 'c' ? atoi(name + 1) : 0; }
    unsigned int GetInstanceDataSize() const override { return sizeof(int); }
    // The counter lives in the prop's instance memory, not in the component, which is shared by
    // the props of a type. Data<int>() therefore needs a selected prop.
    void InitInstance() override { *Data<int>() = 0; }
    bool LoadLineInstance(QVIniLine* line) override {
        // Counting without claiming the line lets a test see which lines are offered to the
        // component while leaving their handling to others.
        ++*Data<int>();  // counts the instance lines it is shown
        return false;
    }
    void Update() override { gLog.push_back(std::string("update ") + pName); }
    void Command(int c) override { gLog.push_back(std::string(pName) + " " + std::to_string(c)); }
};
TZPROPERTY_DEFINE_CLASS(RecorderProperty, "Recorder", nullptr);

// Follows pNext from the head, so the result shows list order, which is not the order of the ini
// lines.
std::vector<std::string> Names(TZProperty* p) {
    std::vector<std::string> out;
    for (; p; p = p->pNext) out.push_back(p->pName);
    return out;
}

class TZPropertyTest : public GameplayTest {
protected:
    // The base set-up comes first, then the classes are registered, because a type can only create
    // components whose class the registry knows. gLog is global and must start empty, or entries
    // of an earlier test would show up in the comparisons.
    void SetUp() override {
        GameplayTest::SetUp();
        TZCommonProperties_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
        TZPropExDescriptor::propertyClassRegistry.Add(&RecorderProperty::classInfo);
        gLog.clear();
    }
};

// Loading puts new components at the head, so A, B, C gives C, B, A. Resolve then moves the
// updating ones, C and B, behind A without swapping them. pUpdatePropertyList points at C, the
// first of that tail, so an update pass can start there and run to the end of the list.
TEST_F(TZPropertyTest, UpdatingComponentsMoveToTheTailKeepingTheirOrder) {
    Load("[T]\n*Recorder = A\n*Recorder = B\n{\nupdate = 1\n}\n*Recorder = C\n{\nupdate = 1\n}\n"
         "[Still]\n*Recorder = A\n*Recorder = B\n");
    TZPropertyClassInfo* table[8] = {};
    TZPropertyClassRegistry registry(8, table);
    registry.Add(&RecorderProperty::classInfo);
    TZSortedPropertySet set;
    // A block in braces belongs to the component named just before it, so "update = 1" applies to
    // B and C but not to A.
    TestProps_ForLines(&ini, "T", [&](QVIniLine* l) { EXPECT_TRUE(set.LoadLine(l, &registry)); });
    EXPECT_EQ(Names(set.pPropertyList), (std::vector<std::string>{"C", "B", "A"}));
    set.Resolve();
    EXPECT_EQ(Names(set.pPropertyList), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_STREQ(set.pUpdatePropertyList->pName, "C");
    set.Deinit();

    TZSortedPropertySet still;
    TestProps_ForLines(&ini, "Still", [&](QVIniLine* l) { still.LoadLine(l, &registry); });
    still.Resolve();
    EXPECT_EQ(Names(still.pPropertyList), (std::vector<std::string>{"B", "A"}));
    // With no updating component there is no tail to point at, so the pointer is null and the list
    // keeps its load order.
    EXPECT_EQ(still.pUpdatePropertyList, nullptr);
    still.Deinit();
}

// An emitter whose "maxTextureIndex" is below 1 (a choice among no
// sub-textures) is refused at load by name; 1 and above stand.
TEST_F(TZPropertyTest, EmitterWithMaxTextureIndexBelowOneIsRefusedByName) {
    TZParticleEffects_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
    const struct {
        const char* section;
        const char* value;
        bool refused;
    } cases[] = {{"Zero", "0", true}, {"Negative", "-3", true}, {"One", "1", false}, {"Four", "4", false}};
    std::string text;
    for (const auto& c : cases)
        text += std::string("[") + c.section + "]\n*TZParticleSystem = Sys\n*TZParticleEmitter = Jet\n{\n"
                "particleType = Sys\nmaxTextureIndex = " + c.value + "\n}\n";
    Load(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        TZSortedPropertySet set;
        TestProps_ForLines(&ini, c.section,
                           [&](QVIniLine* l) { set.LoadLine(l, &TZPropExDescriptor::propertyClassRegistry); });
        // Output is captured around Resolve alone, so the refusal has to be reported there, once
        // the block's values are known, and not while the lines are read.
        testing::internal::CaptureStdout();
        set.Resolve();
        const std::string out = testing::internal::GetCapturedStdout();
        const bool named = out.find("emitter \"Jet\" is refused: \"maxTextureIndex\" is " + std::string(c.value)) !=
                           std::string::npos;
        // Compares in both directions: the values 0 and -3 must produce the message, and 1 and 4
        // must not.
        EXPECT_EQ(named, c.refused) << out;
        set.Deinit();
    }
}

// A box emitter placed with its box in world terms ("pos", "scale" under the
// component's name) on a prop at the origin: the box emitter is what the
// instance lines reach, from the first line on.
TEST_F(TZPropertyTest, BoxEmitterTakesItsWorldBoxFromThePlacement) {
    TZParticleEffects_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
    Load("[T]\n*TZParticleSystem = Sys\n*TZParticleBoxEmitter = Box\n{\nparticleType = Sys\nrate = 2\n}\n"
         "[I]\nBox\n{\npos = 10 0 0\nscale = 4 2 2\n}\n");
    TZPropExDescriptor* d = Descriptor<>("T");
    TZPropEx* p = Prop<>(d, "I");
    PropertyContextHelper ctx(p);
    auto* box = static_cast<TZParticleBoxEmitter*>(Component<TZParticleBoxEmitterProperty>(d, "Box")->GetEmitter());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->instancePos, QVVector3(10.0f, 0.0f, 0.0f));
    // boxV1 is the low corner, pos minus half of scale: 10 - 4/2 = 8 in x and 0 - 2/2 = -1 in y
    // and z. boxV2 holds the full extent, not the opposite corner.
    EXPECT_EQ(box->boxV1, QVVector3(8.0f, -1.0f, -1.0f));
    EXPECT_EQ(box->boxV2, QVVector3(4.0f, 2.0f, 2.0f));
    // The rate comes from the type's block and must survive the instance's placement lines.
    EXPECT_FLOAT_EQ(box->rate, 2.0f);
}

TEST_F(TZPropertyTest, InstanceMemoryIsAlignedAfterWhatWasReserved) {
    TZPropertySet set;
    set.instanceMemSize = 20;
    // The offset is rounded up to the alignment before the block is reserved: 20 becomes 32 for
    // 16-byte alignment, and 4 bytes more bring the size to 36. A request for 0 bytes at alignment
    // 4 then returns 36 and reserves nothing.
    EXPECT_EQ(set.AllocInstanceMem(4, 16), 32u);
    EXPECT_EQ(set.instanceMemSize, 36u);
    EXPECT_EQ(set.AllocInstanceMem(0, 4), 36u);
}

TEST_F(TZPropertyTest, RegistryFindsAnyCaseAndRefusesAClassBeyondItsSlots) {
    TZPropertyClassInfo* table[256] = {};
    TZPropertyClassRegistry registry(256, table);
    std::vector<std::string> names;
    std::vector<TZPropertyClassInfo> infos;
    // Both vectors reserve room up front because infos is built from c_str() pointers into names,
    // and the registry hands back pointers into infos. A reallocation would leave those pointers
    // dangling.
    names.reserve(257);
    infos.reserve(257);
    for (int i = 0; i < 257; i++) {
        names.push_back("Class" + std::to_string(i));
        infos.emplace_back(names.back().c_str(), nullptr, RecorderProperty::Construct);
    }
    for (int i = 0; i < 256; i++) EXPECT_TRUE(registry.Add(&infos[i]));
    // All 256 slots are taken by now, so this succeeds only if the repeat is recognised before a
    // free slot is looked for.
    EXPECT_TRUE(registry.Add(&infos[3]));  // again: harmless
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(registry.Add(&infos[256]));
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Class256"), std::string::npos) << said;
    EXPECT_EQ(registry.Find("class17"), &infos[17]);
    EXPECT_EQ(registry.Find("CLASS255"), &infos[255]);
    EXPECT_EQ(registry.Find("Class256"), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    int listed = 0;
    for (TZPropertyClassInfo* c = registry.pClassInfoList; c; c = c->pNext) listed++;
    // Neither the repeated class nor the refused one may be linked: a second entry for infos[3] or
    // an entry for Class256 would change the count.
    EXPECT_EQ(listed, 256);
    EXPECT_EQ(TZPropExDescriptor::propertyClassRegistry.Find("tzstatemachine"), &TZStateMachineProperty::classInfo);
}

// A script can be one inline command, a block with one entry or a block with several. In "Many"
// the target "Missing" does not exist: its command still counts towards numCommands, 3 in all, but
// is passed over when the script runs, so the commands before and after it still arrive.
TEST_F(TZPropertyTest, CommandListsInlineArrayAndUnresolvedCommands) {
    Load("[T]\n*Recorder = A\n*Recorder = B\n"
         "*TZScript = One\n{\nscript = A c5\n}\n"
         "*TZScript = Nested\n{\nscript\n{\nB = c7\n}\n}\n"
         "*TZScript = Many\n{\nscript\n{\nA = c1\nMissing = c2\nB = c3\n}\n}\n");
    TZPropExDescriptor* d = Descriptor<>("T");
    TZPropEx* p = Prop<>(d);
    // Must stay in scope while components are commanded, since it selects the prop they act on.
    PropertyContextHelper ctx(p);
    auto script = [&](const char* n) { return Component<TZScriptProperty>(d, n); };
    EXPECT_EQ(script("One")->script.numCommands, 1);
    EXPECT_EQ(script("Nested")->script.numCommands, 1);
    EXPECT_EQ(script("Many")->script.numCommands, 3);
    for (const char* n : {"One", "Nested", "Many"}) script(n)->Command(script(n)->ResolveCommand("trigger"));
    EXPECT_EQ(gLog, (std::vector<std::string>{"A 5", "B 7", "A 1", "B 3"}));
}

TEST_F(TZPropertyTest, PropExBuiltInsModelLessMatrixAndInstanceLines) {
    Load("[Empty]\n[T]\n*Recorder = A\n*Recorder = U\n{\nupdate = 1\n}\n*NoSuchClass = X\n"
         "[Placed]\npos = 10 20 30\nCollide = 0\npName = 0\n");
    TZPropExDescriptor* empty = Descriptor<>("Empty");
    // Even an empty type gets these built-in components, listed newest first like those from ini
    // lines. None of them updates, so the update list is null.
    EXPECT_EQ(Names(empty->properties.pPropertyList),
              (std::vector<std::string>{"ltwm", "defaultAnimScript", "defaultModel", "localToWorld", "prop"}));
    EXPECT_EQ(empty->properties.pUpdatePropertyList, nullptr);
    EXPECT_GE(empty->properties.instanceMemSize, empty->classInstanceSize + 64);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TZPropExDescriptor* d = Descriptor<>("T");
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("NoSuchClass"), std::string::npos) << said;
    EXPECT_NE(said.find("T"), std::string::npos);
    // An unknown class is reported and creates no component, and the remaining lines of the type
    // still take effect.
    EXPECT_EQ(d->properties.Find("X"), nullptr);

    TZPropEx* p = Prop<>(d, "Placed");
    ASSERT_NE(p->pLocalToWorld, nullptr);
    EXPECT_EQ(p->pLocalToWorld->row[3], QVVector3(10.0f, 20.0f, 30.0f));
    EXPECT_FALSE(p->colInfo.bEnabled);
    {
        PropertyContextHelper ctx(p);
        EXPECT_EQ(p->pLocalToWorld, Component<TZMatrixProperty>(d, "ltwm")->GetMatrixRef());
        // Every instance line reaches every component, those the prop consumes too.
        EXPECT_EQ(*Component<RecorderProperty>(d, "A")->Data<int>(), 3);
        EXPECT_EQ(Component<TZMatrixRefProperty>(d, "localToWorld")->GetMatrixRef(), p->pLocalToWorld);
        EXPECT_EQ(Component<QVPropProperty>(d, "prop")->GetProp(), p);
    }
    // Leaving the block ends the helper's selection, so instance data must not be touched from
    // here on without a new context.
    EXPECT_EQ(TZProperty::pInstanceMem, nullptr);
    p->Update();
    // A is missing from the log because only U has "update = 1".
    EXPECT_EQ(gLog, (std::vector<std::string>{"update U"}));
}

// States are numbered in ini order: a is 0, b is 1, c is 2. A change runs the old state's OnExit
// before the new state's OnEnter. From b, two steps forward log 4 and 5 (b to c), then 6 and 1 (c
// wraps to a); one step back from a wraps to c.
TEST_F(TZPropertyTest, StateMachineStepsWrapsAndRunsOnlyOnChange) {
    Load("[T]\n*Recorder = R\n"
         "*TZStateMachine = SM\n{\nDefaultState = b\nStates\n{\na\n{\nOnEnter = R c1\nOnExit = R c2\n}\n"
         "b\n{\nOnEnter = R c3\nOnExit = R c4\nOnTrigger = R c9\n}\nc\n{\nOnEnter = R c5\nOnExit = R c6\n}\n}\n}\n"
         "*TZStateMachine = NoWrap\n{\nbWrapStates = 0\nStates\n{\nx\ny\n}\n}\n");
    TZPropExDescriptor* d = Descriptor<>("T");
    TZPropEx* p = Prop<>(d);
    PropertyContextHelper ctx(p);
    TZStateMachineProperty* sm = Component<TZStateMachineProperty>(d, "SM");
    EXPECT_EQ(sm->GetState(), 1);
    // State names resolve in either case. Asking for the current state is not a change, so neither
    // OnExit nor OnEnter runs.
    sm->Command(sm->ResolveCommand("B"));  // already current
    EXPECT_TRUE(gLog.empty());
    // "trigger" runs the current state's OnTrigger and leaves the state as it is.
    sm->Command(sm->ResolveCommand("trigger"));
    EXPECT_EQ(gLog, (std::vector<std::string>{"R 9"}));
    gLog.clear();
    sm->Command(sm->ResolveCommand("NextState"));
    sm->Command(sm->ResolveCommand("NextState"));
    EXPECT_EQ(sm->GetState(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"R 4", "R 5", "R 6", "R 1"}));
    sm->Command(sm->ResolveCommand("PrevState"));
    EXPECT_EQ(sm->GetState(), 2);

    TZStateMachineProperty* nw = Component<TZStateMachineProperty>(d, "NoWrap");
    // With bWrapStates = 0 the index stops at the ends: command 3 leaves it at x (0), and the
    // second command 2 finds it already at y (1).
    nw->Command(3);
    EXPECT_EQ(nw->GetState(), 0);
    nw->Command(2);
    nw->Command(2);
    EXPECT_EQ(nw->GetState(), 1);
    // A reset puts the machine back from c (2) to its DefaultState b (1).
    p->Reset();
    EXPECT_EQ(sm->GetState(), 1);
}

void WithLamp(TZPropExDescriptor* d) { d->pModel = TestModel_Add("lamp", {}, {"glass", "metal"}); }

// The component looks its material up by name in either case, so METAL finds index 1 of glass,
// metal. QVModel_GetMaterial with true gives the model's own material, with false the one in
// effect, which makes a finished override visible as the two being equal again.
TEST_F(TZPropertyTest, MaterialOverrideToggleTwiceRestoresTheModelsMaterial) {
    Load("[Lamp]\n*TZMaterialOverride = Glow\n{\noriginalMaterial = METAL\noverrideMaterial = glowing\nbActive = 0\n}\n"
         "*TZMaterialOverride = Nothing\n{\noriginalMaterial = wood\n}\n");
    TZPropExDescriptor* d = Descriptor<>("Lamp", WithLamp);
    strcpy(d->modelName, "lamp");
    TZPropEx* p = Prop<>(d);
    EXPECT_TRUE(d->propFlags & TPD_OwnMaterials);  // set by the component before the model is made
    QVModel* m = p->pModel;
    PropertyContextHelper ctx(p);
    TZMaterialOverrideProperty* glow = Component<TZMaterialOverrideProperty>(d, "Glow");
    EXPECT_EQ(glow->materialIndex, 1);
    QVMaterial* own = QVModel_GetMaterial(m, 1, true);
    ASSERT_STREQ(QVMaterial_GetName(own), "metal");
    // Deactivating an override that is not active must leave the material in effect untouched.
    glow->Command(2);  // deactivate while inactive
    EXPECT_EQ(QVModel_GetMaterial(m, 1, false), own);
    glow->Command(glow->ResolveCommand("toggle"));
    EXPECT_STREQ(QVMaterial_GetName(QVModel_GetMaterial(m, 1, false)), "glowing");
    glow->Command(0);  // an unresolved command acts as toggle
    EXPECT_EQ(QVModel_GetMaterial(m, 1, false), own);
    glow->Command(1);
    glow->Command(2);
    EXPECT_EQ(QVModel_GetMaterial(m, 1, false), own);
    // "wood" is not among the model's materials, so activating this override has nothing to
    // replace.
    Component<TZMaterialOverrideProperty>(d, "Nothing")->Command(1);
    EXPECT_EQ(QVModel_GetMaterial(m, 0, false), QVModel_GetMaterial(m, 0, true));
}

// --- the common classes that drive a model and its animation script

// A motion node that travels one unit along z per frame.
const char* kDoorSkeleton = R"(
frames 31
node root_lve kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
)";

// The idle anim loops over frames 10 to 30, so it starts away from frame 0 and wraps back to 10.
// Open and Shut share frames 0 to 30, but only Open carries the Clang event, at frame 15.
const char* kDoorScript = R"(
mesh = door.ase
skeleton = door_anim.anm
anim = idle
10-30
cycle = loop
anim = Open
0-30
event = Clang, 15
anim = Shut
0-30
)";

// The script "door" on the disc. The disc is mounted before the props' heap
// is made current: the archive keeps its table apart from the heap.
class DoorDisc : public DiscFixture {
protected:
    void SetUp() override {
        DiscFixture::SetUp();
        WriteArchive("Door_WI.rkv", {TestModel_Bbi("door", kDoorScript)});
        ASSERT_TRUE(QVArchive_RegisterArchive("Door_WI.rkv", false));
    }
    // Undoes the set-up in reverse: the archive is deregistered while the disc that holds it is
    // still there.
    void TearDown() override {
        QVArchive_DeregisterArchive("Door_WI.rkv");
        DiscFixture::TearDown();
    }
};

class TZAnimPropertyTest : public GameplayTestOn<DoorDisc> {
protected:
    void SetUp() override {
        GameplayTestOn<DoorDisc>::SetUp();
        TZCommonProperties_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
        TZPropExDescriptor::propertyClassRegistry.Add(&RecorderProperty::classInfo);
        gLog.clear();
    }
};

// The type's script over the model "door" (sub-objects "lid" and "hinge") and its animation.
void WithDoorScript(TZPropExDescriptor* d) {
    TestModel_Serve("door", {"lid", "hinge"}, {}, {}, 0, 1);
    TestModel_AddAnm("door_anim", kDoorSkeleton);
    d->pAnimScr = TestModel_Script("door");
}

// Steps of a quarter second: 7.5 frames of the 30-frame anims.
void Step(TZPropEx* p, int steps = 1) {
    // The time step is global, so it is put back to 1/60 afterwards for code that updates outside
    // this helper.
    gUpdateTimeDelta = 0.25f;
    for (int i = 0; i < steps; i++) p->Update();
    gUpdateTimeDelta = 1.0f / 60.0f;
}

TEST_F(TZAnimPropertyTest, AnimPlaybackRunsOnFinishedOnceAndNotWhenSuperseded) {
    Load("[Door]\n*Recorder = R\n*TZAnim = Open\n{\nOnFinished = R c1\n}\n*TZAnim = Shut\n"
         "*TZAnimEvent = Bang\n{\nevent = clang\nscript = R c2\n}\n");
    TZPropExDescriptor* d = Descriptor<>("Door", WithDoorScript);
    // Without an OnFinished script there is no end to watch for, so the component reserves no
    // instance memory and asks for no updates.
    EXPECT_EQ(Component<TZAnimProperty>(d, "Shut")->GetInstanceDataSize(), 0u);
    EXPECT_FALSE(Component<TZAnimProperty>(d, "Shut")->Query(1));
    TZPropEx* p = Prop<>(d);
    QVAnimScript* s = p->pAnimScr;
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, d->pAnimScr) << "each prop plays its own script";
    EXPECT_EQ(s->pTemplate, d->pAnimScr->pTemplate) << "over the type's template";
    EXPECT_EQ(s->pAnimation, QVModel_GetAnimation(p->pModel));
    EXPECT_TRUE(s->bModelAllocated);
    EXPECT_STREQ(s->GetCurrentAnimName(), "idle");
    TZAnimProperty* open = Component<TZAnimProperty>(d, "Open");
    {
        PropertyContextHelper ctx(p);
        open->Command(open->ResolveCommand("play"));
    }
    EXPECT_STREQ(s->GetCurrentAnimName(), "Open");
    // The event at frame 15 and the end at frame 30 each run their script once.
    Step(p, 6);
    // Six steps are 45 frames. The event is reached after two steps and the end after four; the
    // last two steps hold at frame 30 and must not run either script again.
    EXPECT_EQ(gLog, (std::vector<std::string>{"R 2", "R 1"}));
    EXPECT_EQ(s->GetCurrentFrame(), 30);

    gLog.clear();
    {
        PropertyContextHelper ctx(p);
        open->Command(1);
        // Shut replaces Open before any step, so Open neither reaches its event nor finishes, and
        // its OnFinished must stay silent.
        Component<TZAnimProperty>(d, "Shut")->Command(1);
    }
    EXPECT_STREQ(s->GetCurrentAnimName(), "Shut");
    Step(p, 6);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(TZAnimPropertyTest, RootMotionMovesThePropAcrossALoopUntilDisabled) {
    Load("[Door]\n*TZLVE = Walk\n[I]\npos = 5 0 0\n");
    TZPropExDescriptor* d = Descriptor<>("Door", WithDoorScript);
    TZPropEx* p = Prop<>(d, "I");
    EXPECT_TRUE(p->flags & QVPF_ComponentAnimation);
    // At load the prop is placed at the idle anim's first frame (10).
    EXPECT_NEAR(p->GetPos().z, 10.0f, 1e-4f);
    EXPECT_EQ(Tools_GetMatchingNodeIndex(p->pModel, "ROOT_lve"), 0);
    // The third step wraps from frame 25 over 30 back to 12.5.
    Step(p, 3);
    // The prop moves by the distance travelled, not to the node's current key: from z = 10, three
    // steps of 7.5 frames add 22.5, giving 32.5. Copying the node's position after the wrap would
    // throw the prop back to 12.5. The placement's x of 5 is kept.
    EXPECT_NEAR(p->GetPos().z, 32.5f, 1e-3f);
    EXPECT_NEAR(p->GetPos().x, 5.0f, 1e-3f);
    EXPECT_EQ(p->pAnimScr->loopCount, 1);
    // The script stands at frame 12.5, and the current frame is reported as a whole number, 12.
    EXPECT_EQ(p->pAnimScr->GetCurrentFrame(), 12);
    {
        PropertyContextHelper ctx(p);
        TZLVEProperty* lve = Component<TZLVEProperty>(d, "Walk");
        lve->Command(lve->ResolveCommand("disable"));
    }
    const QVVector3 at = p->GetPos();
    Step(p);
    EXPECT_EQ(p->GetPos(), at);
}

std::vector<bool> SubObjectsEnabled(QVModel* m) {
    std::vector<bool> out;
    for (int i = 0; i < QVModel_GetNmbrOfSubObjects(m, SOT_Mesh); i++) out.push_back(QVModel_IsSubObjectEnabled(m, SOT_Mesh, i));
    return out;
}

TEST_F(TZAnimPropertyTest, SubObjectSwitchPositionsAndMessagesToTheProp) {
    static int sOpenId = 77;
    // Lets a script command sent to "prop" turn a message name into an id. The callback is global,
    // so the test clears it at its end.
    TZCommonProperties_SetResolvePropMessageCB([](const char* name) { return strcmp(name, "Open") == 0 ? sOpenId : 0; });
    Load("[Door]\n*Recorder = R\n*TZSubObject = lid\n*TZSubObject = nothing\n{\nbStartEnabled = 1\n}\n"
         "*TZPosition = Muzzle\n*TZMessageHandler = OnOpen\n{\nscript = R c3\n}\n"
         "*TZScript = Send\n{\nscript = prop Open\n}\n"
         "[I]\nMuzzle = 1 2 3\n[Short]\nMuzzle = 1 2\n");
    TZPropExDescriptor* d = Descriptor<>("Door", WithDoorScript);
    TZPropEx* p = Prop<>(d, "I");
    // The lid has a component without bStartEnabled and starts hidden. The hinge has no component
    // and stays visible, and the component "nothing" matches no sub-object, so its bStartEnabled
    // has no effect.
    EXPECT_EQ(SubObjectsEnabled(p->pModel), (std::vector<bool>{false, true}));
    TZMessageHandlerProperty* handler = Component<TZMessageHandlerProperty>(d, "OnOpen");
    EXPECT_EQ(d->pMessageHandlerList, handler);
    handler->messageID = sOpenId;  // as the game's handler class resolves it
    {
        PropertyContextHelper ctx(p);
        TZSubObjectProperty* lid = Component<TZSubObjectProperty>(d, "lid");
        lid->Command(lid->ResolveCommand("enable"));
        EXPECT_EQ(Component<TZPositionProperty>(d, "Muzzle")->GetPos(), QVVector3(1.0f, 2.0f, 3.0f));
        // The command travels from the script to the prop as message 77, and the prop's handler
        // list passes it to OnOpen, whose script sends c3 to R.
        Component<TZScriptProperty>(d, "Send")->Command(1);
    }
    EXPECT_EQ(SubObjectsEnabled(p->pModel), (std::vector<bool>{true, true}));
    EXPECT_EQ(gLog, (std::vector<std::string>{"R 3"}));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    TZPropEx* q = Prop<>(d, "Short");
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Door"), std::string::npos) << said;
    EXPECT_NE(said.find("Muzzle"), std::string::npos) << said;
    PropertyContextHelper ctx(q);
    // A position with two values instead of three is reported with type and field name and stays
    // at zero. The other prop's 1 2 3 does not show here, as positions are kept per instance.
    EXPECT_EQ(Component<TZPositionProperty>(d, "Muzzle")->GetPos(), QVVector3(0.0f, 0.0f, 0.0f));
    TZCommonProperties_SetResolvePropMessageCB(nullptr);
}

void WithCloth(TZPropExDescriptor* d) { d->pModel = TestModel_Add("flag", {}, {}, {}, 2); }

// With clothSubObject = none no single cloth is picked out, so both cloth sub-objects of the model
// must carry the same values.
TEST_F(TZPropertyTest, ClothGetsItsParametersOnEverySubObject) {
    Load("[Flag]\n*TZCloth = Sail\n{\ngravity = 0\nfriction = 0.5\niterations = 6\nlit = 2\nclothSubObject = none\n}\n");
    TZPropExDescriptor* d = Descriptor<>("Flag", WithCloth);
    strcpy(d->modelName, "flag");
    TZPropEx* p = Prop<>(d);
    // The parameters are checked after an update has run.
    p->Update();
    ASSERT_EQ(QVModel_GetNmbrOfSubObjects(p->pModel, SOT_Cloth), 2);
    for (int i = 0; i < 2; i++) {
        const QVCloth* c = QVModel_GetClothSubObject(p->pModel, i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->pForces[0].force, QVVector3(0.0f, 0.0f, 0.0f));  // gravity 0
        EXPECT_EQ(c->pForces[0].flags, 0);
        EXPECT_EQ(c->pForces[1].force, QVVector3(0.0f, 0.0f, 0.0f));  // no wind
        EXPECT_EQ(c->pForces[1].flags, 1);
        EXPECT_EQ(c->friction, 0.5f);
        EXPECT_EQ(c->iterations, 6);
        EXPECT_EQ(c->lightingOverride, 2);
    }
}

}  // namespace
