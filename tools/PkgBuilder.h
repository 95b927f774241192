#pragma once
// Packages: a list "<name>.pkg" (one file name a line; a leading "+" marks a
// file for temporary memory, a "#" after it for MEM2) and the package archive
// "<name>.bpk" holding exactly the listed files, one after another in list
// order. The files are read by their names from the first of the given
// folders that holds them.
#include <cstdint>
#include <string>
#include <vector>

#define PKG_MAX_FILES 1023

// Builds both from the list text; `source` names the list in errors.
bool Pkg_Build(const std::string& listText, const std::string& source, const std::vector<std::string>& dirs,
               std::string* pkgText, std::vector<uint8_t>* bpk, std::string* error);
// Writes "<outBase>.pkg" and "<outBase>.bpk".
bool Pkg_BuildFiles(const std::string& list, const std::string& outBase, const std::vector<std::string>& dirs,
                    std::string* error);
