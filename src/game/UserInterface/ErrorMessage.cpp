#include "game/UserInterface/ErrorMessage.h"

#include "qv/core/Debug.h"

void ErrorMessage_Draw(const char*) { PLACEHOLDER(); }
