#pragma once
// The material-ID table (see qv/render/MatIdFormat.h) from text and back.
// Text form, one ID a line ("//" starts a comment):
//   NAME BIT     NAME: 1 to 63 characters without blanks, not "NONE" (which
//                always means no material) and not given twice (case ignored);
//                BIT: the ID's bit in a material mask, 0..31
#include <cstdint>
#include <string>
#include <vector>

bool MatId_Build(const std::string& text, const std::string& source, std::vector<uint8_t>* out, std::string* error);
// The table as text that MatId_Build reads back (a record whose bit does not
// fit the mask is written as it is, and MatId_Build refuses that line); false
// with a message naming `source` when the engine would refuse the file
// (MatId_CheckTable).
bool MatId_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
