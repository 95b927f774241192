#pragma once
// The giant three-legged robot's per-frame companion: it stops the robot's
// animation root motion while its body spheres touch another entity, times
// its banter lines and its death event, crushes the players under its body
// when the body slams down, and fires its guns from the attack and idle-fire
// states. The players' climbing and gun states and the AI's actions against
// it raise most of its flags.
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"

class Actor;

class TrispindleMekkanAbility : public QVHeapObject {
public:
    // Horizontal reach of the crush round the body attack point.
    static constexpr float kCrushRadius = 100.0f;
    // The robot's banter waits.
    static constexpr float kGunDestroyedBanterDelay = 1.5f, kGunFlickedBanterDelay = 3.5f;

    GameActorHandle m_hOwner;
    int m_iGunsDestroyed = 0;
    bool m_GunsDestroyed[3] = {};
    bool m_bGunFlicked = false, m_bDeathEventReady = false;
    float m_fOriginalYaw = 0.0f;    // the yaw an attack started from, returned to at its end
    float m_fLastAttackYaw = 0.0f;  // the yaw the attack turned to
    float m_fGunFlickTimer = 0.0f;
    bool m_bCameraAttached = false, m_bCameraLaunched = false, m_bFullLegBanterPlayed = false;
    bool m_bPlayerOnGun = false;  // a player rides a gun
    float m_fTimeOnGun = 0.0f;
    bool m_bGunSensorBanterPlayer = false;
    bool m_bGunDestroyed = false;  // a gun and its sensor were just destroyed
    float m_fTimeGunDestroyed = 0.0f;
    bool m_bGunDestroyedBanterPlayed = false, m_bBanterGunFlicked = false;
    float m_fTimeGunFlicked = 0.0f;
    bool m_bHeadMissedFirstTimeBanterPlayed = false, m_bDeathEventStarted = false;
    float m_fDeathEventTimer = 0.0f;
    bool m_bFirstLegBanterPlayed = false, m_bSecondLegBanterPlayed = false;
    int m_iCrushedRefIndex = -1;  // the model's "r_BodyAttack01"

    // Resolves the template's body spheres against the robot's model.
    explicit TrispindleMekkanAbility(Actor* owner);
    // Body contact, banter and death timers, the crush.
    void Update();
    // The attack and idle-fire states' firing: reloads, charges or fires the active item.
    void IdleFireUpdate();

private:
    Actor* Owner() const;
    void UpdateBodyContact(Actor* robot);
    void UpdateCrush(Actor* robot);
};
