/*
 * Converts animation scripts between their ini form and the big-endian binary image, in both
 * directions by way of a QVAnimScriptTemplate. Building compiles text if needed, parses the ini
 * into a template, and lets Write lay that out as one block whose references are offsets from the
 * start of the image. Dumping has the binary reader make a template again and prints it as script
 * lines. Whichever function obtains a template frees it after its last use.
 */
#include "BbiTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniCompiler.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/ini/QVIni.h"
#include "qv/render/AnimScriptFormat.h"
#include "qv/render/QVAnimScript.h"

namespace {

// The string block: each distinct string (case ignored) once.
struct Strings {
    // Strings lie end to end, each with its terminator. Offsets are handed out instead of pointers
    // because the vector may move as it grows.
    std::vector<uint8_t> block;
    // Scans string by string for a match and appends when there is none. After "Walk" at 0 and
    // "Run" at 5, adding "WALK" returns 0, so the spelling stored first is the one kept. A null
    // also returns 0, which cannot be told from the first string, so callers filter nulls out
    // beforehand.
    uint32_t Add(const char* s) {
        if (!s) return 0;
        size_t len = strlen(s);
        for (size_t at = 0; at < block.size();) {
            size_t l = strlen((const char*)&block[at]);
            if (l == len && Tool_CompareNoCase((const char*)&block[at], s) == 0) return (uint32_t)at;
            at += l + 1;
        }
        uint32_t at = (uint32_t)block.size();
        block.insert(block.end(), s, s + len + 1);
        return at;
    }
};

// Lays the template out as the text form builds it: template, data, anims,
// then each kind's events for all anims, then the string block.
bool Write(const QVAnimScriptTemplate* t, const std::string& name, std::vector<uint8_t>* out, std::string* error) {
    const QVAnimScriptData* d = t->pAnimScriptData;
    // The anim count is stored in a 16-bit field.
    if (d->nmbrOfAnims > 65535) {
        *error = "more than 65535 anims";
        return false;
    }
    // First pass: total the events of each kind over all anims, because the start of each list
    // depends on the full size of those before it. Slots 0 to 2 are kinds 0 to 2, and slot 3 is
    // kind 6.
    size_t events[4] = {};
    for (int i = 0; i < d->nmbrOfAnims; i++)
        for (int l = 0; l < 4; l++) events[l] += d->pAnims[i].GetNumberOfEvents(l == 0 ? 0 : l == 1 ? 1 : l == 2 ? 2 : 6);
    size_t listAt[4];
    size_t at = BBI_ANIMS + (size_t)d->nmbrOfAnims * BBI_ANIM_SIZE;
    for (int l = 0; l < 4; l++) {
        listAt[l] = at;
        at += events[l] * BBI_EVENT_SIZE;
    }
    const size_t stringsAt = at;
    std::vector<uint8_t>& img = *out;
    // Zero-filled, so a field that is never written, such as the offset of a null name, reads as
    // 0.
    img.assign(stringsAt, 0);
    Strings strings;
    // Pairs a field's offset with the string it should refer to. The pointers belong to the
    // template, which must stay alive until they are resolved below. The order of entries decides
    // the order of strings in the block.
    std::vector<std::pair<size_t, const char*>> names;  // fields filled once the block is laid out
    auto name32 = [&](size_t field, const char* s) {
        if (s) names.push_back({field, s});
    };
    // Copies at most one byte less than the field, so the zero fill always leaves a terminator and
    // a long name is cut.
    memcpy(&img[BBI_T_NAME], name.c_str(), std::min(name.size(), (size_t)BBI_T_NAME_SIZE - 1));
    WriteBE32(&img[BBI_T_SECTIONID], 0xFFFFFFFFu);
    WriteBE32(&img[BBI_T_REFCOUNT], 1);
    WriteBE32(&img[BBI_T_DATA], BBI_DATA);
    name32(BBI_D_MESHNAME, d->pMeshName);
    name32(BBI_D_ANIMNAME, d->pAnimName);
    WriteBE16(&img[BBI_D_NANIMS], (uint16_t)d->nmbrOfAnims);
    // One write cursor per list, carried across anims. If the first anim has 2 events of kind 0
    // and the second has 3, the second anim's list starts 2 records after listAt[0].
    size_t next[4] = {listAt[0], listAt[1], listAt[2], listAt[3]};
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        const QVAnim& a = d->pAnims[i];
        size_t ra = BBI_ANIMS + (size_t)i * BBI_ANIM_SIZE;
        name32(ra + BBI_A_NAME, a.pName);
        WriteBE16(&img[ra + BBI_A_TOTALFRAMES], (uint16_t)a.totalFrames);
        WriteBE16(&img[ra + BBI_A_RESERVED1], (uint16_t)a.reserved1);
        img[ra + BBI_A_CYCLETYPE] = a.cycleType;
        img[ra + BBI_A_LVEMODE] = a.lveMode;
        WriteBE16(&img[ra + BBI_A_FROM], (uint16_t)a.from);
        WriteBE16(&img[ra + BBI_A_TO], (uint16_t)a.to);
        for (int l = 0; l < 4; l++) {
            int kind = l == 3 ? 6 : l;
            int n = a.GetNumberOfEvents(kind);
            const QVAnimScriptedEvent* e = a.GetFirstEvent(kind);
            // Stores the count and the offset of this anim's first event, taken before the loop
            // below moves the cursor. With no events the offset is 0, not the position where the
            // next anim's events will go.
            WriteBE16(&img[ra + kBbiEventLists[l][0]], (uint16_t)n);
            WriteBE32(&img[ra + kBbiEventLists[l][1]], n ? (uint32_t)next[l] : 0);
            for (int k = 0; k < n; k++, next[l] += BBI_EVENT_SIZE) {
                size_t re = next[l];
                name32(re + BBI_E_NAME, e[k].pName);
                WriteBE16(&img[re + BBI_E_TYPE], (uint16_t)e[k].eventType);
                WriteBE16(&img[re + BBI_E_FRAME], (uint16_t)e[k].frameNo);
                // Alias events carry two more names where the other kinds carry an index and an
                // end frame, so each kind writes just its own fields.
                if (l == 3) {
                    name32(re + BBI_E_MATERIAL, e[k].pMaterial);
                    name32(re + BBI_E_ALIASMATERIAL, e[k].pAliasMaterial);
                } else {
                    WriteBE32(&img[re + BBI_E_INDEX], (uint32_t)e[k].index);
                    WriteBE32(&img[re + BBI_E_TO], (uint32_t)e[k].to);
                }
            }
        }
    }
    // Turns the noted strings into offsets from the start of the image: with the block at 1000, a
    // string at 5 inside it is stored as 1005. Names that differ only in case share one offset.
    for (auto& [field, s] : names) WriteBE32(&img[field], (uint32_t)(stringsAt + strings.Add(s)));
    strings.block.push_back(0);  // the closing empty string
    img.insert(img.end(), strings.block.begin(), strings.block.end());
    // The size counts from BBI_DATA to the end, so it has to be written after the string block is
    // appended.
    WriteBE32(&img[BBI_T_TEMPLATESIZE], (uint32_t)(img.size() - BBI_DATA));
    return true;
}

// Strips directories and cuts at the first dot, not the last: "scripts/guard.v2.bad" gives
// "guard".
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string s = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = s.find('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

}  // namespace

// Takes a compiled ini. The name serves as the ini's name, the parser's source name, the prefix of
// error messages and the name field of the image.
bool Bbi_Build(const std::vector<uint8_t>& bad, const std::string& name, std::vector<uint8_t>* bbi, std::string* error) {
    // InitFromImage takes a non-const buffer, so it gets a copy and the caller's bytes stay as
    // they are. The extra byte keeps the request above zero for an empty input.
    void* copy = malloc(bad.size() + 1);
    if (!copy) {
        *error = "out of memory";
        return false;
    }
    memcpy(copy, bad.data(), bad.size());
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (!ini.InitFromImage(name.c_str(), copy, (int)bad.size(), 0, nullptr)) {
        *error = name + ": not a compiled ini file";
        return false;
    }
    // The ini is closed before the template is used, so the template must not point into the ini's
    // memory.
    QVAnimScriptTemplate* t = ParseBadFile(&ini, name.c_str(), nullptr);
    ini.Deinit();
    if (!t) {
        *error = name + ": the script cannot be parsed";
        return false;
    }
    // The result is held back so that the template is freed whether or not the layout succeeded.
    bool ok = Write(t, name, bbi, error);
    QVAnimScript_FreeTemplate(t);
    return ok;
}

bool Bbi_BuildFromText(const std::string& text, const std::string& name, std::vector<uint8_t>* bbi, std::string* error) {
    std::vector<uint8_t> bad;
    return Ini_Compile(text, name, &bad, error) && Bbi_Build(bad, name, bbi, error);
}

// Leaves *text untouched on failure. When the reader gives no reason, a general message takes its
// place.
bool Bbi_Dump(const std::vector<uint8_t>& bbi, std::string* text, std::string* error) {
    const char* why = nullptr;
    QVAnimScriptTemplate* t = QVAnimScript_ReadBinaryImage(bbi.data(), (int)bbi.size(), &why);
    if (!t) {
        *error = why ? why : "cannot be read";
        return false;
    }
    std::string out;
    // Each put call formats through this one buffer, so a piece longer than 511 characters is cut.
    char buf[512];
    auto put = [&](const char* fmt, auto... args) {
        snprintf(buf, sizeof buf, fmt, args...);
        out += buf;
    };
    const QVAnimScriptData* d = t->pAnimScriptData;
    auto s = [](const char* p) { return p ? p : ""; };
    if (d->pMeshName) put("mesh = \"%s\"\n", d->pMeshName);
    if (d->pAnimName) put("skeleton = \"%s\"\n", d->pAnimName);
    // Indexed by eventType. The sub-object loop below looks up just 2 to 5.
    static const char* const kKinds[] = {nullptr, "QVSound", "QVSubObjectEnable", "QVSubObjectDisable",
                                         "QVSubObjectEnableAll", "QVSubObjectDisableAll", "QVAliasMaterial"};
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        const QVAnim& a = d->pAnims[i];
        put("anim = \"%s\"\n", s(a.pName));
        put("// totalFrames %d, lveMode %d\n", a.totalFrames, a.lveMode);
        put("%d-%d\n", a.from, a.to);
        // Type 1 is "loop" and 2 is "rebound". Every other value is listed as "stop", so an
        // unusual number does not show in the text.
        put("cycle = %s\n", a.cycleType == 1 ? "loop" : a.cycleType == 2 ? "rebound" : "stop");
        for (int k = 0; k < a.noOfCodeEvents; k++) {
            const QVAnimScriptedEvent& e = a.pCodeEvents[k];
            put("event = \"%s\", %d-%d\n", s(e.pName), e.frameNo, e.to);
        }
        for (int k = 0; k < a.noOfSoundEvents; k++) {
            const QVAnimScriptedEvent& e = a.pSoundEvents[k];
            put("soundevent = \"%s\", %d-%d\n", s(e.pName), e.frameNo, e.to);
        }
        for (int k = 0; k < a.noOfSubObjectEvents; k++) {
            const QVAnimScriptedEvent& e = a.pSubObjectEvents[k];
            // The range test guards the table lookup. A type outside 2 to 5 is listed with its
            // number, as in "other9", so it stays visible.
            if (e.eventType >= 2 && e.eventType <= 5)
                put("event = %s, %d, \"%s\"\n", kKinds[e.eventType], e.frameNo, s(e.pName));
            else
                put("subobjectevent = other%d, \"%s\", %d\n", e.eventType, s(e.pName), e.frameNo);
        }
        for (int k = 0; k < a.noOfAliasMaterialEvents; k++) {
            const QVAnimScriptedEvent& e = a.pAliasMaterialEvents[k];
            put("event = QVAliasMaterial, %d, \"%s\", \"%s\" // material \"%s\"\n", e.frameNo, s(e.pName),
                s(e.pAliasMaterial), s(e.pMaterial));
        }
    }
    QVAnimScript_FreeTemplate(t);
    *text = out;
    return true;
}

namespace {

// Returns 0 on success, 1 when reading, converting or writing fails, and 2 for wrong usage.
int BbiToolMain(int argc, char** argv) {
    std::string error;
    if (argc == 3 && strcmp(argv[0], "build") == 0) {
        std::vector<uint8_t> in, out;
        bool ok = Tool_ReadFile(argv[1], &in, &error);
        if (ok) {
            // A compiled ini (it starts "QVBNI") is taken as it is; anything
            // else is its text form.
            bool isCompiled = in.size() >= 5 && memcmp(in.data(), "QVBNI", 5) == 0;
            std::string text(in.begin(), in.end());
            ok = isCompiled ? Bbi_Build(in, BaseName(argv[1]), &out, &error)
                            : Bbi_BuildFromText(text, BaseName(argv[1]), &out, &error);
        }
        // The output is written only if the build succeeded, so a bad script leaves an existing
        // output file alone.
        if (!ok || !Tool_WriteFileAtomic(argv[2], out, &error)) {
            fprintf(stderr, "qvtool bbi: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> in;
        std::string text;
        // Reading and dumping share one error path, which names the input file. The listing is
        // printed after the whole image has been converted.
        if (!Tool_ReadFile(argv[1], &in, &error) || !Bbi_Dump(in, &text, &error)) {
            fprintf(stderr, "qvtool bbi: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        return 0;
    }
    fprintf(stderr, "usage: qvtool bbi build IN.bad OUT.bbi | dump IN.bbi\n");
    return 2;
}

QVToolCommand sBbiCommand("bbi", "build IN.bad OUT.bbi (IN compiled or as text) | dump IN.bbi", BbiToolMain,
                          "  IN.bad: a brain description as text ini or compiled (.bni, starting \"QVBNI\").\n"
                          "  OUT.bbi: the compiled brain. dump IN.bbi: its records as the game reads them.\n");

}  // namespace
