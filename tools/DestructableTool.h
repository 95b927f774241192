#pragma once
// `qvtool destructable dump FILE SECTION`: the stages of a destructable type
// as the game gathers them from the type's section of a model file: each
// stage's health and kind, its damage items, frag records, particle events
// and property lists, with their counts.
#include <string>

class QVIni;

// False (and `error`) when the section is missing or lists no stage; `out`
// then still holds what was read.
bool DestructableTool_Dump(QVIni* ini, const char* section, std::string* out, std::string* error);
