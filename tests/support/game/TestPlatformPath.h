#pragma once
// A platform path for tests of the path iterator and its owners: a straight
// line through the given points whose nodes carry platform node data (wait,
// flags, name), made as a line prop's "lineData" block would make it.
// Header-only.
#include <string>
#include <vector>

#include "game/Tools/LineList.h"

struct TestPlatformNode {
    QVVector3 pos;
    float wait = 0.0f;
    unsigned int flags = 0;
    const char* name = nullptr;
};

struct TestPlatformPath {
    LineData data;
    std::vector<LineNode_Platform> nodes;
    std::vector<LineNode*> pointers;
    LineList* list = nullptr;

    explicit TestPlatformPath(const std::vector<TestPlatformNode>& in, LineType type = LT_PlatformLinePath)
        : nodes(in.size()) {
        std::vector<QVVector3> points;
        for (size_t i = 0; i < in.size(); i++) {
            nodes[i].vPos = in[i].pos;
            nodes[i].fWaitTime = in[i].wait;
            nodes[i].iFlags = in[i].flags;
            nodes[i].pName = in[i].name;
            pointers.push_back(&nodes[i]);
            points.push_back(in[i].pos);
        }
        data.iLineType = type;
        data.ppLineNode = pointers.data();
        data.iLineNodeCount = (int)pointers.size();
        list = QV_NEW LineList(type, -1, points.data(), (int)points.size(), &data);
    }
    ~TestPlatformPath() {
        delete list;
        for (LineNode_Platform& n : nodes) n.pName = nullptr;  // not copies
        data.ppLineNode = nullptr;
        data.iLineNodeCount = 0;
    }
    TestPlatformPath(const TestPlatformPath&) = delete;
    TestPlatformPath& operator=(const TestPlatformPath&) = delete;
};
