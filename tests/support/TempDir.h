#pragma once
// Temporary folders for tests.
#include <string>

// A fresh empty folder under the test build's temporary area; removed by the
// caller when it is done (or left for inspection on failure).
std::string Test_MakeTempDir(const char* tag);
