#include "gameplay/TZProp.h"

#include "qv/core/Debug.h"

void TZProp::AddSoundHandle(QVAnimScriptedEvent*, int, int) { PLACEHOLDER(); }
