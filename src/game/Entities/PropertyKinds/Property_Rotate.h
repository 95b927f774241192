#pragma once
// The component named "Rotate": turns its entity about the vertical axis by
// the amount and at the speed a MsgObjectRotate asks for (the script commands
// RotateBy and RotateTo send it), with a sound at the start, one while
// turning and one at the end. The entity is placed by its matrix, not by physics.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Rotate.h"

class QVSound;
struct MsgObjectRotate;

class Property_Rotate : public Property {
public:
    QVSound* m_startSound = nullptr;  // owned by the game's resource tracker
    QVSound* m_rotateSound = nullptr;
    QVSound* m_stopSound = nullptr;
    float m_rotateAmount = 0.0f;  // yaw still to turn, radians, signed; 0 at rest
    float m_rotateSpeed = 1.0f;   // radians per second
    bool m_hasStarted = false;
    bool m_rotateIsNegative = false;

    bool CreateReflect() override;
    void Init() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    // A new request replaces the amount and speed of a running turn.
    void MessageHandler_ObjectRotate(MsgObjectRotate* msg);
    PropertyReflect_Rotate* Record() const { return static_cast<PropertyReflect_Rotate*>(pReflect); }
};
