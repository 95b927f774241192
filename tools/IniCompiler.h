#pragma once
// Text ini <-> compiled ini (.bni). The text form:
//   // comment                     to the end of the line (not inside a "..." value)
//   [Section]                      opens a section
//   field = v1 v2 "v 3" #255       values: blank- or comma-separated; "..." keeps blanks (\" and \\ escape)
//   field                          a field with no values
//   = v1 v2                        values and no field name
//   <WI:PC> field = v              the line's mask text
//   field = v                      a line followed directly by { opens its nested block, closed by }
//   {
//       sub = 1
//   }
#include <cstdint>
#include <string>
#include <vector>

// Compiles text to a .bni image; `source` names the input in errors, which
// read "source:line: message".
bool Ini_Compile(const std::string& text, const std::string& source, std::vector<uint8_t>* image, std::string* error);
// Prints a .bni image in the text form (compiling the result gives the same image).
bool Ini_Dump(const std::vector<uint8_t>& image, const std::string& source, std::string* text, std::string* error);

// A level's chunk file (.lv3) may not place a prop under the unique id 1 or 2: the player characters
// take those ids when they join (player slots 0 and 1) and scripts name them so ("Player1", "Player2"),
// so a prop placed under either would be found in the player's stead. Errors read "source:line: ...".
bool Ini_CheckLevelIds(const std::string& text, const std::string& source, std::string* error);

// Compiles a text ini file; a ".lv3" file is checked with Ini_CheckLevelIds first.
bool Ini_CompileFile(const std::string& in, const std::string& out, std::string* error);
