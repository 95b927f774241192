#pragma once
// The ini text of a [JumpSplines] section for tests, from a list of splines:
// each with its name, its time (none: no time line), its animations by index
// and its points ("x y z"), in order.
#include <initializer_list>
#include <string>
#include <vector>

struct TestJumpSpline {
    const char* name;
    const char* time;
    std::vector<const char*> anims;
    std::vector<const char*> points;
};

inline std::string TestJumpSplinesText(std::initializer_list<TestJumpSpline> splines) {
    std::string text = "[JumpSplines]\n";
    for (const TestJumpSpline& s : splines) {
        text += std::string("pJumpSpline\n{\n    pName = \"") + s.name + "\"\n";
        if (s.time) text += std::string("    fTime = ") + s.time + "\n";
        for (const char* a : s.anims) text += std::string("    ppAnimName = \"") + a + "\"\n";
        for (const char* p : s.points) text += std::string("    pPoint\n    {\n        vPos = ") + p + "\n    }\n";
        text += "}\n";
    }
    return text;
}
