#include "support/game/TestPhrasePlayer.h"

std::vector<TestChatterCall>& TestChatter() {
    static std::vector<TestChatterCall> calls;
    return calls;
}

void PhrasePlayer::PlayChatter(ChatterDescriptor* chatter, Actor* actor) { TestChatter().push_back({chatter, actor}); }
