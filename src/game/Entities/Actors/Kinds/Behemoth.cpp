/*
 * Gives a mountable actor a turn that needs movement, and turns its animation events into
 * controller rumble. Each update runs the base actor first and then looks at the animator's
 * events. Fast shock waves reach both player slots, while landing and death events reach only the
 * rider in the driver's place. In either case the player's own brain must be in control and
 * enabled.
 */
#include "game/Entities/Actors/Kinds/Behemoth.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"

namespace {

// Below this squared speed a behemoth does not turn.
constexpr float kTurnSpeedSq = 0.1f;

// Under its own player brain, switched on.
bool UnderEnabledPlayerBrain(Actor* a) {
    // The cast brings both pointers to the interface type before they are compared. An actor that
    // has a player brain but is currently run by another one fails here.
    return a && a->pPlayerBrain && a->pBrain == static_cast<IBrain*>(a->pPlayerBrain) && a->pBrain->IsEnabled();
}

void Rumble(int player, VibrationEffectType type) {
    if (VibrationManager* v = VibrationManager::Get()) v->VibrationPlay(player, type, 0.5f, 1.0f);
}

bool Fires(Animator* an, const char* name) { return an->GetEventState(name) != 0; }

}  // namespace

REFLECT_RECORD_REFLECTALL_BASE(BehemothTemplateReflect, BEHEMOTHTEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

bool BehemothDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW BehemothTemplateReflect); }

bool Behemoth::CreateReflect() {
    pReflect = QV_NEW BehemothReflect;
    return pReflect != nullptr;
}

void Behemoth::Update() {
    Actor::Update();
    UpdateRumbleEffects();
}

void Behemoth::Rotate_PostASMUpdate() {
    // Only types 3 and 4 are handled here, with the same override rule as the base class; the
    // rest, such as the snap of type 2, go to the base. On this path the base's plane constraint
    // and its slower turn after head loss do not apply.
    const int rotateType = m_iRotateTypeOverride != -1 ? m_iRotateTypeOverride : GetStateData()->iRotateType;
    if (rotateType != 3 && rotateType != 4) {
        Actor::Rotate_PostASMUpdate();
        return;
    }
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float rate = fTurnSpeedOverride != 0.0f ? fTurnSpeedOverride : (t ? t->fTurnSpeed : 0.0f);
    const float dt = gUpdateTimeDelta;
    // The squared length includes vertical speed, so a falling behemoth counts as moving. The
    // limit of 0.1 corresponds to a speed of about 0.32.
    const float speedSq = vVelocity.MagSquared();
    if (rotateType == 4) {
        if (fYaw != fTargetYaw && speedSq > kTurnSpeedSq) fYaw = TZMath_TurnToAngle(fYaw, fTargetYaw, rate, dt);
        return;
    }
    // Returning before the target is set also leaves fTargetYaw at its old value.
    if (speedSq < kTurnSpeedSq) return;  // a standing behemoth never turns on the spot
    const QVVector3 dir = pBrain ? pBrain->GetMoveDirection() : TZMath_GetDirection(fYaw);
    fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(dir));
    if (fYaw != fTargetYaw) fYaw = TZMath_TurnToAngle(fYaw, fTargetYaw, rate, dt);
}

void Behemoth::UpdateRumbleEffects() {
    Animator* an = pAnimator;
    if (!an) return;
    if (Fires(an, "ShockWaveLeftFast") || Fires(an, "ShockWaveRightFast")) {
        PlayerManager* pm = PlayerManager::Get();
        // Each slot is judged by itself, so one, both or neither may shake; a missing manager ends
        // the loop at once.
        for (int slot = 0; pm && slot < 2; slot++) {
            GameEntity* e = pm->GetPlayerEntity(slot);
            Actor* a = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
            if (a && a->pPlayerInfo && UnderEnabledPlayerBrain(a)) {
                OSReport("Actor: the shock wave of %s %d shakes the remote of player %d\n", QVProp_TypeName(this),
                         uniqueID, a->pPlayerInfo->index + 1);
                Rumble(a->pPlayerInfo->index, GIVE_Strike);
            }
        }
    }
    // The rider's remote. The vibration manager would take -1 for every
    // player, so a behemoth without a player rider rumbles nobody here.
    ActorRiderData* driver = pMountableAbility ? pMountableAbility->GetDriverData() : nullptr;
    // The handle is checked before its pointer is read, as the rider may be gone.
    GameEntity* e = driver && driver->hRider.IsValid() ? driver->hRider.pEntity : nullptr;
    Actor* rider = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    if (!rider || !UnderEnabledPlayerBrain(rider) || !rider->pPlayerInfo) return;
    const int remote = rider->pPlayerInfo->index;
    if (Fires(an, "JumpLand")) {
        Rumble(remote, GIVE_Strike);
        // A landing ends the work here, so the rider gets at most one rumble from this part per
        // update.
        return;
    }
    const ActorDescriptor* d = Descriptor();
    QVAnim* current = an->pAnimScr ? an->pAnimScr->currAnim.pQVAnim : nullptr;
    // The remaining events count only while the death animation is the one playing, so ordinary
    // footsteps do not shake the rider's remote.
    if (!d || !current || current != d->anims.pDeath) return;
    // Shatter wins when it fires together with a footstep.
    if (Fires(an, "Shatter")) Rumble(remote, GIVE_Rumble);
    else if (Fires(an, "Footstepleft") || Fires(an, "Footstepright")) Rumble(remote, GIVE_Strike);
}
