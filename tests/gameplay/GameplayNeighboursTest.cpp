// The gameplay layer's animation entries wired to the real animation and
// animation-script modules: props of the common component classes play a
// script and an animation built by the data tools. Models still come from the
// stand-in; their animation is one real `Animation` over the script's skeleton.
#include "gameplay/GameplayNeighbours.h"

#include "GameplayFixture.h"
#include "gameplay/Tools.h"
#include "qv/render/AnimFixture.h"

namespace {

// A motion node that travels one unit along z per frame.
const char* kSkeleton = R"(
frames 31
node root_lve kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
)";

const char* kScript = R"(
mesh = door.ase
skeleton = door_anim.anm
anim = idle
10-30
cycle = loop
anim = open
0-30
event = Clang, 15
)";

Animation* gAnimation = nullptr;

// The disc is mounted before the props' heap is made current: the archive
// keeps its table apart from the heap.
class DoorDisc : public AnimFixture {
protected:
    void SetUp() override {
        AnimFixture::SetUp();
        AddAnm("door_anim", kSkeleton);
        AddBbi("door", kScript);
        Mount();
    }
};

class GameplayNeighboursTest : public GameplayTestOn<DoorDisc> {
protected:
    void SetUp() override {
        GameplayTestOn<DoorDisc>::SetUp();
        gAnimation = Animation::Create("door_anim", 0);
        ASSERT_NE(gAnimation, nullptr);
        // The stand-in keeps the models; scripts and animations are the engine's own.
        GameplayNeighbours& n = gGameplayNeighbours;
        const GameplayNeighbours& real = kGameplayNeighboursDefault;
        n.AnimScriptCreateFor = real.AnimScriptCreateFor;
        n.AnimScriptDestroy = real.AnimScriptDestroy;
        n.AnimScriptGetMeshName = real.AnimScriptGetMeshName;
        n.AnimScriptGetAnimName = real.AnimScriptGetAnimName;
        n.AnimScriptGetAnim = real.AnimScriptGetAnim;
        n.AnimScriptSetAnim = real.AnimScriptSetAnim;
        n.AnimScriptJumpToPos = real.AnimScriptJumpToPos;
        n.AnimScriptAnimate = real.AnimScriptAnimate;
        n.AnimScriptGetCurrentAnim = real.AnimScriptGetCurrentAnim;
        n.AnimScriptGetCurrentAnimFlags = real.AnimScriptGetCurrentAnimFlags;
        n.AnimScriptGetRelPos = real.AnimScriptGetRelPos;
        n.AnimScriptGetCurrentFrame = real.AnimScriptGetCurrentFrame;
        n.AnimGetRange = real.AnimGetRange;
        n.AnimScriptGetEventByName = real.AnimScriptGetEventByName;
        n.AnimScriptGetEvent = real.AnimScriptGetEvent;
        n.EventGetFrames = real.EventGetFrames;
        n.ModelGetAnimation = [](const QVModel*) { return gAnimation; };
        TestModel_Add("door", {}, {});
    }
    void TearDown() override {
        // The stand-in frees its own models: the scripts must not hand them
        // to the model module.
        for (QVProp* p : props)
            if (QVAnimScript* s = ((TZProp*)p)->pAnimScr) s->bModelAllocated = false;
        for (auto it = props.rbegin(); it != props.rend(); ++it) (*it)->Deinit();
        props.clear();
        if (gAnimation) gAnimation->Destroy();
        gAnimation = nullptr;
        GameplayTestOn<DoorDisc>::TearDown();
    }

    // The type's script, as the prop descriptor loads it.
    static void WithScript(TZPropExDescriptor* d) {
        QVAnimScript* s = QV_NEW QVAnimScript();
        s->Init("door", nullptr);
        d->pAnimScr = s;
    }
    void Step(TZPropEx* p, float dt) {
        gUpdateTimeDelta = dt;
        p->Update();
    }
};

TEST_F(GameplayNeighboursTest, AnimEventAndOnFinishedDriveAStateMachine) {
    Load("[Door]\n"
         "*TZStateMachine = SM\n{\nbWrapStates = 0\nStates\n{\nshut\nopening\nopen\n}\n}\n"
         "*TZAnim = Open\n{\nOnFinished = SM NextState\n}\n"
         "*TZAnimEvent = Bang\n{\nevent = clang\nscript = SM NextState\n}\n");
    TZPropExDescriptor* d = Descriptor<>("Door", WithScript);
    TZPropEx* p = Prop<>(d);
    ASSERT_NE(p->pAnimScr, nullptr);
    EXPECT_NE(p->pAnimScr, d->pAnimScr) << "each prop plays its own script";
    EXPECT_EQ(p->pAnimScr->pTemplate, d->pAnimScr->pTemplate) << "over the type's template";
    EXPECT_EQ(p->pAnimScr->pAnimation, gAnimation);
    EXPECT_TRUE(p->pAnimScr->bModelAllocated);
    EXPECT_STREQ(p->pAnimScr->GetCurrentAnimName(), "idle");

    TZStateMachineProperty* sm = Component<TZStateMachineProperty>(d, "SM");
    {
        PropertyContextHelper ctx(p);
        TZAnimProperty* open = Component<TZAnimProperty>(d, "Open");
        open->Command(open->ResolveCommand("Play"));
    }
    EXPECT_STREQ(p->pAnimScr->GetCurrentAnimName(), "open");

    // Components see the frames the prop's own step played in the frame before:
    // the steps reach frames 7, 15, 22 and 30 (the end).
    std::vector<int> states;
    for (int i = 0; i < 6; i++) {
        Step(p, 0.25f);
        PropertyContextHelper ctx(p);
        states.push_back(sm->GetState());
    }
    EXPECT_EQ(states, (std::vector<int>{0, 0, 1, 1, 2, 2})) << "the event at frame 15 fires once, the end once";
    EXPECT_EQ(p->pAnimScr->GetCurrentFrame(), 30);
}

TEST_F(GameplayNeighboursTest, RootMotionFollowsTheMotionNodeAcrossALoop) {
    Load("[Door]\n*TZLVE = Walk\n");
    TZPropExDescriptor* d = Descriptor<>("Door", WithScript);
    TZPropEx* p = Prop<>(d);
    // At load the prop is placed at the idle anim's first frame (10).
    EXPECT_NEAR(p->GetPos().z, 10.0f, 1e-4f);
    EXPECT_EQ(Tools_GetMatchingNodeIndex(gAnimation, "ROOT_lve"), 0);

    // 1.5 of the anim per second: 7.5 frames a step, the third step wrapping
    // from frame 25 over 30 back to 12.5.
    for (int i = 0; i < 3; i++) Step(p, 0.25f);
    EXPECT_NEAR(p->GetPos().z, 32.5f, 1e-3f);
    EXPECT_EQ(p->pAnimScr->loopCount, 1);
    EXPECT_EQ(p->pAnimScr->GetCurrentFrame(), 12);
}

}  // namespace
