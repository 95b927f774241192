/*
 * Turns a controller's state into what a player's actor asks of its brain. Init creates the input
 * mapper unbound, SetController ties it to a device, and Deinit releases it. Update reads the
 * stick and the aim relative to the camera, passes the stick's length through FilterMoveMagnitude
 * and leaves move and face directions for the getters. The button queries read the mapper's action
 * table directly, most of them through Gate, which applies the input lock and the challenge
 * prompt.
 */
#include "game/Entities/Brains/PlayerBrain.h"

#include <cmath>
#include <cstring>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Camera/Camera.h"
#include "game/Camera/ViewInfo.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UI/Hud/Reticle.h"

namespace {

const float kMoveThreshold = 0.01f;     // magnitudes below this read as no input
const float kUnstableDelta = 0.05f;     // a stick moving this much per frame is not settled
const float kFaceThreshold = 0.1f;      // a face direction shorter than this falls back to the move
const float kReticleMinDistance = 50.0f;
const int kAttackNone = 0;   // AttackType_None of the actor's attack data
const int kAttackShoot = 2;  // AttackType_Shoot

// The pair of components kept by flattening, normalised; zero when the
// pair's squared length is below 1e-6.
QVVector3 Flatten(QVVector3 v, bool dropY) {
    if (dropY)
        v.y = 0.0f;
    else
        v.z = 0.0f;
    v.Normalize();
    return v;
}

// The camera's ground forward and right. With the world's usual up the
// ground is the x-z plane; in a top-down scrolling section the x-y plane.
// The forward blends the camera's y and z axes by how upright it stands, so
// a camera looking straight down still gives its y axis.
void CameraAxes(const Matrix& m, float scrollUpY, QVVector3* forward, QVVector3* right) {
    // In the level case k is the height of the camera's y axis. An upright camera has k = 1 and
    // uses its z axis as forward; one looking straight down has k = 0 and uses its y axis, since
    // its z axis would flatten to nothing.
    const bool level = scrollUpY == 1.0f;
    const float k = level ? m.YAxis3().y : m.ZAxis3().y;
    *forward = Flatten(m.YAxis3() * (1.0f - k) + m.ZAxis3() * k, level);
    *right = Flatten(m.XAxis3(), level);
}

bool ChallengePromptUp() {
    const InstantChallengeManager* m = InstantChallengeManager::Get();
    return m && m->m_challengeState == CS_PromptActive;
}

bool UnlockableAction(GameInputAction a) { return a == GIA_Interact || a == GIA_Pause; }

// The way the actor faces: the negated z axis of its model's world matrix.
QVVector3 Facing(const Actor* actor) {
    // Without an actor this still gives a unit vector, so directions built from it are never zero.
    return actor ? QVMath_Normalize(actor->GetFacing()) : QVVector3(0.0f, 0.0f, -1.0f);
}

// The actor's current state asks for the dead-zone filter (state flag 0x80).
bool FilteredInput(const Actor* actor) {
    // The state index is tested first because it is negative while no state is current.
    return actor && actor->pSM && actor->pSM->iState >= 0 && actor->TestStateFlagsAny(ASF_FilteredInput);
}

void RequestFireSecondary(Actor* actor, bool fire) {
    if (actor) actor->RequestedState(fire ? ACTORSTATE_FireSecondary : -1);
}

bool ComboActive(const Actor* actor) { return actor && actor->comboManager.isComboActivated; }

}  // namespace

// The range test comes first because callers use the action as an index into m_pActionStates right
// after a true result.
bool PlayerBrain::Gate(GameInputAction a) const {
    if (!pInput || a < 0 || a >= GIA_Max) return false;
    if (m_bLockInput && !UnlockableAction(a)) return false;
    if (a == GIA_Jump && ChallengePromptUp()) return false;
    return true;
}

void PlayerBrain::SetActor(Actor* actor) { hActor = actor; }

// May run again on the same brain: the previous mapper is freed before a new one is made. The new
// one has no device, so SetController has to follow each time.
void PlayerBrain::Init(Actor* actor) {
    m_bLockInput = false;
    SetActor(actor);
    if (pInput) QVHeap::FreeFromAnyHeap(pInput, __FILE__, __LINE__);
    pInput = nullptr;
    vMoveDirection = vFaceDirection = Facing(actor);
    fMoveMagnitude = fMoveMagnitudePrev = fMoveDeltaLast = fMoveDelta2Last = 0.0f;
    bStickInputEnabled = true;
    m_bCutTransition = true;
    m_isShooting = false;
    m_OldCameraMatrix.SetIdentity();
    m_OldMoveDir = QVVector3::zero;
    pInput = (GameInput*)QV_ALLOC(sizeof(GameInput));
    if (pInput) {
        // Unbound until SetController names the device.
        memset((void*)pInput, 0, sizeof(GameInput));
        pInput->Init(QVIDEV_Max);
    }
    m_Controller = -1;
}

void PlayerBrain::Resolve() {}
void PlayerBrain::Reset() {}
void PlayerBrain::DebugDraw() {}

// The actor should be set before this call, since its type decides the mapping.
void PlayerBrain::SetController(int controller) {
    m_Controller = controller;
    if (!pInput) return;
    const QVInputDevices device = (QVInputDevices)controller;
    pInput->Init(device);
    const PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
    // The blaster setting exists for the first two controllers only, so the index is checked
    // before it is read.
    const bool blaster = settings && controller >= 0 && controller < 2 && settings->bWiiBlaster[controller];
    // The mapping is 0 for AT_Vardan and 1 for the others, plus 2 with the blaster setting.
    if (hActor.pActor && hActor.pActor->eActorType == AT_Vardan)
        pInput->SetMapping(blaster ? 2 : 0);
    else
        pInput->SetMapping(blaster ? 3 : 1);
    // The detectors and the mapper refer to each other from here on. The mapper holds pointers
    // into this brain, so the brain must stay in place while the mapper is in use.
    wiiMoteController.Init(device, pInput);
    nunChuckController.Init(device, pInput);
    pInput->pWiiMoteController = &wiiMoteController;
    pInput->pNunChuckController = &nunChuckController;
}

void PlayerBrain::EnableController(bool enable) {
    if (!pInput) return;
    pInput->m_bEnabled = enable;
    GameInput::SetDeviceActive(pInput->device, enable);
}

void PlayerBrain::Update() {
    Actor* actor = hActor.pActor;
    if (actor) actor->pView = &preDefinedView[0];
    QVVector3 forward, right;
    CameraAxes(gGlobalCameraMatrix, gb.vGlydScrollUpDirection.y, &forward, &right);

    QVVector3 stick = QVVector3::zero;
    float raw = 0.0f;
    // While input is off or the actor's movement is locked, raw stays 0 but still goes through the
    // filter, so the magnitude and its history keep up with the frames.
    if (pInput && pInput->m_bEnabled && !(actor && actor->bLockRotationMovement)) {
        stick = forward * GetState(GIA_MoveVert) + right * GetState(GIA_MoveHoriz);
        // Normalize also returns the old length. A full diagonal of (1, 1) has about 1.41, hence
        // the cap at 1.
        raw = stick.Normalize();
        if (raw > 1.0f) raw = 1.0f;
    }
    const bool heldBack = FilterMoveMagnitude(raw, FilteredInput(actor));
    // At rest the move direction follows the actor's facing. While the filter holds a value back,
    // neither branch runs and the last direction stays, so a stick springing back does not turn
    // the actor.
    if (fMoveMagnitude < kMoveThreshold) {
        fMoveMagnitude = 0.0f;
        vMoveDirection = Facing(actor);
    } else if (raw > kMoveThreshold && !heldBack) {
        vMoveDirection = stick;
    }
    vMoveDirection = QVMath_Normalize(vMoveDirection);

    const float aimX = GetState(GIA_RightXDir), aimY = GetState(GIA_RightYDir);
    m_isShooting = aimX != 0.0f || aimY != 0.0f;
    const QVVector3 aim = forward * aimY + right * aimX;
    // A first choice of facing: the aim, else the move, else last frame's. It survives only if the
    // actor has a reticle that is too close to give a direction; the other cases below replace it.
    if (aim.Magnitude() >= kMoveThreshold)
        vFaceDirection = aim;
    else if (fMoveMagnitude >= kMoveThreshold)
        vFaceDirection = vMoveDirection;
    vFaceDirection = QVMath_Normalize(vFaceDirection);

    RequestFireSecondary(actor, Pressed(GIA_FireSecondary));

    if (actor && actor->m_reticle) {
        QVVector3 d = actor->m_reticle->GetTargetPos() - actor->GetPosition();
        // Height is dropped, so the distance test and the facing use only the horizontal offset to
        // the reticle.
        d.y = 0.0f;
        if (d.Magnitude() > kReticleMinDistance) vFaceDirection = d;
    } else {
        vFaceDirection = aim;
    }
    // Catches a weak or missing aim. With no reticle and an aim of 0.05, m_isShooting is already
    // true, but the length is below 0.1 and the actor faces where it moves.
    if (vFaceDirection.Normalize() < kFaceThreshold) vFaceDirection = QVMath_Normalize(vMoveDirection);

    RequestFireSecondary(actor, Pressed(GIA_FireSecondary));
}

// Without the filter the raw magnitude passes straight through. With it, a value held back leaves
// fMoveMagnitude as it was, and the caller keeps the old direction too.
bool PlayerBrain::FilterMoveMagnitude(float magnitude, bool filter) {
    const float delta = fabsf(magnitude - fMoveMagnitudePrev);
    bool heldBack = false;
    if (!filter) {
        fMoveMagnitude = magnitude;
    } else if (fMoveMagnitudePrev > PLAYERINPUT_UPPER_DEADZONE || magnitude > PLAYERINPUT_UPPER_DEADZONE) {
        // Full deflection must last two frames. Going from 0.5 to 0.99 is held back, and a second
        // 0.99 gives 1.0; leaving the top zone is held back for one frame in the same way.
        if (fMoveMagnitudePrev >= PLAYERINPUT_UPPER_DEADZONE && magnitude >= PLAYERINPUT_UPPER_DEADZONE)
            fMoveMagnitude = 1.0f;
        else
            heldBack = true;
    } else if (delta >= kUnstableDelta || fMoveDeltaLast >= kUnstableDelta || fMoveDelta2Last >= kUnstableDelta) {
        // The stick is still travelling. The stored delta is tested as well, so after a jump of
        // 0.3 the next frame is held back even if the stick rests by then.
        heldBack = true;
    } else if (magnitude <= PLAYERINPUT_LOWER_DEADZONE) {
        // Stopping also takes two frames in the lower zone; on the first one the old magnitude
        // stands.
        if (fMoveMagnitudePrev <= PLAYERINPUT_LOWER_DEADZONE) fMoveMagnitude = 0.0f;
    } else {
        float m = magnitude > PLAYERINPUT_UPPER_DEADZONE ? PLAYERINPUT_UPPER_DEADZONE : magnitude;
        const float range = PLAYERINPUT_UPPER_DEADZONE - PLAYERINPUT_LOWER_DEADZONE;
        // Spreads 0.2 to 0.98 over 0.02 to 1, so the slowest movement still lies above
        // kMoveThreshold. A magnitude of 0.59 gives 0.98 * 0.39 / 0.78 + 0.02 = 0.51.
        fMoveMagnitude = 0.98f * (m - PLAYERINPUT_LOWER_DEADZONE) / range + 0.02f;
    }
    if (fMoveMagnitude < 0.0f) fMoveMagnitude = 0.0f;
    if (fMoveMagnitude > 1.0f) fMoveMagnitude = 1.0f;
    // The history takes the raw value even when the result was held back or the filter is off, so
    // the next comparison is between real stick positions.
    fMoveMagnitudePrev = magnitude;
    fMoveDeltaLast = fMoveDelta2Last = delta;
    return heldBack;
}

// A timer of 0 or more means that a press is waiting; a negative one means none.
bool PlayerBrain::PeekPressed(GameInputAction a) {
    return Gate(a) && pInput->m_pActionStates[a].m_fPressedTimer >= 0.0f;
}

bool PlayerBrain::PopPressed(GameInputAction a) {
    if (!pInput || a < 0 || a >= GIA_Max) return false;
    // Under the lock only interact and pause get through. This does not use Gate because the
    // challenge prompt blocks primary fire here as well as jump.
    if (!(m_bLockInput && UnlockableAction(a))) {
        if (m_bLockInput) return false;
        if ((a == GIA_Jump || a == GIA_FirePrimary) && ChallengePromptUp()) return false;
    }
    if (pInput->m_pActionStates[a].m_fPressedTimer < 0.0f) return false;
    pInput->ClearQueue();
    return true;
}

void PlayerBrain::ClearPressed(GameInputAction) {
    if (pInput) pInput->Clear();
}

float PlayerBrain::GetState(GameInputAction a) { return Gate(a) ? pInput->m_pActionStates[a].m_fCurrState : 0.0f; }

// Does not go through Gate, so the previous value can be read even while input is locked.
float PlayerBrain::GetPrevState(GameInputAction a) {
    return pInput && a >= 0 && a < GIA_Max ? pInput->m_pActionStates[a].m_fPrevState : 0.0f;
}

// True only in the frame where the value leaves zero.
bool PlayerBrain::Pressed(GameInputAction a) {
    if (!Gate(a)) return false;
    const ActionState& s = pInput->m_pActionStates[a];
    return s.m_fCurrState != 0.0f && s.m_fPrevState == 0.0f;
}

// Leaves out Gate on purpose of the state alone: a button let go while input is locked still
// reports its release.
bool PlayerBrain::Released(GameInputAction a) {
    if (!pInput || a < 0 || a >= GIA_Max) return false;
    const ActionState& s = pInput->m_pActionStates[a];
    return s.m_fCurrState == 0.0f && s.m_fPrevState != 0.0f;
}

bool PlayerBrain::Held(GameInputAction a) {
    if (!pInput) return false;
    // Aiming off centre or an active combo counts as holding primary fire. This comes before Gate,
    // so it applies under the input lock too.
    if (a == GIA_FirePrimary && (m_isShooting || ComboActive(hActor.pActor))) return true;
    return Gate(a) && pInput->m_pActionStates[a].m_fCurrState != 0.0f;
}

void PlayerBrain::ClearInput() {
    // The deltas go as well, otherwise the filter would hold back the next frames as unsettled.
    fMoveMagnitude = fMoveMagnitudePrev = fMoveDeltaLast = fMoveDelta2Last = 0.0f;
    ClearPressed(GIA_None);
}

QVVector3 PlayerBrain::GetMoveDirection() { return vMoveDirection; }
QVVector3 PlayerBrain::GetFaceDirection() { return vFaceDirection; }
// With the stick switched off the actor sees 0, while GetMoveMagnitude_Disabled hands out the
// filtered value; with it on, the two swap roles.
float PlayerBrain::GetMoveMagnitude() { return bStickInputEnabled ? fMoveMagnitude : 0.0f; }
void PlayerBrain::SetMoveDirection(const QVVector3& v) { vMoveDirection = QVMath_Normalize(v); }
void PlayerBrain::SetFaceDirection(const QVVector3& v) { vFaceDirection = QVMath_Normalize(v); }

void PlayerBrain::SetAbsoluteDirection(const QVVector3& v) {
    SetMoveDirection(v);
    SetFaceDirection(v);
}

GameEntity* PlayerBrain::GetTarget() { return nullptr; }
bool PlayerBrain::IsPlayerBrain() { return true; }
bool PlayerBrain::IsNetworkBrain() { return false; }
bool PlayerBrain::CanTargetDestructibles() { return true; }
bool PlayerBrain::CanFireWhileMoving() { return false; }
void PlayerBrain::Disable() { EnableController(false); }
void PlayerBrain::Enable() { EnableController(true); }
bool PlayerBrain::IsEnabled() { return true; }
void PlayerBrain::Alert(bool) {}
bool PlayerBrain::IsAlert() { return true; }
float PlayerBrain::GetThrust() { return 1.0f; }
float PlayerBrain::GetDesiredThrust() { return 1.0f; }

// The device is switched off first because its id is read from the mapper that is freed next. A
// repeated call ends at the null check.
void PlayerBrain::Deinit() {
    hActor = nullptr;
    if (!pInput) return;
    GameInput::SetDeviceActive(pInput->device, false);
    QVHeap::FreeFromAnyHeap(pInput, __FILE__, __LINE__);
    pInput = nullptr;
}

float PlayerBrain::GetMoveMagnitude_Disabled() { return bStickInputEnabled ? 0.0f : fMoveMagnitude; }

int PlayerBrain::GetAttackType() {
    // Holding interact suppresses fire from the button only; aiming and an active combo are tested
    // again below and still count as shooting.
    const bool firing = Held(GIA_FirePrimary) && !Held(GIA_Interact);
    return firing || m_isShooting || ComboActive(hActor.pActor) ? kAttackShoot : kAttackNone;
}

bool PlayerBrain::GetRightStick(QVVector3& out) {
    if (m_Controller < 0 || QVInput_GetStatus((QVInputDevices)m_Controller) != 0) return false;
    out = wiiMoteController.GetDPDPosition(true);
    return true;
}

void PlayerBrain::SetLeftAnalogDeadZone(float) {}
