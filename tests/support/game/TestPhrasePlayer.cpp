// The phrase player's test seam (TestPhrasePlayer.h).
// Stands in for: src/game/UI/Banter/PhrasePlayer.cpp
#include "support/game/TestPhrasePlayer.h"

std::vector<TestChatterCall>& TestChatter() {
    static std::vector<TestChatterCall> calls;
    return calls;
}

void PhrasePlayer::PlayChatter(ChatterDescriptor* chatter, Actor* actor) { TestChatter().push_back({chatter, actor}); }
