#include "game/UI/Banter/PhrasePlayer.h"

void PhrasePlayer::PlayChatter(ChatterDescriptor*, Actor*) { PLACEHOLDER(); }
