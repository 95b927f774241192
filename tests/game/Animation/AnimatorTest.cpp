/*
 * Drives an Animator over a small generated model and skeleton and checks the state it leaves in
 * its script, its layers and its owner. The main animation runs through the shared QVAnimScript,
 * while each overlay layer points at an SVRPlayAnim that keeps its own frame and mix. Time comes
 * from the global gUpdateTimeDelta, so a case sets that first, directly or through Step, and then
 * calls Update for the script or UpdateLayers for the layers. Event queries read what the latest
 * of those updates left behind. Expected numbers follow from 30 frames a second and from the frame
 * ranges in the script text below.
 */
#include "game/Animation/Animator.h"

#include "MdlTool.h"
#include "game/Tools/PlayAnim.h"
#include "gameplay/TZProp.h"
#include "qv/render/AnimFixture.h"
#include "qv/render/ModelFixture.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

namespace {

// The motion node travels one unit a frame toward -z.
const char* kSkeleton = R"(
frames 61
node root_lve kind trsi
key 0 pos 0 0 0
key 60 pos 0 0 -60
)";

// At 30 frames a second walk and run each last exactly one second, so their relative position
// equals the seconds played. once covers ten frames, a third of a second, and has no cycle line,
// which makes it the one-shot of the three. An event's second line is its parameter list: Hit
// carries strong and Step carries left. Changing a range here shifts the expected numbers in
// nearly all cases.
const char* kScript = R"(
skeleton = layer
anim = once
10-20
event = Hit, 12-16
event = strong, 0
anim = walk
0-30
cycle = loop
event = Step, 15-17
event = left, 0
anim = run
30-60
cycle = loop
)";

// Event numbers are positions in the name list given to InitEvents, so this order must match the
// names array in SetUp.
enum { HIT, STEP };

// An animator bound to a prop whose script has a model with the skeleton,
// with overlay layers playing partial anims.
class AnimatorTest : public AnimFixture {
protected:
    QVAnimScript script;
    QVModel* model = nullptr;
    TZProp owner;
    Matrix ownerMatrix = Matrix::identity;
    Animator animator;
    // Both wrap the same anim, and only played is started. The pair lets a case compare an active
    // layer with an off one.
    SVRPlayAnim played, idle;
    QVAnim *once = nullptr, *walk = nullptr, *run = nullptr;

    void SetUp() override {
        AnimFixture::SetUp();
        QVMaterial_InitModule();
        QVModel_InitModule();
        AddAnm("layer", kSkeleton);
        AddBad("layer", kScript);
        std::vector<uint8_t> mdl, mdg;
        std::string err;
        ASSERT_TRUE(Mdl_Build(Quads(1, {"m"}), "", &mdl, &mdg, &err)) << err;
        AddRaw("body.mdl", mdl);
        AddRaw("body.mdg", mdg);
        // The files have to be added before this call, and the model created after it, because the
        // model and its skeleton are looked up by name among them.
        Mount();
        model = QVModel_Create("body", "layer", 2, nullptr);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(QVModel_GetAnimation(model), nullptr);
        script.Init("layer", model);
        ASSERT_NE(script.pTemplate, nullptr);
        script.SetAnimation(QVModel_GetAnimation(model));
        const char* names[] = {"Hit", "Step", nullptr};
        // The list ends at the null pointer. Hit becomes event 0 and Step event 1.
        script.InitEvents(names);
        once = script.GetAnim("once");
        walk = script.GetAnim("walk");
        run = script.GetAnim("run");
        ownerMatrix.SetTranslation(1.0f, 2.0f, 3.0f, 1.0f);
        owner.pLocalToWorld = &ownerMatrix;
        // Must be set before animator.Init, which is given no script of its own and so takes this
        // one from the owner.
        owner.pAnimScr = &script;
        played.Init(once, -1);
        played.Start(0.0f, 0.0f);
        idle.Init(once, -1);  // never started: off
        animator.Init(&owner, nullptr);
    }
    // GoogleTest also runs this when an ASSERT in SetUp has failed, so model can still be null
    // here. The model goes before the modules it depends on, and those close in the reverse of the
    // order they were opened.
    void TearDown() override {
        animator.DestroyLayers();
        script.Deinit();
        if (model) {
            QVModel_Destroy(model);
            for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        }
        QVModel_DeinitModule();
        QVMaterial_DeinitModule();
        AnimFixture::TearDown();
    }
    // The delta stays in the global after the call, so a later UpdateLayers would reuse it unless
    // the case sets a new one.
    void Step(float dt) {
        gUpdateTimeDelta = dt;
        animator.Update(123.0f);  // the time given is not used
    }
};

TEST_F(AnimatorTest, InitTakesTheOwnersScriptAndMotionOutput) {
    EXPECT_EQ(animator.pOwner, &owner);
    EXPECT_EQ(animator.pAnimScr, &script);
    EXPECT_EQ(animator.pLVE, &owner.lve);
    EXPECT_EQ(animator.pLayers, nullptr);
    QVAnimScript other;
    animator.Init(&owner, &other);
    EXPECT_EQ(animator.pAnimScr, &other) << "a script of its own";
    // This overload takes a script and a motion output instead of an owner, and it must drop the
    // owner left by the earlier Init.
    animator.Init(&script, nullptr);
    EXPECT_EQ(animator.pOwner, nullptr);
}

// ---------------------------------------------------------------------------
// Main animation

TEST_F(AnimatorTest, PlayAnimStartsAtTheStartPositionAndKeepsARunningAnim) {
    // The second argument is the blend time in seconds, the third the speed multiplier and the
    // last the relative start position from 0 to 1.
    animator.PlayAnim(walk, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(script.currAnim.pQVAnim, walk);
    EXPECT_EQ(script.currAnim.relPos, 0.0f) << "start position 0: the beginning";

    animator.PlayAnim(run, 0.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(script.currAnim.pQVAnim, run);
    EXPECT_FLOAT_EQ(script.currAnim.relPos, 0.5f) << "half way";
    // run covers frames 30 to 60, so half way is 30 + 0.5 * 30 = 45.
    EXPECT_EQ(script.GetCurrentFrame(), 45);

    // Moves the position off 0.5, so that neither a restart at 0 nor a jump back to the old start
    // could pass for an anim left alone.
    Step(0.1f);
    const float at = script.currAnim.relPos;
    animator.PlayAnim(run, 0.3f, 2.0f, 1.0f, 0.0f);
    EXPECT_EQ(script.currAnim.relPos, at) << "the running anim is not restarted";
    EXPECT_EQ(script.speedMultiplier, 2.0f) << "only its speed changes";

    animator.PlayAnim(walk, 0.25f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(script.currAnim.flags & QVAnimScript_AnimInfo::AF_MixingIn) << "blends in";
    // The mix speed is the inverse of the blend time: 1 / 0.25 = 4 per second.
    EXPECT_FLOAT_EQ(script.mixSpeed, 4.0f) << "over the blend time";
}

TEST_F(AnimatorTest, PlayAnimOfNothingLeavesTheAnimAndTheBlendAlone) {
    QVAnimSequencer* blend = animator.CreateSynchedBlend(walk, run);
    animator.PlayAnim(blend, 0.0f, 1.0f, 1.0f, 0.0f);
    // The cast selects the single-anim overload, since a bare null pointer would fit the sequencer
    // overload as well.
    animator.PlayAnim((const QVAnim*)nullptr, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(animator.pCurrentSequencer, blend);
    // A blend occupies both slots of the script: its first anim sits in prevAnim and its second in
    // currAnim.
    EXPECT_EQ(script.currAnim.pQVAnim, run);
    EXPECT_EQ(script.prevAnim.pQVAnim, walk);

    animator.PlayAnim(once, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(animator.pCurrentSequencer, nullptr) << "a single anim ends the blend";
    animator.DestroySynchedBlend(&blend);
}

TEST_F(AnimatorTest, SynchedBlendMixesItsAnimsByItsWeight) {
    QVAnimSequencer* blend = animator.CreateSynchedBlend(walk, run);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->pAnim[0], walk);
    EXPECT_EQ(blend->pAnim[1], run);
    EXPECT_EQ(blend->fBlendWeight, 0.5f);

    // Not playing: the weight is only stored, and used when it plays.
    animator.SetBlend(blend, 0.75f);
    EXPECT_EQ(blend->fBlendWeight, 0.75f);
    EXPECT_EQ(script.currAnim.pQVAnim, nullptr);
    animator.PlayAnim(blend, 0.5f, 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(animator.pCurrentSequencer, blend);
    EXPECT_EQ(script.prevAnim.pQVAnim, walk);
    EXPECT_EQ(script.currAnim.pQVAnim, run);
    // The blend weight is the first anim's share and currentMix the second's, so the mix is 1 -
    // 0.75 = 0.25. A weight of 0 later gives a mix of 1.
    EXPECT_FLOAT_EQ(script.currentMix, 0.25f) << "the second anim's share";
    EXPECT_EQ(script.mixSpeed, 0.0f) << "no blend-in, whatever the blend time";

    // Playing: the new mix shows at once, from where the cycle is.
    Step(0.2f);
    const float at = script.currAnim.relPos;
    // Were the position still 0, the checks below could not tell a kept position from a restart.
    ASSERT_GT(at, 0.0f);
    animator.SetBlend(blend, 0.0f);
    EXPECT_FLOAT_EQ(script.currentMix, 1.0f);
    EXPECT_FLOAT_EQ(script.currAnim.relPos, at);
    EXPECT_FLOAT_EQ(script.prevAnim.relPos, at);

    // The root motion is the mix of the two anims' travel.
    animator.SetBlend(blend, 0.5f);
    Step(0.1f);
    // In 0.1 seconds each anim covers three frames at one unit a frame, so the mix is 0.5 * -3 +
    // 0.5 * -3 = -3.
    EXPECT_NEAR(owner.lve.z, -3.0f, 1e-3f) << "both travel 30 units a second";

    // Takes the address of the caller's pointer and nulls it, which is what makes the repeated
    // call harmless.
    animator.DestroySynchedBlend(&blend);
    EXPECT_EQ(blend, nullptr);
    animator.DestroySynchedBlend(&blend);  // nothing left: nothing happens
}

TEST_F(AnimatorTest, UpdateAnimatesTheScriptOnTheFrameTimeIntoTheMotionOutput) {
    // The sevens are a marker: an update that wrote any motion, even zero, would replace them.
    owner.lve = QVVector3(7.0f, 7.0f, 7.0f);
    Step(0.5f);
    EXPECT_EQ(owner.lve.x, 7.0f) << "no anim: nothing animated, nothing written";

    animator.PlayAnim(walk, 0.0f, 1.0f, 1.0f, 0.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(script.currAnim.relPos, 0.5f) << "the global frame time, not the one given";
    // Half a second is 0.5 * 30 = 15 frames, which also lands on frame 15, where Step begins.
    EXPECT_NEAR(owner.lve.z, -15.0f, 1e-3f) << "fifteen frames of travel";
    EXPECT_NEAR(owner.lve.x, 0.0f, 1e-4f);
    EXPECT_STREQ(script.CheckEvent("Step"), "Step");
    EXPECT_TRUE(animator.GetEventState("step")) << "the script's event, any case";
    EXPECT_TRUE(animator.GetEventState(STEP));
}

TEST_F(AnimatorTest, FinishedLengthSpeedAndLookUp) {
    EXPECT_TRUE(animator.IsFinished()) << "nothing played";
    EXPECT_EQ(animator.GetAnimLength(), 0.0f);
    animator.PlayAnim(once, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_FALSE(animator.IsFinished());
    EXPECT_FLOAT_EQ(animator.GetAnimLength(), 10.0f / 30.0f);
    // The anim lasts 0.333 seconds, so the first step of 0.2 stops short of the end and the
    // second, at 0.4, passes it.
    Step(0.2f);
    EXPECT_FALSE(animator.IsFinished());
    Step(0.2f);
    EXPECT_TRUE(animator.IsFinished()) << "a one-shot anim at its end";

    animator.PlayAnim(walk, 0.0f, 1.0f, 1.0f, 0.0f);
    Step(0.6f);
    EXPECT_FALSE(animator.IsFinished());
    // Brings the total to 1.2 seconds on a one-second loop, so the wrap falls inside this update.
    Step(0.6f);
    EXPECT_TRUE(animator.IsFinished()) << "a loop the frame it wraps";

    animator.SetSpeedMultiplier(0.5f);
    EXPECT_EQ(script.speedMultiplier, 0.5f);
    // The script text spells the name in lower case, so the look-up ignores case.
    EXPECT_EQ(animator.FindAnim("RUN"), run);
    EXPECT_EQ(animator.FindAnim("swim"), nullptr);
    EXPECT_EQ(animator.FindAnim(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Events over layers and script

TEST_F(AnimatorTest, EventsComeFromActiveLayersFirstThenTheScript) {
    animator.PlayAnim(walk, 0.0f, 1.0f, 1.0f, 0.0f);
    Step(0.5f);  // the script fires Step
    AnimatorLayer* layer = animator.CreateLayer("hit");
    AnimatorLayer* off = animator.CreateLayer("off");
    layer->pPlayAnim = &played;
    off->pPlayAnim = &idle;
    // The off layer still holds the events of its last update: they do not count.
    idle.eventMask = (u64)1 << HIT;
    idle.fOldFrame = 10.0f;
    idle.fFrame = 13.0f;
    EXPECT_FALSE(animator.GetEventState("Hit"));
    EXPECT_FALSE(animator.GetEventState(HIT));
    EXPECT_EQ(animator.GetEventParameter(HIT, 0), nullptr);

    gUpdateTimeDelta = 0.1f;
    // Only the layers move here, from frame 10 to 13 and over the start of Hit. The script is not
    // updated, so its Step event from the earlier update still stands.
    animator.UpdateLayers(0.0f, &owner);
    EXPECT_TRUE(animator.GetEventState("HIT")) << "the active layer's event";
    EXPECT_TRUE(animator.GetEventState(HIT));
    EXPECT_STREQ(animator.GetEventParameter(HIT, 0), "strong");
    EXPECT_EQ(animator.GetEventParameter(HIT, 1), nullptr);
    EXPECT_TRUE(animator.GetEventState("Step")) << "layers without it leave it to the script";
    EXPECT_STREQ(animator.GetEventParameter(STEP, 0), "left");
    EXPECT_FALSE(animator.GetEventState("Jump"));
    EXPECT_FALSE(animator.GetEventState(nullptr)) << "no name, even while events fire";
    // The mask is 64 bits wide, so events 0 to 63 can exist. Shifting by -1 or 64 would be
    // undefined in C++, so both must be refused before any shift.
    EXPECT_FALSE(animator.GetEventState(-1));
    EXPECT_FALSE(animator.GetEventState(64));
}

// ---------------------------------------------------------------------------
// Layers

TEST_F(AnimatorTest, UpdateLayersAdvancesEachLayersPlayAnimOnTheControllersOwnTime) {
    AnimatorLayer* first = animator.CreateLayer("first");
    // Has no play-anim, so UpdateLayers must step over a null pointer between two filled layers.
    AnimatorLayer* empty = animator.CreateLayer("empty");
    AnimatorLayer* off = animator.CreateLayer("off");
    EXPECT_EQ(animator.pLayers, off) << "newest first";
    EXPECT_EQ(off->pNext, empty);
    EXPECT_EQ(first->pAnimator, &animator);
    first->pPlayAnim = &played;
    off->pPlayAnim = &idle;

    gUpdateTimeDelta = 0.1f;
    animator.UpdateLayers(99.0f, &owner);  // the time given is not used
    EXPECT_FLOAT_EQ(played.fFrame, 13.0f) << "three frames at 30 per second";
    EXPECT_TRUE(played.CheckEvent(HIT)) << "the layer's events of that update";
    EXPECT_EQ(idle.state, SVRPlayAnim::STATE_Off);
    EXPECT_EQ(idle.fFrame, 0.0f) << "an off player stays where it is";

    // Without an owner nothing advances.
    Animator unbound;
    // Binding to a script leaves pOwner null. The owner passed to UpdateLayers below does not make
    // up for it: the animator's own owner decides.
    unbound.Init(&script, &owner.lve);
    AnimatorLayer* layer = unbound.CreateLayer("layer");
    layer->pPlayAnim = &played;
    unbound.UpdateLayers(0.1f, &owner);
    EXPECT_FLOAT_EQ(played.fFrame, 13.0f);
    // The fixture's TearDown destroys only the layers of its own animator, so this one has to
    // clear its own.
    unbound.DestroyLayers();
}

TEST_F(AnimatorTest, DestroyingLayersKeepsTheOthersInOrder) {
    AnimatorLayer* a = animator.CreateLayer("a");
    AnimatorLayer* b = animator.CreateLayer("b");
    AnimatorLayer* c = animator.CreateLayer("c");
    b->pPlayAnim = &played;
    // The list runs c, b, a. Removing b relinks the middle, removing c moves the head, and
    // removing a empties the list.
    animator.DestroyLayer(b);
    EXPECT_EQ(animator.pLayers, c);
    EXPECT_EQ(c->pNext, a);
    EXPECT_EQ(played.pAnim, once) << "the play-anim is not the layer's";
    animator.DestroyLayer(c);
    animator.DestroyLayer(a);
    EXPECT_EQ(animator.pLayers, nullptr);
    AnimatorLayer* only = animator.CreateLayer("only");
    animator.DestroyLayer(only);
    EXPECT_EQ(animator.pLayers, nullptr) << "the only layer gone: an empty list";
}

TEST_F(AnimatorTest, LayerPlayAnimStopsThePreviousAndMixesIn) {
    AnimatorLayer* layer = animator.CreateLayer("block");
    layer->PlayAnim(nullptr, 0.1f, 0.0f, 0.0f);
    EXPECT_EQ(layer->pPlayAnim, nullptr) << "nothing to play: nothing happens";
    EXPECT_FALSE(layer->IsActive());

    SVRPlayAnim first, second;
    first.Init(once, -1);
    second.Init(walk, -1);
    layer->PlayAnim(&first, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(layer->pPlayAnim, &first);
    EXPECT_EQ(first.state, SVRPlayAnim::STATE_MixIn);
    EXPECT_EQ(first.fFrame, 10.0f) << "from the anim's first frame";
    EXPECT_EQ(first.fMix, 1.0f) << "no mix-in time: at once";
    // The rate is 1 / 0.2 = 5 per second even though the last two arguments were 0.
    EXPECT_FLOAT_EQ(first.fMixOutRate, 5.0f) << "mixes out over 0.2 seconds";
    EXPECT_TRUE(layer->IsActive());

    layer->PlayAnim(&second, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(first.state, SVRPlayAnim::STATE_Off) << "the previous one stopped";
    EXPECT_EQ(first.pAnim, once) << "and keeps its anim";
    EXPECT_EQ(second.fMix, 0.0f);
    // A mix-in time of 0.5 seconds gives 1 / 0.5 = 2 per second, starting from a mix of 0.
    EXPECT_FLOAT_EQ(second.fMixInRate, 2.0f);
}

TEST_F(AnimatorTest, LayerIsFinishedWhenItsPlayAnimWrapsStopsOrHasNoAnim) {
    AnimatorLayer* layer = animator.CreateLayer("layer");
    // No play-anim: the main anim decides.
    EXPECT_TRUE(layer->IsFinished());
    animator.PlayAnim(walk, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_FALSE(layer->IsFinished());

    SVRPlayAnim loop;
    loop.Init(walk, -1);
    layer->PlayAnim(&loop, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(layer->IsFinished());
    // Each update covers 18 of the loop's 30 frames, so the first stays inside it and the second
    // wraps.
    gUpdateTimeDelta = 0.6f;
    animator.UpdateLayers(0.0f, &owner);
    EXPECT_FALSE(layer->IsFinished()) << "half way through";
    animator.UpdateLayers(0.0f, &owner);
    EXPECT_TRUE(layer->IsFinished()) << "wrapped to its start";

    layer->PlayAnim(&played, 0.0f, 0.0f, 0.0f);
    gUpdateTimeDelta = 1.0f;
    animator.UpdateLayers(0.0f, &owner);  // past the end of a one-shot anim: mixing out
    // Mixing out at 5 per second takes 0.2 seconds, so 0.3 completes it. It needs an update of its
    // own, because the one before only reached the end and began the mix-out.
    gUpdateTimeDelta = 0.3f;
    animator.UpdateLayers(0.0f, &owner);
    EXPECT_EQ(played.state, SVRPlayAnim::STATE_Off);
    EXPECT_FALSE(layer->IsActive()) << "mixed out";
    EXPECT_TRUE(layer->IsFinished());

    SVRPlayAnim forgotten;
    forgotten.Init(once, -1);
    layer->PlayAnim(&forgotten, 0.0f, 0.0f, 0.0f);
    // The state still says started, so this shows that a missing anim alone makes the layer
    // inactive and finished.
    forgotten.pAnim = nullptr;
    EXPECT_FALSE(layer->IsActive());
    EXPECT_TRUE(layer->IsFinished());
}

TEST_F(AnimatorTest, MaskedPlayAnimDrivesTheFirstNodeGiven) {
    int nodes[] = {0, 5};
    EXPECT_EQ(QVAnimSourceData_CreateMasked(nullptr, &script, nodes, 2, false, false), nullptr);
    // Only nodes[0] is used and the 5 is ignored. The result comes back off, so it has to be
    // started before it plays, and the caller must free it with QVH_FREE.
    SVRPlayAnim* p = QVAnimSourceData_CreateMasked(once, &script, nodes, 2, true, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pAnim, once);
    EXPECT_EQ(p->node, 0);
    EXPECT_EQ(p->state, SVRPlayAnim::STATE_Off);
    QVH_FREE(p, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Controls

class RecordingSource : public CQVAnimSourceData {
public:
    QVAnimScript* pBound = nullptr;
    // Counts the bindings, to show that enabling, disabling and destroying a control never bind
    // its source again.
    int inits = 0;
    void Init(QVAnimScript* s) override {
        pBound = s;
        inits++;
    }
    void SetActive(bool) override {}
};

TEST_F(AnimatorTest, ControlsBindSourcesToTheScriptAndOwnNeither) {
    EXPECT_EQ(animator.CreateControl(nullptr), nullptr);
    // Lives on the stack, so destroying the control must not free it.
    RecordingSource source;
    QVAnimControl* control = animator.CreateControl(&source);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->pSourceData, &source);
    EXPECT_EQ(source.pBound, &script) << "the source registers with the animator's script";
    EXPECT_EQ(source.inits, 1);
    animator.EnableControls(false);
    animator.EnableControls(true);
    // Unlike DestroySynchedBlend, this leaves the caller's pointer as it was, so control must not
    // be used afterwards. A pointer that is already null is accepted, as the last call shows.
    animator.DestroyControl(&control);
    EXPECT_NE(control, nullptr) << "the caller clears its pointer";
    EXPECT_EQ(source.inits, 1);
    QVAnimControl* none = nullptr;
    animator.DestroyControl(&none);
}

}  // namespace
