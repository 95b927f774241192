#pragma once
// Small target components that let actors find their entity as the end of a
// special move: a slide target (slid to), a swing target (a bar or hook swung
// on) and a boost point (jumped to like a jump point, nearest first).
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_MoveTarget.h"
#include "qv/math/QVVector3.h"

struct MsgFindMoveTarget;
struct MsgFindSlideTarget;
struct MsgGetMoveTargetData;
struct MsgGetAttachPointOnRail;

class Property_SlideTarget : public Property {
public:
    QVVector3 vTargetPos;
    int iTargetRefPtIndex = -1;
    bool bIsActive = false;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_SlideTarget>(); }
    void Init() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_FindSlideTarget(MsgFindSlideTarget* msg);
    const PropertyReflect_SlideTarget* Record() const {
        return static_cast<const PropertyReflect_SlideTarget*>(pReflect);
    }

private:
    void RefreshPosition();
};

class Property_SwingTarget : public Property {
public:
    QVVector3 vAttachPos;  // taken once at Resolve
    int iTargetRefPtIndex = -1;
    bool m_bEnabled = true;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_SwingTarget>(); }
    void Init() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg);
    void MessageHandler_GetMoveTargetData(MsgGetMoveTargetData* msg);
    void MessageHandler_GetAttachPointOnRail(MsgGetAttachPointOnRail* msg);
    QVVector3 MessageHandler_GetSwingPos() const;
    const PropertyReflect_SwingTarget* Record() const {
        return static_cast<const PropertyReflect_SwingTarget*>(pReflect);
    }

private:
    // The X axis of the entity's model (or its own matrix), pointing along `approach`.
    QVVector3 NormalAlong(const QVVector3& approach) const;
};

class Property_Boost : public Property {
public:
    QVVector3 vAttachPos;
    int iAttachRefPtIndex = -1;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_Boost>(); }
    void Init() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg);
    const PropertyReflect_Boost* Record() const { return static_cast<const PropertyReflect_Boost*>(pReflect); }
};
