// The machine court, the sample level "t170" (data/input/machine17_court.txt):
// the hero walks up the walk between the basin and the beacon and through the
// trigger between the parked hover platform and walker, whose look-at turrets
// stop targeting. The hover platform's type takes its turret's cone from the
// level (a radian here, where the type is not locked) and drops the record's
// limits; the walker's type hands its limits to the look-at control. The
// beacon shows only while its block glows. The cannoneer's heavy shot, played
// on its upper body, shakes the camera for the time its event's parameter
// gives, the update that reaches the event's end included (never the default
// second). Its shots reach the target.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Camera/CameraEffects.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraPlayer.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace machinecourt {
namespace {

// The unique ids of "t170_a.lv3".
constexpr int kBeacon = 21, kGlyd = 71, kWalker = 72;

int sBeaconShown = 0, sBeaconHidden = 0;  // frames the beacon's sub-object was on, off
int sShakeFrames = 0;                     // frames the player camera shook for the shot's 0.4 s
int sDefaultShakes = 0;                   // frames it shook for the default second
int sOtherShakes = 0;                     // frames it shook for any other length
float sGlydCone = -2.0f;                  // cos of the platform's turret cone, as set up
float sGlydRecordYaw = 0.0f;              // the platform type's turret record after set-up
float sWalkerYaw = 0.0f, sWalkerPitch = 0.0f;

QVAnimDataLookAt* LookAtOf(int id) {
    GameEntity* e = World::Find(id);
    Actor* a = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    return a && a->pTurretAbility ? QVAnimLookAt_Source(a->pTurretAbility[0].m_pControl) : nullptr;
}

void Watch(int) {
    if (GameEntity* beacon = World::Find(kBeacon))
        if (beacon->pModel) (QVModel_IsSubObjectEnabled(beacon->pModel, SOT_Mesh, 0) ? sBeaconShown : sBeaconHidden)++;
    if (QVAnimDataLookAt* glyd = LookAtOf(kGlyd)) {
        sGlydCone = glyd->nodeLookAt.softAngleCos;
        GameEntity* e = World::Find(kGlyd);
        sGlydRecordYaw = static_cast<Actor*>(e)->GetTemplateReflect()->pTurret[0].maxYaw;
    }
    if (QVAnimDataLookAt* walker = LookAtOf(kWalker)) {
        sWalkerYaw = walker->nodeLookAt.maxYaw;
        sWalkerPitch = walker->nodeLookAt.maxPitch;
    }
    CameraManager* cameras = CameraManager::Get();
    CameraPlayer* camera = cameras ? dynamic_cast<CameraPlayer*>(cameras->GetCamera(CID_Player)) : nullptr;
    const CameraShake* shake = camera && camera->m_pEffect ? &camera->m_pEffect->m_shake : nullptr;
    if (shake && shake->m_pData && shake->m_currentTime < shake->m_duration)
        (std::fabs(shake->m_duration - 0.4f) < 1e-4f   ? sShakeFrames
         : std::fabs(shake->m_duration - 1.0f) < 1e-4f ? sDefaultShakes
                                                         : sOtherShakes)++;
}

int Failed(const char* what) { return gWatched.Failed("machine court", what); }

int Check() {
    if (!gWatched.InOrder({"Level t170 start script", "the hero walks between the machines",
                           "Actor: the turrets of V_GLYD 71 stop targeting",
                           "Actor: the turrets of v_RWLK 72 stop targeting"}))
        return Failed("the hero walking between the machines, whose turrets stop targeting");
    if (gWatched.PrintedStarting("Actor: TestGunTarget 61 took ") < 2) return Failed("the cannoneer's shots on its target");
    if (std::fabs(sGlydCone - std::cos(1.0f)) > 1e-4f || sGlydRecordYaw != -100.0f) {
        fprintf(stderr, "platform cone cos %g, record yaw %g\n", sGlydCone, sGlydRecordYaw);
        return Failed("the hover platform's turret cone of a radian, its record's limits dropped");
    }
    if (std::fabs(sWalkerYaw - 1.2f) > 1e-5f || std::fabs(sWalkerPitch - 0.4f) > 1e-5f) {
        fprintf(stderr, "walker control yaw %g pitch %g\n", sWalkerYaw, sWalkerPitch);
        return Failed("the walker's look-at control limited to its turret's yaw and pitch");
    }
    if (sBeaconShown < 10 || sBeaconHidden < 10) {
        fprintf(stderr, "beacon shown %d frames, hidden %d\n", sBeaconShown, sBeaconHidden);
        return Failed("the beacon shown while it glows and hidden otherwise");
    }
    if (sShakeFrames < 20 || sDefaultShakes || sOtherShakes) {
        fprintf(stderr, "%d frames shaking for 0.4 s, %d for the default second, %d for another length\n",
                sShakeFrames, sDefaultShakes, sOtherShakes);
        return Failed("the cannoneer's shots shaking the camera for their event's 0.4 s only");
    }
    return 0;
}

TEST(SampleLevelMachineCourt, TurretsTakeTheirTypesLimitsAndTheHeavyShotShakesTheCamera) {
    sBeaconShown = sBeaconHidden = sShakeFrames = sDefaultShakes = sOtherShakes = 0;
    sGlydCone = -2.0f;
    sGlydRecordYaw = sWalkerYaw = sWalkerPitch = 0.0f;
    ExpectWatchedLevelPasses("machine17_court", "machine17_court.txt", 480, Check, "t170", Watch,
                             {390, "t170_machines_frame390.png"});
}

}  // namespace
}  // namespace machinecourt
