#pragma once
// The component that makes a point of its entity a place actors jump to,
// land on and stand on (a pole top, a post, a point on a moving machine). It
// answers the actors' target searches, tells a jumping actor where the point
// is now, keeps the actors standing on it, carries them when the entity
// moves, and drops them when the point becomes unusable.
#include "game/Entities/LevelProps/PlatformObject.h"
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_MoveTarget.h"
#include "qv/math/Matrix.h"

struct MsgFindMoveTarget;
struct MsgFindBestAIJumpPoint;
struct MsgFindClosestValidJumpPoint;
struct MsgGetJumpPoint;
struct MsgJumpPointAttach;
struct MsgJumpPointDetach;

class Property_JumpPoint : public Property {
public:
    static constexpr int kMaxAttached = 3;

    Matrix m_lastMatrix = Matrix::identity;
    int iAttachRefPtIndex = -1;
    FastList m_attachList;
    unsigned char m_bEnabled : 1 = 0;
    unsigned char m_bIsTooSteep : 1 = 0;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_JumpPoint>(); }
    ~Property_JumpPoint() override { m_attachList.Free(); }
    void Init() override;
    void Deinit() override { m_attachList.Free(); }
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;

    // The point's world matrix now.
    Matrix GetMatrix() const;
    void CheckAutoDetach();
    void MoveAttached(const Matrix& previous, const Matrix& current);
    void MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg);
    void MessageHandler_FindBestAIJumpPoint(MsgFindBestAIJumpPoint* msg);
    void MessageHandler_FindClosestValidJumpPoint(MsgFindClosestValidJumpPoint* msg);
    void MessageHandler_GetJumpPoint(MsgGetJumpPoint* msg);
    void MessageHandler_JumpPointAttach(MsgJumpPointAttach* msg);
    void MessageHandler_JumpPointDetach(MsgJumpPointDetach* msg);
    const PropertyReflect_JumpPoint* Record() const { return static_cast<const PropertyReflect_JumpPoint*>(pReflect); }
};
