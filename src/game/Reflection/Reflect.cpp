/*
 * Fills record fields from ini lines, gives them defaults, releases them and writes them out as
 * text. A record's ReflectAll offers its fields to the Reflect functions, and the method argument
 * picks the work: RM_Init sets defaults, RM_LoadLine tries one line and returns 1 once a field has
 * taken it, RM_LoadDone settles unset enumerations and writes the dump if one is open, RM_Deinit
 * lets go of strings. They are meant to run in that order, with one RM_LoadLine per line. Owned
 * strings, empty scans, the owner's name and the dump target live in one static state shared by
 * all records.
 */
#include "game/Reflection/Reflect.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/OS.h"
#include "qv/core/QVString.h"

namespace {

// The module's state: the object whose lines are being read (for messages)
// and the strings the records own, so that only those are ever released.
// An array's searched block without entries: lines from `pFrom` to `pLast`
// of the ini with handle `iniHandle` (blocks are runs of line records).
struct EmptyScan {
    // Tells inis apart; the two pointers mean something only within the same ini.
    uint32_t iniHandle;
    const QVIniLine* pFrom;
    // Inclusive: this line still belongs to the block.
    const QVIniLine* pLast;
};

struct ReflectState {
    // Borrowed, not copied: the caller keeps the text alive while it is set.
    const char* pOwner = nullptr;
    // Holds addresses, not texts, so an equal string from elsewhere does not count as owned.
    std::unordered_set<const void*> ownedStrings;
    std::unordered_map<const void*, EmptyScan> emptyScans;
    // Borrowed; null means that no dump is open.
    std::string* pDump = nullptr;
    int dumpDepth = 0;
};
// The static is built on the first call, so records set up during static initialisation can
// already use it.
ReflectState& State() {
    static ReflectState s;
    return s;
}

const char* OwnerName() { return State().pOwner ? State().pOwner : "(unnamed)"; }

void ReleaseBlock(const void* p) { QVHeap::FreeFromAnyHeap((void*)p, __FILE__, __LINE__); }

// Registers the copy; without the entry ReleaseOwned would pass over it and the block would never
// be freed.
char* DupOwned(const char* s) {
    char* d = QVString_Dup(s);
    if (d) State().ownedStrings.insert(d);
    return d;
}

// Releases a string only when a record made it; defaults and strings inside
// an ini image are never handed to the allocator.
void ReleaseOwned(const char* s) {
    // erase both tests and forgets the address, so a second release of the same pointer does
    // nothing.
    if (s && State().ownedStrings.erase(s)) ReleaseBlock(s);
}

// Whole-string number checks: an ini value either is the number or it is a
// mistake that the load reports.
bool ParseInt(const char* s, int* out) {
    if (!s || !*s) return false;
    errno = 0;
    char* end = nullptr;
    long v = strtol(s, &end, 10);
    // Anything left after the digits refuses the value, so "12x" and "0x10" fail. The upper limit
    // is that of an unsigned mask: where long has 64 bits, 4294967295 passes and is stored as -1.
    if (errno || *end || v < -2147483648L || v > 4294967295L) return false;
    *out = (int)v;
    return true;
}
bool ParseFloat(const char* s, float* out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    float v = strtof(s, &end);
    if (end == s) return false;
    // One suffix as in C source is allowed: "1.5f" reads as 1.5, while "1.5ff" still has a
    // character left and is refused.
    if (*end == 'f' || *end == 'F') end++;
    // "nan", "inf" and values past the float range (which become infinite)
    // are no numbers a record can use.
    if (*end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

void ReportBadValue(const char* key, const char* word, const char* what) {
    OSReport("Reflect: %s: \"%s\" = \"%s\" is not %s; the value is left as it was\n", OwnerName(), key,
             word ? word : "", what);
}

}  // namespace

// Lets the caller skip a search that already found nothing for this array, as long as the line
// lies inside the noted block.
bool Reflect_ScanKnownEmpty(const void* array, QVIniLine* line) {
    ReflectState& st = State();
    if (st.emptyScans.empty()) return false;
    auto it = st.emptyScans.find(array);
    if (it == st.emptyScans.end()) return false;
    const EmptyScan& e = it->second;
    // The pointer comparison relies on the lines of a block lying next to each other in memory;
    // the handle is tested first because it has no meaning across inis.
    return line->iniHandle == e.iniHandle && line >= e.pFrom && line <= e.pLast;
}

// Keeps one block per array: a new note replaces the previous one.
void Reflect_NoteScanEmpty(const void* array, QVIniLine* first, QVIniLine* last) {
    State().emptyScans[array] = EmptyScan{first->iniHandle, first, last};
}

// Notes are keyed by address, so one left behind would also apply to a later array at the same
// address.
void Reflect_ForgetScan(const void* array) {
    ReflectState& st = State();
    if (!st.emptyScans.empty()) st.emptyScans.erase(array);
}

// ---------------------------------------------------------------------------
// Dumps

void Reflect_BeginDump(std::string* out) {
    // Text is appended to what `out` already holds, and the string must outlive the dump. The
    // depth restarts at 0, whatever an earlier dump left.
    State().pDump = out;
    State().dumpDepth = 0;
}
void Reflect_EndDump() { State().pDump = nullptr; }
bool Reflect_Dumping() { return State().pDump != nullptr; }

namespace {
// Uses pDump unchecked; callers test for an open dump first.
void DumpIndent() { State().pDump->append((size_t)State().dumpDepth * 4, ' '); }
}  // namespace

void Reflect_DumpValue(const char* key, const std::string& value, bool isDefault) {
    std::string* out = State().pDump;
    if (!out) return;
    DumpIndent();
    std::string line = key ? key : "";
    // An empty value leaves the bare key, which is how a null string appears.
    if (!value.empty()) line += " = " + value;
    if (isDefault) {
        // Lines up the markers: "radius = 500" has 12 characters and gets 36 spaces. The indent is
        // not counted, so the column moves with the depth.
        if (line.size() < 48) line.append(48 - line.size(), ' ');
        line += " // default";
    }
    *out += line + "\n";
}

void Reflect_DumpEmpty(const char* key) {
    if (!State().pDump) return;
    DumpIndent();
    // A bare key line would read back as one entry.
    *State().pDump += "// " + std::string(key ? key : "") + ": no entries\n";
}

// Key and brace share one indent, and the depth grows only afterwards. Each call needs its
// Reflect_DumpClose, or all later lines stay indented.
void Reflect_DumpOpen(const char* key) {
    if (!State().pDump) return;
    DumpIndent();
    *State().pDump += std::string(key ? key : "") + "\n";
    DumpIndent();
    *State().pDump += "{\n";
    State().dumpDepth++;
}

void Reflect_DumpClose() {
    if (!State().pDump) return;
    // Lowered before the indent is written, so the brace lines up with its opener. The guard keeps
    // an extra close from going negative, which DumpIndent would turn into a huge size_t.
    if (State().dumpDepth > 0) State().dumpDepth--;
    DumpIndent();
    *State().pDump += "}\n";
}

std::string Reflect_DumpEnumText(int value, const EnumReflect* table, int flags) {
    if (value == REFLECT_ENUM_UNSET) return "(unset)";
    // Plain enumerations, and 0 in a flag set, are matched as a whole value; no single bit could
    // name a 0.
    if (!(flags & REFLECT_ACCUMULATE) || value == 0) {
        for (const EnumReflect* r = table; r && r->pName; r++)
            if ((int)r->value == value) return r->pName;
        return std::to_string(value);
    }
    // A flag set: the names of its single bits, and what no name covers as a number.
    std::string text;
    // Unsigned, so that the top bit is handled like the others.
    unsigned int left = (unsigned int)value;
    for (const EnumReflect* r = table; r && r->pName && left; r++) {
        const unsigned int v = r->value;
        // Skips zero rows, rows of several bits (12 & 11 is 8, not 0) and bits already named. With
        // the surface table, 0x15 becomes QVCID_Wall|QVCID_Water|QVCID_Sand and 0x3 becomes
        // QVCID_Wall|0x2.
        if (v == 0 || (v & (v - 1)) != 0 || !(left & v)) continue;
        text.append(text.empty() ? "" : "|").append(r->pName);
        // Taking the bit out keeps a second row with the same value from naming it again.
        left &= ~v;
    }
    if (left) {
        char hex[16];
        snprintf(hex, sizeof hex, "0x%X", left);
        text.append(text.empty() ? "" : "|").append(hex);
    }
    return text;
}

namespace {
std::string DumpText(int v) { return std::to_string(v); }
std::string DumpText(unsigned char v) { return std::to_string((int)v); }
std::string DumpText(bool v) { return v ? "true" : "false"; }
std::string DumpText(float v) {
    char b[32];
    // %g keeps six significant digits, so 0.1f prints as 0.1, but 1234567 prints as 1.23457e+06.
    snprintf(b, sizeof b, "%g", (double)v);
    return b;
}
std::string DumpText(const QVVector3& v) { return DumpText(v.x) + " " + DumpText(v.y) + " " + DumpText(v.z); }
std::string DumpText(const QVVector4& v) {
    return DumpText(v.x) + " " + DumpText(v.y) + " " + DumpText(v.z) + " " + DumpText(v.w);
}
// Row by row, the order in which the matrix Reflect copies its sixteen numbers in.
std::string DumpText(const Matrix& m) {
    std::string t;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) t.append(t.empty() ? "" : " ").append(DumpText(m.m[r][c]));
    return t;
}
std::string DumpText(const char* s) {
    // Null gives no text at all, while an empty string gives a pair of quotes, so the two stay
    // distinct in a dump.
    if (!s) return "";
    std::string t = "\"";
    for (const char* p = s; *p; p++) {
        if (*p == '"' || *p == '\\') t += '\\';
        t += *p;
    }
    return t + "\"";
}
// Compares bytes, so 0.0 and -0.0 count as different here, unlike in the vector versions.
bool SameValue(const Matrix& a, const Matrix& b) { return memcmp(&a, &b, sizeof a) == 0; }
bool SameValue(const QVVector3& a, const QVVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameValue(const QVVector4& a, const QVVector4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
// Compares the text, because an owned copy never shares its default's address. Two nulls are
// equal; null and an empty string are not.
bool SameValue(const char* a, const char* b) { return a == b || (a && b && strcmp(a, b) == 0); }
template <class T>
bool SameValue(const T& a, const T& b) {
    return a == b;
}
template <class T>
void DumpField(const char* key, const T& field, const T& def) {
    // Tested first so that an ordinary load builds no strings.
    if (Reflect_Dumping()) Reflect_DumpValue(key, DumpText(field), SameValue(field, def));
}
}  // namespace

// Hands back the previous name so that a caller loading a nested record can restore it afterwards.
const char* Reflect_SetOwner(const char* name) {
    const char* old = State().pOwner;
    State().pOwner = name;
    return old;
}

// ---------------------------------------------------------------------------
// Record bases

void EntityReflect::Init() {
    // Cleared here because a record's field list need not contain pName. The null line is fine:
    // the Reflect functions look at the line only for RM_LoadLine.
    pName = nullptr;
    ReflectAll(nullptr, RM_Init);
}
int EntityReflect::LoadLine(QVIniLine* line) { return ReflectAll(line, RM_LoadLine); }
// Has to follow the last line: until then an enumeration without a line holds REFLECT_ENUM_UNSET
// instead of its default.
void EntityReflect::LoadDone() { ReflectAll(nullptr, RM_LoadDone); }
void EntityReflect::Deinit() { ReflectAll(nullptr, RM_Deinit); }

// These four methods repeat those of EntityReflect for the second base; a change to one set
// belongs in the other too.
void EntityTemplateReflect::Init() {
    pName = nullptr;
    ReflectAll(nullptr, RM_Init);
}
int EntityTemplateReflect::LoadLine(QVIniLine* line) { return ReflectAll(line, RM_LoadLine); }
void EntityTemplateReflect::LoadDone() { ReflectAll(nullptr, RM_LoadDone); }
void EntityTemplateReflect::Deinit() { ReflectAll(nullptr, RM_Deinit); }

// ---------------------------------------------------------------------------
// Scalars

namespace {
template <class T>
int ReflectPlain(T& field, ReflectMethod method, const T& def, const char* key) {
    // RM_Deinit has no branch because plain values own no memory. The result is 0 since no line is
    // taken here.
    if (method == RM_Init) field = def;
    if (method == RM_LoadDone) DumpField(key, field, def);
    return 0;
}

// The numbers of a vector or matrix line: false when the line has fewer than
// `need` values; a value that is no number is reported, and then `out` is
// not to be used (*bad set).
bool ReadFloats(QVIniLine* line, const char* key, int need, int count, float* out, bool* bad) {
    *bad = false;
    // A line with too few values is not taken and stays open to other fields; values past `count`
    // are ignored.
    if (!line || !key || !line->IsField(key) || line->dataCount < need) return false;
    for (int i = 0; i < count; i++) {
        const char* s = line->GetString(i);
        if (!ParseFloat(s, &out[i])) {
            ReportBadValue(key, s, "a number");
            *bad = true;
            break;
        }
    }
    // True even after a bad number: the line did belong to this key, and *bad keeps the caller
    // from storing half a vector.
    return true;
}
}  // namespace

int Reflect(QVIniLine* line, Matrix& field, ReflectMethod method, const Matrix& def, const char* key, int) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    float v[16];
    bool bad;
    if (!ReadFloats(line, key, 16, 16, v, &bad)) return 0;
    // The numbers go through a local array, so a bad one in the middle leaves the old matrix
    // whole.
    if (!bad) memcpy(field.m, v, sizeof v);
    return 1;
}

int Reflect(QVIniLine* line, QVVector3& field, ReflectMethod method, const QVVector3& def, const char* key, int) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    float v[3];
    bool bad;
    if (!ReadFloats(line, key, 3, 3, v, &bad)) return 0;
    // The fourth component is not read from the line; it becomes 1.
    if (!bad) field = QVVector3(v[0], v[1], v[2], 1.0f);
    return 1;
}

int Reflect(QVIniLine* line, QVVector4& field, ReflectMethod method, const QVVector4& def, const char* key, int) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    // A line of three numbers keeps this last 1: "0.5 0.5 0.5" gives (0.5, 0.5, 0.5, 1).
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    bool bad;
    // `line` is tested here because this argument is worked out before ReadFloats makes its own
    // null check.
    if (!ReadFloats(line, key, 3, line && line->dataCount > 3 ? 4 : 3, v, &bad)) return 0;
    if (!bad) field = QVVector4(v[0], v[1], v[2], v[3]);
    return 1;
}

int Reflect(QVIniLine* line, int& field, ReflectMethod method, int def, const char* key, int) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    if (!line || !key || !line->IsField(key)) return 0;
    const char* s = line->GetString(0);
    // A key without a value is not taken, unlike a key with a bad value, which is reported and
    // taken.
    if (!s) return 0;
    if (!ParseInt(s, &field)) ReportBadValue(key, s, "a whole number");
    return 1;
}

int Reflect(QVIniLine* line, float& field, ReflectMethod method, float def, const char* key, int) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    if (!line || !key || !line->IsField(key)) return 0;
    const char* s = line->GetString(0);
    if (!s) return 0;
    if (!ParseFloat(s, &field)) ReportBadValue(key, s, "a number");
    return 1;
}

int Reflect(QVIniLine* line, bool& field, ReflectMethod method, bool def, const char* key, int) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    return line && key && line->LoadBool(key, &field) ? 1 : 0;
}

int Reflect(QVIniLine* line, unsigned char& field, ReflectMethod method, unsigned char def, const char* key,
            int flags) {
    if (method != RM_LoadLine) return ReflectPlain(field, method, def, key);
    int v = 0;
    if (!Reflect(line, v, RM_LoadLine, 0, key, flags)) return 0;
    int parsed;
    // Parsed again because v is also 0 after a bad value, and storing that would overwrite the
    // field. Only the low eight bits are kept: 300 becomes 44.
    if (ParseInt(line->GetString(0), &parsed)) field = (unsigned char)(v & 0xFF);
    return 1;
}

int Reflect(QVIniLine* line, const char*& field, ReflectMethod method, const char* def, const char* key,
            int flags) {
    switch (method) {
        case RM_Init:
            // Overwrites without releasing, so Init belongs on a new record or on one that has
            // been through RM_Deinit.
            field = def;
            return 0;
        case RM_LoadDone:
            DumpField<const char*>(key, field, def);
            return 0;
        case RM_Deinit:
            if (flags & REFLECT_OWNCOPY) ReleaseOwned(field);
            // Nulled so that nothing keeps pointing at freed text and a repeated Deinit finds
            // nothing to release.
            field = nullptr;
            return 0;
        case RM_LoadLine:
            break;
    }
    if (!line || !key) return 0;
    const char* s = nullptr;
    // A line with the right key but no string is taken and leaves the field alone.
    if (!line->LoadString(key, &s)) return line->IsField(key) ? 1 : 0;
    if (flags & REFLECT_OWNCOPY) {
        // A repeated key replaces the earlier copy; a default held by the field is not in the
        // owned set and is left alone.
        ReleaseOwned(field);
        field = nullptr;
        field = DupOwned(s);
    } else {
        // The field points at the line's own text here, so the ini has to outlive the record.
        field = s;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Enumerations

namespace {

// Ignores case; the first matching row wins, and null means the word is unknown.
const EnumReflect* FindEnumRow(const EnumReflect* table, const char* name) {
    for (const EnumReflect* r = table; r && r->pName; r++)
        if (QVString_CaseCompare(r->pName, name) == 0) return r;
    return nullptr;
}

// The number a value string starts with, as atoi reads it; false when that
// number does not fit 32 bits (signed, or unsigned for flag masks).
bool EnumNumber(const char* s, long long* out) {
    // strtoll sets errno on failure but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    // A word without leading digits reads as 0 and passes, so names get through this check and are
    // sorted out by ParseEnumValue.
    const long long v = strtoll(s, nullptr, 10);
    if (errno == ERANGE || v < -2147483648LL || v > 4294967295LL) return false;
    *out = v;
    return true;
}

// One value string: a number replaces the bits, "0" clears them, otherwise
// names set or clear bits by the operator written before each.
void ParseEnumValue(int& field, const char* s, const char* key, const EnumReflect* table) {
    long long number = 0;
    // The test against 0 separates numbers from names, since both can pass EnumNumber. A number
    // replaces all bits, including those of earlier lines.
    if (EnumNumber(s, &number) && number != 0) {
        field = (int)(unsigned int)number;
        return;
    }
    if (strcmp(s, "0") == 0) {
        field = 0;
        return;
    }
    // The first name has no operator before it and therefore sets its bits.
    char op = '|';
    const char* p = s;
    while (*p) {
        const char* start = p;
        while (*p && !strchr("| +-", *p)) p++;
        const int len = (int)(p - start);
        if (len > 0) {
            char token[128];
            // Words are cut to 127 characters to fit the buffer with its end mark.
            const int n = len < (int)sizeof token - 1 ? len : (int)sizeof token - 1;
            memcpy(token, start, (size_t)n);
            token[n] = 0;
            const EnumReflect* row = FindEnumRow(table, token);
            if (!row) {
                OSReport("Reflect: %s: \"%s\": unknown word \"%s\" ignored\n", OwnerName(), key, token);
            } else {
                unsigned int bits = (unsigned int)field;
                // Bits 1 and 2 exclude each other for these two names: with 2 set, adding the
                // static one at value 1 first drops the 2 and leaves 1.
                if (QVString_CaseCompare(token, "GEFLAG_StaticCollision") == 0) {
                    if ((row->value & 1) && (bits & 2)) bits &= ~2u;
                } else if (QVString_CaseCompare(token, "GEFLAG_DynamicCollision") == 0) {
                    if ((row->value & 2) && (bits & 1)) bits &= ~1u;
                }
                // Space, | and + all set bits; only - clears them. "FP_ForcePush|FP_ForceBlast
                // -FP_ForcePush" goes from 0x2 to 0xA to 0x8.
                if (op == '-')
                    bits &= ~row->value;
                else
                    bits |= row->value;
                field = (int)bits;
            }
        }
        if (!*p) break;
        // Each separator replaces the one before, so only the character touching a name counts: "A
        // -B" clears B, while "A - B" sets it.
        op = *p++;
    }
}

}  // namespace

int ReflectEnum(QVIniLine* line, int& field, ReflectMethod method, int def, const char* key, const char*,
                const EnumReflect* table, int flags) {
    switch (method) {
        case RM_Init:
            // The default stays out until RM_LoadDone; stored now, its bits would mix with those
            // that accumulating lines add.
            field = REFLECT_ENUM_UNSET;
            return 0;
        case RM_LoadDone:
            // Reached with the marker still in place only if no line gave a usable value.
            if (field == REFLECT_ENUM_UNSET) field = def;
            if (Reflect_Dumping()) Reflect_DumpValue(key, Reflect_DumpEnumText(field, table, flags), field == def);
            return 0;
        case RM_Deinit:
            return 0;
        case RM_LoadLine:
            break;
    }
    if (!line || !key || !line->IsField(key)) return 0;
    long long number;
    // All values are checked before any is applied, so one number out of range leaves the field as
    // it was. The line still counts as taken.
    for (int i = 0; i < line->dataCount; i++) {
        const char* s = line->GetString(i);
        if (s && !EnumNumber(s, &number)) {
            ReportBadValue(key, s, "a whole number");
            return 1;
        }
    }
    // FP_Force and then FP_ForcePush on a second line give 3 with REFLECT_ACCUMULATE and 2
    // without. Values within one line combine either way.
    if (field == REFLECT_ENUM_UNSET || !(flags & REFLECT_ACCUMULATE)) field = 0;
    for (int i = 0; i < line->dataCount; i++)
        if (const char* s = line->GetString(i)) ParseEnumValue(field, s, key, table);
    return 1;
}

// ---------------------------------------------------------------------------
// Arrays

QVIniLine* Reflect_NextInSection(QVIniLine* first, QVIniLine* line) {
    QVIni* ini = line ? line->GetIni() : nullptr;
    if (!ini) return nullptr;
    QVIniLine* next = ini->GetNextLine(line);
    // `first` stays the reference for the whole walk; null means that the lines have run out or
    // the next one is in another section.
    return next && next->GetSectionName() == first->GetSectionName() ? next : nullptr;
}

QVIniLine* Reflect_FirstSubLine(QVIniLine* line) {
    QVIni* ini = line ? line->GetIni() : nullptr;
    return ini ? ini->GetSubLine(line) : nullptr;
}

// Unlike Reflect_NextInSection, this makes no section check of its own.
QVIniLine* Reflect_NextSubLine(QVIniLine* line) {
    QVIni* ini = line ? line->GetIni() : nullptr;
    return ini ? ini->GetNextLine(line) : nullptr;
}

void Reflect_CopyOwnedString(const char*& field, const char* s) {
    // Must come before the release: with an owned string, releasing would free the very text about
    // to be copied.
    if (field == s) return;
    ReleaseOwned(field);
    field = s ? DupOwned(s) : nullptr;
}

bool Reflect_ValueIs(QVIniLine* line, const char* name) {
    const char* v = line->dataCount > 0 ? line->GetString(0) : nullptr;
    return v && name && QVString_CaseCompare(v, name) == 0;
}

// `alt` is matched as a key only, `name` as a key or as the first value.
bool Reflect_LineIsFieldOrValue(QVIniLine* line, const char* name, const char* alt) {
    return line->IsField(name) || Reflect_ValueIs(line, name) || (alt && line->IsField(alt));
}

const char* Reflect_ListClassName(QVIniLine* line) {
    const char* f = line->GetFieldName();
    // A leading * is not part of the class name: "*Foo" gives "Foo". The result is never null, so
    // callers can compare it directly.
    if (f && *f == '*') f++;
    return f ? f : "";
}

const ClassCreatorReflect* Reflect_FindCreator(const ClassCreatorReflect* table, const char* name) {
    for (const ClassCreatorReflect* r = table; r && r->pName; r++)
        if (QVString_CaseCompare(r->pName, name) == 0) return r;
    return nullptr;
}

void Reflect_ReportUnknownClass(const char* key, const char* name) {
    OSReport("Reflect: %s: \"%s\": unknown class \"%s\" left out of the list\n", OwnerName(), key, name);
}

// Asks for at least one byte, so an empty array does not make a request of size zero.
void* Reflect_AllocArray(int bytes) { return QVH_ALLOC(bytes > 0 ? bytes : 1, __FILE__, __LINE__); }
void Reflect_FreeArray(void* p) { ReleaseBlock(p); }

template <class T>
int ReflectArray(QVIniLine* line, T*& array, int& count, ReflectMethod method, T def, const char* key,
                 const char* countName, int flags) {
    // The three callbacks tell the gathering which lines are entries, how to build an element from
    // its line, and how to run the other methods on an element.
    return Reflect_GatherArray(
        line, array, count, method, key, [&](QVIniLine* l) { return l->IsField(key); },
        [&](QVIniLine* l, T& e) {
            // The element needs a known value before the load, because loading an owned string
            // first releases what the field held. The load's result is not checked, so an element
            // with a bad number keeps the default.
            Reflect(nullptr, e, RM_Init, def, key, flags);
            Reflect(l, e, RM_LoadLine, def, key, flags);
            return true;
        },
        [&](T& e, ReflectMethod m) { Reflect(nullptr, e, m, def, key, flags); }, false, false);
}

template <class T>
int ReflectArrayEnum(QVIniLine* line, T*& array, int& count, ReflectMethod method, int def, const char* key,
                     const char* countName, const char* enumName, const EnumReflect* table, int flags) {
    return Reflect_GatherArray(
        line, array, count, method, key, [&](QVIniLine* l) { return l->IsField(key); },
        [&](QVIniLine* l, T& e) {
            ReflectEnum(nullptr, reinterpret_cast<int&>(e), RM_Init, def, key, enumName, table, flags);
            // Passes 0 for the flags, so each entry stands for its own line alone and takes no
            // bits from another.
            ReflectEnum(l, reinterpret_cast<int&>(e), RM_LoadLine, def, key, enumName, table, 0);
            return true;
        },
        [&](T& e, ReflectMethod m) {
            // RM_LoadDone arrives here and turns entries still unset into `def`.
            ReflectEnum(nullptr, reinterpret_cast<int&>(e), m, def, key, enumName, table, flags);
        },
        false, false);
}

// The template bodies live in this source file, so other files can link only the element types
// listed here; a new type needs its own line.
template int ReflectArray<const char*>(QVIniLine*, const char**&, int&, ReflectMethod, const char*, const char*,
                                       const char*, int);
template int ReflectArray<int>(QVIniLine*, int*&, int&, ReflectMethod, int, const char*, const char*, int);
template int ReflectArray<float>(QVIniLine*, float*&, int&, ReflectMethod, float, const char*, const char*, int);
template int ReflectArray<QVVector3>(QVIniLine*, QVVector3*&, int&, ReflectMethod, QVVector3, const char*,
                                     const char*, int);
// Enumeration lists are read through an int reference, so their element type must have the size of
// int.
template int ReflectArrayEnum<int>(QVIniLine*, int*&, int&, ReflectMethod, int, const char*, const char*,
                                   const char*, const EnumReflect*, int);
template int ReflectArrayEnum<unsigned int>(QVIniLine*, unsigned int*&, int&, ReflectMethod, int, const char*,
                                            const char*, const char*, const EnumReflect*, int);
