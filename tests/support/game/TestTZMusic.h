#pragma once
// The music facade's test seam: game tests link this stand-in of the
// gameplay layer's music module (TestTZMusic.cpp) instead of the module
// itself, and read here what the game asked of it ("play FILE VOLUME FADEIN
// FADEOUT POSITION", "stop FADE", "hold", "release").
#include <string>
#include <vector>

#include "gameplay/TZMusic.h"

struct TestMusicCalls {
    std::vector<std::string> calls;
    int resumePosition = 0;  // what GetResumePosition answers
    bool paused = false;
    float duck = 1.0f;       // the duck multiplier
};

TestMusicCalls& TestMusic();
void TestMusic_Reset();
