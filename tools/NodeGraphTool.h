#pragma once
// `qvtool nodegraph dump FILE SECTION [FROM TO]`: a node graph entity's graph
// as the game builds it from the section's "data" block: its nodes (built
// radius, region, flags, links), its links (computed length) and, given two
// nodes, the path the search finds between them over every kind of link.
#include <string>

class QVIni;

// SECTION names the section, or the graph by its "pName"; FROM and TO (both
// or neither) name nodes, or give their indices. False (and `error`) when no
// section matches, the record is refused or a node is unknown.
bool NodeGraphTool_Dump(QVIni* ini, const char* section, const char* from, const char* to, std::string* out,
                        std::string* error);
