#pragma once
// `qvtool ui dump FILE`: the tree the game builds from a UI file (".ui" text,
// or its compiled ".bni"): each object's class and id, the keys its class
// reads, its events with their targets, messages and arguments, the files it
// includes (read from the same folder, as the disc holds them side by side),
// and every line no class reads, named as unknown.
#include <string>

bool UITool_Dump(const std::string& path, std::string* out, std::string* error);
