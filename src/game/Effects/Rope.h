#pragma once
// A simulated rope between two end points drawn as a tube: its points fall
// under gravity and its links keep their rest length over a few iterations
// per fixed time step.
#include "qv/math/QVVector3.h"

class Matrix;
struct QVMaterial;

// Rope::Init flags: the source end, the target end is pinned to its point.
enum : unsigned int {
    ROPE_PinSource = 0x1,
    ROPE_PinTarget = 0x2,
};

class Rope {
public:
    QVVector3* pSource = nullptr;  // the end points it follows; not owned
    QVVector3* pTarget = nullptr;
    float maxLength = 0.0f;  // the rope's length now (each link's rest length times the links)
    int numLinks = 0;

    // Follows the two points (pinned by the flags), placed by the owner's matrix.
    bool Init(QVVector3* source, QVVector3* target, unsigned int flags, const Matrix* owner, float length,
              int links, QVMaterial* material, float tubeRadius, int sides, int iterations, float timeStep,
              float gravity);
    // Frees its points and links.
    void Deinit();
    // Every link's rest length becomes length divided by the links.
    void SetMaxLength(float length);
    // One step of the simulation (the flag: the ends follow their points).
    void Update(bool followEnds);
    void Draw();
    // Moves every point by the offset.
    void Teleport(const QVVector3& offset);
};
