#pragma once
// The front end's game state: builds the front end's menu tree from its UI
// file, runs it a frame at a time and tears it down when the game leaves the
// front end.
void FrontEnd_Init();
void FrontEnd_Update();
void FrontEnd_Draw();
void FrontEnd_Deinit();
