/*
 * Turns text inis into the compiled image and back, and registers the "ini" command for both.
 * Compiling has two stages: Parser reads the text into a flat list of nodes linked by index, then
 * Writer lays those out as fixed-size records with pools for values and strings, and adds a
 * section hash and a sorted index. Dumping goes through the engine's QVIni reader and prints text
 * that Parser accepts again, so the quoting and brace rules of the two directions must change
 * together. Level files get an extra check of their ids before they are compiled.
 */
#include "IniCompiler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/core/QVUtil.h"
#include "qv/ini/BniFormat.h"
#include "qv/ini/QVIni.h"

namespace {

// One text line. Nested blocks hold indices into the parser's node list, so
// a deeply nested file is never walked or freed recursively.
struct Node {
    // Counted from 1, for error messages that arise after parsing.
    int lineNo = 0;
    std::string mask;
    bool hasMask = false;
    bool isSection = false;
    std::string section;
    // False for a line such as "= 1 2", which has values but no name.
    bool hasField = false;
    std::string field;
    std::vector<std::string> values;
    // Kept apart from the list of children because an empty "{ }" is still a block: it gets a
    // terminator record of its own.
    bool hasBlock = false;
    // Indices into Parser::nodes rather than pointers, since that vector reallocates while it
    // grows.
    std::vector<size_t> children;
};

// Blanks and stray carriage returns around a name or a line are not part of
// it (a name ending in one would not survive a dump and a compile).
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The bound is tested first, so a single "/" at the end of the text is an ordinary character.
bool StartsComment(const std::string& s, size_t i) { return i + 1 < s.size() && s[i] == '/' && s[i + 1] == '/'; }

// Splits the text right of "=" into values. A value is a run up to a blank or
// comma, or "..." in which \" and \\ escape; outside quotes "//" ends the line.
bool SplitValues(const std::string& text, std::vector<std::string>* out, std::string* why) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Blanks and commas separate alike and runs of them collapse: "a,,b" gives two values. An
        // empty value has to be written as "".
        if (c == ' ' || c == '\t' || c == ',') {
            i++;
            continue;
        }
        if (StartsComment(text, i)) return true;
        std::string v;
        if (c == '"') {
            i++;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i];
                // Only a quote or another backslash is escaped. Before anything else the backslash
                // stays as it is, so "a\n" in quotes remains a backslash and the letter n.
                if (d == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    v += text[i + 1];
                    i += 2;
                    continue;
                }
                if (d == '"') {
                    closed = true;
                    i++;
                    break;
                }
                v += d;
                i++;
            }
            if (!closed) {
                *why = "unclosed quote";
                return false;
            }
        } else {
            bool comment = false;
            // A quote inside an unquoted run is an ordinary character, so a"b is one value of
            // three characters. A comment does cut the run: a//b gives just a.
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',') {
                if (StartsComment(text, i)) {
                    comment = true;
                    break;
                }
                v += text[i++];
            }
            if (comment) {
                if (!v.empty()) out->push_back(v);
                return true;
            }
        }
        out->push_back(v);
    }
    return true;
}

// Reads the text in one pass, line by line. Nesting is tracked by a list of open nodes instead of
// recursion, so its depth is not limited by the call stack.
struct Parser {
    std::string source;
    std::string* error;
    std::vector<Node> nodes;  // every line of the file; blocks refer to them by index

    // Returns false so that callers can report and leave in one statement.
    bool Fail(int lineNo, const std::string& msg) {
        *error = source + ":" + std::to_string(lineNo) + ": " + msg;
        return false;
    }

    // Picks the list that the next line belongs to: the innermost open block, or the top level.
    // The reference may point into an element of nodes, so it must not be kept across a push to
    // nodes.
    std::vector<size_t>& Block(std::vector<size_t>* top, const std::vector<size_t>& open) {
        return open.empty() ? *top : nodes[open.back()].children;
    }

    bool Parse(const std::string& text, std::vector<size_t>* top) {
        // The lines whose nested blocks are open, innermost last.
        std::vector<size_t> open;
        // Runs in step with the open list and holds the line of each "{", for the message about
        // one that is never closed.
        std::vector<int> openedAt;
        size_t pos = 0;
        int lineNo = 0;
        // Blank and comment lines leave this as it is, so a "{" may follow its field after some of
        // them. Section lines and braces clear it.
        bool lastCanOpen = false;  // the previous line may take a nested block
        while (pos <= text.size()) {
            size_t eol = text.find('\n', pos);
            if (eol == std::string::npos) eol = text.size();
            std::string raw = text.substr(pos, eol - pos);
            pos = eol + 1;
            lineNo++;
            if (!raw.empty() && raw.back() == '\r') raw.pop_back();
            // Strings are stored with a terminating NUL, so one inside the text would cut a name
            // or value short.
            if (raw.find('\0') != std::string::npos) return Fail(lineNo, "NUL byte in the text");
            std::string line = Trim(raw);
            if (line.empty() || StartsComment(line, 0)) {
                if (eol >= text.size()) break;
                continue;
            }
            Node n;
            n.lineNo = lineNo;
            // The mask is taken off first, and the rest is then read as an ordinary section or
            // field line.
            if (line[0] == '<') {
                size_t close = line.find('>');
                if (close == std::string::npos) return Fail(lineNo, "mask without '>'");
                n.mask = Trim(line.substr(1, close - 1));
                n.hasMask = true;
                if (n.mask.empty()) return Fail(lineNo, "empty mask");
                size_t start = 0;
                // Checks the tokens between colons without storing them; the mask is kept as one
                // string. "a:b" passes, while "a::b" and "a:" fail on an empty token.
                while (true) {
                    size_t colon = n.mask.find(':', start);
                    std::string tok = n.mask.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
                    if (tok.empty()) return Fail(lineNo, "empty token in mask '" + n.mask + "'");
                    if (tok.find_first_of(" \t") != std::string::npos)
                        return Fail(lineNo, "blank inside mask '" + n.mask + "'");
                    if (colon == std::string::npos) break;
                    start = colon + 1;
                }
                line = Trim(line.substr(close + 1));
                if (line.empty() || StartsComment(line, 0)) return Fail(lineNo, "mask before nothing");
            }
            if (line[0] == '[') {
                // A section line: "//" starts a comment anywhere in it.
                size_t comment = line.find("//");
                if (comment != std::string::npos) line = Trim(line.substr(0, comment));
                // The line still starts with "[", so it is not empty here. A lone "[" fails this
                // test, and "[]" fails the one for an empty name.
                if (line.back() != ']') return Fail(lineNo, "section line without ']'");
                if (!open.empty()) return Fail(lineNo, "section inside a nested block");
                n.isSection = true;
                n.section = Trim(line.substr(1, line.size() - 2));
                if (n.section.empty()) return Fail(lineNo, "empty section name");
                if (n.section.find('\r') != std::string::npos) return Fail(lineNo, "carriage return in a section name");
                // Sections and the fields after them share the one top-level list; Writer tells
                // which section a field belongs to by its position.
                top->push_back(nodes.size());
                nodes.push_back(std::move(n));
                lastCanOpen = false;
                continue;
            }
            // Left of "=" (or on a line without one) "//" starts a comment and
            // quotes have no meaning; right of it the values decide.
            size_t eq = line.find('=');
            size_t comment = line.find("//");
            // In "name // a = b" the "=" is part of the comment, so this is the field "name"
            // without values. In "name = a // b" the "=" comes first and SplitValues drops the
            // comment.
            if (comment != std::string::npos && (eq == std::string::npos || comment < eq)) {
                line = Trim(line.substr(0, comment));
                eq = std::string::npos;
            }
            // A brace counts as one only when it stands alone. "{ =" is a field with the name "{",
            // the form that DumpLine prints for such a name.
            if (eq == std::string::npos && (line == "{" || line == "}")) {
                if (n.hasMask) return Fail(lineNo, "a mask cannot stand before a brace");
                if (line == "{") {
                    std::vector<size_t>& block = Block(top, open);
                    if (!lastCanOpen || block.empty()) return Fail(lineNo, "'{' must follow a field line directly");
                    // The block goes to the last line of the current list, which is the field just
                    // read.
                    size_t parent = block.back();
                    nodes[parent].hasBlock = true;
                    open.push_back(parent);
                    openedAt.push_back(lineNo);
                } else {
                    if (open.empty()) return Fail(lineNo, "'}' without an open block");
                    open.pop_back();
                    openedAt.pop_back();
                }
                // With this cleared, a second "{" straight after a "}" is refused, so a field has
                // at most one block.
                lastCanOpen = false;
                continue;
            }
            std::string why;
            if (eq == std::string::npos) {
                n.hasField = true;
                n.field = line;
            } else {
                std::string name = Trim(line.substr(0, eq));
                if (!name.empty()) {
                    n.hasField = true;
                    n.field = name;
                }
                if (!SplitValues(line.substr(eq + 1), &n.values, &why)) return Fail(lineNo, why);
            }
            // A name ending in a carriage return would lose it to the line end
            // when dumped and read back; no name holds one.
            if (n.field.find('\r') != std::string::npos) return Fail(lineNo, "carriage return in a field name");
            // The count is stored as a signed 16-bit number, and 32767 is the largest it holds.
            if (n.values.size() > 32767) return Fail(lineNo, "too many values on one line");
            // The index is taken before the node is added, so it is the place the node is about to
            // get.
            Block(top, open).push_back(nodes.size());
            nodes.push_back(std::move(n));
            lastCanOpen = true;
        }
        // Names the innermost open brace, the last one opened.
        if (!open.empty()) return Fail(openedAt.back(), "'{' never closed");
        return true;
    }
};

// Collects records, values and strings in separate pools, then writes them out as one image.
// References between the pools are 16-bit indices, so each pool has a limit. One Writer serves one
// Build, since nothing clears the pools.
struct Writer {
    std::string source;
    std::string* error;
    // A line record's fields in file order, before they are stored.
    enum { kDataCount, kSection, kField, kDataEntries, kSubLine, kMask, kFields };
    std::vector<std::array<uint16_t, kFields>> recs;
    // String offsets of all values; a record names its first entry and a count.
    std::vector<uint16_t> values;
    std::vector<uint8_t> strings;
    std::map<std::string, uint16_t> stringIndex;
    // Set when a string or value index no longer fits and never cleared; Build tests it once,
    // after all records are made.
    bool overflow = false;

    // Stores each distinct string once and returns its offset, counted in units of
    // QVINI_STRING_UNIT rather than bytes, which lets 16 bits reach further. Strings are padded to
    // whole units for this: if the unit were 4, "abc" with its NUL would take one and "abcd" two.
    // Spellings that differ in case are separate strings.
    uint16_t Str(const std::string& s) {
        auto it = stringIndex.find(s);
        if (it != stringIndex.end()) return it->second;
        size_t units = strings.size() / QVINI_STRING_UNIT;
        // QVINI_NONE means "no string" in a record, so no real offset may reach it.
        if (units >= QVINI_NONE) {
            overflow = true;
            return 0;
        }
        strings.insert(strings.end(), s.begin(), s.end());
        strings.push_back(0);
        while (strings.size() % QVINI_STRING_UNIT) strings.push_back(0);
        stringIndex[s] = (uint16_t)units;
        return (uint16_t)units;
    }

    // Fills in everything but the sub-line, which Build sets once it knows where the block lands.
    // Strings and values are added to the pools on the way, so each line must be converted exactly
    // once.
    std::array<uint16_t, kFields> Record(const Node& n) {
        std::array<uint16_t, kFields> r{};
        r[kDataCount] = (uint16_t)(int16_t)n.values.size();
        r[kSection] = n.isSection ? Str(n.section) : QVINI_NONE;
        r[kField] = n.hasField ? Str(n.field) : QVINI_NONE;
        r[kDataEntries] = 0;
        if (!n.values.empty()) {
            // The start index is what has to fit in 16 bits; the values after it are reached
            // through the count.
            if (values.size() > 0xFFFF) overflow = true;
            r[kDataEntries] = (uint16_t)values.size();
            // Str does not touch the value pool, so the entries of one line stay next to each
            // other.
            for (const std::string& v : n.values) values.push_back(Str(v));
        }
        r[kSubLine] = QVINI_NONE;
        r[kMask] = n.hasMask ? Str(n.mask) : QVINI_NONE;
        return r;
    }

    // Marks the end of a block, as the records carry no block length.
    static std::array<uint16_t, kFields> Terminator() {
        return {(uint16_t)QVINI_TERMINATOR, QVINI_NONE, QVINI_NONE, 0, QVINI_NONE, QVINI_NONE};
    }

    bool Build(const std::vector<Node>& nodes, const std::vector<size_t>& top, std::vector<uint8_t>* image) {
        // The top level first, then every nested block (breadth first), each
        // ending with a terminator record.
        std::deque<std::pair<const Node*, size_t>> pending;  // node with a block, its record index
        std::vector<size_t> sections;
        for (size_t i = 0; i < top.size(); i++) {
            const Node& n = nodes[top[i]];
            size_t idx = recs.size();
            recs.push_back(Record(n));
            if (n.isSection) {
                sections.push_back(idx);
                // A section points at the record right behind it if that is a field, otherwise it
                // has no sub-line. For [A], x, [B] the records are 0, 1 and 2: A gets 1 and B gets
                // none.
                if (i + 1 < top.size() && !nodes[top[i + 1]].isSection) recs[idx][kSubLine] = (uint16_t)(idx + 1);
            }
            // The record is remembered by index because recs reallocates as it grows.
            if (n.hasBlock) pending.push_back({&n, idx});
        }
        // Without nested blocks the top level simply runs to the last record. With them it needs
        // an end, or the first block would read as part of it.
        if (!pending.empty()) recs.push_back(Terminator());
        while (!pending.empty()) {
            auto [parent, parentIdx] = pending.front();
            pending.pop_front();
            recs[parentIdx][kSubLine] = (uint16_t)recs.size();
            for (size_t child : parent->children) {
                const Node& c = nodes[child];
                size_t idx = recs.size();
                recs.push_back(Record(c));
                if (c.hasBlock) pending.push_back({&c, idx});
            }
            recs.push_back(Terminator());
            // Past this size the file is refused anyway, so there is no point in laying out the
            // rest.
            if (recs.size() >= QVINI_NONE) break;
        }
        // Indices were cut to 16 bits above without a test; this check rejects any file in which
        // one could have wrapped or equalled QVINI_NONE.
        if (recs.size() >= QVINI_NONE) {
            *error = source + ": too many lines for a compiled ini (" + std::to_string(recs.size()) + ")";
            return false;
        }
        if (overflow) {
            *error = source + ": too much text for a compiled ini";
            return false;
        }

        // Section hash table (first section wins a bucket) and the sorted index.
        uint32_t hashSize = 0;
        std::vector<uint16_t> hash;
        if (!sections.empty()) {
            // The table has more than twice as many buckets as there are sections, rounded up to a
            // prime: 4 sections give 9, then 10, then 11. A file without sections has a table of
            // size 0.
            hashSize = (uint32_t)sections.size() * 2 + 1;
            auto isPrime = [](uint32_t v) {
                for (uint32_t d = 2; d * d <= v; d++)
                    if (v % d == 0) return false;
                return v > 1;
            };
            while (!isPrime(hashSize)) hashSize++;
            hash.assign(hashSize, QVINI_NONE);
            // Goes in file order and does not probe for a free bucket, so a section that collides
            // is absent from the hash and is found only in the sorted index.
            for (size_t idx : sections) {
                // Pointers into the string pool hold from here on, because no further string is
                // added.
                const char* name = (const char*)&strings[(size_t)recs[idx][kSection] * QVINI_STRING_UNIT];
                uint32_t b = QVIni_SectionHash(name) % hashSize;
                if (hash[b] == QVINI_NONE) hash[b] = (uint16_t)idx;
            }
        }
        std::vector<uint16_t> sorted(sections.begin(), sections.end());
        // A stable sort keeps sections whose names compare equal in file order. The order must
        // match the comparison used for looking names up.
        std::stable_sort(sorted.begin(), sorted.end(), [&](uint16_t a, uint16_t b) {
            const char* na = (const char*)&strings[(size_t)recs[a][kSection] * QVINI_STRING_UNIT];
            const char* nb = (const char*)&strings[(size_t)recs[b][kSection] * QVINI_STRING_UNIT];
            return Tool_CompareNoCase(na, nb) < 0;
        });

        // These offsets count from the end of the header, so QVINI_HEADER_SIZE is added wherever
        // they are used to write. The total does include the header.
        const size_t recBytes = recs.size() * QVINI_LINE_SIZE;
        const size_t valuesAt = recBytes;
        const size_t hashAt = valuesAt + values.size() * QVINI_INDEX_ENTRY_SIZE;
        const size_t sortedAt = hashAt + hash.size() * QVINI_INDEX_ENTRY_SIZE;
        size_t stringsAt = sortedAt + sorted.size() * QVINI_INDEX_ENTRY_SIZE;
        // Rounded up so that the strings start on a whole unit; with a unit of 4, offset 10 would
        // become 12.
        stringsAt = (stringsAt + QVINI_STRING_UNIT - 1) / QVINI_STRING_UNIT * QVINI_STRING_UNIT;
        const size_t total = QVINI_HEADER_SIZE + stringsAt + strings.size();
        std::vector<uint8_t>& b = *image;
        // Zero filling makes the padding and any unset bytes the same on every run.
        b.assign(total, 0);
        uint8_t* h = &b[0];
        memcpy(h + QVINI_HEADER_IDENT, QVINI_IDENT, sizeof QVINI_IDENT);
        BniPut32(h, QVINI_HEADER_VERSION, QVINI_VERSION);
        BniPut32(h, QVINI_HEADER_IMAGE_SIZE, (uint32_t)total);
        BniPut32(h, QVINI_HEADER_LINE_COUNT, (uint32_t)recs.size());
        BniPut32(h, QVINI_HEADER_STRINGS_SIZE, (uint32_t)strings.size());
        BniPut32(h, QVINI_HEADER_STRINGS, (uint32_t)stringsAt);
        BniPut32(h, QVINI_HEADER_VALUES, (uint32_t)valuesAt);
        BniPut32(h, QVINI_HEADER_HASH, (uint32_t)hashAt);
        BniPut32(h, QVINI_HEADER_HASH_COUNT, hashSize);
        BniPut32(h, QVINI_HEADER_SORTED, (uint32_t)sortedAt);
        BniPut32(h, QVINI_HEADER_SORTED_COUNT, (uint32_t)sorted.size());
        // Each field is stored at its named offset, so the order of the enum above need not match
        // the layout in the file.
        for (size_t i = 0; i < recs.size(); i++) {
            uint8_t* r = &b[QVINI_HEADER_SIZE + i * QVINI_LINE_SIZE];
            BniPut16(r, QVINI_LINE_DATA_COUNT, recs[i][kDataCount]);
            BniPut16(r, QVINI_LINE_SECTION_NAME, recs[i][kSection]);
            BniPut16(r, QVINI_LINE_FIELD_NAME, recs[i][kField]);
            BniPut16(r, QVINI_LINE_DATA_ENTRIES, recs[i][kDataEntries]);
            BniPut16(r, QVINI_LINE_SUB_LINE, recs[i][kSubLine]);
            BniPut16(r, QVINI_LINE_MASK_NAME, recs[i][kMask]);
        }
        auto putIndex = [&](size_t at, const std::vector<uint16_t>& v) {
            for (size_t i = 0; i < v.size(); i++) BniPut16(&b[QVINI_HEADER_SIZE + at + QVINI_INDEX_ENTRY_SIZE * i], 0, v[i]);
        };
        putIndex(valuesAt, values);
        putIndex(hashAt, hash);
        putIndex(sortedAt, sorted);
        if (!strings.empty()) memcpy(&b[QVINI_HEADER_SIZE + stringsAt], strings.data(), strings.size());
        return true;
    }
};

// True for a value that SplitValues would not read back unchanged, or might not: an empty one
// would vanish, a blank or comma would split it, "//" would cut it, and a carriage return at the
// end of the line would be trimmed away.
bool NeedsQuotes(const std::string& v) {
    if (v.empty()) return true;
    if (v.find_first_of(" \t\r,\"\\") != std::string::npos) return true;
    return v.find("//") != std::string::npos;
}

std::string Quote(const std::string& v) {
    if (!NeedsQuotes(v)) return v;
    std::string q = "\"";
    for (char c : v) {
        // Undone by the escape handling in SplitValues: a"b is written as "a\"b".
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Indentation only shows the nesting; past this depth it stays level so that
// a deeply nested file does not print a runaway amount of blanks.
const int kMaxDumpIndent = 32;

// Gives the text of one line without indentation, line end or block. The parts stand in the order
// that Parser::Parse expects: mask, then section or field, then values.
std::string DumpLine(QVIniLine* l) {
    std::string text;
    if (const char* mask = l->GetMaskName()) text += std::string("<") + mask + "> ";
    if (const char* section = l->GetSectionName()) return text + "[" + section + "]";
    const char* field = l->GetFieldName();
    if (field) text += field;
    // A field named like a brace keeps its "=" so that it reads back as a field.
    const bool braceName = field && (strcmp(field, "{") == 0 || strcmp(field, "}") == 0);
    // A named field without values prints as the bare name. A line without a name needs the "="
    // even when it has no values, or nothing would be left to read back.
    if (l->dataCount > 0 || !field || braceName) {
        text += field ? " =" : "=";
        for (int i = 0; i < l->dataCount; i++) {
            text += ' ';
            text += Quote(l->GetString(i));
        }
    }
    return text;
}

// Walks the blocks with an explicit stack, so any nesting depth prints.
void DumpBlocks(QVIni& ini, QVIniLine* first, std::string* out) {
    struct Frame {
        QVIniLine* next;
        int depth;
    };
    // Four blanks a level, at most 128.
    auto indent = [](int depth) { return std::string((size_t)std::min(depth, kMaxDumpIndent) * 4, ' '); };
    std::vector<Frame> stack{{first, 0}};
    while (!stack.empty()) {
        QVIniLine* l = stack.back().next;
        const int depth = stack.back().depth;
        // The end of a block: drop its frame and close the brace at the depth of the line that
        // opened it. The top level has no brace, so the last frame ends without one.
        if (!l) {
            stack.pop_back();
            if (!stack.empty()) *out += indent(stack.back().depth) + "}\n";
            continue;
        }
        // Moves on before the block is entered, so that this frame resumes behind the line once
        // the block is done. It also has to come before the push below, which may move the frames.
        stack.back().next = ini.GetNextLine(l);
        *out += indent(depth) + DumpLine(l) + "\n";
        // A section's sub-line is its first field, which is a top-level record too and comes up by
        // stepping on. Following it here would print the fields twice, inside braces.
        if (!l->GetSectionName() && l->subLineIdx != QVINI_NONE) {
            *out += indent(depth) + "{\n";
            stack.push_back({ini.GetSubLine(l), depth + 1});
        }
    }
}

// Exit codes are 0 for success, 1 for a failed compile or dump, and 2 for a wrong call.
int IniToolMain(int argc, char** argv) {
    std::string error;
    if (argc == 3 && strcmp(argv[0], "compile") == 0) {
        if (!Ini_CompileFile(argv[1], argv[2], &error)) {
            fprintf(stderr, "qvtool ini: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> image;
        std::string text;
        if (!Tool_ReadFile(argv[1], &image, &error) || !Ini_Dump(image, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool ini: %s\n", error.c_str());
            return 1;
        }
        // Written only after the whole dump has succeeded, so a damaged file leaves nothing on the
        // standard output.
        fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    fprintf(stderr, "usage: qvtool ini compile IN.ini OUT.bni | ini dump IN.bni\n");
    return 2;
}

QVToolCommand sIniCommand("ini", "compile IN.ini OUT.bni | dump IN.bni", IniToolMain,
                          "  IN.ini: a text ini ([Section], field = values, <mask> lines, { } nested blocks, //\n"
                          "          comments). OUT.bni: the compiled ini the program reads; errors name the line.\n"
                          "  dump IN.bni: the text form again, so that dump and compile round-trip.\n");

}  // namespace

bool Ini_Compile(const std::string& text, const std::string& source, std::vector<uint8_t>* image, std::string* error) {
    std::vector<size_t> top;
    Parser p{source, error, {}};
    // The parser has already filled in the error, with file and line; errors from Build name only
    // the file.
    if (!p.Parse(text, &top)) return false;
    Writer w{source, error, {}, {}, {}, {}, false};
    return w.Build(p.nodes, top, image);
}

bool Ini_Dump(const std::vector<uint8_t>& image, const std::string& source, std::string* text, std::string* error) {
    // The engine's own reader checks the image and walks it.
    void* copy = malloc(image.size() + 1);
    if (!copy) {
        *error = source + ": out of memory";
        return false;
    }
    // An empty vector may give a null pointer, which memcpy must not get even for a size of 0.
    if (!image.empty()) memcpy(copy, image.data(), image.size());
    ((char*)copy)[image.size()] = 0;
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (!ini.InitFromImage(source.c_str(), copy, (int)image.size(), QVINI_FLAG_NOMASK, nullptr)) {
        *error = source + ": not a valid compiled ini";
        return false;
    }
    text->clear();
    DumpBlocks(ini, ini.GetFirstLine(), text);
    ini.Deinit();
    return true;
}

// Refuses a level in which some "pName" line has 1 or 2 as its first value, as those ids belong to
// the players. It parses the text by itself, so syntax errors can surface here before Ini_Compile
// runs.
bool Ini_CheckLevelIds(const std::string& text, const std::string& source, std::string* error) {
    std::vector<size_t> top;
    Parser p{source, error, {}};
    if (!p.Parse(text, &top)) return false;
    // Every line of the file, nested blocks included, is a node of the parser.
    for (const Node& n : p.nodes) {
        if (!n.hasField || n.field != "pName" || n.values.empty()) continue;
        // The engine reads the id as a number: "01" is 1.
        const std::string& v = n.values[0];
        // Names that are not plain numbers are no ids and pass. Nine digits at most keep std::stol
        // in range even where long has 32 bits.
        if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string id = std::to_string(std::stol(v));
        if (id != "1" && id != "2") continue;
        return p.Fail(n.lineNo, "unique id " + id + " belongs to player " + id + " (\"Player" + id +
                                    "\"); give the placed prop another id");
    }
    return true;
}

bool Ini_CompileFile(const std::string& in, const std::string& out, std::string* error) {
    std::string text;
    std::vector<uint8_t> image;
    if (!Tool_ReadTextFile(in, &text, error)) return false;
    // Decided by the input's suffix alone, with case taken into account.
    const bool level = in.size() > 4 && in.compare(in.size() - 4, 4, ".lv3") == 0;
    if (level && !Ini_CheckLevelIds(text, in, error)) return false;
    if (!Ini_Compile(text, in, &image, error)) return false;
    // Directories and the output are touched only once the image is complete, so a source with
    // errors leaves an earlier output as it was.
    return Tool_MakeParentDirs(out, error) && Tool_WriteFileAtomic(out, image, error);
}
