#pragma once
// The save layer's test seam for gameplay tests: gameplay_tests link this
// stand-in of the layer's calls (TestMemoryCardLayer.cpp) instead of the real
// one, so that a test can answer each request with any status a save device
// reports (gone, exchanged, corrupt ...) and see which requests were made.
#include <string>
#include <vector>

#include "qv/memcard/QVMemoryCard.h"

struct TestMemoryCardLayer {
    std::vector<std::string> calls;  // "GetInfo", "Delete 1", "Save 2" ...
    int status = QVMC_STATUS_OK;      // what GetStatus answers
    // What the device information request reports.
    int freeBlocks = 100, freeFiles = 10, type = 4, formatted = 1;
    // What the directory request copies out.
    QVMemoryCardFileInfo dir[QVMC_MAX_FILES] = {};
    // The stamp a successful save writes back.
    TimerInfo saveTime{};

    void Clear() { *this = TestMemoryCardLayer(); }
    int Count(const std::string& call) const;
};

TestMemoryCardLayer& TestCardLayer();
