#pragma once
// Optical camouflage: the actor fades into a shimmer (a screen effect draws it
// while it is not drawn itself), flickers when disrupted and fades back out.
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"

class Actor;
class QVSound;
struct CloakEffect;

class CloakingAbility : public QVHeapObject {
public:
    enum { Cloaked = 0, Visible = 1, Cloaking = 2, Decloaking = 3, Disrupted = 4 };
    CloakEffect* pCloakEffect = nullptr;  // the shimmer; null without a screen-effect manager
    int m_state = Visible;
    GameActorHandle m_hOwner;
    float m_fCloakLevel = 0.0f;       // 1 fully cloaked, 0 visible
    float m_fCloakRate = 0.0f;        // cloak level per second while cloaking
    float m_fDecloakRate = 0.0f;      // and while decloaking
    bool m_bLockDecloaked = false;    // a visible cloak does not start cloaking again by itself
    bool m_bEffectedByDamage = false; // hits disrupt (or are absorbed by) the cloak
    QVSound* m_pCloakSound = nullptr;
    QVSound* m_pDeCloakSound = nullptr;
    float fStateTimer = 0.0f;  // time left disrupted

    explicit CloakingAbility(Actor* actor);
    ~CloakingAbility();
    // Back to the start of a life: cloaked, or disrupted when the type does not start cloaked.
    void Reset();
    // Starts cloaking (a fade out of the cloak turns round where it is).
    void Activate();
    // Disrupts the cloak: it flickers, then decloaks.
    void DeActivate();
    void Update();
    // Shows the level: the shimmer's visibility, and the actor drawn only while fully visible.
    void ApplyCloakLevel();

private:
    Actor* Owner();
    void PlayAtOwner(QVSound* sound);
};
