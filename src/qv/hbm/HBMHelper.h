/*
 * Declares the start-up, per-frame and query calls of the home-button menu.
 */
#pragma once
// The home-button menu glue.
void HBMHelper_InitRSOModule(bool);
void HBMHelper_Init();
void HBMHelper_Deinit();
void HBMHelper_Update();
void HBMHelper_Draw();
bool HBMHelper_IsMenuActive();
bool HBMHelper_IsGameBackgroundDrawn();
