#pragma once
// `qvtool boss dump FILE SECTION`: a boss type's template record as
// the game reads it, then the size of each of its lists.
#include <string>

class QVIni;

// False (and `error`) when the section is missing, its alias chain loops or
// runs too long, or the type is no boss (CLS_OrvanDrask, CLS_Varkos, CLS_Nyxa).
bool BossTool_Dump(QVIni* ini, const char* section, std::string* out, std::string* error);
