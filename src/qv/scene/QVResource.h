#pragma once
// The scene manager's answer to which chunk's resources the working chunk may
// share (installed into QVResource by QVSceneManager::Init).
#include "qv/core/QVResource.h"

bool QVScene_ChunkMayUse(int sectionID);
