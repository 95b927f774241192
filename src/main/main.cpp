// The game executable: takes the host options, brings up the platform and the
// heaps, and leaves through the console's shut-down path.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/MEM.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"

namespace {
QVHeap gMem2Heap;
QVHeap gMainHeap;
const int kMaxTempAllocs = 800;
}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> gameArgv(argc + 1);
    int gameArgc = 0;
    std::string error;
    if (!Host_ParseOptions(argc, argv, &gameArgc, gameArgv.data(), &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        Host_PrintUsage(stderr, argc > 0 ? argv[0] : "game");
        return 2;
    }
    OSHostInit(gHostOptions.realtime);
    if (!MEMHostInitArenas(gHostOptions.memFactor)) {
        fprintf(stderr, "cannot reserve the console's memory\n");
        return 1;
    }
    QVHeap::InitModule();
    int mem2Size = (int)MEMGetAllocatableSizeForExpHeapEx(MEMHostArena(2), 4);
    int mem1Size = (int)MEMGetAllocatableSizeForExpHeapEx(MEMHostArena(1), 4);
    gMem2Heap.Init(mem2Size - ((int)sizeof(TMemBlock) * kMaxTempAllocs + 256), kMaxTempAllocs, "MainHeapMem2",
                   nullptr, true);
    gMainHeap.Init(mem1Size, 0, "Main", nullptr, false);
    gMainHeap.Push();
    gMainHeap.pPartnerHeap = &gMem2Heap;
    OSReport("heaps: %s %d KB, %s %d KB\n", gMem2Heap.GetName(), (int)((gMem2Heap.endOfMem - gMem2Heap.startOfMem) >> 10),
             gMainHeap.GetName(), (int)((gMainHeap.endOfMem - gMainHeap.startOfMem) >> 10));
    OSShutdownSystem();
}
