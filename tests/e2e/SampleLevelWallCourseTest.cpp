// The wall course, the sample level "t44_a" (data/input/ai5_course.txt): the
// runner runs the course of its node graph along the west wall: to the foot
// of the wall, onto the wall by the graph's wall jump link (the node on the
// wall gives the face it jumps to), down it with its blade in the wall, and
// on along the slide link to the end of the course. The swinger crosses the
// yard's middle by the swing links of its graph: it leaps to the east bar,
// swings, leaps on to the west bar, turns round on it to the middle bar
// behind it, leaps on to that one and lets go over the far side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace wallcourse {
namespace {

// The unique ids of "t44_a_yard.lv3".
WatchedActor sRunner(46, "runner");
WatchedActor sSwinger(47, "swinger");

void Watch(int) {
    sRunner.Record();
    sSwinger.Record();
}

int Failed(const char* what, const WatchedActor& who = sRunner) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("wallcourse", what);
}

int Check() {
    if (sRunner.frames.empty()) return Failed("no runner");
    if (!gWatched.InOrder({"AI: T44Runner 46 walks to node CourseEnd", "Actor: T44Runner 46's blade glows"}))
        return Failed("the lines of the course");
    // Onto the wall by the wall jump link, then its blade into the wall.
    const int jumped = sRunner.Span(ACTORSTATE_JumpToWall).first;
    const int stabbed = sRunner.Span(ACTORSTATE_WallStab).first;
    if (!jumped || stabbed <= jumped) return Failed("the runner did not jump onto the wall");
    // On the wall node's face (x = -785, 120 up), facing away from the wall.
    const WatchedActor::Frame* onWall = sRunner.At(stabbed);
    if (!onWall || onWall->x > -760.0f || onWall->y < 80.0f) return Failed("the runner is not on the wall's face");
    // Down again and on to the end of the course (-550, -350).
    const WatchedActor::Frame& last = sRunner.frames.back();
    if (std::hypot(last.x + 550.0f, last.z + 350.0f) > 100.0f || last.y > 5.0f)
        return Failed("the runner did not reach the end of the course");
    // The swinger hangs from the east bar's grip (450, 305) and then from the
    // west bar's (50, 305), leaping from one to the other; the middle bar is
    // behind it there, so it turns round on the west bar before it leaps on
    // to the middle one (250, -350), and lets go over the far side onto the
    // ground by the end of its graph (250, -600).
    const auto hung = [](float x) {
        for (const WatchedActor::Frame& f : sSwinger.frames)
            if (f.state == ACTORSTATE_Swing && std::fabs(f.x - x) < 50.0f && f.y > 100.0f) return true;
        return false;
    };
    if (!hung(450.0f)) return Failed("the swinger did not swing on the east bar", sSwinger);
    const int leapt = sSwinger.Span(ACTORSTATE_SwingDismountToSwing).first;
    if (!leapt || !hung(50.0f)) return Failed("the swinger did not leap on to the west bar", sSwinger);
    const int turned = sSwinger.Span(ACTORSTATE_SwingSwitchDirection).first;
    if (turned <= leapt || !hung(250.0f)) return Failed("the swinger did not turn round to the middle bar", sSwinger);
    if (sSwinger.Span(ACTORSTATE_SwingDismount).first <= leapt) return Failed("the swinger did not let go", sSwinger);
    const WatchedActor::Frame& down = sSwinger.frames.back();
    if (std::hypot(down.x - 250.0f, down.z + 600.0f) > 150.0f || std::fabs(down.y) > 5.0f)
        return Failed("the swinger is not on the ground past the bars", sSwinger);
    return 0;
}

TEST(SampleLevelWallCourse, TheRunnerJumpsOntoTheWallAndRunsOn) {
    sRunner.frames.clear();
    sSwinger.frames.clear();
    // Frame 300: the wall course from the south, high over the hero on the
    // paved walk; the runner on the west wall (on the right), its blade in
    // the bricks, and the swinger hanging from the east bar (on the left).
    ExpectWatchedLevelPasses("wallcourse", "ai5_course.txt", 800, Check, "t44_a", Watch,
                             {300, "t44a_course_frame300.png"});
}

}  // namespace
}  // namespace wallcourse
