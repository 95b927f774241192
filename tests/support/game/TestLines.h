#pragma once
// The line module's test seam: game tests link these straight polylines in
// place of the line lists' and the line manager's placeholders, so that the
// actor code that follows lines can be tested before the line module lands.
// A line is made from its points; the manager's query looks through the
// lines added here (the direction of a query is not used).
#include <vector>

#include "game/Tools/LineList.h"

// A straight line through the points (the caller keeps it alive).
struct TestLine {
    LineList list;
    std::vector<LineDataInternal> points;
    TestLine(LineType type, const std::vector<QVVector3>& pts);
};

void TestLines_Add(TestLine* line);
void TestLines_Clear();
