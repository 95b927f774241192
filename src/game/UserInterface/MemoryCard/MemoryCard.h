#pragma once
// The memory-card screens' module: the save title and sizes handed to the save layer.

void MemoryCard_InitModule();
