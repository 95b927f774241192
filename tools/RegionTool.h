#pragma once
// `qvtool region dump LEVELFILE UID [X Y Z]`: the resolved volumes of a
// region entity of a level file (a trigger, plane trigger, progress
// checkpoint, respawn region, damage region or water volume, placed in a
// section named by its class) and, given a point, the volume that holds it,
// as the game tests it.
#include <string>

class QVIni;

// False (and `error`) when no region entity of that unique id is in the file.
bool RegionTool_Dump(QVIni* ini, int uid, const float* point, std::string* out, std::string* error);
