#pragma once
// The on-screen components: a text on the HUD's prop-message line for a few
// seconds when a player comes near the entity, and a spinning HUD marker
// over the entity (or a reference point of its model), scaled with the
// camera's distance and switched by the objective-indicator messages.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Message.h"

class HudImage;

class Property_Message : public Property {
public:
    bool m_bDisplayed = false;       // shown, and not to be shown again
    float m_fTimeDisplayed = 0.0f;   // seconds of display left
    bool m_bDisplayMessage = false;  // showing now

    bool CreateReflect() override;
    void Init() override;
    void Update() override;
    void Draw() override;
    // The kind takes no message, the state change included.
    void Message(QVMessage* msg) override {}
    PropertyReflect_Message* Record() const { return static_cast<PropertyReflect_Message*>(pReflect); }
};

class Property_HudTarget : public Property {
public:
    HudImage* m_pImage = nullptr;
    bool m_bEnabled = false;
    int m_RefPointIdx = -1;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    // The image's scale for a camera at that distance from the marked point
    // (1000 / distance). A point at the camera is not drawn.
    static float ScaleAt(float distance);
    PropertyReflect_HudTarget* Record() const { return static_cast<PropertyReflect_HudTarget*>(pReflect); }
};
