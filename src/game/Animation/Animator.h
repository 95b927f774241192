#pragma once
// The game's thin wrapper over one animation script: it plays the script's
// animations and keeps a list of overlay layers, each playing one partial
// animation on top of the script. Every entity with an animation script owns
// one (and one more for a secondary script).
#include "qv/math/QVVector3.h"

class Animator;
class QVAnimScript;
class SVRPlayAnim;
class TZProp;
struct QVAnim;
struct QVAnimSequencer;

struct AnimatorLayer {
    SVRPlayAnim* pPlayAnim;  // the partial animation on this layer, null when none was played; not owned
    Animator* pAnimator;     // the animator the layer belongs to
    AnimatorLayer* pNext;    // the next (older) layer
};

class Animator {
public:
    TZProp* pOwner = nullptr;     // the entity whose script this is; null for an animator made from a script
    QVVector3* pLVE = nullptr;    // where the script writes the root motion of each frame
    QVAnimScript* pAnimScr = nullptr;
    QVAnimSequencer* pCurrentSequencer = nullptr;
    AnimatorLayer* pLayers = nullptr;  // newest first

    // Binds the animator to the owner and the script (the owner's own when null).
    void Init(TZProp* owner, QVAnimScript* script);
    void Init(QVAnimScript* script, QVVector3* lve);
    // A new empty layer at the head of the list (the name only labels the call site).
    AnimatorLayer* CreateLayer(const char* name);
    // Unlinks and frees the layer; its play-anim is left alone.
    void DestroyLayer(AnimatorLayer* layer);
    // Frees every layer (the animator's end).
    void DestroyLayers();
    // Advances each layer's play-anim at the owner's position; nothing
    // without an owner. The time is not used: the play-anims keep their own.
    void UpdateLayers(float dt, TZProp* prop);
    // A sequencer that plays two cyclic animations in step, blended by a
    // weight (walk and run, say); null when none is made.
    QVAnimSequencer* CreateSynchedBlend(QVAnim* a, QVAnim* b);
    void DestroySynchedBlend(QVAnimSequencer* blend);
    // Animates the main script once, its root motion into pLVE.
    void Update(float dt);
    // Nonzero while the named animation event fires (layers first, then the script).
    int GetEventState(const char* name);
    // Starts the animation on the main script (no sequencer), jumping to startPos when above 0.
    void PlayAnim(const QVAnim* anim, float blendTime, float speed, float, float startPos);
    // True when the main script's current animation has ended or stopped.
    bool IsFinished();
    // Stores the weight in the sequencer; the current sequencer is replayed with it at once.
    void SetBlend(QVAnimSequencer* seq, float weight);
    // Makes the sequencer current and plays its two animations mixed by its weight.
    void PlayAnim(QVAnimSequencer* seq, float blendTime, float speed, float weight, float startPos);
};
