#pragma once
// The light and model components: a dynamic light kept at the entity (or a
// reference point of its model) that pulses between two colours or flickers,
// switched by messages; and an extra model drawn at the entity or at a
// reference point while it is switched on.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Light.h"
#include "qv/math/QVVector4.h"

class GameLight;
struct QVModel;

class Property_Model : public Property {
public:
    QVModel* m_pModel = nullptr;  // owned
    bool m_bEnabled = false;
    int m_RefPointIdx = -1;

    bool CreateReflect() override;
    void Init() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    void Deinit() override;
    PropertyReflect_Model* Record() const { return static_cast<PropertyReflect_Model*>(pReflect); }
};

class Property_Light : public Property {
public:
    int m_iRefPoint = -1;
    GameLight* m_pLight = nullptr;  // none is taken: the update and messages act on a light set here
    float m_fTimer = 0.0f;          // pulse phase, radians
    QVVector4 m_vInitialColour;

    bool CreateReflect() override;
    void Init() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Deinit() override;
    PropertyReflect_Light* Record() const { return static_cast<PropertyReflect_Light*>(pReflect); }
};
