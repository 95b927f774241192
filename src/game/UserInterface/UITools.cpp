#include "game/UserInterface/UITools.h"

#include "qv/core/Debug.h"

ReticleCursor gReticleCursor;

void UITools_RegisterAll() { PLACEHOLDER(); }
void UITools_SetOrtho() { PLACEHOLDER(); }
void ReticleCursor::Init() { PLACEHOLDER(); }
