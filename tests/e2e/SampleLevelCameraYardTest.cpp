// The camera yard, the sample level "t25" (data/input/camphys2yard.txt): the
// player character, the sample hero, walks north from its start, where no
// camera region holds it and the camera locks into orbiting it, through a
// trigger that switches the yard's sphere camera on and rolls the camera, and
// through a second trigger that plays a fly-through round the chain hanging
// from the yard's gantry; after it the yard's cameras choose again, and the
// rail camera of the north takes the player.
#include <gtest/gtest.h>

#include <vector>

#include "game/Camera/CameraManager.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace camerayard {
namespace {

// The player camera's state each update, in the order the states came.
std::vector<int> sStates;

void Watch(int) {
    CameraManager* cm = CameraManager::Get();
    Camera* c = cm ? cm->GetCamera(CID_Player) : nullptr;
    const int s = c ? (int)c->GetCurrentStateType() : (int)CST_None;
    if (sStates.empty() || sStates.back() != s) sStates.push_back(s);
}

int Check() {
    if (gWatched.seen.empty()) return gWatched.Failed("camera yard", "no player");
    if (!gWatched.InOrder({"Level t25 start script", "camera roll", "fly over", "fly over done"}))
        return gWatched.Failed("camera yard", "the lines of the roll and the fly-through");
    // Orbit, locked, before any region holds the player; the fly-through; then
    // the rail camera.
    const std::vector<int> want = {CST_Orbit, CST_Feature, CST_Rail};
    std::vector<int> seen;
    for (int s : sStates)
        if (s != CST_None) seen.push_back(s);
    if (seen != want) {
        for (int s : sStates) fprintf(stderr, "  camera state %d\n", s);
        return gWatched.Failed("camera yard", "the camera's states");
    }
    return 0;
}

TEST(SampleLevelCameraYard, TheCameraOrbitsFliesRoundTheChainAndTakesTheRailCamera) {
    sStates.clear();
    // Frame 540: the fly-through seen from the west of the walk, the chain
    // hanging from the gantry's beam, its link swinging, the hero to the east.
    ExpectWatchedLevelPasses("camera yard", "camphys2yard.txt", 900, Check, "t25", Watch,
                             {540, "t25_camera_frame540.png"});
}

}  // namespace
}  // namespace camerayard
