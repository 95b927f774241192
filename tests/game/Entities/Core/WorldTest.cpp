#include "game/Entities/Core/World.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/GameInfo/WorldInfo.h"
#include "qv/core/QVHeap.h"

namespace {

// The AI heap the level list asks for is made only when it fits: a size the
// current heap cannot give, or one too small for its own table of temporary
// allocations, falls back to the defaults with a message.
TEST(WorldTest, AnAIHeapThatDoesNotFitTakesTheDefaults) {
    constexpr int kMem = 8 << 20;
    void* mem = aligned_alloc(64, kMem);
    QVHeap::InitModule();
    QVHeap heap{};
    heap.Init(kMem, 0, "Main", mem, false);
    heap.Push();
    WorldInfo info{};
    WorldInfo* saved = WorldInfo::pInstance;
    WorldInfo::pInstance = &info;
    struct Case {
        int size;
        int slots;
        int madeSize;
    } cases[] = {{1 << 20, 10, 1 << 20}, {64 << 20, 10, AIHEAP_DEFAULT_SIZE}, {100, 250, AIHEAP_DEFAULT_SIZE},
                 {-1, 10, AIHEAP_DEFAULT_SIZE}, {1 << 20, -3, AIHEAP_DEFAULT_SIZE}};
    for (const Case& c : cases) {
        info.aiHeapInfo = AIHeapInfo{c.size, c.slots};
        World* world = new World;
        testing::internal::CaptureStdout();
        world->Init();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ((int)(world->aiMem.heap.realEndOfMem - world->aiMem.heap.startOfMem), c.madeSize) << c.size;
        EXPECT_EQ(said.find("AIHeap size") != std::string::npos, c.madeSize != c.size) << said;
        world->Deinit();
        delete world;
    }
    WorldInfo::pInstance = saved;
    while (QVHeap::Current()) QVHeap::Pop();
    QVHeap::InitModule();
    free(mem);
}

}  // namespace
