// The crouch range, the sample level "t152" (data/input/crouch_range.txt):
// the gunner readies its aim with the nunchuk swung down, turns to its
// reticle low on the left of the picture and, swung down again, kneels to
// fire; the remote then points low on the right, 90 degrees from where the
// kneeling gunner faces, and its arms follow no further than 60 degrees
// round from its facing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/Entities/Actors/Abilities/StrafeAbility.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace crouchrange {
namespace {

WatchedActor sGunner(1, "gunner");

constexpr float kDegrees = 57.2957795f;

int sWideFrames = 0;     // kneeling frames with the reticle more than 70 degrees off the facing
float sWorstAim = 0.0f;  // on those frames, the furthest the arms' aim stood off the facing
float sWidestAsk = 0.0f;  // the furthest the reticle stood off the facing while kneeling

float Between(const QVVector3& a, const QVVector3& b) {
    const float la = std::sqrt(a.x * a.x + a.z * a.z), lb = std::sqrt(b.x * b.x + b.z * b.z);
    if (la == 0.0f || lb == 0.0f) return 0.0f;
    return std::acos(std::clamp((a.x * b.x + a.z * b.z) / (la * lb), -1.0f, 1.0f)) * kDegrees;
}

void Watch(int) {
    sGunner.Record();
    Actor* gunner = sGunner.Get();
    if (!gunner || !gunner->pSM || gunner->pSM->iState != ACTORSTATE_CrouchingFire || !gunner->pStrafeAbility ||
        !gunner->pBrain)
        return;
    const QVVector3 facing = gunner->GetFacing();
    const float asked = Between(gunner->pBrain->GetFaceDirection(), facing);
    sWidestAsk = std::max(sWidestAsk, asked);
    if (asked <= 70.0f) return;
    sWideFrames++;
    sWorstAim = std::max(sWorstAim, Between(gunner->pStrafeAbility->vSmoothFaceDir, facing));
}

int Failed(const char* what) { return sGunner.Failed("crouch range", what); }

int Check() {
    if (!gWatched.InOrder({"Level t152 start script"})) return Failed("the level's start");
    const std::pair<int, int> kneel = sGunner.Span(ACTORSTATE_CrouchingFire);
    if (!kneel.first || kneel.second - kneel.first < 100) return Failed("the gunner did not kneel to fire for long");
    // The gunner kneels turned toward its reticle, and the reticle then
    // stands far round on the other side.
    const WatchedActor::Frame* knelt = sGunner.At(kneel.first);
    if (!knelt || std::fabs(knelt->yaw) < 0.5f) return Failed("not turned to the reticle when it knelt");
    if (sWideFrames < 100) {
        fprintf(stderr, "%d frames with the reticle wide, widest %.1f degrees\n", sWideFrames, sWidestAsk);
        return Failed("the reticle never stood far round from the kneeling gunner's facing");
    }
    // Its arms' aim stops 60 degrees round.
    if (sWorstAim > 60.5f || sWorstAim < 55.0f) {
        fprintf(stderr, "the aim stood %.1f degrees off the facing\n", sWorstAim);
        return Failed("the kneeling aim not held to 60 degrees from the facing");
    }
    return 0;
}

TEST(SampleLevelCrouchRange, TheKneelingAimIsHeldTo60DegreesFromTheFacing) {
    sGunner.frames.clear();
    sWideFrames = 0;
    sWorstAim = sWidestAsk = 0.0f;
    ExpectWatchedLevelPasses("crouch_range", "crouch_range.txt", 400, Check, "t152", Watch,
                             {240, "t152_crouch_frame240.png"});
}

}  // namespace
}  // namespace crouchrange
