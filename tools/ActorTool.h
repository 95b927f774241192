#pragma once
// `qvtool actor dump FILE SECTION`, `qvtool item dump FILE SECTION` and
// `qvtool attack dump FILE` and `qvtool slice dump FILE`: what the game reads from an actor or item type's
// section (its template record, along the section's "alias" chain, base
// section first) and from an attack data file or a slicing file.
#include <string>

class QVIni;

// The template record of the type in `section`, in ini form with defaults
// marked; false (and `error`) when the section is missing or its alias
// chain loops or runs too long.
bool ActorTool_DumpTemplate(QVIni* ini, const char* section, std::string* out, std::string* error);
// The template record of the item type in `section`, of the record kind its
// class makes; false (and `error`) when the section is missing, its alias
// chain loops or runs too long, or its class is not an item class.
bool ActorTool_DumpItem(QVIni* ini, const char* section, std::string* out, std::string* error);
// The attack data of the file's section "ActorAttackDataDefinition"; false
// (and `error`) when the file has no such section.
bool ActorTool_DumpAttackData(QVIni* ini, std::string* out, std::string* error);
// The slicing data of the file's section "ActorSliceableDataDefinition": its
// keys, then each slice piece and fragment as a block; false (and `error`)
// when the file has no such section.
bool ActorTool_DumpSliceableData(QVIni* ini, std::string* out, std::string* error);
