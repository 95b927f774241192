#pragma once
// The front end's game state (menus of the user interface).
void FrontEnd_Init();
void FrontEnd_Update();
void FrontEnd_Draw();
void FrontEnd_Deinit();
