#pragma once
// The path search's set-up over the world's AI heap.
void AStar_Init();
void AStar_Deinit();
