/*
 * Packs the files named in a text list into one archive and writes a cleaned-up copy of the list
 * beside it; the dump reads the pair back and shows the size and offset of each listed file. A
 * name may carry up to two leading marks, which are kept in the list but not in the archive's
 * names, so the two are matched by bare name, ignoring case. Pkg_Build and Pkg_Dump work on memory
 * only for their results, while Pkg_BuildFiles and the command handle the output files and
 * messages.
 */
#include "PkgBuilder.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "ToolCommands.h"
#include "RkvWriter.h"
#include "ToolUtil.h"

bool Pkg_Build(const std::string& listText, const std::string& source, const std::vector<std::string>& dirs,
               std::string* pkgText, std::vector<uint8_t>* bpk, std::string* error) {
    std::vector<RkvInputFile> files;
    pkgText->clear();
    size_t pos = 0;
    int lineNo = 0;
    while (pos < listText.size()) {
        size_t eol = listText.find('\n', pos);
        // A last line without a newline ends at the end of the text; pos then passes the size and
        // the loop stops.
        if (eol == std::string::npos) eol = listText.size();
        std::string line = listText.substr(pos, eol - pos);
        pos = eol + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t a = line.find_first_not_of(" \t");
        // Blank lines are skipped but still counted, so line numbers in messages match the list.
        if (a == std::string::npos) continue;
        std::string marks, name = line.substr(a);
        // The marks are accepted in this order only. "+#a.tpl" gives the marks "+#" and the name
        // "a.tpl", while "#+a.tpl" gives the mark "#" and the name "+a.tpl".
        if (!name.empty() && name[0] == PKG_MARK_TEMP) {
            marks += PKG_MARK_TEMP;
            name.erase(0, 1);
        }
        if (!name.empty() && name[0] == PKG_MARK_MEM2) {
            marks += PKG_MARK_MEM2;
            name.erase(0, 1);
        }
        size_t b = name.find_last_not_of(" \t");
        name = b == std::string::npos ? "" : name.substr(0, b + 1);
        auto fail = [&](const std::string& msg) {
            *error = source + ":" + std::to_string(lineNo) + ": " + msg;
            return false;
        };
        if (name.empty()) return fail("no file name after the marks");
        for (const RkvInputFile& f : files)
            if (Tool_CompareNoCase(f.name, name) == 0) return fail("'" + name + "' listed twice");
        // Tested before the file is added, so exactly PKG_MAX_FILES files are still accepted.
        if ((int)files.size() >= PKG_MAX_FILES) return fail("more than " + std::to_string(PKG_MAX_FILES) + " files");
        RkvInputFile f;
        f.name = name;
        std::string path;
        for (const std::string& d : dirs) {
            // An empty folder stands for the name as written, relative to the current directory.
            // The first folder with a readable match wins.
            std::string candidate = d.empty() ? name : d + "/" + name;
            if (access(candidate.c_str(), R_OK) == 0) {
                path = candidate;
                break;
            }
        }
        if (path.empty()) return fail("'" + name + "' not found");
        std::string readError;
        if (!Tool_ReadFile(path, &f.data, &readError)) return fail(readError);
        // f is moved from here, name included, so the list line below has to use the separate name
        // variable.
        files.push_back(std::move(f));
        *pkgText += marks + name + "\r\n";
    }
    if (!Rkv_Build(files, bpk, error)) {
        *error = source + ": " + *error;
        return false;
    }
    return true;
}

// Both results are complete in memory before the first write, so a bad list leaves existing output
// files alone.
bool Pkg_BuildFiles(const std::string& list, const std::string& outBase, const std::vector<std::string>& dirs,
                    std::string* error) {
    std::string text, pkg;
    std::vector<uint8_t> bpk;
    if (!Tool_ReadTextFile(list, &text, error) || !Pkg_Build(text, list, dirs, &pkg, &bpk, error)) return false;
    const std::string bpkPath = outBase + ".bpk", pkgPath = outBase + ".pkg";
    if (!Tool_MakeParentDirs(bpkPath, error) || !Tool_WriteFileAtomic(bpkPath, bpk, error)) return false;
    if (!Tool_WriteFileAtomic(pkgPath, pkg.data(), pkg.size(), error)) {
        // Removes the archive just written, so that it is not left beside a missing or older list.
        unlink(bpkPath.c_str());
        return false;
    }
    return true;
}

bool Pkg_Dump(const std::string& pkgText, const std::vector<uint8_t>& bpk, const std::string& source,
              std::string* text, std::string* error) {
    std::vector<RkvEntryInfo> entries;
    if (!Rkv_ReadTable(bpk, source + ".bpk", &entries, error)) return false;
    *text = "package " + source + "\n";
    size_t pos = 0, files = 0;
    uint64_t total = 0;
    while (pos < pkgText.size()) {
        // Splitting at either character turns "\r\n" into a line and an empty piece, which the
        // blank test skips.
        size_t eol = pkgText.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = pkgText.size();
        std::string line = pkgText.substr(pos, eol - pos);
        pos = eol + 1;
        size_t a = line.find_first_not_of(" \t");
        if (a == std::string::npos) continue;
        line.erase(0, a);
        const bool temp = line[0] == PKG_MARK_TEMP;
        if (temp) line.erase(0, 1);
        // After the first mark is removed the line may be empty, so this test needs the length
        // check that the one above does not.
        const bool mem2 = !line.empty() && line[0] == PKG_MARK_MEM2;
        if (mem2) line.erase(0, 1);
        size_t b = line.find_last_not_of(" \t");
        line = b == std::string::npos ? "" : line.substr(0, b + 1);
        const RkvEntryInfo* e = nullptr;
        for (const RkvEntryInfo& x : entries)
            if (Tool_CompareNoCase(x.name, line) == 0) e = &x;
        // A listed name without an archive entry fails the whole dump, but archive entries that
        // the list lacks are not reported.
        if (!e) {
            *error = source + ".pkg: '" + line + "' is not in the package archive";
            return false;
        }
        char buf[400];
        snprintf(buf, sizeof buf, "%-40s %10d bytes at offset %10u%s%s\n", line.c_str(), (int)e->size,
                 (unsigned)e->offset, temp ? " temporary" : "", mem2 ? " MEM2" : "");
        *text += buf;
        files++;
        // The sum is kept in 64 bits and counts list lines, not archive entries.
        total += (uint64_t)e->size;
    }
    *text += std::to_string(files) + " files, " + std::to_string(total) + " bytes\n";
    return true;
}

namespace {

// -C and its folder may stand anywhere and are taken out first, so the argument counts below cover
// only the command and its operands. Returns 0 on success, 1 on failure and 2 for wrong usage.
int PkgToolMain(int argc, char** argv) {
    std::string error;
    std::vector<std::string> args, dirs;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "-C") == 0 && i + 1 < argc)
            dirs.push_back(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    // Without -C, names are looked up exactly as the list gives them.
    if (dirs.empty()) dirs.push_back("");
    if (args.size() == 3 && args[0] == "build") {
        if (!Pkg_BuildFiles(args[1], args[2], dirs, &error)) {
            fprintf(stderr, "qvtool pkg: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string pkg, out;
        std::vector<uint8_t> bpk;
        if (!Tool_ReadTextFile(args[1] + ".pkg", &pkg, &error) || !Tool_ReadFile(args[1] + ".bpk", &bpk, &error) ||
            !Pkg_Dump(pkg, bpk, args[1], &out, &error)) {
            fprintf(stderr, "qvtool pkg: %s\n", error.c_str());
            return 1;
        }
        fputs(out.c_str(), stdout);
        return 0;
    }
    fprintf(stderr, "usage: qvtool pkg build LIST OUTBASE [-C DIR]... | dump BASE\n");
    return 2;
}

QVToolCommand sPkgCommand("pkg", "build LIST OUTBASE [-C DIR]...  (writes OUTBASE.pkg and OUTBASE.bpk) | dump BASE", PkgToolMain,
                          "  LIST: disc names, one a line (+ before a name: temporary memory, then #: MEM2), each\n"
                          "        found in the first -C folder that has it; names are unique ignoring case.\n"
                          "  OUTBASE: writes OUTBASE.pkg (the list) and OUTBASE.bpk (the files in list order).\n"
                          "  dump BASE: the list and the archive's files (sizes in bytes).\n");

}  // namespace
