#pragma once
// Checks script text with the game's parser; prints each error as
// "NAME:LINE: message" to stderr and returns the number of errors.
int ScriptTool_Check(const char* name, const char* text);
