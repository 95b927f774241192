#pragma once
// Compiled animation scripts (".bbi") from their ini form (".bad"), and back
// to a readable listing.
#include <cstdint>
#include <string>
#include <vector>

// `bad` is the compiled ini image of the script; `name` goes into the name field.
bool Bbi_Build(const std::vector<uint8_t>& bad, const std::string& name, std::vector<uint8_t>* bbi, std::string* error);
// The same from the text form of the ini.
bool Bbi_BuildFromText(const std::string& text, const std::string& name, std::vector<uint8_t>* bbi, std::string* error);
// A listing of a .bbi in the ini form (read as the engine reads it).
bool Bbi_Dump(const std::vector<uint8_t>& bbi, std::string* text, std::string* error);
