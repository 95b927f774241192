#pragma once
// Flash-memory save files.
void QVMemoryCard_InitModule();
void QVMemoryCard_Update();
// True when no save is being read or written.
bool QVMemoryCardInternal_IsIdle();
