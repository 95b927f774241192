#pragma once
// Helpers shared by the data tools: whole-file reads, writes that never leave
// half a file behind, and explicit byte-order stores into growing images (reads and plain
// stores are in platform/ByteOrder.h).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"

bool Tool_ReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
bool Tool_ReadTextFile(const std::string& path, std::string* out, std::string* error);
// Reads a compiled ini file (.bni, or a level compiled as ini) into `ini`
// under `name`; false with the reason (the path named) otherwise. The caller
// calls ini->Deinit() after a success.
bool Tool_OpenCompiledIni(const char* path, const char* name, class QVIni* ini, std::string* error);
// A whole "dump FILE ..." command over a compiled ini: opens `path` under
// `name`, runs `dump` on it, releases it, prints what the dump wrote (on a
// failure too when printPartial, for dumps that show the records they could
// read) and reports a failure under the path; the exit code.
int Tool_RunIniDump(const char* path, const char* name, bool printPartial,
                    const std::function<bool(class QVIni*, std::string* out, std::string* error)>& dump);
// True when the command line is "dump" followed by `args` arguments; else
// prints "usage: qvtool <usage>" and gives false (exit code 2).
bool Tool_IsDumpCall(int argc, char** argv, int args, const char* usage);
// Writes to a temporary name beside `path` and renames it into place; on any
// failure the temporary file is removed and `path` is left as it was.
bool Tool_WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error);
inline bool Tool_WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
    return Tool_WriteFileAtomic(path, data.data(), data.size(), error);
}

void Tool_PutBe16(std::vector<uint8_t>& b, size_t at, uint16_t v);
void Tool_PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v);
void Tool_PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v);

// The words of one line of a text source, a "//" comment and what follows it
// left out (none for a blank or comment line).
std::vector<std::string> Tool_LineWords(std::string line);

// Case-insensitive ordering of names (ASCII letters folded), as the engine sorts.
int Tool_CompareNoCase(const std::string& a, const std::string& b);

// A relative name that stays inside its folder: no absolute path, no "..".
bool Tool_IsSafeRelativePath(const std::string& name);
// Creates the folders leading to `path`.
bool Tool_MakeParentDirs(const std::string& path, std::string* error);

// Strict number options: the whole text a number within [lo, hi], else false.
bool Tool_ParseInt(const char* text, long lo, long hi, int* out);
bool Tool_ParseFloat(const char* text, double lo, double hi, float* out);
// The names of the set bits of a flag word through its table, joined by "|",
// any bits without a name in hexadecimal; "0" for none.
std::string Tool_FlagNames(unsigned int bits, const struct EnumReflect* table);
// Prints notes of a command ("qvtool CMD: note: ...") to stderr.
void Tool_PrintNotes(const char* command, const std::vector<std::string>& notes);
