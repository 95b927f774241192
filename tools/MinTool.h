#pragma once
// ".min" material files (see qv/render/MinFormat.h) from text and back. The
// text is one "field = values" line per record field (ini syntax, comments
// and section lines allowed); a field's presence sets its parameterFlags bit
// unless "parameterFlags" is given outright.
#include <cstdint>
#include <string>
#include <vector>

bool Min_Build(const std::string& text, const std::string& source, std::vector<uint8_t>* out, std::string* error);
// The record of this console as text that Min_Build reads back; false with a
// message naming `source` for a damaged file.
bool Min_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
