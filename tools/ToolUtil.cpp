/*
 * Shared plumbing of the tools: whole-file reads and writes, opening compiled inis, strict number
 * parsing and small text helpers. Most functions report through a bool and an error string that
 * names the path, leaving the printing to the caller. Tool_RunIniDump ties the parts together for
 * a whole command: it opens the ini through Tool_ReadFile, runs the given dump, releases the ini
 * and turns the outcome into an exit code.
 */
#include "ToolUtil.h"

#include "game/Reflection/Reflect.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/Host.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

bool Tool_ReadFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    struct stat st;
    // Opening a directory for reading can succeed and only fail at the first read, so it is caught
    // here with a clearer message.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = path + ": is a directory, not a file";
        return false;
    }
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot open: " + strerror(errno);
        return false;
    }
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    // Has to be asked before fclose, after which the stream is gone.
    bool bad = ferror(f) != 0;
    fclose(f);
    if (bad) {
        *error = path + ": read error";
        return false;
    }
    return true;
}

bool Tool_ReadTextFile(const std::string& path, std::string* out, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Tool_ReadFile(path, &bytes, error)) return false;
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool Tool_WriteFileAtomic(const std::string& path, const void* data, size_t size, std::string* error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = path + ": is a directory, not a file to write";
        return false;
    }
    // Placed in the same folder as the target, because rename replaces a file in one step only
    // within a file system.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = path + ": cannot create: " + strerror(errno);
        return false;
    }
    const char* p = (const char*)data;
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again. Short writes just go round the loop once more.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += w;
        left -= (size_t)w;
    }
    // The data is flushed to disk before the rename, so the final name does not come to stand for
    // contents still unwritten.
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok) {
        // mkstemp creates the file readable by its owner alone; the usual mode is set before it
        // appears under its final name.
        chmod(temp.c_str(), 0644);
        if (rename(temp.c_str(), path.c_str()) != 0) ok = false;
    }
    if (!ok) {
        *error = path + ": cannot write: " + strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

void Tool_PutBe16(std::vector<uint8_t>& b, size_t at, uint16_t v) { WriteBE16(&b[at], v); }
void Tool_PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) { WriteBE32(&b[at], v); }
void Tool_PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) { WriteLE32(&b[at], v); }

int Tool_CompareNoCase(const std::string& a, const std::string& b) { return Str_CompareIgnoreCase(a.c_str(), b.c_str()); }

bool Tool_IsSafeRelativePath(const std::string& name) { return Host_PathStaysInside(name.c_str()); }

bool Tool_MakeParentDirs(const std::string& path, std::string* error) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no folder to create.
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) {
        *error = parent.string() + ": cannot create folder: " + ec.message();
        return false;
    }
    return true;
}

bool Tool_ParseInt(const char* text, long lo, long hi, int* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol reports a number out of range only through errno, so an old value must be cleared
    // first.
    errno = 0;
    long v = strtol(text, &end, 10);
    // Text left over is refused, as in "12x". The limits must lie within int, since the value is
    // narrowed next.
    if (*end || errno || v < lo || v > hi) return false;
    *out = (int)v;
    return true;
}

bool Tool_ParseFloat(const char* text, double lo, double hi, float* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    double v = strtod(text, &end);
    // The finite test also refuses "inf", "nan" and numbers too large for a double.
    if (*end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = (float)v;
    return true;
}

void Tool_PrintNotes(const char* command, const std::vector<std::string>& notes) {
    for (const std::string& n : notes) fprintf(stderr, "qvtool %s: note: %s\n", command, n.c_str());
}

bool Tool_OpenCompiledIni(const char* path, const char* name, QVIni* ini, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!Tool_ReadFile(path, &bytes, error)) return false;
    // The extra byte keeps the size above zero for an empty file, so null can only mean that
    // memory ran out.
    void* image = malloc(bytes.size() + 1);
    if (!image) {
        *error = std::string(path) + ": out of memory";
        return false;
    }
    if (!bytes.empty()) memcpy(image, bytes.data(), bytes.size());
    memset((void*)ini, 0, sizeof *ini);
    if (!ini->InitFromImage(name, image, (int)bytes.size(), 0, nullptr)) {
        *error = std::string(path) + ": not a compiled ini file";
        return false;
    }
    return true;
}

int Tool_RunIniDump(const char* path, const char* name, bool printPartial,
                    const std::function<bool(QVIni*, std::string*, std::string*)>& dump) {
    std::string out, error;
    QVIni ini;
    if (!Tool_OpenCompiledIni(path, name, &ini, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const bool ok = dump(&ini, &out, &error);
    // Released before the result is looked at, so both outcomes pass here; the text lives in `out`
    // and `error`.
    ini.Deinit();
    if (ok || printPartial) fputs(out.c_str(), stdout);
    if (!ok) {
        fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    return 0;
}

bool Tool_IsDumpCall(int argc, char** argv, int args, const char* usage) {
    if (argc == args + 1 && strcmp(argv[0], "dump") == 0) return true;
    fprintf(stderr, "usage: qvtool %s\n", usage);
    return false;
}


// The table ends at an entry with a null name. With A = 1 and B = 4, bits 0xD give "A|B|0x8".
std::string Tool_FlagNames(unsigned int bits, const EnumReflect* table) {
    std::string s;
    unsigned int known = 0;
    for (const EnumReflect* e = table; e->pName; e++) {
        known |= e->value;
        // One shared bit is enough for an entry of several bits to be named.
        if (!(bits & e->value)) continue;
        if (!s.empty()) s += '|';
        s += e->pName;
    }
    if (bits & ~known) {
        char b[24];
        snprintf(b, sizeof b, "0x%X", bits & ~known);
        if (!s.empty()) s += '|';
        s.append(b);
    }
    return s.empty() ? "0" : s;
}

std::vector<std::string> Tool_LineWords(std::string line) {
    const size_t c = line.find("//");
    if (c != std::string::npos) line.erase(c);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    return w;
}
