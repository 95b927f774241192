#pragma once
// The follow-path component: moves its entity along a line prop's path every
// frame with a path iterator (node waits, stops, events and end behaviours as
// a moving platform has), optionally turned to face its way, its collision
// made kinematic so that the physics world follows the scripted motion.
#include "game/Properties/PathIterator.h"
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Path.h"

class Property_FollowPath : public Property {
public:
    PathIterator m_iterator;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_FollowPath>(); }
    void Resolve() override;
    void Deinit() override { m_iterator.DeinitNodeEvents(); m_iterator.eventCount = 0; }
    void Update() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_On() { m_iterator.SwitchOn(); }
    const PropertyReflect_FollowPath* Record() const {
        return static_cast<const PropertyReflect_FollowPath*>(pReflect);
    }

private:
    // The roll of a walk spline's nodes at path time t, or false off one.
    bool RollAt(float t, float* roll) const;
};
