#include "LocCompiler.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "ToolCommands.h"
#include "ToolUtil.h"

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

int LocToolMain(int argc, char** argv) {
    std::string error;
    if (argc == 3 && strcmp(argv[0], "compile") == 0) {
        if (!Loc_CompileFile(argv[1], argv[2], &error)) {
            fprintf(stderr, "qvtool loc: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "usage: qvtool loc compile IN.txt OUT.loc\n");
    return 2;
}

QVToolCommand sLocCommand("loc", "compile IN.txt OUT.loc", LocToolMain);

}  // namespace

bool Loc_Compile(const std::string& text, const std::string& source, std::vector<uint8_t>* image, std::string* error) {
    std::vector<std::pair<std::string, std::string>> items;
    std::map<std::string, int> seen;  // lower-case key -> line
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string t = Trim(line);
        if (t.empty() || t.rfind("//", 0) == 0) continue;
        auto fail = [&](const std::string& msg) {
            *error = source + ":" + std::to_string(lineNo) + ": " + msg;
            return false;
        };
        size_t eq = t.find('=');
        if (eq == std::string::npos) return fail("expected KEY = text");
        std::string key = Trim(t.substr(0, eq));
        if (key.empty()) return fail("empty key");
        if (key.find_first_of(" \t\"") != std::string::npos) return fail("blank or quote in key '" + key + "'");
        std::string value = Trim(t.substr(eq + 1));
        if (value.size() >= 1 && value[0] == '"') {
            if (value.size() < 2 || value.back() != '"') return fail("unclosed quote");
            std::string raw = value.substr(1, value.size() - 2), v;
            for (size_t i = 0; i < raw.size(); i++) {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    char c = raw[++i];
                    v += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                } else {
                    v += raw[i];
                }
            }
            value = v;
        }
        std::string lower = key;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        auto it = seen.find(lower);
        if (it != seen.end()) return fail("key '" + key + "' already given on line " + std::to_string(it->second));
        seen[lower] = lineNo;
        items.push_back({key, value});
    }
    std::vector<uint8_t>& b = *image;
    const size_t head = 4 + items.size() * 12;
    b.assign(head, 0);
    Tool_PutBe32(b, 0, (uint32_t)items.size());
    for (size_t i = 0; i < items.size(); i++) {
        uint32_t keyAt = (uint32_t)b.size();
        b.insert(b.end(), items[i].first.begin(), items[i].first.end());
        b.push_back(0);
        uint32_t valueAt = (uint32_t)b.size();
        b.insert(b.end(), items[i].second.begin(), items[i].second.end());
        b.push_back(0);
        Tool_PutBe32(b, 4 + i * 12, keyAt);
        Tool_PutBe32(b, 4 + i * 12 + 8, valueAt);
    }
    while (b.size() % 4) b.push_back(0);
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
    return Tool_MakeParentDirs(out, error) && Tool_WriteFileAtomic(out, image, error);
}
