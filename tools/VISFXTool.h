#pragma once
// `qvtool visfx dump FILE`: the effect database ("VISFX.ini", compiled) as the
// effect manager resolves it: every effect type with its id and class, the
// particle types, the pools, the decal kinds, the power-up glows and the
// spark colours, and each record the manager would refuse, with the reason.
#include <string>

class QVIni;

// False (with `error`, a line for each refusal) when the file has no section
// "VISFXReflectionData" or holds a record the manager refuses.
bool VISFXTool_Dump(QVIni* ini, std::string* out, std::string* error);
