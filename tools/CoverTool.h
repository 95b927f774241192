#pragma once
// `qvtool cover dump FILE`: the cover points and cover regions of a level
// file as the game reads them: each point's name, flags, team type, actor
// kinds, whether it starts enabled, its position and facing; each region's
// name, volumes, entries, and the points its cover search visits (the first
// 24 accepted). Records the game refuses are named with the reason.
#include <string>

class QVIni;

// False (and `error`, the first refusal) when a record is refused or the file
// holds no cover; `out` then still lists what was read.
bool CoverTool_Dump(QVIni* ini, std::string* out, std::string* error);
