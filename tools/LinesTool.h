#pragma once
// `qvtool lines dump FILE`: the line lists that a chunk's line props build,
// as the game builds them from each placed prop's "lineData" block.
#include <string>

class QVIni;

// Every section of the chunk with a "lineData" block, its line (type, flags,
// length, bound sphere and each point); false (and `error`) when the chunk
// holds none.
bool LinesTool_Dump(QVIni* ini, std::string* out, std::string* error);
