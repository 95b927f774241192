// The debug camera over "TS1_01" (data/input/debugcam.txt, the game's command
// line holding "DebugCamera"): the second remote switches the debug camera on
// from the player camera's view, the first remote's stick flies it ahead, the
// second remote's "2" steps it through orbit and manual back to free, and its
// "1" switches it off so that the player camera is drawn again.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/WatchedLevel.h"
#include "game/Camera/CameraManager.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace debugcam {
namespace {

struct Seen {
    int frame;
    bool debugActive;
    QVVector3 debugPos, playerPos;
};
std::vector<Seen> sSeen;

void Watch(int frame) {
    CameraManager* cm = CameraManager::Get();
    Camera* debug = cm ? cm->GetCamera(CID_Debug) : nullptr;
    Camera* player = cm ? cm->GetCamera(CID_Player) : nullptr;
    if (!debug || !player) return;
    sSeen.push_back({frame, cm->GetActiveCamera() == debug, debug->m_cameraDataVisual.matrix.Translation3(),
                     player->m_cameraDataVisual.matrix.Translation3()});
}

int Check() {
    if (!gWatched.InOrder({"Camera: the debug camera is on (free)", "Camera: the debug camera goes orbit",
                           "Camera: the debug camera goes manual", "Camera: the debug camera goes free",
                           "Camera: the debug camera is off"}))
        return gWatched.Failed("debugcam", "the debug camera's switch lines");
    int on = 0;
    float flown = 0.0f;
    QVVector3 start = QVVector3::zero;
    for (const Seen& s : sSeen) {
        if (!s.debugActive) continue;
        if (on++ == 0) start = s.debugPos;
        const float d = (s.debugPos - start).Magnitude();
        if (d > flown) flown = d;
    }
    fprintf(stderr, "debugcam: %d frames on, flown %.0f\n", on, flown);
    // On from frame 200 to 650; it flies about 500 units ahead.
    if (on < 400 || on > 460) return gWatched.Failed("debugcam", "the debug camera was not on for its frames");
    if (flown < 300.0f) return gWatched.Failed("debugcam", "the debug camera did not fly");
    if (sSeen.empty() || sSeen.back().debugActive) return gWatched.Failed("debugcam", "the debug camera is still on");
    return 0;
}

TEST(DebugCameraRun, TheSecondRemoteSwitchesTheDebugCameraAndTheStickFliesIt) {
    sSeen.clear();
    // Frame 300: the debug camera, flown ahead past the hero, looks down on
    // the hero walking on the wooden floor beside the training dummy.
    ExpectWatchedLevelPasses("debugcam", "debugcam.txt", 720, Check, "TS1_01 DebugCamera", Watch,
                             {300, "debugcam_frame300.png"});
}

}  // namespace
}  // namespace debugcam
