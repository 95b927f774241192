// Loads through the archives against plain reads of the same bytes, and ini
// section lookups in a file of 100 sections against one of 10,000.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "IniCompiler.h"
#include "RkvWriter.h"
#include "ToolUtil.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"

namespace {

// Times two separate things: reading a file by name through a registered archive against pread on
// that same archive file, and finding a line in a compiled ini held in memory. The archive side
// shares one temporary disc, built on first use and removed at exit, whose ok flag each of its
// benchmarks checks before timing. The ini side builds its own image for each run and needs no
// disc.
const int kSizes[] = {1 << 10, 4 << 10, 64 << 10, 1 << 20, 8 << 20};

std::string FileName(int size) { return "files/f" + std::to_string(size) + ".bin"; }

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to 32:
// 1,000 becomes 1,024. The caller releases the buffer with free.
void* AlignedBuffer(int size) { return aligned_alloc(32, ((size_t)size + 31) & ~(size_t)31); }

// One archive on a temporary disc, registered, and the same file opened for
// plain reads.
struct BenchDisc {
    std::string dir;
    int fd = -1;
    // Set only by the last step of the constructor, so an early return at any point leaves it
    // false.
    bool ok = false;

    BenchDisc() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char templ[] = "/tmp/qvbench-disc-XXXXXX";
        if (!mkdtemp(templ)) return;
        dir = templ;
        std::vector<RkvInputFile> files;
        for (int size : kSizes) {
            RkvInputFile f;
            f.name = FileName(size);
            f.data.resize((size_t)size);
            // The sum is cut to its low 8 bits. Each size is a multiple of 256 and so adds nothing
            // there: byte 37 is 259 + size, stored as 3.
            for (int i = 0; i < size; i++) f.data[(size_t)i] = (uint8_t)(i * 7 + size);
            files.push_back(f);
        }
        std::vector<uint8_t> image;
        std::string err;
        if (!Rkv_Build(files, &image, &err) || !Tool_WriteFileAtomic(dir + "/Data_WI.rkv", image, &err)) {
            fprintf(stderr, "bench disc: %s\n", err.c_str());
            return;
        }
        // The directory is set before the file and archive modules start, and the archive is then
        // registered by its bare name.
        DVDHostSetDiscPath(dir.c_str());
        File_InitModule();
        QVArchive_InitModule();
        if (!QVArchive_RegisterArchive("Data_WI.rkv", false)) return;
        fd = open((dir + "/Data_WI.rkv").c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0;
    }
    // An empty dir means mkdtemp failed, and then there is nothing to remove.
    ~BenchDisc() {
        if (fd >= 0) close(fd);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

// The first call builds the disc. Both benchmarks make it before their loops, so the building is
// not timed.
BenchDisc& Disc() {
    static BenchDisc disc;
    return disc;
}

void BM_ArchiveLoad(benchmark::State& state) {
    const int size = (int)state.range(0);
    if (!Disc().ok) return state.SkipWithError("no bench disc");
    const std::string name = FileName(size);
    void* buffer = AlignedBuffer(size);
    int got = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QVArchive_Load(name.c_str(), &got, buffer, (size + 31) & ~31));
        benchmark::ClobberMemory();
    }
    // Checked after the loop to keep the test out of the timing; got holds the size from the last
    // load.
    if (got != size) state.SkipWithError("short load");
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
    free(buffer);
}

void BM_PlainRead(benchmark::State& state) {
    const int size = (int)state.range(0);
    if (!Disc().ok) return state.SkipWithError("no bench disc");
    // The entry is looked up once, outside the loop, so only the read is timed here, while the
    // archive side is timed with everything QVArchive_Load does. pread takes the offset itself, so
    // no seek is needed between iterations.
    const RkvFileEntry* e = QVArchive_FindEntry(FileName(size).c_str(), nullptr);
    void* buffer = AlignedBuffer(size);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pread(Disc().fd, buffer, (size_t)size, e->offset));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
    free(buffer);
}

void SizeArgs(benchmark::internal::Benchmark* b) {
    // Each size becomes part of a benchmark's name, as in BM_PlainRead/4096. The goals below refer
    // to those names, so a size they use must stay in kSizes.
    for (int size : kSizes) b->Arg(size);
    b->MinTime(0.1);
}

// A file of `sections` sections with five fields of one value each (line and
// value indices are 16 bits: 10,000 sections leave room for that much). The lookups go
// through every section once, in shuffled order, with names made beforehand.
void BM_IniLookup(benchmark::State& state) {
    const int sections = (int)state.range(0);
    // 10,000 sections make 50,000 values; seven fields would make 70,000, more than 16 bits can
    // index.
    const int kFields = 5;
    std::string text;
    for (int i = 0; i < sections; i++) {
        text += "[Entity" + std::to_string(i) + "]\n";
        for (int f = 0; f < kFields; f++) text += "field" + std::to_string(f) + " = " + std::to_string(f) + "\n";
    }
    std::vector<uint8_t> image;
    std::string err;
    if (!Ini_Compile(text, "bench", &image, &err)) return state.SkipWithError(err.c_str());
    void* mem = malloc(image.size());
    memcpy(mem, image.data(), image.size());
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    if (!ini.InitFromImage("bench", mem, (int)image.size(), 0, nullptr)) return state.SkipWithError("bad image");
    struct Lookup {
        std::string section, field;
    };
    std::vector<Lookup> lookups((size_t)sections);
    std::mt19937 rng(7);
    // The case differs from the text on purpose of the test: "entity5" must find [Entity5] and
    // "FIELD3" must find field3, or the count after the loop comes out short.
    for (int i = 0; i < sections; i++)
        lookups[(size_t)i] = {"entity" + std::to_string(i), "FIELD" + std::to_string((int)(rng() % kFields))};
    std::shuffle(lookups.begin(), lookups.end(), rng);
    size_t i = 0;
    int found = 0;
    for (auto _ : state) {
        const Lookup& l = lookups[i];
        // Wraps round, so a run longer than the list goes through the same shuffled order again.
        if (++i == lookups.size()) i = 0;
        QVIniLine* line = ini.GotoLine(l.section.c_str(), l.field.c_str());
        found += line != nullptr;
        benchmark::DoNotOptimize(line);
    }
    // Every lookup names a line that exists, so there must be one hit per iteration.
    if (found != (int)state.iterations()) state.SkipWithError("a lookup failed");
    ini.Deinit();
}

}  // namespace

BENCHMARK(BM_ArchiveLoad)->Apply(SizeArgs);
BENCHMARK(BM_PlainRead)->Apply(SizeArgs);
BENCH_GOAL("archive load/pread ratio at 4 KiB", "BM_ArchiveLoad/4096", "BM_PlainRead/4096", 1.3);
BENCH_GOAL("archive load/pread ratio at 64 KiB", "BM_ArchiveLoad/65536", "BM_PlainRead/65536", 1.3);
BENCH_GOAL("archive load/pread ratio at 1 MiB", "BM_ArchiveLoad/1048576", "BM_PlainRead/1048576", 1.3);

BENCHMARK(BM_IniLookup)->Arg(100)->Arg(10000);
// The larger file has 100 times the sections, so a search that walked them one by one would go far
// past this limit.
BENCH_GOAL("ini lookup 10,000/100 sections ratio", "BM_IniLookup/10000", "BM_IniLookup/100", 2.5);
