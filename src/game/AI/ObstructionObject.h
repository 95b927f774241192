#pragma once
// The AI's obstruction record of an entity: a sphere or a box around its
// model, kept in the custom-data list of the entity's scene container, where
// the AI finds the obstructions and dangers near it, and in a ring of linked
// records.
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVPlane.h"
#include "qv/math/QVVector3.h"

class GameEntity;
class QVProp;

enum : unsigned int {
    OOT_Sphere = 0x1,
    OOT_Box = 0x2,
    OOT_ShapeMask = 0x7,
    OOT_Static = 0x8,    // does not follow its owner
    OOT_Dynamic = 0x10,  // follows its owner's moves
    OOT_Cover = 0x80,
    OOT_Cover2 = 0x200,
    OOT_Danger = 0x4000,
    OOT_Linked = 0x100000,   // the shape data is set up
    OOT_Moved = 0x300000,    // the owner moved since
    OOT_Changed = 0x400000,  // a neighbour in the container's list left it
};

// The unset distance of a blocked side.
#define OBSTRUCTION_UNSET_DIST (-3.4028235e38f)

struct SphereObstruction {
    QVPlane normal;  // the blocked side
    float distToCellSide;
    float radius;
};

struct BoxBlock {
    QVPlane plane;
    float dist;
};

struct BoxObstruction {
    Matrix inverse;  // of the owner's world matrix, scale removed
    BoundingVolume vol;  // v1 the centre, v2 the half extents
    BoundingVolume qv2Vol;
    QVPlane plane[6];  // the faces in local space
    BoxBlock block[6];
    const Matrix* pMat;
    float radius;
};

// The cover block's size behind a record of that type and count.
int ObstructionCoverSizeof(unsigned int type, int count);

struct ObstructionObject {
    unsigned int m_type;
    GameEntity* m_pOwner;
    void* m_pData;  // SphereObstruction or BoxObstruction, owned
    float m_attractionMultiplier;
    ObstructionObject* m_pPrev;
    ObstructionObject* m_pNext;
    ObstructionObject* m_pLink;  // ring of linked records; alone it points to itself
    QVProp* m_pOwnerProp;               // the owner seen as the prop it is: its model and world matrix
    const unsigned int* m_pOwnerFlags;  // the owner's gameEntityFlags: bit 31 says it moved

    // The record of an entity, from its model's bounding volume; the entity
    // gives itself as the prop it is and its flag word, which a moving record
    // reads to follow it.
    static ObstructionObject* Create(GameEntity* owner, QVProp* ownerProp, const unsigned int* ownerFlags,
                                     unsigned int type, int coverCount);
    void SetupObstructionData(float radius, int coverCount);
    void SetupObstructionData(const Matrix* m, const BoundingVolume* vol, int coverCount);
    // Follows the owner's move (moving records only).
    void Update();
    float GetRadius() const;
    QVVector3 GetPos() const;
    // The nearest face of a box to the point (-1 outside or for a sphere);
    // `sides` receives the n faces nearest the point, nearest first.
    int IsWithInBox(const QVVector3& p, int* sides, int n, bool withVertical) const;
    void SetBlockedSideData(const QVVector3& point, float dist);
    void RemoveLink();
    // Unlinks and frees the record.
    void Destroy();

    SphereObstruction* Sphere() const { return (m_type & OOT_ShapeMask) == OOT_Box ? nullptr : (SphereObstruction*)m_pData; }
    BoxObstruction* Box() const { return (m_type & OOT_ShapeMask) == OOT_Box ? (BoxObstruction*)m_pData : nullptr; }
    int* CoverBlock() { return (m_type & (OOT_Cover | OOT_Cover2)) ? (int*)(this + 1) : nullptr; }
};
