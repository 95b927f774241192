#pragma once
// `qvtool teams dump LEVELS TEAMNAMES LEVEL`: a level's teams as the game's
// team manager loads them from "levels.ini" and "TeamNames.ini".
#include <string>

class QVIni;

// The teams of the level (ids, names-file ids, alliances, squad types) and
// the squared line-of-sight range; false (and `error`) when the level's
// "teamManager" block is refused. `note` gets what the names file lacks.
bool TeamsTool_Dump(QVIni* levels, QVIni* names, const char* level, std::string* out, std::string* error,
                    std::string* note);
