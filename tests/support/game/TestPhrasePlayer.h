#pragma once
// The phrase player's test seam: game tests link this recording stand-in
// (TestPhrasePlayer.cpp) in place of its placeholder. Each chatter request
// is kept with its descriptor and actor.
#include <vector>

#include "game/UI/Banter/PhrasePlayer.h"

struct TestChatterCall {
    ChatterDescriptor* chatter;
    Actor* actor;
};

std::vector<TestChatterCall>& TestChatter();
