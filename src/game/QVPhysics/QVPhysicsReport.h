#pragma once
// The text of the last pool report, kept for tools and tests, and one line
// written into an open report.
const char* QVPhysics_GetLastReport();
void QVPhysics_ReportLine(int file, const char* text);
