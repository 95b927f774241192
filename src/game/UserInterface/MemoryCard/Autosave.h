#pragma once
// Autosave as the in-game frame reaches it: its icon's resources, its
// per-frame step and its draw.
void Autosave_LoadResources();
void Autosave_FreeResources();
void Autosave_Update();
void Autosave_Draw();
bool Autosave_IsActive();
