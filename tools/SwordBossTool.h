#pragma once
// `qvtool boss dump FILE` (no section): the sword bosses' records of a global
// model ini.
#include <string>

class QVIni;

// Every section of the file whose "alias" chain reaches "CLS_Varkos" or
// "CLS_Nyxa", as the game reads its type: a heading naming the boss, then the
// template record in ini form (see ActorTool_DumpTemplate). False (and
// `error`) when a chain loops or runs too long; a file without them prints
// a line saying so.
bool SwordBossTool_Dump(QVIni* ini, std::string* out, std::string* error);
