#pragma once
// Buttons of the two-player menus that show who points at them: their tinted
// texts and images take a reddish tint for the first player's pointer, a
// bluish one for the second's and a mixed one for both, and brighten while the
// button is selected. The expanding button grows on a spring when selected.
#include "game/Tools/Spring.h"
#include "ui/UIWidgets.h"

extern const QVVector4 TINTED_TEXTBASE, TINTED_TEXTBASE1, TINTED_TEXTBASE2, TINTED_TEXTBASEBOTH;
extern const QVVector4 TINTED_TEXTSHOWN1, TINTED_TEXTSHOWN2, TINTED_TEXTSHOWNBOTH;
extern const QVVector4 TINTED_IMAGEBASE, TINTED_IMAGEBASE1, TINTED_IMAGEBASE2, TINTED_IMAGEBASEBOTH;
extern const QVVector4 TINTED_IMAGESHOWN1, TINTED_IMAGESHOWN2, TINTED_IMAGESHOWNBOTH;
extern const QVVector4 UNTINTED_IMAGEBASE, UNTINTED_IMAGESHOWN;

class TintedButton : public UIButton {
public:
    UI_DESCRIPTOR();
    float throb = 0.0f;
    float progress = 0.0f;

    void Init() override;
    void Update() override;
    int Message(UIMessage* msg) override;
    bool IsPointerSelected() const;
    bool IsPointer2Selected() const;

protected:
    // Gives each tinted child its colour for the current progress (`blend`
    // false: the tinted children take their base colour).
    void Recolour(bool blend);
};

class TintedToggleButton : public TintedButton {
public:
    UI_DESCRIPTOR();
    int onState = 0;

    void Init() override;
    void Update() override;
    int Message(UIMessage* msg) override;
};

class TintedImage : public UIImage {
public:
    UI_DESCRIPTOR();
    QVVector4 baseColor;
    bool usePlayerColor = false;

    void Init() override;
    void LoadDone() override;
};

class TintedText : public UIText {
public:
    UI_DESCRIPTOR();
    QVVector4 baseColor;
    bool usePlayerColor = true;

    void Init() override;
    void LoadDone() override;
};

class UnTintedImage : public UIImage {
public:
    UI_DESCRIPTOR();
};

class TintedWideButtonText : public TintedText {
public:
    UI_DESCRIPTOR();
    void Draw(const RenderContext& rc) override;
};

class AVExpandButton : public TintedToggleButton {
public:
    UI_DESCRIPTOR();
    float expandingStiffness = 50.0f;
    float shrinkingStiffness = 65.0f;
    float expandedScale = 1.5f;
    float priorScale = 1.0f;
    float newScale = 1.0f;
    float priorX = 0.0f, priorY = 0.0f;
    bool lockScale = false;
    int xDeflection = 0, yDeflection = 0;
    Spring3D expandSpring;
    float expandStiffness = 50.0f;

    void Init() override;
    void LoadDone() override;
    void Update() override;
    void Draw(const RenderContext& context) override { UIContainer::Draw(context); }
    int Message(UIMessage* msg) override;
    int DrawLevel() const override;
    void SetExpanded(bool e);
};
