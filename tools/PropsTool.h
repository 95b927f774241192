#pragma once
// `qvtool props dump MODELFILE SECTION [LEVELFILE UID]`: the property block an
// entity of a type would get (its type's property records along the alias
// chain, then those of the placed instance with that unique id): the
// components in block order with their names, where each record comes from,
// the flags each takes from its kind, the block's flags and where the
// updating tail starts.
#include <string>

class QVIni;

// False (and `error`) when the section is missing, its alias chain loops or
// runs too long, or (with a level) no section of the level has the id.
bool PropsTool_DumpBlock(QVIni* model, const char* section, QVIni* level, int uid, std::string* out,
                         std::string* error);
