#pragma once
// What the HUD, the reticle and the instant challenges ask of an actor. The
// actor class ranks above the HUD and answers these (ActorHudAnswers); the
// HUD reaches it from a player slot's actor or from an entity it is handed.
#include "qv/math/QVVector3.h"

class QVProp;

// The actor template's "hudData" block as the player HUD reads it.
struct HudActorData {
    int eType = 0;  // 0 HT_Vardan (hero), 1 HT_Vexan (trooper)
    const char* pAvatarName = nullptr;
    const char* pDisplayName = nullptr;  // text key, or the template's name
    const char* pJumpTargetName = nullptr;
    float fInitialFlashSpeed = 0.0f;
    float fForceStartFlash = 0.0f;
    float fForceSwitchAvatar = 0.0f;
};

// How a kill or a smash is credited to a player slot.
enum HudCreditRule {
    HCR_LastAttacker = 0,           // the victim's last attacker, or the driver of that vehicle
    HCR_KillCreditFlag = 1,         // as above, only when the kill-credit flag is set (no driver)
    HCR_Environment = 2,            // the last attacker, only when the environment killed it
    HCR_SelfOrDriver = 3,           // the actor itself, or its driver
};

class HudActor {
public:
    virtual void GetHudData(HudActorData* out) const = 0;
    // Current force over the template's maximum (the mount's where it rides one that counts).
    virtual float HudForceRatio() const = 0;
    // The current attack combo: its time and total; false without one.
    // `scoring` says it is active with at least one attack done.
    virtual bool HudCombo(float* time, float* total, bool* scoring) const = 0;
    // The actor flag that keeps the join text up even while a player drives it.
    virtual bool HudJoinFlag() const = 0;
    virtual bool HudIsDATing() const = 0;
    virtual QVVector3 HudWorldPosition() const = 0;
    // Health and maximum health.
    virtual float HudHealth() const = 0;
    virtual float HudMaxHealth() const = 0;
    // The player slot a goal event on this actor is credited to by the rule:
    // -2 when the rule does not apply, else the slot (-1 for none).
    virtual int HudCreditSlot(HudCreditRule rule) const = 0;
    // Force points its death awards (10 when its template does not say).
    virtual int HudForceAwardedFromDeath() const = 0;
    // The reticle's owner queries: switches the owner's and its mount's
    // physics off for the rays (returns what it switched, to restore).
    virtual int HudSuspendCollision() = 0;
    virtual void HudRestoreCollision(int suspended) = 0;
    virtual bool HudHasPlayerBrain() const = 0;
    // The prop is a living entity hostile to this actor.
    virtual bool HudIsHostileLiving(QVProp* prop) const = 0;
    // The player brain's press of the game input action, consumed; false
    // while that brain is not the active one or nothing was pressed.
    virtual bool HudPopPressed(int action) = 0;
    // The player's dismount from a robot mount (before a win screen).
    virtual void HudDismountRobot() = 0;
    // The nearest hit of a ray over the collision and physics worlds (the
    // reticle's aim): its point and the prop hit (null for the level).
    virtual bool HudRayCollide(const QVVector3& start, const QVVector3& end, QVVector3* hit, QVProp** prop) const = 0;
    // The active projectile weapon's ray (the mount's when riding); false without one.
    virtual bool HudGunRay(QVVector3* from, QVVector3* to) const = 0;

protected:
    ~HudActor() = default;
};
