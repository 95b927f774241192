// A rider getting onto its mount: the link to the mount, the first states
// of rider and mount, and the prompt a player's rider is shown; and a mount
// reacting to a rider landing on its side.
#include "game/Entities/Actors/Mounts/ActorRiding.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/Reflection/ReflectTables.h"
#include "qv/render/QVAnimScript.h"

namespace {
constexpr float kPromptScale = 2.5f;
}

ButtonInfo RiderPromptInfo(Actor* rider, Actor* mount) {
    ButtonInfo info{};
    const ActorTemplateReflect* t = mount ? mount->GetTemplateReflect() : nullptr;
    info.buttonToSpam = CB_None;
    info.pAttachedTo = rider;
    // The movement object's position is preferred, with the entity's own as the fallback.
    info.vPos = rider->pMovementObject ? rider->pMovementObject->GetPosition() : rider->GetPosition();
    // A template value of 0.5 gives an offset of 50; without a mount or template the offset is 0.
    info.fHeightOffset = 100.0f * (t ? t->jumpTargetHudInfo.fMetersAbovePlayer : 0.0f);
    info.fScaleFactor = kPromptScale;
    info.bDraw3D = true;
    info.bShowBackground = false;
    // Here -1 marks a button as not shown; StartRidingMount sets 1 for those it wants.
    for (int& b : info.activeButtons) b = -1;
    return info;
}

int RiderPromptButton(const Actor* rider, int button) {
    PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
    const int slot = rider->pPlayerInfo ? rider->pPlayerInfo->index : -1;
    // Only player slots 0 and 1 have the setting; any other rider keeps the button unchanged.
    if (!settings || slot < 0 || slot > 1 || !settings->bWiiBlaster[slot]) return button;
    if (button == CB_SquareOrX) return CB_CircleOrB;
    if (button == CB_CircleOrB) return CB_SquareOrX;
    return button;
}

void ShowRiderPrompt(Actor* rider, ButtonInfo* info) {
    PZHud* hud = PZHud::Get();
    const int slot = rider->pPlayerInfo ? rider->pPlayerInfo->index : -1;
    if (!hud || slot < 0 || slot > 1) return;
    // The old prompt is hidden first so that the new info replaces it instead of meeting one still
    // on display.
    hud->m_player[slot].ShowConsoleButtons(false, nullptr);
    hud->m_player[slot].ShowConsoleButtons(true, info);
}

void Actor::StartRidingMount(Actor* mount, int refPoint) {
    m_mount.refPoint = refPoint;
    m_mount.hActor = mount;
    // The handle is checked after the assignment, so a null or dead mount ends in a rolling
    // landing with no message sent.
    if (!m_mount.hActor.IsValid()) {
        SetState(ACTORSTATE_JumpRollLand);
        return;
    }
    MsgMountActor msg(this, refPoint, 0.0f, true);
    // The mount registers its rider before either of them changes state, so the states entered
    // below find the driver in place.
    mount->Message(&msg);
    const ActorTemplateReflect* t = mount->GetTemplateReflect();
    // The order decides: a mount with both mine-layer toys and whirlwinds becomes a mine layer.
    // Only these two kinds have their own state set from here.
    if (t && t->iMineLayerToyCount > 0) {
        mount->SetState(ACTORSTATE_MineLayer);
        SetState(ACTORSTATE_DriverStart);
    } else if (t && t->iWhirlWindCount > 0) {
        mount->SetState(ACTORSTATE_WhirlWind);
        SetState(ACTORSTATE_DriverStart);
    } else if (!mount->HasAbility(AA_BastionMekkan) && !mount->HasAbility2(AA2_HarrierMekkan)) {
        SetState(ACTORSTATE_DriverStart);
        // The mount is looked up again after the state change, and a null result means no prompt.
        // The prompt is for a player's rider on a mount that is not allied and not in its boost
        // state.
        Actor* m = GetMount();
        if (pPlayerInfo && m && m->pSM && m->pSM->iState != ACTORSTATE_MountBoost && !IsAlliedWith(m_mount.hActor)) {
            ButtonInfo info = RiderPromptInfo(this, m);
            if (t) {
                const JumpTargetHudInfo& hud = t->jumpTargetHudInfo;
                info.buttonToSpam = RiderPromptButton(this, hud.eButtonToSpam);
                for (int i = 0; i < hud.promptButtonCount; i++) {
                    const int b = RiderPromptButton(this, hud.pActivePromptButton[i].ePromptButton);
                    // Buttons outside the array's range are dropped, as the value comes from
                    // template data and is used as an index.
                    if (b >= 0 && b < CB_NumConsoleButtons) info.activeButtons[b] = 1;
                }
            }
            ShowRiderPrompt(this, &info);
        }
    } else {
        // These two kinds skip the starting state and go straight to driving.
        SetState(ACTORSTATE_Driver);
    }
}

void Actor::PlayerJumpSideReactAnim(float time) {
    const ActorDescriptor* d = Descriptor();
    const StepUpAnims* s = d ? d->m_pStepUpAnims : nullptr;
    ActorRiderData* driver = pMountableAbility ? pMountableAbility->GetDriverData() : nullptr;
    if (!s || !driver || !driver->hRider.IsValid()) return;
    const QVVector3 d2 = driver->hRider.pEntity->GetPos() - GetPosition();
    // The sign of the dot product tells front from back: a rider ahead of the mount, or exactly
    // beside it, gets the forward step, one behind it the backward step.
    QVAnim* anim = GetFacing().Dot(d2) >= 0.0f ? s->pForward : s->pBackward;
    if (!anim || time <= 0.0f) return;
    // The rate makes the animation last `time` seconds, counting 30 frames a second: 60 frames are
    // 2 seconds, so a time of 0.5 plays them at rate 4. The check above keeps the division away
    // from zero.
    GroundPlay(this, anim, (float)anim->totalFrames / 30.0f / time, 0.0f);
}
