#pragma once
// What the actor answers the HUD, the reticle and the instant challenges
// (HudActor): a base of Actor whose answers read the actor it is part of.
#include "game/UI/Hud/HudActor.h"

class ActorHudAnswers : public HudActor {
public:
    void GetHudData(HudActorData* out) const override;
    float HudForceRatio() const override;
    bool HudCombo(float* time, float* total, bool* scoring) const override;
    bool HudJoinFlag() const override;
    bool HudIsDATing() const override;
    QVVector3 HudWorldPosition() const override;
    float HudHealth() const override;
    float HudMaxHealth() const override;
    int HudCreditSlot(HudCreditRule rule) const override;
    int HudForceAwardedFromDeath() const override;
    int HudSuspendCollision() override;
    void HudRestoreCollision(int suspended) override;
    bool HudHasPlayerBrain() const override;
    bool HudIsHostileLiving(QVProp* prop) const override;
    bool HudPopPressed(int action) override;
    void HudDismountRobot() override;
    bool HudRayCollide(const QVVector3& start, const QVVector3& end, QVVector3* hit, QVProp** prop) const override;
    bool HudGunRay(QVVector3* from, QVVector3* to) const override;

protected:
    ~ActorHudAnswers() = default;
};
