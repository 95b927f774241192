#pragma once
// How a gunman animates its shooting. The ranged attack ability plays masked
// copies of the first attack set's start, idle, fire and end anims on an
// upper-body layer ("UpperBodyFire") so that the legs can do something else;
// the weapon firing ability runs the burst cycle (start, fire, idle, end) from
// the weapon's state and the AI's fire press; the weapon look-at turns the
// weapon arm toward the brain's target while the actor stands firing.
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVHeap.h"

class Actor;
class GameEntity;
class SVRPlayAnim;
class CQVAnimSourceData;
struct AnimatorLayer;
struct AttackAnims;
struct QVAnim;
struct QVAnimControl;

class RangedAttackAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    AnimatorLayer* m_pLayer = nullptr;  // "UpperBodyFire", or null: the anims then play on the whole body
    // Masked to the template's pRangedBone and below; owned.
    SVRPlayAnim *pStart = nullptr, *pIdle = nullptr, *pFire = nullptr, *pEnd = nullptr;

    // The layer and its anims exist only when createLayer is set, the
    // descriptor has attack anims and the template's pRangedBone is a node of
    // the model.
    RangedAttackAbility(Actor* owner, bool createLayer);
    ~RangedAttackAbility();
    RangedAttackAbility(const RangedAttackAbility&) = delete;
    RangedAttackAbility& operator=(const RangedAttackAbility&) = delete;
    // Off stops what the layer plays; on changes nothing (only PlayAnim starts).
    void EnableUpperBody(bool on);
    // Starts the play-anim on the layer (no blend in), stopping the one before.
    void PlayAnim(SVRPlayAnim* anim);
    // The layer's current play-anim is this one.
    bool IsAnimActive(SVRPlayAnim* anim);
    // The layer's play-anim wrapped, stopped or has no anim; without one, the
    // main anim ended.
    bool IsAnimFinished();
};

// The four anims of a burst as one actor plays them: on its ranged layer when
// it has one (always the first attack set), else on its main animation from
// its chosen attack set (m_currentAnimSet).
struct RangedFireAnims {
    enum Which { Start, Idle, Fire, End };
    Actor* a;
    RangedAttackAbility* layered;  // null: the main animation
    const AttackAnims& set;

    explicit RangedFireAnims(Actor* actor);
    SVRPlayAnim* Upper(Which w) const;
    QVAnim* Whole(Which w) const;
    void Play(Which w) const;
    bool Plays(Which w) const;
    bool Finished() const;
};

// The burst cycle of an AI gunman whose template has "pWeaponFiringData";
// Actor::StartWeaponFiring and StopWeaponFiring start and end it.
class WeaponFiringAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    bool m_bActive = false;  // a burst was started and not yet stopped
    explicit WeaponFiringAbility(Actor* owner) : m_pOwner(owner) {}
    // One frame: next anim of the cycle when the current one ended.
    void Update();
};

// The weapon arm (the torso for a bastion robot) turned toward a target, for
// templates with "pWeaponLookatData".
class WeaponLookAtAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    CQVAnimSourceData* m_pAnimSource = nullptr;  // a QVAnimDataLookAt, owned
    QVAnimControl* m_pAnimControl = nullptr;     // owned
    GameEntityHandle m_hTarget;
    bool m_bEnabled = false;
    bool m_bSmooth = false;  // the aim point eases toward the target instead of snapping

    explicit WeaponLookAtAbility(Actor* owner);
    ~WeaponLookAtAbility();
    WeaponLookAtAbility(const WeaponLookAtAbility&) = delete;
    WeaponLookAtAbility& operator=(const WeaponLookAtAbility&) = delete;
    // The nodes, axis and limits by the actor type; the control starts on.
    void Init();
    void SetEnabled(bool on);
    // A fresh target (or none) makes the next aim snap.
    void SetTarget(GameEntity* target);
    // Aims at the target's attack position while the owner stands firing.
    void Update();
};

// The actor's update and its states call these.
void WeaponFiringAbility_Update(WeaponFiringAbility* a);
void WeaponLookAtAbility_SetTarget(WeaponLookAtAbility* a, GameEntity* target);
void WeaponLookAtAbility_Update(WeaponLookAtAbility* a);
void WeaponLookAtAbility_SetEnabled(WeaponLookAtAbility* a, bool on);
