// Lookups that every load goes through: ini sections and fields, and file
// names across the registered archives.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "IniCompiler.h"
#include "RkvWriter.h"
#include "ToolUtil.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"

namespace {

void BM_IniGotoLine(benchmark::State& state) {
    const int sections = (int)state.range(0);
    std::string text;
    for (int i = 0; i < sections; i++) {
        text += "[Entity" + std::to_string(i) + "]\n";
        for (int f = 0; f < 20; f++) text += "field" + std::to_string(f) + " = " + std::to_string(f) + " 1.5 #255\n";
    }
    std::vector<uint8_t> image;
    std::string err;
    if (!Ini_Compile(text, "bench", &image, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    void* mem = malloc(image.size());
    memcpy(mem, image.data(), image.size());
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    ini.InitFromImage("bench", mem, (int)image.size(), 0, nullptr);
    int i = 0;
    for (auto _ : state) {
        std::string name = "entity" + std::to_string(i++ % sections);
        QVIniLine* l = ini.GotoLine(name.c_str(), "field17");
        benchmark::DoNotOptimize(l ? l->GetFloat(1) : 0.0f);
    }
    ini.Deinit();
}
BENCHMARK(BM_IniGotoLine)->Arg(16)->Arg(1024);

void BM_ArchiveExists(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "qvbench-disc").string();
    std::filesystem::create_directories(dir);
    std::string err;
    const int files = (int)state.range(0);
    for (int a = 0; a < 4; a++) {
        std::vector<RkvInputFile> in;
        for (int i = 0; i < files; i++) {
            RkvInputFile f;
            f.name = "models/a" + std::to_string(a) + "_file" + std::to_string(i) + ".mdl";
            f.data = {1, 2, 3};
            in.push_back(f);
        }
        std::vector<uint8_t> image;
        Rkv_Build(in, &image, &err);
        Tool_WriteFileAtomic(dir + "/A" + std::to_string(a) + ".rkv", image, &err);
    }
    DVDHostSetDiscPath(dir.c_str());
    File_InitModule();
    QVArchive_InitModule();
    for (int a = 0; a < 4; a++) QVArchive_RegisterArchive(("A" + std::to_string(a) + ".rkv").c_str(), false);
    int i = 0, size = 0;
    for (auto _ : state) {
        std::string name = "MODELS/A3_FILE" + std::to_string(i++ % files) + ".MDL";
        benchmark::DoNotOptimize(QVArchive_Exists(name.c_str(), &size));
    }
    QVArchive_DeinitModule();
    File_InitModule();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ArchiveExists)->Arg(100)->Arg(5000);

}  // namespace
