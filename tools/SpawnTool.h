#pragma once
// `qvtool spawn dump LEVELFILE UID`: the spawn records of a placed spawn
// point, player spawn, boss fight or spawner of a level file, as the game
// reads them: flags by name, points, limits, the spawner named and the ids
// the slots give their actors.
#include <string>

class QVIni;

// False (and `error`) when no spawn entity of that unique id is in the file.
bool SpawnTool_Dump(QVIni* ini, int uid, std::string* out, std::string* error);
