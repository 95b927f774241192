// The rope's test seam (TestRope.h).
// Stands in for: src/game/Effects/Rope.cpp
#include "support/game/TestRope.h"

TestRopeCalls& TestRope() {
    static TestRopeCalls c;
    return c;
}

// Clears the totals only; ropes keep their own fields.
void TestRope_Reset() { TestRope() = TestRopeCalls(); }

// Succeeds for any input. The shared record holds the length and flags of the latest Init,
// whichever rope made it.
bool Rope::Init(QVVector3* source, QVVector3* target, unsigned int flags, const Matrix*, float length, int links,
                QVMaterial*, float, int, int, float, float) {
    pSource = source;
    pTarget = target;
    maxLength = length;
    numLinks = links;
    TestRope().inits++;
    TestRope().initLength = length;
    TestRope().initFlags = (int)flags;
    return true;
}
void Rope::Deinit() { TestRope().deinits++; }
void Rope::SetMaxLength(float length) { maxLength = length; }
void Rope::Update(bool) { TestRope().updates++; }
void Rope::Draw() { TestRope().draws++; }
// Offsets add up over all ropes: x moves of 1 and 2 leave 3.
void Rope::Teleport(const QVVector3& offset) { TestRope().teleported = TestRope().teleported + offset; }
