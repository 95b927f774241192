// qvtool save: frames a payload as a flash-memory save file ("Data%d") and
// looks inside such files.
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "IniCompiler.h"
#include "ToolCommands.h"
#include "game/GameUser/SaveGameData.h"
#include "qv/core/Crc.h"
#include "qv/ini/QVIni.h"
#include "qv/core/QVString.h"
#include "qv/memcard/QVMemoryCard.h"
#include "ToolUtil.h"
#include "qv/memcard/SaveFormat.h"

namespace {

// Caps both directions at 1048576 bytes: build refuses a payload that would not fit under it, and
// dump refuses a longer file. A file of exactly this size still passes dump.
const long kMaxFile = 1 << 20;

// ---- the payload by field ----------------------------------------------------
// The save data's fields by section and name, in the text ini form that
// `save dump` prints and `save build` reads. A list field holds one value
// per element (per level, per player-type, ...). The bytes themselves come
// from the game's own codec (SaveGameData_Encode / _Decode).

enum FieldKind { FK_Int, FK_Float, FK_Bool, FK_U8, FK_U32, FK_U64, FK_Name };

// Describes one field as raw memory: where element 0 lies, how far apart the elements are and how
// to read them. Nothing checks `kind` against the real type, so a wrong kind reads or writes the
// wrong number of bytes.
struct SaveField {
    const char* section;
    // Only the pointers to section and name are kept, so both strings must outlive the table; the
    // string literals used here do.
    const char* name;
    FieldKind kind;
    int count;
    // Points into the SaveGameData the table was made from, so an entry must not be used after
    // that object is deleted.
    void* first;
    int stride;  // bytes between elements
};

// The default stride suits a plain array of T. For one member of an array of structs, `first` is
// that member in element 0 and the caller passes the size of the struct instead.
template <class T>
SaveField Field(const char* section, const char* name, FieldKind kind, T* first, int count = 1,
                int stride = (int)sizeof(T)) {
    // The cast drops T, and from here on only `kind` tells what the pointer refers to.
    return SaveField{section, name, kind, count, (void*)first, stride};
}

// Builds the one table that both dump and build work from, so a field added here is printed and
// accepted at once. Fields of a section must stay next to each other, because DumpFields prints a
// heading whenever the section changes.
std::vector<SaveField> SaveFields(SaveGameData& d) {
    std::vector<SaveField> f;
    // The count stays 1 although this is a character array: the whole name is a single FK_Name
    // value.
    f.push_back(Field("Header", "levelName", FK_Name, d.header.levelName));
    f.push_back(Field("Header", "gameTime", FK_Float, &d.header.gameTime));
    f.push_back(Field("Header", "gameComplete", FK_Int, &d.header.gameComplete));
    f.push_back(Field("Header", "levelPlayerID", FK_Int, &d.levelPlayerID));
    static const char* const kPlayers[2] = {"Player0", "Player1"};
    // Both players get the same field names, so only the section name tells their values apart.
    for (int s = 0; s < 2; s++) {
        PlayerProgressData& p = d.playerProgressData[s];
        const char* sec = kPlayers[s];
        // The stride for per-level members: the value for level 3 lies 3 * ls bytes after the one
        // for level 0.
        const int ls = (int)sizeof(LevelDataSingle);
        f.push_back(Field(sec, "diedInLevel", FK_Int, &p.m_playerLevelData[0].diedInLevel, 40, ls));
        f.push_back(Field(sec, "goldMekkanKills", FK_Int, &p.m_playerLevelData[0].goldMekkanKills, 40, ls));
        f.push_back(Field(sec, "levelMedal", FK_Int, &p.m_playerLevelData[0].levelMedal, 40, ls));
        f.push_back(Field(sec, "fTimeInLevel", FK_Float, &p.m_playerLevelData[0].fTimeInLevel, 40, ls));
        // A field can step along one dimension only, so the 3 medals of 40 levels become three
        // fields of 40 values each rather than one of 120.
        for (int c = 0; c < 3; c++) {
            static const char* const kChallenge[3] = {"challengeMedal0", "challengeMedal1", "challengeMedal2"};
            f.push_back(Field(sec, kChallenge[c], FK_Int, &p.m_playerLevelData[0].challengeMedals[c], 40, ls));
        }
        // A plain array, so the default stride of one element is right and no struct size is
        // passed.
        f.push_back(Field(sec, "m_numPointsDATType", FK_Int, p.m_numPointsDATType, 12));
        f.push_back(Field(sec, "m_numDATKills", FK_Int, p.m_numDATKills, 12));
        f.push_back(Field(sec, "m_DATSessionPoints", FK_Int, &p.m_DATSessionPoints));
        f.push_back(Field(sec, "m_DATSessionKills", FK_Int, &p.m_DATSessionKills));
        f.push_back(Field(sec, "m_DATSessionType", FK_Int, &p.m_DATSessionType));
        f.push_back(Field(sec, "m_multiKillSessionCount", FK_Int, &p.m_multiKillSessionCount));
        f.push_back(Field(sec, "m_multiKillSessionType", FK_Int, &p.m_multiKillSessionType));
        // These lengths follow the game's own constants. If one changes, text written with the
        // former number of values is refused, since BuildFromFields wants the exact count.
        f.push_back(Field(sec, "m_maxDATKills", FK_Int, p.m_maxDATKills, FEATDAT_Max));
        f.push_back(Field(sec, "m_maxDATPoints", FK_Int, p.m_maxDATPoints, FEATDAT_Max));
        f.push_back(Field(sec, "m_DATTime", FK_Float, p.m_DATTime, FEATDAT_Max));
        f.push_back(Field(sec, "m_multiKillFeats", FK_Int, p.m_multiKillFeats, MULTIKILLFEAT_Max));
        f.push_back(Field(sec, "m_achievementFeats", FK_Int, p.m_achievementFeats, 12));
        f.push_back(Field(sec, "m_currentForcePoints", FK_Int, &p.m_currentForcePoints));
        f.push_back(Field(sec, "m_totalForcePoints", FK_Int, &p.m_totalForcePoints));
        f.push_back(Field(sec, "m_totalKills", FK_Int, &p.m_totalKills));
        f.push_back(Field(sec, "m_totalAchievementFeats", FK_Int, p.m_totalAchievementFeats, 12));
        f.push_back(Field(sec, "m_specialKillCount", FK_Int, p.m_specialKillCount, GAT_Max));
        f.push_back(Field(sec, "m_weaponFiredCount", FK_Int, p.m_weaponFiredCount, 5));
        f.push_back(Field(sec, "m_deathCount", FK_Int, &p.m_deathCount));
        f.push_back(Field(sec, "m_mekkansDestroyedAsVardan", FK_Int, &p.m_mekkansDestroyedAsVardan));
        f.push_back(Field(sec, "m_mekkansDestroyedAsVexan", FK_Int, &p.m_mekkansDestroyedAsVexan));
        f.push_back(Field(sec, "m_fallenOffEdges", FK_Int, &p.m_fallenOffEdges));
        f.push_back(Field(sec, "m_jumpCount", FK_Int, &p.m_jumpCount));
        f.push_back(Field(sec, "m_boostJumpCount", FK_Int, &p.m_boostJumpCount));
        f.push_back(Field(sec, "m_JumpedOnMekkans", FK_Int, &p.m_JumpedOnMekkans));
        f.push_back(Field(sec, "m_JumpedOnAlly", FK_Int, &p.m_JumpedOnAlly));
        f.push_back(Field(sec, "m_ActorActorJump", FK_Int, &p.m_ActorActorJump));
        f.push_back(Field(sec, "m_ChallengesStarted", FK_Int, &p.m_ChallengesStarted));
        f.push_back(Field(sec, "m_statTotalTime", FK_Float, &p.m_statTotalTime));
        f.push_back(Field(sec, "m_hoverDistance", FK_Float, &p.m_hoverDistance));
        f.push_back(Field(sec, "m_walkDistance", FK_Float, &p.m_walkDistance));
        // The six power-ups are split into two parallel lists; value i of powerUpType and value i
        // of powerUpTimer belong to the same PowerUp.
        f.push_back(Field(sec, "powerUpType", FK_Int, &p.m_powerUpList[0].eType, 6, (int)sizeof(PowerUp)));
        f.push_back(Field(sec, "powerUpTimer", FK_Float, &p.m_powerUpList[0].fTimer, 6, (int)sizeof(PowerUp)));
    }
    PlayerCollectiveData& c = d.playerCollectiveData;
    // The stride is written out as 8 for the level and artefact lists, so the elements of both
    // arrays have to stay 8 bytes long. Another size would make each value after the first land in
    // the wrong place.
    f.push_back(Field("Collective", "levelUnlocked", FK_Int, &c.m_completedLevelData[0].unlocked, 40, 8));
    f.push_back(Field("Collective", "levelOtherPlayer", FK_Int, &c.m_completedLevelData[0].otherPlayer, 40, 8));
    // Unsigned, unlike its neighbour: an ID above 2147483647 prints without a minus sign and is
    // accepted again when read, which FK_Int would refuse.
    f.push_back(Field("Collective", "artefactID", FK_U32, &c.m_artefacts[0].eArtefactID, 50, 8));
    f.push_back(Field("Collective", "artefactUnlockable", FK_Int, &c.m_artefacts[0].eUnlockableID, 50, 8));
    f.push_back(Field("Collective", "m_unlockables", FK_Int, c.m_unlockables, 50));
    const int us = (int)sizeof(UnlockableSet);
    f.push_back(Field("Collective", "setComplete", FK_Int, &c.m_unlockableSets[0].iSetComplete, 5, us));
    f.push_back(Field("Collective", "setNumCollected", FK_Int, &c.m_unlockableSets[0].iNumCollected, 5, us));
    // Split in the same way as the challenge medals: one field per slot, each with one value for
    // each of the five sets.
    for (int i = 0; i < 3; i++) {
        static const char* const kCollected[3] = {"setCollected0", "setCollected1", "setCollected2"};
        f.push_back(Field("Collective", kCollected[i], FK_Int, &c.m_unlockableSets[0].iCollected[i], 5, us));
    }
    f.push_back(Field("Collective", "m_numCollectedArtefacts", FK_Int, &c.m_numCollectedArtefacts));
    f.push_back(Field("Collective", "m_numCollectedUnlockables", FK_Int, &c.m_numCollectedUnlockables));
    f.push_back(Field("Collective", "m_numCollectedUnlockableSets", FK_Int, &c.m_numCollectedUnlockableSets));
    PlayerSettingsData& st = d.settings;
    f.push_back(Field("Settings", "fMusicVolume", FK_Float, &st.fMusicVolume));
    f.push_back(Field("Settings", "fSFXVolume", FK_Float, &st.fSFXVolume));
    f.push_back(Field("Settings", "fDialogVolume", FK_Float, &st.fDialogVolume));
    f.push_back(Field("Settings", "fScreenBright", FK_Float, &st.fScreenBright));
    f.push_back(Field("Settings", "fContrast", FK_Float, &st.fContrast));
    f.push_back(Field("Settings", "bSubtitles", FK_Bool, &st.bSubtitles));
    f.push_back(Field("Settings", "bProgressiveScan", FK_Bool, &st.bProgressiveScan));
    f.push_back(Field("Settings", "bWideScreen", FK_Bool, &st.bWideScreen));
    f.push_back(Field("Settings", "bRumble", FK_Bool, &st.bRumble));
    f.push_back(Field("Settings", "bAutoSave", FK_Bool, &st.bAutoSave));
    f.push_back(Field("Settings", "bWiiBlaster", FK_Bool, st.bWiiBlaster, 2));
    // Needs the 64-bit kind; as FK_U32 the upper half would be missing from a dump and left
    // unchanged by a build.
    f.push_back(Field("Bought", "costumesBought", FK_U64, &d.boughtData.costumesBought));
    f.push_back(Field("Bought", "combatBought", FK_U32, &d.boughtData.combatBought));
    f.push_back(Field("Bought", "cheatsBought", FK_U32, &d.boughtData.cheatsBought));
    f.push_back(Field("Bought", "mekkansBought", FK_U8, &d.boughtData.mekkansBought));
    f.push_back(Field("Bought", "dancesBought", FK_U8, &d.boughtData.dancesBought));
    return f;
}

// Steps in bytes, hence the char pointer. The index is not checked here; the callers loop from 0
// to count - 1.
void* Element(const SaveField& f, int i) { return (char*)f.first + (size_t)i * (size_t)f.stride; }

// Turns one element into the text that ParseValue reads back, so a change of form for a kind has
// to be made in both.
std::string FormatValue(const SaveField& f, int i) {
    char buf[64];
    void* p = Element(f, i);
    switch (f.kind) {
    case FK_Int:
        snprintf(buf, sizeof buf, "%d", *(int*)p);
        break;
    case FK_Float:
        // Nine significant digits are enough for any finite float to come back as exactly the same
        // value when the text is parsed.
        snprintf(buf, sizeof buf, "%.9g", *(float*)p);
        break;
    case FK_Bool:
        snprintf(buf, sizeof buf, "%d", *(bool*)p ? 1 : 0);
        break;
    case FK_U8:
        snprintf(buf, sizeof buf, "%u", (unsigned)*(unsigned char*)p);
        break;
    case FK_U32:
        snprintf(buf, sizeof buf, "%u", *(unsigned*)p);
        break;
    case FK_U64:
        snprintf(buf, sizeof buf, "%llu", (unsigned long long)*(uint64_t*)p);
        break;
    case FK_Name: {
        std::string s = "\"";
        // Stops at the size limit as well as at a zero, since a name that fills all
        // SGD_HDR_LEVELNAME_SIZE characters has no terminator within them.
        for (int k = 0; k < SGD_HDR_LEVELNAME_SIZE && ((char*)p)[k]; k++) {
            const char ch = ((char*)p)[k];
            // Quotes and backslashes get a backslash in front, so a name holding a"b is printed as
            // "a\"b" and the quote inside does not look like the closing one.
            if (ch == '"' || ch == '\\') s += '\\';
            s += ch;
        }
        // Returned directly, because `buf` is filled only for the number kinds.
        return s + "\"";
    }
    }
    return buf;
}

// Reads one value; false when the text is not a whole value of the field's kind and range.
bool ParseValue(const SaveField& f, int i, const char* text) {
    // Memory is written only after the text has passed its checks, so a refused value leaves the
    // element as it was.
    void* p = Element(f, i);
    char* end = nullptr;
    if (f.kind == FK_Name) {
        if (strlen(text) > (size_t)SGD_HDR_LEVELNAME_SIZE) return false;
        // Clears the field first, or a short name would be followed by the tail of the longer one
        // it replaces.
        memset(p, 0, sizeof(SaveGameDataHeader::levelName));
        memcpy(p, text, strlen(text));
        return true;
    }
    if (f.kind == FK_Float) {
        const float v = strtof(text, &end);
        // Two cases fail here: no number at all (`end` did not move) and text left over after the
        // number, as in 1.5x.
        if (end == text || *end) return false;
        *(float*)p = v;
        return true;
    }
    // strtoll and strtoull set errno on overflow but do not reset it on success, so a stale value
    // would make a good number look bad.
    errno = 0;
    const bool isSigned = f.kind == FK_Int;
    // Base 0 lets the text choose the base: 0x10 is read as 16 and 010 as octal 8, so leading
    // zeros change the value.
    const long long sv = isSigned ? strtoll(text, &end, 0) : 0;
    const unsigned long long uv = isSigned ? 0 : strtoull(text, &end, 0);
    // strtoull accepts -1 and wraps it to the largest 64-bit value, so a minus sign in front is
    // refused for the unsigned kinds.
    if (end == text || *end || errno || (!isSigned && text[0] == '-')) return false;
    switch (f.kind) {
    case FK_Int:
        // The number was parsed as long long, so 2147483648 arrives intact and is refused here
        // instead of turning negative in the cast.
        if (sv < INT32_MIN || sv > INT32_MAX) return false;
        *(int*)p = (int)sv;
        return true;
    case FK_Bool:
        if (uv > 1) return false;
        *(bool*)p = uv != 0;
        return true;
    case FK_U8:
        if (uv > 0xFF) return false;
        *(unsigned char*)p = (unsigned char)uv;
        return true;
    case FK_U32:
        if (uv > 0xFFFFFFFFull) return false;
        *(unsigned*)p = (unsigned)uv;
        return true;
    // Only FK_U64 gets here, as names and floats returned earlier. It needs no range test of its
    // own: the errno check has already caught overflow.
    default:
        *(uint64_t*)p = uv;
        return true;
    }
}

// Prints one line per field with its values separated by spaces, in table order. A field with
// three elements 0, 2 and 1 gives `name = 0 2 1`.
std::string DumpFields(SaveGameData& d) {
    std::string out;
    const char* section = "";
    for (const SaveField& f : SaveFields(d)) {
        // A new heading is due when the section differs from that of the previous field; the blank
        // line before it is left out at the very start.
        if (strcmp(section, f.section) != 0) {
            section = f.section;
            out += std::string(out.empty() ? "" : "\n") + "[" + section + "]\n";
        }
        out += std::string(f.name) + " =";
        for (int i = 0; i < f.count; i++) out.append(" ").append(FormatValue(f, i));
        out += "\n";
    }
    return out;
}

// Builds the payload from the text form: defaults, then the named fields.
bool BuildFromFields(const std::string& in, std::vector<uint8_t>* payload) {
    std::string text, error;
    std::vector<uint8_t> image;
    // The compile step runs only if the read succeeded, and both report through the same `error`,
    // so one message covers either failure.
    if (!Tool_ReadTextFile(in, &text, &error) || !Ini_Compile(text, in, &image, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return false;
    }
    void* block = malloc(image.size());
    memcpy(block, image.data(), image.size());
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.InitFromImage(in.c_str(), block, (int)image.size(), 0, nullptr) != 1) {
        fprintf(stderr, "qvtool save: %s: cannot be read as ini\n", in.c_str());
        return false;
    }
    SaveGameData* d = new SaveGameData;
    // The entries point into *d, so ParseValue stores straight into the object that is encoded
    // below. `d` must live until that is done.
    std::vector<SaveField> fields = SaveFields(*d);
    bool ok = true;
    const char* section = nullptr;
    // Each line either switches the current section or sets a field. The first error ends the
    // loop, so one run reports one problem; a field named twice keeps the values of the later
    // line.
    for (QVIniLine* l = ini.GetFirstLine(); l && ok; l = ini.GetNextLine(l)) {
        if (const char* s = l->GetSectionName()) {
            section = s;
            continue;
        }
        const char* name = l->GetFieldName();
        const SaveField* f = nullptr;
        // Names match without regard to case. A line ahead of the first section finds nothing,
        // because `section` is still null, and is reported as an unknown field.
        for (const SaveField& c : fields)
            if (section && name && QVString_CaseCompare(c.section, section) == 0 && QVString_CaseCompare(c.name, name) == 0)
                f = &c;
        if (!f) {
            fprintf(stderr, "qvtool save: %s: [%s] %s: no such field\n", in.c_str(), section ? section : "",
                    name ? name : "");
            ok = false;
            break;
        }
        // The count must match exactly, so a list cannot be given in part: levelMedal needs all 40
        // values. This also keeps the index below within the field.
        if (l->dataCount != f->count) {
            fprintf(stderr, "qvtool save: %s: [%s] %s: %d values, the field has %d\n", in.c_str(), section, name,
                    (int)l->dataCount, f->count);
            ok = false;
            break;
        }
        for (int i = 0; i < f->count && ok; i++) {
            const char* v = l->GetString(i);
            // The message counts values from 1, so a bad first value is reported as value 1.
            if (!v || !ParseValue(*f, i, v)) {
                fprintf(stderr, "qvtool save: %s: [%s] %s: bad value %d \"%s\"\n", in.c_str(), section, name, i + 1,
                        v ? v : "");
                ok = false;
            }
        }
    }
    // Closed only here, after the loop has finished walking its lines and printing their names.
    ini.Deinit();
    if (ok) {
        // Encoding starts from a zeroed buffer of the full size, and only when every line was
        // accepted.
        payload->assign(SGD_SIZE, 0);
        SaveGameData_Encode(*d, payload->data());
        // The game's own check: counts, enumerations and bools in range.
        SaveGameData check;
        char why[160];
        // ParseValue tests only whether a number fits its type, so the finished payload is decoded
        // once more into a throwaway object. `why` receives the reason for a refusal.
        if (!SaveGameData_Decode(payload->data(), &check, why, (int)sizeof why)) {
            fprintf(stderr, "qvtool save: %s: %s\n", in.c_str(), why);
            ok = false;
        }
    }
    delete d;
    return ok;
}

// Ignores case, so SAVE.INI counts as an ini file. The length test comes first, as a name shorter
// than the tail would put the start of the comparison before the string.
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    return s.size() >= n && QVString_CaseCompare(s.c_str() + s.size() - n, tail) == 0;
}

// The name of the input picks the route: .ini text is built field by field, while anything else is
// taken as payload bytes as they are, without a check of their content.
int BuildMain(const char* out, const char* in) {
    std::vector<uint8_t> payload;
    std::string error;
    if (EndsWith(in, ".ini")) {
        if (!BuildFromFields(in, &payload)) return 1;
    } else if (!Tool_ReadFile(in, &payload, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return 1;
    }
    // Leaves room below kMaxFile for the header and one alignment step of padding. It also keeps
    // the size small enough for the casts to int that follow.
    if ((long)payload.size() > kMaxFile - QVMC_HEADER_SIZE - QVMC_FILE_ALIGN) {
        fprintf(stderr, "qvtool save: %s is larger than any save file\n", in);
        return 1;
    }
    std::vector<uint8_t> file((size_t)QVMemoryCard_PaddedLength((int)payload.size()));
    SaveFormat_Frame(file.data(), (int)file.size(), payload.data(), (int)payload.size());
    if (!Tool_WriteFileAtomic(out, file, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// The arguments start with the subcommand in argv[0]. Returns 2 for wrong usage and 1 for a
// failure or a damaged file; 0 means success, which for dump includes a blank file.
int SaveMain(int argc, char** argv) {
    // The command line names the input before the output, while BuildMain takes the output first,
    // hence the swapped indexes.
    if (argc == 3 && strcmp(argv[0], "build") == 0) return BuildMain(argv[2], argv[1]);
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool save build IN.ini|PAYLOAD OUT | dump FILE\n");
        return 2;
    }
    const char* path = argv[1];
    std::string error;
    std::vector<uint8_t> probe;
    // On Linux fopen can open a directory and only the reads fail, which would look like a file
    // too short for a header. Tool_ReadFile is called here for its error message.
    if (std::filesystem::is_directory(path) && !Tool_ReadFile(path, &probe, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return 1;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "qvtool save: %s: cannot open: %s\n", path, strerror(errno));
        return 1;
    }
    std::vector<unsigned char> data;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && (long)data.size() <= kMaxFile) data.insert(data.end(), buf, buf + n);
    fclose(f);
    // The loop stops soon after passing the limit, so at most kMaxFile + 4096 bytes are held in
    // memory however long the file is.
    if ((long)data.size() > kMaxFile) {
        fprintf(stderr, "qvtool save: %s is larger than any save file\n", path);
        return 1;
    }
    printf("file:          %s\nlength:        %zu bytes\n", path, data.size());
    // Must come before the header words are read, because those reads do not check the length of
    // the data.
    if (data.size() < QVMC_HEADER_SIZE) {
        printf("status:        too short for a header\n");
        return 1;
    }
    int size = (int)SaveGet32(&data[0], QVMC_HEADER_PAYLOAD_SIZE);
    int headerLength = (int)SaveGet32(&data[0], QVMC_HEADER_LENGTH);
    unsigned stored = SaveGet32(&data[0], QVMC_HEADER_CRC);
    printf("size:          %d\nheader length: %d\nstored crc:    0x%08x\n", size, headerLength, stored);
    // All three words zero means no save has been framed here. This returns success before the CRC
    // test, which such a header is not held to.
    if (size == 0 && headerLength == 0 && stored == 0) {
        printf("status:        blank\n");
        return 0;
    }
    // The stored CRC is part of the file, so its word is set to zero before the sum is taken. That
    // is done in a copy, and the sum covers the whole file, padding included.
    std::vector<unsigned char> copy = data;
    SavePut32(&copy[0], QVMC_HEADER_CRC, 0);
    unsigned crc = Crc_Calculate(copy.data(), (int)copy.size());
    printf("computed crc:  0x%08x (%s)\n", crc, crc == stored ? "ok" : "MISMATCH");
    // Both lengths come from the file, so the payload must be shown to lie inside it before it is
    // used. With size 100, header length 32 and a 128-byte file, 132 > 128 gives a bad frame.
    bool frameOk = size >= 0 && headerLength >= 0 && (long)size + headerLength <= (long)data.size();
    // A damaged size word may be near the top of the signed range: pad only
    // sizes that fit the file (which is at most kMaxFile long).
    if (size >= 0 && (size_t)size <= data.size()) {
        int padded = QVMemoryCard_PaddedLength(size);
        // A difference here is only printed; the exit code depends on the frame and the CRC.
        printf("padded length: %d (%s)\n", padded, (size_t)padded == data.size() ? "matches" : "differs");
    } else {
        printf("padded length: none (size word out of range for %s)\n", path);
    }
    if (!frameOk) {
        printf("status:        bad frame\n");
        return 1;
    }
    printf("payload:       %d bytes at offset %d\n", size, headerLength);
    printf("status:        %s\n", crc == stored ? "ok" : "corrupt");
    // The length is the first hint that this is the game's own data, and the decoder then decides.
    // Fields are shown even when the CRC is wrong, and a refusal by the decoder does not change
    // the exit code.
    if (size == SGD_SIZE) {
        SaveGameData* d = new SaveGameData;
        char why[160];
        if (SaveGameData_Decode(&data[(size_t)headerLength], d, why, (int)sizeof why))
            printf("\n%s", DumpFields(*d).c_str());
        else
            printf("fields:        not the game's save data (%s)\n", why);
        delete d;
    }
    return crc == stored ? 0 : 1;
}

// A static object, so it is constructed without a call from this code; SaveMain is its handler.
// The help text lists the sections by hand and has to follow the names in SaveFields.
QVToolCommand sSaveCommand("save", "build IN.ini|PAYLOAD OUT | dump FILE", SaveMain,
                          "  IN.ini: the game's save data by field, in the form `save dump` prints: sections\n"
                          "          [Header] [Player0] [Player1] [Collective] [Settings] [Bought], one line per\n"
                          "          field with one value per element; fields left out keep a new game's values.\n"
                          "          Counts, enumerations and bools out of range are refused, naming the field.\n"
                          "  PAYLOAD: any other file of at most 1 MiB less the save header.\n"
                          "  OUT: the payload framed as a save file (header, CRC, padding) as the game writes it.\n"
                          "  dump FILE: a save file's header fields, whether its size and CRC check out, and the\n"
                          "          game's save data by field when the payload is one.\n");

}  // namespace
