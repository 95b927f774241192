#pragma once
// `qvtool frustum dump FILE`: the named target frustums of a compiled
// "TargetFrustum.ini" as the game reads them, each record with its projection.
#include <string>

class QVIni;

// Every record of the "TargetFrustumList" section in file order: its fields
// and its projection rows. False (and `error`) when the section is missing or
// a record can hold nothing (such a record is still printed, marked).
bool FrustumTool_Dump(QVIni* ini, std::string* out, std::string* error);
