/*
 * Turns a text list of material IDs into the fixed-size records of the material-ID table, and such
 * a table back into text. Building reads the text line by line, checks each line and appends one
 * record for it; the command writes the output file only after the whole list has passed. Dumping
 * first has the table checked as a whole, then prints one line per record. Both directions return
 * false with a message in an error string, which the command prints before it exits with 1, while
 * wrong arguments exit with 2.
 */
#include "MatIdTool.h"

#include <cstring>
#include <sstream>
#include <strings.h>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/render/MatIdFormat.h"

// On false, *out may already hold the records of the lines before the bad one, so use it only
// after true. A text with nothing but blank or comment lines also fails, because no name was
// collected.
bool MatId_Build(const std::string& text, const std::string& source, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    std::vector<std::string> names;
    std::istringstream in(text);
    std::string raw;
    for (int n = 1; std::getline(in, raw); n++) {
        const std::vector<std::string> w = Tool_LineWords(raw);
        if (w.empty()) continue;
        const std::string at = source + ":" + std::to_string(n) + ": ";
        int bit = 0;
        if (w.size() != 2) return *error = at + "a line is a name and a bit", false;
        if (w[0].size() >= MATID_NAME_SIZE) return *error = at + "name longer than 63 characters", false;
        if (strcasecmp(w[0].c_str(), "NONE") == 0) return *error = at + "\"NONE\" always means no material", false;
        for (const std::string& seen : names)
            if (strcasecmp(seen.c_str(), w[0].c_str()) == 0)
                return *error = at + "\"" + w[0] + "\" given twice", false;
        if (!Tool_ParseInt(w[1].c_str(), 0, MATID_MASK_BITS - 1, &bit)) return *error = at + "bit not 0..31", false;
        names.push_back(w[0]);
        // The record starts as zeros and the name is shorter than its field, so a zero byte always
        // follows it. MatId_Dump relies on that when it reads the name as a C string.
        uint8_t record[MATID_RECORD_SIZE] = {};
        memcpy(record, w[0].data(), w[0].size());
        record[MATID_BIT_OFFSET] = (uint8_t)bit;
        out->insert(out->end(), record, record + MATID_RECORD_SIZE);
    }
    if (names.empty()) return *error = source + ": no material ID", false;
    return true;
}

bool MatId_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error) {
    const char* why = nullptr;
    if (!MatId_CheckTable(file.data(), file.size(), &why)) return *error = source + ": " + why, false;
    text->clear();
    for (size_t r = 0; r < file.size(); r += MATID_RECORD_SIZE) {
        const char* name = (const char*)&file[r];
        *text += std::string(name) + " " + std::to_string(file[r + MATID_BIT_OFFSET]) + "\n";
    }
    return true;
}

namespace {

const char kUsage[] = "build IN.txt OUT.tmp | dump IN.tmp";

int MatIdMain(int argc, char** argv) {
    std::string error;
    if (argc == 2 && strcmp(argv[0], "dump") == 0) {
        std::vector<uint8_t> file;
        std::string text;
        if (!Tool_ReadFile(argv[1], &file, &error) || !MatId_Dump(file, argv[1], &text, &error)) {
            fprintf(stderr, "qvtool matid: %s\n", error.c_str());
            return 1;
        }
        fputs(text.c_str(), stdout);
        // Bits that give no mask are reported on stderr, so stdout holds nothing but the text
        // form. The dump still succeeds with them.
        for (size_t r = 0; r < file.size() / MATID_RECORD_SIZE; r++)
            if (const char* note = MatId_CheckBit(file.data(), r))
                fprintf(stderr, "qvtool matid: %s: %s; it gives no mask\n", argv[1], note);
        return 0;
    }
    if (argc != 3 || strcmp(argv[0], "build") != 0) {
        fprintf(stderr, "usage: qvtool matid %s\n", kUsage);
        return 2;
    }
    std::string text;
    std::vector<uint8_t> file;
    if (!Tool_ReadTextFile(argv[1], &text, &error) || !MatId_Build(text, argv[1], &file, &error) ||
        !Tool_WriteFileAtomic(argv[2], file, &error)) {
        fprintf(stderr, "qvtool matid: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

QVToolCommand sMatIdCommand("matid", kUsage, MatIdMain,
                            "  IN.txt: one material ID a line, its name (1..63 characters, no blanks, not NONE,\n"
                            "  each once) and its bit in a material mask (0..31).\n"
                            "  OUT.tmp: the material-ID table \"[_lastupdate_].tmp\" (65-byte records).\n"
                            "  dump IN.tmp: its records in the text form; a damaged table is refused as the\n"
                            "  engine refuses it.\n");

}  // namespace
