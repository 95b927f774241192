#pragma once
// The objects an actor makes, one per ability its template grants. The
// abilities' behaviour comes with the actor kinds; what the actor sets up
// when it creates them is here: the start values of the plain abilities and
// the constructors of the others.
#include "game/Effects/ElectricityFX.h"
#include "game/Entities/Actors/Abilities/BastionMekkanAbility.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Abilities/EarthQuakeAbility.h"
#include "game/Entities/Actors/Abilities/HVKAbility.h"
#include "game/Entities/Actors/Abilities/HoverAbility.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"
#include "game/Entities/Actors/Abilities/SecondaryAbility.h"
#include "game/Entities/Actors/Abilities/SpamButtonAbility.h"
#include "game/Entities/Actors/Abilities/StrafeAbility.h"
#include "game/Entities/Actors/Abilities/TrispindleMekkanAbility.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Abilities/VehicleAbility.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Tools/DamageFilter.h"
#include "game/Tools/LineList.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class MountSetup;
class GameEntity;
class HeadLookAtData;
struct AnimatorLayer;
class NodeLookAtIK;
class CQVAnimSourceData;
struct QVAnimControl;
class SVRPlayAnim;
struct QVAnim;
struct QVAnimSequencer;
struct QVAnimControl;
class ActorIK;
class TurretData;
struct MsgDamage;
class QVSound;
class MorrakLightning;

class SmoothTransitionsAbility : public QVHeapObject {
public:
    QVAnimSequencer* pWalkRunStartSequencer = nullptr;
};
// The ledge the actor holds: the grab point (where the hand is held), the
// start of a grab from above or a slide down the wall, the shimmy direction
// (0 right, 1 left) and the corner a shimmy has found.
class LedgeAbility : public QVHeapObject {
public:
    QVVector3 vOrigPos, vTargetStepPos;
    float fDelayTimer = 0.0f;
    int iShimmyDirection = 0;
    QVVector3 vCornerPos, vCornerNormal;
    void SetCornerPos(const QVVector3& pos, const QVVector3& normal);
};
// The vault in progress: where the body started, the edge point the hand
// must reach and the direction of the vault (into the obstacle).
struct ActorVault : QVHeapObject {
    QVVector3 vInitialPos;
    QVVector3 vTargetPos;
    QVVector3 vDirection;
    float fDistScale = 0.0f;
    float fTime = 0.0f;
};
class VaultAbility : public QVHeapObject {
public:
    ActorVault* pVaultData = QV_NEW ActorVault;
    ~VaultAbility() { delete pVaultData; }
};
class SprintAbility : public QVHeapObject {
public:
    DamageFilter m_damageFilter{10, 0.25f};
    float m_fSprintDelayTimer = 0.0f;
    float m_targetBlendRate = 0.0f;
    // The sprint has run past its delay and may ease off (sprint states).
    bool ShouldSlowDown();
    // Damages, once each while they stay in the damage filter, what the
    // sprinting owner runs into (a sphere just ahead of it); never its rider.
    void ResolveCollisions(float damage);
    QVAnimSequencer* m_pRunSprintSequencer = nullptr;
    QVAnimSequencer* m_pZTRunSprintSequencer = nullptr;
    QVAnimSequencer* m_pRailSprintSequencer = nullptr;
    Actor* m_pOwner = nullptr;
};
class SlideAbility : public QVHeapObject {
public:
    GameEntityHandle hSlideTarget;
    QVVector3 vSlideEnd, vOrigSlidePos;
    float fSlideSpeed = 1000.0f;
    // The slide about to start: its target, where it starts and ends, its speed.
    void Init(const GameEntityHandle& h, const QVVector3& vOrig, const QVVector3& vEnd, float fSpeed);
};
class BipedAbility : public QVHeapObject {
public:
    QVAnimSequencer* pWalkRunSequencer = nullptr;
};
class FlinchAbility : public QVHeapObject {
public:
    int iCurrentForwardStabAnimationIndex = 0;
    float fAttackSystem_CurrentAttackTime = 0.0f;
    int iCurrentFlinchAnimation = 0;
};
class RailAbility : public QVHeapObject {
public:
    // Leaves the rail the actor rides.
    void Detach(Actor* actor);
    LineRef m_pLineList;  // null also once the line is destroyed
    float m_fLineTime = 0.0f;
    QVVector3 m_vLastLineDir;
    QVAnimSequencer* m_pWalkRunSequencer = nullptr;
    float m_fLerpTime = 0.0f;
    int m_iLineID = -1;
    GameActorHandle m_hOwner;  // the entity owning the line
};
class StabFlinchAbility : public QVHeapObject {};
class WallWalkAbility : public QVHeapObject {
public:
    bool bMountInternal = false;
    QVVector3 vWallNormal, vWallHeading, vWallLockOnPos;
};
class DanceAbility : public QVHeapObject {
public:
    int m_danceSet = 0;
    int m_danceAnim = 0;
    int m_discoMode = -1;
    float m_timer = 0.0f;
    bool m_bQuit = false;
};
class ForceThrowPower : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    GameEntityHandle m_hHandle;
};

// The force push's ability object: plays the push animation on its owner's
// main animation when the combat system pushes something with the force.
class ForcePushPower : public QVHeapObject {
public:
    QVAnim* m_anims = nullptr;            // the descriptor's push animation
    AnimatorLayer* m_pLayer = nullptr;    // "ForcePush" on the owner's animator
    Actor* m_pOwner = nullptr;
    short m_bUpdatedLastFrame = 0;
    explicit ForcePushPower(Actor* owner);
    ~ForcePushPower();
    void CreateAnimSet();
    void ForcePush();
    // A null animation does nothing; the flag is not used.
    void PlayAnimation(QVAnim* anim, bool);
    void Update() {}
};

// The lightning of a force user: a start, loop and end animation; while the
// loop plays, one or two bolts from a ref point of its model strike its
// targets (damage per second). It can strike again once m_rechargeTime has run out.
class MorrakLightningPower : public QVHeapObject {
public:
    QVVector3 m_start[2], m_end[2];  // each bolt's ends
    Actor* m_pOwner = nullptr;
    const MorrakLightning* m_pData = nullptr;   // the template's first record, or the record's defaults
    ElectricityFXTreeHandle m_pTree[2];         // each bolt's effect, null when none
    float m_activeTime = 0.0f;                  // time left of the cast
    float m_rechargeTime = 0.0f;                // time left before the power is ready again
    int m_refPoint = -1;                        // the model ref point the bolts start from
    QVAnim *pStartAnim = nullptr, *pLoopAnim = nullptr, *pEndAnim = nullptr;
    explicit MorrakLightningPower(Actor* actor);
    void Update();
    void Enter();
    // One frame of the lightning state; true when the state is over.
    bool StateUpdate();
};

// Swinging on a bar. vTargetPos is the grip point (during a jump toward a
// bar, the grip point plus vHandOffset); vTargetDir is the swing direction,
// the bar's forward. A drop from a rail leaves the bar's point and normal here.
class SwingAbility : public QVHeapObject {
public:
    Actor* m_pActor = nullptr;
    // From the gripping hand to the model's "z_World" node in the swing pose,
    // and its mirror (-x, y, -z) for the other side of the bar.
    QVVector3 m_vSwingHandOffsetPos, m_vSwingHandOffsetNeg;
    QVVector3 vTargetPos, vTargetDir;
    QVVector3 vHandOffset;  // the hand offset of the current jump, in the world
    GameEntityHandle hSwingTarget;
    float fSwingStateTimer = 0.0f, fAdjustYaw = 0.0f, fYawDiff = 0.0f, fOrigYaw = 0.0f;
    bool bReleased = false;
    bool bUseTargetPos = false;  // the dismount jumps to vTargetPos rather than straight ahead
    // Starts the type's swing animation and measures the hand offsets in its pose.
    explicit SwingAbility(Actor* owner);
    // Zeroes the target, direction and hand offset, the timers and the flags.
    void Reset();
};

// Holds the actor's inverse-kinematics object (not owned).
class IKAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    ActorIK* m_pIK = nullptr;
    bool m_Enabled = true;  // off while the actor makes a basic jump
    explicit IKAbility(Actor* actor);
    ~IKAbility();
};
// Enlarges the head while the big-head cheat is on.
class BigHeadAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    QVAnim* m_pBigHeadSource = nullptr;
    QVAnimControl* m_pBigHeadControl = nullptr;
    explicit BigHeadAbility(Actor* actor);
    void Update();
};
// Carries the actor whose slide ends in an attack on this one: the slider
// rides it through the mount set-up the owner's slide-target Property names.
class SlideAttackAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    GameActorHandle m_hRider;       // the last actor that slid into the owner
    MountSetup* pSetup = nullptr;   // null when the owner names no set-up
    explicit SlideAttackAbility(Actor* a_pOwner);
    // Attaches the sliding actor to the owner (nothing without a set-up).
    void AttachActor(Actor* a_pActor, int);
};
// Parries incoming hits with upper-body block animations (on its own layer,
// spine and up), paid for from the actor's force meter; reflects shots.
class AutoBlockAbility : public QVHeapObject {
public:
    // The descriptor's block animations in this order: front (4), right (2), back (2), left (2).
    static constexpr int kAnims = 10;
    SVRPlayAnim* m_anims[kAnims] = {};  // owned; null where the type has no animation
    AnimatorLayer* m_pLayer = nullptr;  // "AutoBlock" on the owner's animator
    Actor* m_pOwner = nullptr;
    QVSound* m_pBladeDeflectSound = nullptr;
    // Which animation of each side plays next.
    int m_nLastFrontIndex = 0, m_nLastRightIndex = 0, m_nLastBackIndex = 0, m_nLastLeftIndex = 0;
    short m_holdBlock = -1;          // side of the sword block held (0 front, 1 right, 2 back, 3 left), -1 none
    short m_bUpdatedLastFrame = 0;   // a sword hit was blocked since the last update
    float m_heldTime = 0.0f;         // time the held block has been past 20% of the main animation
    bool m_bEnabled = true;          // the automatic block runs while set
    explicit AutoBlockAbility(Actor* actor);
    ~AutoBlockAbility();
    void CreateAnimSet();
    // True while the layer shows a block.
    bool IsBlocking();
    // Takes the hit when the state allows blocking and the meter pays for
    // it; true when it was blocked.
    bool Block(MsgDamage* msg);
    void PlayAnimation(SVRPlayAnim* anim, bool checkPosition);
    void Update();
    void Deinit() {}
};
class ShieldAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    GameEntityHandle m_hAttacker;  // the attacker that announced itself this frame
    explicit ShieldAbility(Actor* actor);
};
// Further operations the actor calls on them.
void AutoBlockAbility_Deinit(AutoBlockAbility* a);
// Their per-frame steps (each ability's Update), run by the actor's update.
void AutoBlockAbility_Update(AutoBlockAbility* a);
void CloakingAbility_Update(CloakingAbility* a);
void ForcePushPower_Update(ForcePushPower* a);
// Plays the push power's animation on its owner (ForcePushPower::ForcePush).
void ForcePushPower_ForcePush(ForcePushPower* a);
// The villain's lightning power as its actor state runs it: entry, and the
// frame's step (true when the power has ended).
void MorrakLightningPower_Enter(MorrakLightningPower* a);
bool MorrakLightningPower_StateUpdate(MorrakLightningPower* a);
void MorrakLightningPower_Update(MorrakLightningPower* a);
void IKAbility_Update(IKAbility* a);
void ShieldAbility_Update(ShieldAbility* a);
void BigHeadAbility_Update(BigHeadAbility* a);
// The shield turns to the announced attacker (its m_hAttacker).
void ShieldAbility_SetAttacker(ShieldAbility* a, GameEntity* attacker);

// A head (or, as an arm override, an arm) that turns to look at a point: at a
// target entity (its chest for an actor) or a given point, within a yaw cone
// and a pitch limit, forgetting the target after a time and easing back to
// neutral without one. Without bone names or a record it stays inert.
class HeadLookAtAbility : public QVHeapObject {
public:
    QVVector3 m_targetPos;                  // the point handed to the controller each frame
    Actor* m_pOwner = nullptr;
    HeadLookAtData* m_pData = nullptr;
    CQVAnimSourceData* m_pAnimSource = nullptr;  // owned
    QVAnimControl* m_pAnimControl = nullptr;     // owned
    GameEntityHandle m_hTarget;
    float m_lastYaw = 0.0f;                 // radians, relative to the owner's facing
    float m_lastPitch = 0.0f;
    float m_distToTarget = 0.0f;            // horizontal distance to the point looked at
    float m_time = 0.0f;                    // time left before the target is forgotten
    int m_nodeIndex = 0;
    bool m_Enabled = false;
    bool m_UserDisabled = false;            // switching off with a tween
    float m_tweenTime = 0.0f;
    float m_currentTweenTime = 0.0f;
    QVVector3* m_pvTargetPositionOverride = nullptr;  // a point looked at instead of the target

    HeadLookAtAbility() {}
    // Set up from the template's head record.
    explicit HeadLookAtAbility(Actor* actor);
    ~HeadLookAtAbility();
    void Init(Actor* actor, HeadLookAtData* data);
    // The entity to look at; null stops looking once the head is back.
    void SetTarget(GameEntity* target);
    // The entity looked at, or null.
    GameEntity* GetTarget();
    void Update();
    // Stops looking at once, without a tween.
    void SnapOff();
    // Eases the head back toward straight ahead; the weight is not used.
    void ReturnToNeutral(float weight);
    // Switches the look-at off by the user, easing out over the tween.
    void Disable(float tween);

private:
    // m_targetPos from the current yaw and pitch, at m_distToTarget.
    void PlaceTarget(const QVVector3& chest, float facingYaw);
};
