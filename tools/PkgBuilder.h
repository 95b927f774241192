#pragma once
// Packages: the list "<name>.pkg" and the package archive "<name>.bpk"
// (layouts in qv/file/PkgFormat.h and qv/file/RkvFormat.h). The files are read
// by their names from the first of the given folders that holds them.
#include <cstdint>
#include <string>
#include <vector>

#include "qv/file/PkgFormat.h"


// Builds both from the list text; `source` names the list in errors.
bool Pkg_Build(const std::string& listText, const std::string& source, const std::vector<std::string>& dirs,
               std::string* pkgText, std::vector<uint8_t>* bpk, std::string* error);
// Writes "<outBase>.pkg" and "<outBase>.bpk".
bool Pkg_BuildFiles(const std::string& list, const std::string& outBase, const std::vector<std::string>& dirs,
                    std::string* error);
// A readable description of a package: each listed file with its marks and
// its size and offset in the .bpk; false with a message when the list names a
// file the .bpk lacks or the .bpk is damaged.
bool Pkg_Dump(const std::string& pkgText, const std::vector<uint8_t>& bpk, const std::string& source,
              std::string* text, std::string* error);
