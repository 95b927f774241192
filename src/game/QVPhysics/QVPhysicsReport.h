#pragma once
#include <string>

// The text of the last pool report, kept for tools and tests, and one line
// written into an open report.
const char* QVPhysics_GetLastReport();
void QVPhysics_ReportLine(int file, const char* text);

// A text report written line by line into an open file (none when the file
// is negative) and kept in `text` as well.
struct QVPhysicsReportWriter {
    int file;
    std::string* text;
    void Line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void Repeat(char c, int n) { Line("%s", std::string((size_t)n, c).c_str()); }
};
