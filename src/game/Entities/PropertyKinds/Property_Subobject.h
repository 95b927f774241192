#pragma once
// The sub-object components: one named sub-object of the entity's model
// switched on and off by an animation event or by the trap and warning
// messages; one shown or hidden at start and by messages; and a bone looked
// up by name. An index of -1 or 65535 (a name the model lacks) switches nothing.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Subobject.h"
#include "qv/math/Matrix.h"

struct QVModel;

// Switches the mesh sub-object of the model, when the index is valid and there is a model.
void Property_SwitchSubobject(QVModel* model, int index, bool on);
bool Property_SubobjectIndexValid(int index);

class Property_SubobjectEnable : public Property {
public:
    int m_subObjectIndex = -1;
    int m_animationID = -1;
    bool m_isAnimationOn = false;  // the sub-object's last known state
    bool m_bOneShotTriggered = false;

    bool CreateReflect() override;
    void Init() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_TrapOn() { Switch(true); }
    void MessageHandler_TrapOff() { Switch(false); }
    void MessageHandler_WarningOn() { Switch(true); }
    void MessageHandler_WarningOff() { Switch(false); }
    void Switch(bool on);
    PropertyReflect_SubobjectEnable* Record() const { return static_cast<PropertyReflect_SubobjectEnable*>(pReflect); }
};

class Property_SubobjectVisibility : public Property {
public:
    bool bVisible = false;

    bool CreateReflect() override;
    void Init() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_On();
    void MessageHandler_Off();
    void MessageHandler_Apply();
    PropertyReflect_SubobjectVisibility* Record() const {
        return static_cast<PropertyReflect_SubobjectVisibility*>(pReflect);
    }
};

class Property_SubobjectCamFace : public Property {
public:
    PropertyReflect_SubobjectCamFace* pSubReflect = nullptr;
    Matrix mSubobjMatrix;

    bool CreateReflect() override;
    void Init() override;
};
