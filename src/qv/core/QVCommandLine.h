#pragma once
// The command line: up to 16 named switches and values.

void System_InitCommandLineArgs(char* text);
const char* System_GetCommandLineParameter(const char* name, bool defaultOn);
