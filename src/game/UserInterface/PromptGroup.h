#pragma once
// Behaviours the widget library puts on the framework's buttons and groups: a
// button tinted by its state, a button that grows and throbs while selected,
// the row of button prompts along the bottom of the screen (with or without a
// full-width strip behind it), the button group that knows its shaking system
// and the group whose marker glides under the selected button's text.
#include "game/UserInterface/AVButtonText.h"

class NoisyCameraShakeSystem;

extern const QVVector4 BUTTON_DISABLE_COLOUR;
extern const QVVector4 BUTTON_DISABLEFOCUS_COLOUR;
extern const QVVector4 BUTTON_FOCUS_COLOUR;
extern const QVVector4 BUTTON_NONFOCUS_COLOUR;

class GlowButton : public UIButton {
public:
    UI_DESCRIPTOR();
    void Update() override;
    void Draw(const RenderContext& context) override { UIContainer::Draw(context); }
};

class ThrobButton : public UIButton {
public:
    UI_DESCRIPTOR();
    float throb = 0.0f;
    float defaultScale = 1.0f;

    void Init() override;
    void LoadDone() override;
    void Update() override;
    int Message(UIMessage* msg) override;
};

class PromptGroup : public UIContainer {
public:
    UI_DESCRIPTOR();
    int Message(UIMessage* msg) override;
    // Lays the visible texts out as equal slots across the group's width.
    void Reset();
};

class AVPromptGroup : public PromptGroup {
public:
    UI_DESCRIPTOR();
    QVMaterial* pBGMaterial = nullptr;

    void Init() override;
    void LoadDone() override {}
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
};

class NoisyCameraShakeButtonGroup : public NoisyButtonGroup {
public:
    UI_DESCRIPTOR();
    NoisyCameraShakeSystem* pSys = nullptr;
    void Resolve() override;
};

class MarkerButtonGroup : public NoisyButtonGroup {
public:
    UI_DESCRIPTOR();
    UIImage marker;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    int Message(UIMessage* msg) override;
    // Where the marker heads: under the selected button's text, or nothing.
    void GetTargetAttributes(Attributes* out);
};
