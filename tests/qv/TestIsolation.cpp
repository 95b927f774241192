// Every test of the engine starts with no heap current and no heap
// registered, and an empty command line (tests parse texts that do not
// outlive them), whatever the test before it left behind. A test that ends
// with an alarm armed, a system callback set, a flash-memory completion
// pending, an archive registered or a file job running fails: the next test
// would find it there (an alarm or callback may point at this test's records).
#include <gtest/gtest.h>

#include <string>

#include "platform/NAND.h"
#include "platform/OS.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

namespace {

class HeapReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Reset(); }
    // Runs before the result printer's end of test, so a failure added here
    // is reported with the test.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::string left;
        if (int n = OSHostArmedAlarmCount()) left += " " + std::to_string(n) + " armed alarm(s);";
        if (OSHostHasCallbacks()) left += " a power, reset or idle callback;";
        if (int n = NANDHostPendingCount()) left += " " + std::to_string(n) + " flash-memory completion(s);";
        if (int n = QVArchive_GetCount()) left += " " + std::to_string(n) + " registered archive(s);";
        if (File_IsAnyBusy()) left += " a file job running;";
        if (!left.empty()) ADD_FAILURE() << "the test left behind:" << left;
        Reset();
    }
    static void Reset() {
        // The command line first: the heap module reads it, and the test's
        // text may be gone.
        static char empty[1] = "";
        System_InitCommandLineArgs(empty);
        while (QVHeap::Current()) QVHeap::Pop();
        QVHeap::InitModule();
        QVHeap::SetTempMemOverrideStatus(false);
    }
};

const bool sInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HeapReset);
    return true;
}();

}  // namespace
