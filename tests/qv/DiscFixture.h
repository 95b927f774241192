#pragma once
// A temporary disc for engine tests: files and archives are written in code,
// the drive points at its folder, and the file and archive modules start
// fresh.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "RkvWriter.h"
#include "ToolUtil.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "support/TempFolders.h"

class DiscFixture : public ::testing::Test {
protected:
    std::optional<TempDisc> tempDisc;
    std::string disc;  // its folder

    void SetUp() override {
        disc = tempDisc.emplace("disc").Path();
        File_InitModule();
        QVArchive_InitModule();
    }
    void TearDown() override {
        QVArchive_DeinitModule();
        DVDHostReset();     // a drive held by the test would keep jobs waiting
        File_InitModule();  // waits for the queued closes and frees every slot
        tempDisc.reset();
    }

    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(tempDisc->Write(name, bytes));
    }
    void WriteArchive(const std::string& name, const std::vector<RkvInputFile>& files, uint32_t align = 32) {
        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Rkv_Build(files, &image, &err, align)) << err;
        WriteFile(name, image);
    }

    static std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
    static RkvInputFile File(const std::string& name, const std::string& content) {
        RkvInputFile f;
        f.name = name;
        f.data = Bytes(content);
        return f;
    }
    static RkvInputFile Stamped(const std::string& name, const std::string& content, uint32_t stamp) {
        RkvInputFile f = File(name, content);
        f.hasStamp = true;
        f.stamp = stamp;
        return f;
    }
    static RkvInputFile Archive(const std::string& name, const std::vector<RkvInputFile>& files) {
        RkvInputFile f;
        f.name = name;
        std::string err;
        EXPECT_TRUE(Rkv_Build(files, &f.data, &err)) << err;
        return f;
    }
    // A file as the archives give it, as text; "<none>" when they do not have it.
    static std::string LoadText(const char* name) {
        int size = 0;
        char* p = (char*)QVArchive_Load(name, &size, nullptr, 0);
        if (!p) return "<none>";
        std::string s(p, (size_t)size);
        QVArchive_FreeBuffer(p);
        return s;
    }
    // "<name>.bni" compiled from text ini.
    static RkvInputFile Ini(const std::string& name, const std::string& text) {
        RkvInputFile f;
        f.name = name + ".bni";
        std::string err;
        EXPECT_TRUE(Ini_Compile(text, name, &f.data, &err)) << err;
        return f;
    }
    // "<prefix><n><suffix>" (written out so the optimiser sees no overlap in string joins).
    static std::string Numbered(const char* prefix, int n, const char* suffix = "") {
        char buf[128];
        snprintf(buf, sizeof buf, "%s%d%s", prefix, n, suffix);
        return buf;
    }
    static std::vector<uint8_t> Pattern(int size) {
        std::vector<uint8_t> v((size_t)size);
        for (int i = 0; i < size; i++) v[(size_t)i] = (uint8_t)(i * 7 + 3);
        return v;
    }
};
