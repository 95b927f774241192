#include "game/UserInterface/MemoryCard/MemoryCard.h"

#include "qv/core/Debug.h"

void MemoryCard_InitModule() { PLACEHOLDER(); }
