#pragma once
// Translation tables (.loc; the layout is in qv/text/LocFormat.h).
// Text form, one text per line:
//   // comment (a line starting with //)
//   TEXT_MENU_YES = Yes
//   TEXT_QUOTED = "  keeps blanks, \"quotes\", \\ and \n line breaks  "
#include <cstdint>
#include <string>
#include <vector>

bool Loc_Compile(const std::string& text, const std::string& source, std::vector<uint8_t>* image, std::string* error);
bool Loc_CompileFile(const std::string& in, const std::string& out, std::string* error);
// The text form of a table, one line per item in file order (every value
// quoted), which compiles back to the same table; false for a damaged table.
bool Loc_Dump(const std::vector<uint8_t>& image, const std::string& source, std::string* text, std::string* error);
bool Loc_DumpFile(const std::string& in, std::string* text, std::string* error);
