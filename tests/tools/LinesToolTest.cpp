// `qvtool lines dump` on a chunk with two line props and one other prop.
#include <gtest/gtest.h>

#include <string>

#include "LinesTool.h"
#include "support/TestIni.h"

namespace {

// A plain substring search, so the leading spaces and closing newline in an expected text are what
// pin it to a whole line: "length = 400\n" does not match a length of 4000.
bool Holds(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST(LinesTool, DumpsEveryLinePropsLine) {
    TestIni ini(R"(
[Crate]
pName = 2 Crate1
[CLS_LineProp]
pName = 60 Rail1
lineData
{
    iLineType = LT_WalkLine
    LineNode_Line = ppLineNode
    {
        vPos = 0 0 0
    }
    LineNode_Line = ppLineNode
    {
        vPos = 100 0 0
    }
    LineNode_Line = ppLineNode
    {
        vPos = 400 0 0
    }
    propertyData
    {
        bHasHardEdgeAtEnd = True
    }
}
[CLS_LineProp]
pName = 61 Loop
lineData
{
    iLineType = LT_WalkSpline
    LineNode_Line = ppLineNode
    {
        vPos = 0 0 0
    }
    LineNode_Line = ppLineNode
    {
        vPos = 100 0 0
    }
    LineNode_Line = ppLineNode
    {
        vPos = 100 0 100
    }
    LineNode_Line = ppLineNode
    {
        vPos = 0 0 0
    }
}
)");
    std::string out, error;
    ASSERT_TRUE(LinesTool_Dump(&ini.ini, &out, &error)) << error;
    // Rail1's nodes lie at x = 0, 100 and 400, so its length is 400 and point 1 sits at 100 / 400
    // = 0.25 of the way. Loop's fourth node repeats its first, which makes the line closed and
    // leaves three points to list.
    for (const char* line : {"[CLS_LineProp] 60 Rail1\n", "    type = LT_WalkLine\n", "    flags = enabled|hard-end\n",
                             "    length = 400\n", "    point 1 = 100 0 0  time 0.25  dir 1 0 0\n",
                             "[CLS_LineProp] 61 Loop\n", "    type = LT_WalkSpline\n", "    flags = enabled|closed\n",
                             "    points = 3\n"})
        EXPECT_TRUE(Holds(out, line)) << line << "\n" << out;
    // The crate has a pName but no lineData, so neither its section nor its name may reach the
    // dump.
    EXPECT_FALSE(Holds(out, "Crate"));

    // A type number that names no line type builds no line, as in the game.
    TestIni odd("[CLS_LineProp]\npName = 62 Odd\nlineData\n{\n    iLineType = 100\n    LineNode_Line = ppLineNode\n"
                "    {\n        vPos = 0 0 0\n    }\n}\n");
    ASSERT_TRUE(LinesTool_Dump(&odd.ini, &out, &error)) << error;
    // One search text spans both lines, so the note has to come directly under the prop's heading,
    // and the dump as a whole still succeeds.
    EXPECT_TRUE(Holds(out, "[CLS_LineProp] 62 Odd\n    // \"iLineType\" 100 is no line type: no line\n")) << out;

    TestIni none("[Crate]\npName = 2 Crate1\n");
    // With no lineData anywhere the dump fails instead of returning an empty text.
    EXPECT_FALSE(LinesTool_Dump(&none.ini, &out, &error));
    EXPECT_TRUE(Holds(error, "lineData")) << error;
}

}  // namespace
