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
        if (eol == std::string::npos) eol = listText.size();
        std::string line = listText.substr(pos, eol - pos);
        pos = eol + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t a = line.find_first_not_of(" \t");
        if (a == std::string::npos) continue;
        std::string marks, name = line.substr(a);
        if (!name.empty() && name[0] == '+') {
            marks += '+';
            name.erase(0, 1);
        }
        if (!name.empty() && name[0] == '#') {
            marks += '#';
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
        if ((int)files.size() >= PKG_MAX_FILES) return fail("more than " + std::to_string(PKG_MAX_FILES) + " files");
        RkvInputFile f;
        f.name = name;
        std::string path;
        for (const std::string& d : dirs) {
            std::string candidate = d.empty() ? name : d + "/" + name;
            if (access(candidate.c_str(), R_OK) == 0) {
                path = candidate;
                break;
            }
        }
        if (path.empty()) return fail("'" + name + "' not found");
        std::string readError;
        if (!Tool_ReadFile(path, &f.data, &readError)) return fail(readError);
        files.push_back(std::move(f));
        *pkgText += marks + name + "\r\n";
    }
    if (!Rkv_Build(files, bpk, error)) {
        *error = source + ": " + *error;
        return false;
    }
    return true;
}

bool Pkg_BuildFiles(const std::string& list, const std::string& outBase, const std::vector<std::string>& dirs,
                    std::string* error) {
    std::string text, pkg;
    std::vector<uint8_t> bpk;
    if (!Tool_ReadTextFile(list, &text, error) || !Pkg_Build(text, list, dirs, &pkg, &bpk, error)) return false;
    const std::string bpkPath = outBase + ".bpk", pkgPath = outBase + ".pkg";
    if (!Tool_MakeParentDirs(bpkPath, error) || !Tool_WriteFileAtomic(bpkPath, bpk, error)) return false;
    if (!Tool_WriteFileAtomic(pkgPath, pkg.data(), pkg.size(), error)) {
        unlink(bpkPath.c_str());
        return false;
    }
    return true;
}

namespace {

int PkgToolMain(int argc, char** argv) {
    std::string error;
    std::vector<std::string> args, dirs;
    for (int i = 0; i < argc; i++) {
        if (strcmp(argv[i], "-C") == 0 && i + 1 < argc)
            dirs.push_back(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (dirs.empty()) dirs.push_back("");
    if (args.size() == 3 && args[0] == "build") {
        if (!Pkg_BuildFiles(args[1], args[2], dirs, &error)) {
            fprintf(stderr, "qvtool pkg: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "usage: qvtool pkg build LIST OUTBASE [-C DIR]...\n");
    return 2;
}

QVToolCommand sPkgCommand("pkg", "build LIST OUTBASE [-C DIR]...  (writes OUTBASE.pkg and OUTBASE.bpk)", PkgToolMain);

}  // namespace
