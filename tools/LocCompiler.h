#pragma once
// Translation tables (.loc, big-endian): a count, 12-byte items (key offset,
// link, value offset, offsets from the file's start) and the texts.
// Text form, one text per line:
//   // comment (a line starting with //)
//   TEXT_MENU_YES = Yes
//   TEXT_QUOTED = "  keeps blanks, \"quotes\", \\ and \n line breaks  "
#include <cstdint>
#include <string>
#include <vector>

bool Loc_Compile(const std::string& text, const std::string& source, std::vector<uint8_t>* image, std::string* error);
bool Loc_CompileFile(const std::string& in, const std::string& out, std::string* error);
