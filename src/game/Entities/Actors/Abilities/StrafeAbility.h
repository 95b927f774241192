#pragma once
// What an actor that fights with a gun needs to move in strafe mode: its legs
// run any way while its upper body and weapon arms keep to the aim. The
// smoothed aim and move directions, the weapon pitch, eight two-animation
// blends for directional idle and run, and the look-at controls that bend the
// weapon arms toward the aim point. The aiming itself (Actor::StrafeAimWeapon,
// CalculateSoftLock, UpdateTargetLock) is in StrafeAbility.cpp.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class CQVAnimSourceData;
struct AnimatorLayer;
struct QVAnimControl;
struct QVAnim;
struct QVAnimSequencer;

class StrafeAbility : public QVHeapObject {
public:
    QVVector3 vStrafeTurnFacing;  // the facing when the strafe idle or run state was entered
    QVVector3 vSmoothFaceDir;     // the aim, turned gradually toward the requested one
    QVVector3 vSmoothMoveDir;     // the smoothed move direction of the run
    float fDesiredWeight = 0.0f;  // 1 while the look-at controls should act
    float fActualWeight = 0.0f;   // follows fDesiredWeight; applied to both controls
    float fWeaponPitch = 0.0f;    // smoothed, radians
    int iAlternatingWeaponFire = 1;
    CQVAnimSourceData* pStrafeLookAt[2] = {};  // right arm, left arm (two guns only)
    QVAnimControl* pLookAtControl[2] = {};     // bound to those; null where the source is
    // The eight directional blends: the weight is the share of the first animation.
    QVAnimSequencer* pStrafeAnimSequencer_IdleFrontLeft = nullptr;    // idle left, forward
    QVAnimSequencer* pStrafeAnimSequencer_IdleFrontRight = nullptr;   // idle right, forward
    QVAnimSequencer* pStrafeAnimSequencer_RunFrontLeft = nullptr;     // run left, forward
    QVAnimSequencer* pStrafeAnimSequencer_RunFrontRight = nullptr;    // run right, forward
    QVAnimSequencer* pStrafeAnimSequencer_RunBackLeft = nullptr;      // run left, back-left
    QVAnimSequencer* pStrafeAnimSequencer_RunBackRight = nullptr;     // run right, back-right
    QVAnimSequencer* pStrafeAnimSequencer_RunBackLeftBack = nullptr;  // run back-left, back
    QVAnimSequencer* pStrafeAnimSequencer_RunBackRightBack = nullptr; // run back-right, back
    Actor* m_pOwner = nullptr;
    QVAnim *m_pLeftToFront = nullptr, *m_pRightToFront = nullptr;  // the strafe idle set's turns
    QVAnim* m_pIdle = nullptr;            // the first secondary set's loop, else the attack idle
    QVAnim* m_pUpperAnims[4] = {};        // start, loop, fire, end of the first grenade record
    AnimatorLayer* m_pLayer = nullptr;    // "SecLayer", owned
    int m_overrideNodeIndex = -1;         // "z_Spine01"

    explicit StrafeAbility(Actor* owner);
    ~StrafeAbility();
    StrafeAbility(const StrafeAbility&) = delete;
    StrafeAbility& operator=(const StrafeAbility&) = delete;
};

// The actor's right axis as the strafe code takes it: the negated first row of
// its world matrix (the model's when it has one).
QVVector3 StrafeRightAxis(const Actor* a);
// The signed strafe angle of the aim a against the reference m (both unit and
// horizontal), s the side axis: p = a.m, q = -(a.s), theta = acos(q) - pi/2,
// mirrored past the side when p < 0. In [-pi, pi], positive where a.s > 0.
float StrafeAngle(const QVVector3& a, const QVVector3& m, const QVVector3& s);
// The run blend of a strafe angle and its weight (the share of its first animation).
struct StrafeRunBlend {
    QVAnimSequencer* blend;
    float weight;
};
StrafeRunBlend StrafeRunSector(StrafeAbility* s, float theta);

// The look-at weight follows its desired weight (TZMath_Smooth, rate 5) into both look-at controls.
void StrafeAbility_UpdateWeight(StrafeAbility* a, float dt);
