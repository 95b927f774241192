/*
 * Converts a material between "field = values" text and the binary record of a .min file. Both
 * directions go through a zeroed or freshly read MatInfo and the kMinFields table, which gives
 * each field's key, kind, count, place in the struct and flag bit. Building splits every line into
 * a key and values, stores them at the field's place, then writes the record into a zero-filled
 * file image. Dumping reads that same record and prints the fields that are flagged or not zero,
 * in a form the builder can parse. MinMain picks the direction and does the file reading and
 * writing.
 */
#include "MinTool.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/render/MinFormat.h"

namespace {

// The match is exact and case-sensitive. Returns nullptr for an unknown key, which Min_Build
// reports as a fault.
const MinField* FindField(const std::string& key) {
    for (const MinField& f : kMinFields)
        if (key == f.key) return &f;
    return nullptr;
}

// Also strips "\r", so files with CRLF line ends parse the same. A string of nothing but blanks
// gives an empty one.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Values separated by blanks or commas; "..." keeps blanks.
bool SplitValues(const std::string& s, std::vector<std::string>* out) {
    // A run of separators counts as one, so "1,, 2" gives two values, not an empty one between
    // them. A quote is special only where a value starts: a"b stays one value with the quote in
    // it.
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) i++;
        if (i >= s.size()) break;
        std::string v;
        if (s[i] == '"') {
            for (i++; i < s.size() && s[i] != '"'; i++) {
                // A backslash takes the next character as it is, so \" does not end the value.
                // Min_Dump escapes quotes and backslashes to match.
                if (s[i] == '\\' && i + 1 < s.size()) i++;
                v += s[i];
            }
            if (i >= s.size()) return false;
            i++;
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ',') v += s[i++];
        }
        // An empty pair of quotes still adds a value, so "" counts as one value while a blank
        // right-hand side gives none.
        out->push_back(v);
    }
    return true;
}

bool ParseNumber(const std::string& v, MinFieldKind kind, void* dst, std::string* why) {
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    if (kind == MINF_F32) {
        float f = strtof(v.c_str(), &end);
        // For an empty string end points at the terminating zero, so *end alone would let it
        // through. The isfinite test rejects overflow as well as a spelled-out "inf" or "nan".
        if (*end || v.empty() || !std::isfinite(f)) return *why = "bad number \"" + v + "\"", false;
        memcpy(dst, &f, 4);
        return true;
    }
    // Base 0 takes the C prefixes: 0x10 is 16 and 010 is 8.
    long long n = strtoll(v.c_str(), &end, 0);
    if (kind == MINF_U64) n = (long long)strtoull(v.c_str(), &end, 0);
    if (*end || v.empty() || errno) return *why = "bad number \"" + v + "\"", false;
    long long lo = 0, hi = 0;
    // The 8 and 16 bit kinds accept both signed and unsigned spellings of the same bits. For
    // example 200 in a MINF_S8 field is stored as the byte 0xC8, which Min_Dump prints as -56.
    switch (kind) {
    case MINF_S8: lo = -128, hi = 255; break;
    case MINF_S16: lo = -32768, hi = 65535; break;
    case MINF_S32: lo = INT32_MIN, hi = INT32_MAX; break;
    case MINF_U32: lo = 0, hi = UINT32_MAX; break;
    default: lo = LLONG_MIN, hi = LLONG_MAX; break;
    }
    if (kind != MINF_U64 && (n < lo || n > hi)) return *why = "\"" + v + "\" is out of range", false;
    // Copies the low bytes of the 64-bit value, which relies on a little-endian host.
    memcpy(dst, &n, MinField_Size(kind));
    return true;
}

}  // namespace

bool Min_Build(const std::string& text, const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    MatInfo info;
    // Fields the text does not name stay zero.
    memset(&info, 0, sizeof info);
    unsigned long long flags = 0;
    bool explicitFlags = false;
    size_t pos = 0;
    int lineNo = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Without a further newline pos moves past the end, which stops the loop after the last
        // line.
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        lineNo++;
        // Only a // outside quotes starts a comment, so a quoted name may contain one.
        bool quoted = false;
        for (size_t i = 0; i + 1 < line.size(); i++) {
            if (line[i] == '"') quoted = !quoted;
            if (!quoted && line[i] == '/' && line[i + 1] == '/') {
                line.resize(i);
                break;
            }
        }
        line = Trim(line);
        if (line.empty() || line[0] == '[') continue;
        auto fail = [&](const std::string& why) {
            *error = source + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected \"field = values\"");
        const std::string key = Trim(line.substr(0, eq));
        std::vector<std::string> values;
        if (!SplitValues(line.substr(eq + 1), &values)) return fail("unterminated quote");
        const MinField* f = FindField(key);
        if (!f) return fail("unknown field \"" + key + "\"");
        u8* dst = (u8*)&info + f->member;
        if (f->kind == MINF_STRING) {
            if (values.size() > 1) return fail("\"" + key + "\" takes one name");
            const std::string v = values.empty() ? std::string() : values[0];
            if (v.size() >= f->count) return fail("\"" + v + "\" is longer than 31 characters");
            // Clearing first matters when a field is given twice: "rock" over "stonewall" would
            // otherwise read "rockewall".
            memset(dst, 0, f->count);
            memcpy(dst, v.data(), v.size());
        } else {
            if (values.size() != f->count)
                return fail("\"" + key + "\" takes " + std::to_string(f->count) + " value(s)");
            for (unsigned i = 0; i < f->count; i++) {
                std::string why;
                if (!ParseNumber(values[i], f->kind, dst + i * MinField_Size(f->kind), &why)) return fail(why);
            }
        }
        if (f->kind == MINF_U64) explicitFlags = true;
        if (f->flagBit >= 0) flags |= 1ull << f->flagBit;
    }
    // Naming a field sets its flag bit, even when its value is zero. A MINF_U64 line anywhere in
    // the text turns this off, and parameterFlags keeps what the fields stored.
    if (!explicitFlags) info.parameterFlags = flags;
    out->assign(MIN_MIN_FILE_SIZE, 0);
    Min_WriteRecord(info, out->data() + MIN_RECORD_OFFSET(MIN_PLATFORM_RECORD));
    return true;
}

bool Min_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error) {
    if (file.size() < MIN_MIN_FILE_SIZE) {
        *error = source + ": " + std::to_string(file.size()) + " bytes is too short for record " +
                 std::to_string(MIN_PLATFORM_RECORD) + " (" + std::to_string(MIN_MIN_FILE_SIZE) + " needed)";
        return false;
    }
    MatInfo info;
    const char* why = nullptr;
    if (!Min_ReadRecord(file.data() + MIN_RECORD_OFFSET(MIN_PLATFORM_RECORD), &info, &why)) {
        *error = source + ": " + why;
        return false;
    }
    text->clear();
    char buf[64];
    for (const MinField& f : kMinFields) {
        const u8* src = (const u8*)&info + f.member;
        const bool flagged = f.flagBit >= 0 && (info.parameterFlags & (1ull << f.flagBit));
        bool nonzero = false;
        for (unsigned i = 0; i < f.count * MinField_Size(f.kind); i++) nonzero |= src[i] != 0;
        // A flagged field is printed even when zero, since its presence means something. MINF_U64
        // fields are always printed, so that a rebuild takes the flags from the text instead of
        // deriving them from the fields listed.
        if (!flagged && !nonzero && f.kind != MINF_U64) continue;
        *text += f.key;
        *text += " =";
        for (unsigned i = 0; i < f.count; i++) {
            switch (f.kind) {
            case MINF_STRING: {
                std::string s((const char*)src);
                std::string q;
                for (char c : s) {
                    if (c == '"' || c == '\\') q += '\\';
                    q += c;
                }
                *text += " \"" + q + "\"";
                // A string fills the whole field, so this ends the loop, and continue skips the
                // append of buf below, which holds nothing for this field.
                i = f.count;
                continue;
            }
            case MINF_F32: {
                float v;
                memcpy(&v, src + 4 * i, 4);
                // Nine significant digits are enough for strtof to get the same float back.
                snprintf(buf, sizeof buf, " %.9g", v);
                break;
            }
            case MINF_S8: snprintf(buf, sizeof buf, " %d", (int)(s8)src[i]); break;
            case MINF_S16: {
                short v;
                memcpy(&v, src + 2 * i, 2);
                snprintf(buf, sizeof buf, " %d", v);
                break;
            }
            case MINF_S32: {
                s32 v;
                memcpy(&v, src + 4 * i, 4);
                snprintf(buf, sizeof buf, " %d", v);
                break;
            }
            case MINF_U32: {
                u32 v;
                memcpy(&v, src + 4 * i, 4);
                snprintf(buf, sizeof buf, " 0x%X", v);
                break;
            }
            case MINF_U64: {
                unsigned long long v;
                memcpy(&v, src, 8);
                snprintf(buf, sizeof buf, " 0x%llX", v);
                break;
            }
            }
            *text += buf;
        }
        *text += "\n";
    }
    return true;
}

namespace {

// argv[0] is the subcommand, not the program name. Returns 0 on success, 1 when a step fails and 2
// for wrong usage.
int MinMain(int argc, char** argv) {
    std::string error;
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> file;
        std::string text;
        if (!Tool_ReadFile(argv[1], &file, &error) || !Min_Dump(file, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool min: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    if (argc != 3 || strcmp(argv[0], "build") != 0) {
        fputs("usage: qvtool min build IN.txt OUT.min | dump IN.min\n", stderr);
        return 2;
    }
    std::string text;
    std::vector<uint8_t> file;
    // The chain stops at the first failure, so OUT.min is not written unless the whole text was
    // read and built.
    if (!Tool_ReadTextFile(argv[1], &text, &error) || !Min_Build(text, argv[1], &file, &error) ||
        !Tool_WriteFileAtomic(argv[2], file, &error)) {
        fprintf(stderr, "qvtool min: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

QVToolCommand sMinCommand("min", "build IN.txt OUT.min | dump IN.min", MinMain,
                          "  IN.txt: a material, field = values lines (its alias names the texture).\n"
                          "  OUT.min: the material. dump IN.min: its fields as the engine reads them.\n");

}  // namespace
