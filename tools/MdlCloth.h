#pragma once
// The cloth part of qvtool mdl: side-file directives for cloths, their
// collision points and hulls, written as the model's custom data (types 2, 5
// and 10, see qv/render/MdlFormat.h), and their listing.
//
// Side-file directives (after a "cloth" line, the cloth lines belong to it):
//   cloth NAME                          starts a cloth (35 characters at most)
//   clothnode X Y Z [weight W] [blend B]   a node in model space; weight 0 pins it (default 1)
//   clothvertex NODE U V [bone B1 W1 [B2 W2]] [colour R G B A]
//   clothconstraint A B [LENGTH]        nodes A and B; the length defaults to their rest distance
//   clothtriangle A B C                 a lit triangle of nodes
//   clothbatch MATERIAL V0 V1 V2 ...    a triangle strip of vertices drawn with the named material
//   clothcollision FIRST COUNT          reference points FIRST.. serve cloth collision
//   hull NX NY NZ D [NX NY NZ D ...]    a convex hull of outward planes (at most 100)
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

struct QVModelTemplate;

struct MdlClothNode {
    float pos[3] = {0, 0, 0}, weight = 1.0f, blend = 0.0f;
};
struct MdlClothVertex {
    int node = 0;
    float uv[2] = {0, 0}, colour[4] = {1, 1, 1, 1};
    int bone[2] = {-1, -1};
    float boneWeight[2] = {1, 0};
};
struct MdlClothConstraint {
    int a = 0, b = 0;
    float length = -1.0f;  // below 0: the rest distance
};
struct MdlClothBatch {
    std::string material;
    std::vector<int> strip;
};
struct MdlClothDesc {
    std::string name;
    std::vector<MdlClothNode> nodes;
    std::vector<MdlClothVertex> vertices;
    std::vector<MdlClothConstraint> constraints;
    std::vector<int> triangles;
    std::vector<MdlClothBatch> batches;
};
struct MdlClothSide {
    std::vector<MdlClothDesc> cloths;
    int collisionFirst = -1, collisionCount = 0;
    std::vector<std::vector<float>> hulls;  // 4 floats a plane
};
struct MdlCustomEntry {
    uint32_t type, offset, count, extra;
};

// Reads a cloth directive; false when kw is not one. On a bad line *why is set.
bool MdlCloth_ParseLine(const std::string& kw, std::istringstream& ls, MdlClothSide* side, std::string* why);
// Checks indices and names against the model; false with a message.
bool MdlCloth_Check(const MdlClothSide& side, const std::vector<std::string>& materials, int refPoints,
                    std::string* error);
// Appends the data to the template image (big-endian) and lists the entries to write.
void MdlCloth_Write(const MdlClothSide& side, const std::vector<std::string>& materials, std::vector<uint8_t>* img,
                    std::vector<MdlCustomEntry>* entries);
// Lines describing the cloths, collision points and hulls of a loaded template.
void MdlCloth_Dump(const QVModelTemplate* t, std::string* text);
