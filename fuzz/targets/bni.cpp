// Compiled ini (.bni): the input is "fuzz.bni" inside the disc's data
// archive, loaded by name as the engine loads its settings, then walked
// line by line (nested blocks included), every value read in every form and
// every section looked up by name.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "qv/ini/QVIni.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

namespace {

// Lines visited per input: blocks may be shared by several lines, so a walk
// of every path could take very long on a small file.
int sBudget;

void ReadLine(QVIni& ini, QVIniLine* l) {
    const char* section = l->GetSectionName();
    const char* field = l->GetFieldName();
    l->GetMaskName();
    l->GetIni();
    l->GetNmbrOfSubLines();
    for (int i = -1; i <= l->dataCount; i++) {
        int n;
        bool b;
        float f;
        const char* s;
        QVVector3 v3;
        QVVector4 v4;
        l->GetString(i);
        l->AsFlag(i, &n);
        l->AsBool(i, &b);
        l->AsInt(i, &n);
        l->AsString(i, &s);
        l->AsFloat(i, &f);
        l->AsVector3(i, &v3);
        l->AsVector4(i, &v4);
    }
    if (field) {
        Matrix m;
        l->LoadMatrix(field, &m);
    }
    if (section) {
        ini.GotoLine(section, nullptr);
        ini.GotoLine(section, "a");
    }
}

void Walk(QVIni& ini, QVIniLine* first, int depth) {
    for (QVIniLine* l = first; l && sBudget > 0; l = ini.GetNextLine(l)) {
        sBudget--;
        ReadLine(ini, l);
        if (depth < 64) Walk(ini, ini.GetSubLine(l), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("fuzz.bni", data, size)})) {
        // Once as this console filters masked lines, once with filtering off.
        for (int flags : {0, QVINI_FLAG_NOMASK}) {
            QVIni ini;
            memset(&ini, 0, sizeof ini);
            if (ini.Init("fuzz", flags, "WI") == 1) {
                sBudget = 4096;
                Walk(ini, ini.GetFirstLine(), 0);
                ini.GotoLine("", nullptr);
                ini.GotoLine(nullptr, nullptr);
            }
            ini.Deinit();
        }
    }
    Fuzz_DiscEnd();
    return 0;
}
