#pragma once
// A node graph record read from ini text (the lines of section [G]) and the
// graph built over it; the text of the three-node test graph.
#include <string>

#include "game/AI/NodeGraph.h"
#include "support/TestIni.h"

struct TestNodeGraph {
    TestIni ini;
    NodeGraphData data;
    NodeGraph* graph = nullptr;

    explicit TestNodeGraph(const std::string& text) : ini(text) {
        data.Init();
        for (QVIniLine* l : ini.Lines("G")) data.LoadLine(l);
        data.LoadDone();
        if (NodeGraph::Check(&data)) graph = QV_NEW NodeGraph(&data);
    }
    ~TestNodeGraph() {
        delete graph;
        data.Deinit();
    }
    NNode* Node(int i) { return data.pNodes[i].pNode; }
};

// A node block and a link block of ini text.
inline std::string TestNodeText(const char* name, const char* flags, const char* sphere, const char* links,
                                const char* extra = "") {
    std::string s = std::string("NodeData\n{\n    pName = ") + name + "\n    flags = " + flags + "\n    vSphere = " +
                    sphere + "\n";
    for (const char* p = links; *p; p++)
        if (*p != ' ') s += std::string("    pLinks = ") + *p + "\n";
    return s + extra + "}\n";
}
inline std::string TestLinkText(const char* flags, int from, int to, const char* extra = "") {
    return std::string("NodeLinkData\n{\n    flags = ") + flags + "\n    sourceNodeIndex = " + std::to_string(from) +
           "\n    targetNodeIndex = " + std::to_string(to) + "\n" + extra + "}\n";
}

// A (0,0,0), B (1000,0,0), C (1000,0,1000), radius 100, open, walk links A-B
// (link 0) and B-C (link 1); `more` is added to the section.
inline std::string ThreeNodeGraphText(const char* more = "") {
    return std::string("[G]\npName = Three\n") + TestNodeText("A", "NF_Enabled", "0 0 0 100", "0") +
           TestNodeText("B", "NF_Enabled", "1000 0 0 100", "0 1") +
           TestNodeText("C", "NF_Enabled", "1000 0 1000 100", "1") + TestLinkText("NF_Walk", 0, 1) +
           TestLinkText("NF_Walk", 1, 2) + more;
}
