// Every test of the engine starts with no heap current and no heap
// registered, and an empty command line (tests parse texts that do not
// outlive them), whatever the test before it left behind.
#include <gtest/gtest.h>

#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"

namespace {

class HeapReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Reset(); }
    static void Reset() {
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        QVHeap::SetTempMemOverrideStatus(false);
        static char empty[1] = "";
        System_InitCommandLineArgs(empty);
    }
};

const bool sInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeapReset);
    return true;
}();

}  // namespace
