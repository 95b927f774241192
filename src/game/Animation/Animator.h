#pragma once
// The game's thin wrapper over one animation script: it plays the script's
// animations and fixed two-animation blends, keeps a list of overlay layers
// (each playing one partial animation on top of the script), answers event
// queries over the layers and the script together, and binds procedural
// animation sources to the script. Every entity with an animation script owns
// one (and one more for a secondary script).
#include "qv/math/QVVector3.h"
#include "qv/render/QVAnimControl.h"

class Animator;
class QVAnimScript;
class SVRPlayAnim;
class TZProp;
struct QVAnim;

struct AnimatorLayer {
    SVRPlayAnim* pPlayAnim;  // the partial animation on this layer, null when none was played; not owned
    Animator* pAnimator;     // the animator the layer belongs to
    AnimatorLayer* pNext;    // the next (older) layer

    // Stops the layer's previous play-anim (keeping its anim) and starts this
    // one: it mixes in over mixInTime seconds (at once when 0 or less) and
    // mixes out over 0.2 seconds. Null does nothing; the trailing values are
    // not used.
    void PlayAnim(SVRPlayAnim* anim, float mixInTime, float, float);
    // A play-anim that is on and has an anim.
    bool IsActive() const;
    // Without a play-anim, whether the animator's main anim is finished;
    // otherwise whether the play-anim wrapped, is off or has no anim.
    bool IsFinished() const;
};

class Animator {
public:
    TZProp* pOwner = nullptr;     // the entity whose script this is; null for an animator made from a script
    QVVector3* pLVE = nullptr;    // where the script writes the root motion of each frame
    QVAnimScript* pAnimScr = nullptr;
    QVAnimSequencer* pCurrentSequencer = nullptr;  // the blend now playing; null for a single anim
    AnimatorLayer* pLayers = nullptr;  // newest first

    // Binds the animator to the owner and the script (the owner's own when null).
    void Init(TZProp* owner, QVAnimScript* script);
    void Init(QVAnimScript* script, QVVector3* lve);

    // Main animation.
    // Starts the animation on the main script (no sequencer), jumping to the
    // relative position startPos when above 0; the same anim only changes its
    // speed. Null does nothing; the weight is not used.
    void PlayAnim(const QVAnim* anim, float blendTime, float speed, float weight, float startPos);
    // Makes the blend current and plays its two anims mixed by its weight,
    // without a blend-in; jumps to startPos when above 0. The blend time and
    // the weight are not used.
    void PlayAnim(QVAnimSequencer* seq, float blendTime, float speed, float weight, float startPos);
    // A blend of two anims played in step, weight 0.5; the caller frees it.
    QVAnimSequencer* CreateSynchedBlend(QVAnim* a, QVAnim* b);
    // Frees the blend when set and clears the pointer.
    void DestroySynchedBlend(QVAnimSequencer** pSeq);
    // Stores the weight; the current blend is replayed at once from where it
    // is, so the new mix shows without restarting the cycle.
    void SetBlend(QVAnimSequencer* seq, float weight);
    // Animates the main script one frame (the frame time is the global one),
    // its root motion into pLVE.
    void Update(float dt);
    // The main anim reached its end or wrapped.
    bool IsFinished() const;
    void SetSpeedMultiplier(float multiplier);
    // The script's anim of that name (any case), null when absent.
    QVAnim* FindAnim(const char* name) const;
    // Length of the main anim in seconds (30 frames a second).
    float GetAnimLength() const;

    // Events: the active layers first (newest first), then the script.
    // Nonzero while the named event fires; a null name gives 0.
    int GetEventState(const char* name);
    // Nonzero while the event of that id fires.
    int GetEventState(int eventId);
    // The text of a parameter of the firing event, null when none fires.
    const char* GetEventParameter(int eventId, int paramIndex);

    // Layers.
    // A new empty layer at the head of the list (the name only labels the call site).
    AnimatorLayer* CreateLayer(const char* name);
    // Unlinks and frees the layer; its play-anim is left alone.
    void DestroyLayer(AnimatorLayer* layer);
    // Frees every layer (the animator's end).
    void DestroyLayers();
    // Advances each layer's play-anim at the owner's position; nothing
    // without an owner. The time is not used: the play-anims keep their own.
    void UpdateLayers(float dt, TZProp* prop);

    // Controls.
    // Binds the source to the script (the source registers itself there);
    // null for a null source. The caller frees the control.
    QVAnimControl* CreateControl(CQVAnimSourceData* src);
    // Frees the control; neither the pointer nor the source is cleared.
    void DestroyControl(QVAnimControl** pControl);
    // Kept for cutscenes; the controls stay as they are.
    void EnableControls(bool enable);
};

// A play-anim of the anim driving the subtree of the first node; null for a
// null anim. The script, the count and the flags are not used. Taken from the
// current heap; its creator frees it (QVH_FREE) once no layer plays it.
SVRPlayAnim* QVAnimSourceData_CreateMasked(QVAnim* anim, const QVAnimScript* script, int* nodes, int nodeCount, bool,
                                           bool);
