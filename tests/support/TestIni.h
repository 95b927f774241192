#pragma once
// A compiled ini made from text in a test and loaded straight from memory.
// Header-only, so that test programs without the tools library do not link it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "qv/ini/QVIni.h"

class TestIni {
public:
    QVIni ini;

    TestIni() { memset(&ini, 0, sizeof ini); }
    explicit TestIni(const std::string& text) : TestIni() { Load(text); }
    ~TestIni() { ini.Deinit(); }
    TestIni(const TestIni&) = delete;
    TestIni& operator=(const TestIni&) = delete;

    // Loading again gives back the image loaded before.
    bool Load(const std::string& text) {
        ini.Deinit();
        memset(&ini, 0, sizeof ini);
        std::vector<uint8_t> image;
        std::string err;
        if (!Ini_Compile(text, "test", &image, &err)) {
            ADD_FAILURE() << err;
            return false;
        }
        void* block = malloc(image.size());
        memcpy(block, image.data(), image.size());
        return ini.InitFromImage("test", block, (int)image.size(), 0, nullptr) == 1;
    }
    // The first line of a section ([name]), or of a field anywhere (section null).
    QVIniLine* Section(const char* name) { return ini.GotoLine(name, nullptr); }
    // The lines of a section after its section line, in order.
    std::vector<QVIniLine*> Lines(const char* section) {
        std::vector<QVIniLine*> out;
        QVIniLine* s = Section(section);
        for (QVIniLine* l = s ? ini.GetNextLine(s) : nullptr; l && !l->GetSectionName(); l = ini.GetNextLine(l))
            out.push_back(l);
        return out;
    }
};
