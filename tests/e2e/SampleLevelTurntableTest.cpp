// The turntable of the sample level "t2" (data/input/player1.txt): two
// seconds into the level its timer's script prints "turntable start" and
// turns the crate a quarter turn in a second through its property named
// "Rotate"; meanwhile its colour steps from red to blue and back. The child
// watches the crate's yaw and model colour every update, and frame 240, in
// the middle of the turn, is checked against its recorded picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/Entities/Core/GameEntity.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace turntable {
namespace {

constexpr int kTurntableId = 5;  // t2_a.lv3
constexpr float kQuarter = 1.5707963f;

struct Seen {
    int update;
    float dt;             // the frame time of the update before
    float yaw;
    QVVector4 colour;
};
std::vector<Seen> sSeen;

void Watch(int update) {
    auto* e = static_cast<GameEntity*>(QVSceneManager::PropResolver_Resolve(kTurntableId));
    if (!e || !e->pLocalToWorld || !e->pModel) return;
    sSeen.push_back({update, gUpdateTimeDelta, e->pLocalToWorld->GetRotationPYR().y, *QVModel_GetColor(e->pModel)});
}

int Failed(const char* what) { return gWatched.Failed("turntable", what); }

int Check() {
    if (gWatched.Printed("turntable start") != 1) return Failed("\"turntable start\" not printed once");
    if (sSeen.size() < 300) return Failed("the turntable was not seen through the run");
    // At rest, then one turn of about 60 updates to a quarter, then at rest.
    size_t start = 0;
    while (start < sSeen.size() && sSeen[start].yaw == sSeen.front().yaw) start++;
    if (start == sSeen.size()) return Failed("the turntable never turned");
    size_t end = start;
    while (end + 1 < sSeen.size() && sSeen[end + 1].yaw != sSeen[end].yaw) end++;
    const int updates = (int)(end - start) + 1;
    if (updates < 58 || updates > 62) return Failed("the turn did not take a second");
    if (std::fabs(sSeen[end].yaw - sSeen.front().yaw - kQuarter) > 1e-3f) return Failed("not a quarter turn");
    for (size_t i = end; i < sSeen.size(); i++)
        if (sSeen[i].yaw != sSeen[end].yaw) return Failed("it turned again");
    // Two seconds of game time after the components' first update (the first
    // colour of the sequence: before it the model has the ground's colour).
    auto onLine = [](const QVVector4& c) {
        return std::fabs(c.x + c.z - 1.0f) < 1e-4f && c.y == 0.0f && c.w == 1.0f;
    };
    size_t playing = 0;
    while (playing < start && !onLine(sSeen[playing].colour)) playing++;
    float time = 0.0f;
    for (size_t i = playing + 1; i <= start; i++) time += sSeen[i].dt;
    if (std::fabs(time - 2.0f) > 1.5f / 60.0f) {
        fprintf(stderr, "turntable: turn at update %d, %.3f s in\n", sSeen[start].update, time);
        return Failed("the turn did not start two seconds in");
    }
    // Red and blue, each held, with blends between.
    int red = 0, blue = 0, between = 0;
    for (size_t i = playing; i < sSeen.size(); i++) {
        const Seen& s = sSeen[i];
        if (s.colour.x == 1.0f && s.colour.z == 0.0f) red++;
        else if (s.colour.x == 0.0f && s.colour.z == 1.0f) blue++;
        else if (onLine(s.colour)) between++;
        else return Failed("a colour off the line from red to blue");
    }
    if (red < 60 || blue < 60 || between < 60) return Failed("red, blue and the blends not all seen");
    return 0;
}

TEST(SampleLevelTurntable, TheCrateTurnsAQuarterAndStepsRedToBlue) {
    sSeen.clear();
    ExpectWatchedLevelPasses("turntable", "player1.txt", 400, Check, "t2", Watch,
                             WatchedGolden{240, "t2_turntable_frame240.png"});
}

}  // namespace
}  // namespace turntable
