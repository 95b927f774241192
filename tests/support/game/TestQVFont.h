#pragma once
// The engine fonts' test seam for the game tests: they link this stand-in of
// the font module (TestQVFont.cpp) instead of the engine's own. Every font
// is one test font, and the strings drawn are recorded here.
#include <string>
#include <vector>

#include "qv/render/QVFont.h"

struct TestText {
    std::string text;
    float x, y;  // with the matrix's translation added
    float sx, sy;
    int justify;
    unsigned int colour;
};

struct TestFontCalls {
    std::vector<TestText> texts;
};

TestFontCalls& TestFonts();
// The font every Create and Find answers.
QVFont* TestFont();
