/*
 * Converts between KEY = text lines and a binary table: a header with the item count, fixed-size
 * items of two offsets each, then the NUL-terminated strings, padded to a multiple of four bytes.
 * Loc_Compile parses and checks every line into a list before it touches the image, so a bad line
 * leaves the caller's image as it was. Loc_Dump goes the other way and checks each offset before
 * it reads through it. The file functions wrap these two, and LocToolMain picks the direction from
 * its first argument.
 */
#include "LocCompiler.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/text/LocFormat.h"

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    // Needed for a string of blanks only: substr would throw when started at npos.
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// A value in the text form's double quotes, with its escapes.
std::string Quoted(const char* v) {
    std::string q = "\"";
    // Mirrors the unescaping in Loc_Compile. The backslash itself must be escaped, or a text
    // holding a backslash followed by n would come back as a line break.
    for (const char* c = v; *c; c++) {
        if (*c == '\n')
            q += "\\n";
        else if (*c == '\t')
            q += "\\t";
        else if (*c == '"' || *c == '\\')
            q += std::string("\\") + *c;
        else
            q += *c;
    }
    return q + "\"";
}

// Returns 0 on success, 1 when the work fails and 2 when the arguments match neither form.
int LocToolMain(int argc, char** argv) {
    std::string error;
    if (argc == 3 && strcmp(argv[0], "compile") == 0) {
        if (!Loc_CompileFile(argv[1], argv[2], &error)) {
            fprintf(stderr, "qvtool loc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::string text;
        if (!Loc_DumpFile(argv[1], &text, &error)) {
            fprintf(stderr, "qvtool loc: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    fprintf(stderr, "usage: qvtool loc compile IN.txt OUT.loc | dump IN.loc\n");
    return 2;
}

QVToolCommand sLocCommand("loc", "compile IN.txt OUT.loc | dump IN.loc", LocToolMain,
                          "  IN.txt: KEY = text lines (// comments; \"...\" keeps blanks, \\n and \\t escape); keys\n"
                          "          are unique ignoring case and hold no blanks or quotes.\n"
                          "  OUT.loc: the translation table. dump IN.loc: its items as KEY = \"text\" lines.\n");

}  // namespace

bool Loc_Compile(const std::string& text, const std::string& source, std::vector<uint8_t>* image, std::string* error) {
    std::vector<std::pair<std::string, std::string>> items;
    std::map<std::string, int> seen;  // lower-case key -> line
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // A last line without a line break ends at the end of the text; pos then moves past the
        // size and the loop stops. Empty text gives a table of no items.
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        lineNo++;
        // Drops the carriage return of a CRLF line end, which Trim would leave in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& msg) {
            *error = source + ":" + std::to_string(lineNo) + ": " + msg;
            return false;
        };
        // Keys and texts are stored NUL-terminated: a NUL would cut them short
        // (and could make two keys one).
        if (line.find('\0') != std::string::npos) return fail("NUL byte in the text");
        std::string t = Trim(line);
        // A comment counts only at the start of a line: in "A = b // c" the text is "b // c".
        if (t.empty() || t.rfind("//", 0) == 0) continue;
        // The first = splits the line, so "A = b=c" gives key A and text "b=c".
        size_t eq = t.find('=');
        if (eq == std::string::npos) return fail("expected KEY = text");
        std::string key = Trim(t.substr(0, eq));
        if (key.empty()) return fail("empty key");
        if (key.find_first_of(" \t\"") != std::string::npos) return fail("blank or quote in key '" + key + "'");
        std::string value = Trim(t.substr(eq + 1));
        if (value.size() >= 1 && value[0] == '"') {
            // A lone quote is both the first and the last character, so the length test is what
            // rejects it.
            if (value.size() < 2 || value.back() != '"') return fail("unclosed quote");
            std::string raw = value.substr(1, value.size() - 2), v;
            for (size_t i = 0; i < raw.size(); i++) {
                // A backslash takes the next character with it: n and t become line break and tab,
                // any other stands for itself. Two backslashes and an n thus give one backslash
                // and an n. A backslash with nothing after it is kept.
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    char c = raw[++i];
                    v += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                } else {
                    v += raw[i];
                }
            }
            value = v;
        }
        // The folded copy serves just to find duplicates; the item keeps the key as typed. Only A
        // to Z are folded, so other letters that differ in case make different keys.
        std::string lower = key;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        auto it = seen.find(lower);
        if (it != seen.end()) return fail("key '" + key + "' already given on line " + std::to_string(it->second));
        seen[lower] = lineNo;
        items.push_back({key, value});
    }
    std::vector<uint8_t>& b = *image;
    // The strings start right after the last item, and offsets count from the start of the image.
    // With head = H, key "AB" lies at H, its text "xyz" at H+3 and the next key at H+7.
    const size_t head = LOC_HEADER_SIZE + items.size() * LOC_ITEM_SIZE;
    b.assign(head, 0);
    LocPut32(&b[0], LOC_HEADER_COUNT, (uint32_t)items.size());
    for (size_t i = 0; i < items.size(); i++) {
        uint32_t keyAt = (uint32_t)b.size();
        b.insert(b.end(), items[i].first.begin(), items[i].first.end());
        b.push_back(0);
        uint32_t valueAt = (uint32_t)b.size();
        b.insert(b.end(), items[i].second.begin(), items[i].second.end());
        b.push_back(0);
        // Taken after the inserts, since growing the vector may move its bytes and leave an
        // earlier pointer dangling.
        uint8_t* item = &b[LOC_HEADER_SIZE + i * LOC_ITEM_SIZE];
        LocPut32(item, LOC_ITEM_KEY, keyAt);
        LocPut32(item, LOC_ITEM_VALUE, valueAt);
    }
    while (b.size() % 4) b.push_back(0);
    // Offsets were cast to 32 bits above; within this limit none of them can have been cut.
    if (b.size() > 0x7FFFFFFF) {
        *error = source + ": table too large";
        return false;
    }
    return true;
}

bool Loc_CompileFile(const std::string& in, const std::string& out, std::string* error) {
    std::string text;
    std::vector<uint8_t> image;
    if (!Tool_ReadTextFile(in, &text, error) || !Loc_Compile(text, in, &image, error)) return false;
    // Reached only after a successful compile, so faulty input does not replace an existing output
    // file.
    return Tool_MakeParentDirs(out, error) && Tool_WriteFileAtomic(out, image, error);
}

bool Loc_Dump(const std::vector<uint8_t>& image, const std::string& source, std::string* text, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = source + ": " + why;
        return false;
    };
    // Sizes are 64-bit so that a huge count from the image can't wrap the product below and pass
    // the range check.
    const uint64_t size = image.size();
    if (size < (uint64_t)LOC_HEADER_SIZE) return fail("shorter than its count");
    const uint8_t* b = image.data();
    const uint64_t count = LocGet32(b, LOC_HEADER_COUNT);
    const uint64_t textsStart = LOC_HEADER_SIZE + count * LOC_ITEM_SIZE;
    if (textsStart > size) return fail("items run past the end");
    // Gives null unless the offset lies in the string area, past the items, and a NUL follows
    // before the end of the image; that makes the result usable as a C string.
    auto str = [&](uint32_t off) -> const char* {
        if (off < textsStart || off >= size || !memchr(b + off, 0, (size_t)(size - off))) return nullptr;
        return (const char*)b + off;
    };
    *text = "// " + std::to_string(count) + " items\n";
    for (uint64_t i = 0; i < count; i++) {
        const uint8_t* item = b + LOC_HEADER_SIZE + i * LOC_ITEM_SIZE;
        const char* key = str(LocGet32(item, LOC_ITEM_KEY));
        const char* value = str(LocGet32(item, LOC_ITEM_VALUE));
        // On this failure the text already holds the items before the bad one, so callers go by
        // the return value.
        if (!key || !value) return fail("item " + std::to_string(i) + ": text out of range");
        *text += std::string(key) + " = " + Quoted(value) + "\n";
    }
    return true;
}

bool Loc_DumpFile(const std::string& in, std::string* text, std::string* error) {
    std::vector<uint8_t> image;
    return Tool_ReadFile(in, &image, error) && Loc_Dump(image, in, text, error);
}
