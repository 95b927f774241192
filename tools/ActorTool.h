#pragma once
// `qvtool actor dump FILE SECTION`, `qvtool item dump FILE SECTION`,
// `qvtool attack dump FILE`, `qvtool slice dump FILE` and `qvtool combo dump
// FILE`: what the game reads from an actor or item type's section (its
// template record, along the section's "alias" chain, base section first) and
// from an attack data file, a slicing file or a combo file.
#include <string>

#include <vector>

class QVIni;
class QVIniLine;

// The section lines of the type's "alias" chain, the type's own first; false
// (and `error`) when the section is missing or the chain loops or runs past
// 16 sections.
bool ActorTool_AliasChain(QVIni* ini, const char* section, std::vector<QVIniLine*>* chain, std::string* error);

// Whether the class `cls` is a section of the chain or the name its last
// section's "alias" gives.
bool ActorTool_ChainHasClass(QVIni* ini, const std::vector<QVIniLine*>& chain, const char* cls);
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
// The combos of a combo file, in ini form; false (and every fault in
// `error`, one a line) when the game would leave any of it out.
bool ActorTool_DumpCombos(QVIni* ini, std::string* out, std::string* error);
