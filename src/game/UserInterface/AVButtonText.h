#pragma once
// Styled texts and the small widgets of the widget library: button texts drawn
// with shadow, outline or emboss copies, the memory-card slot button, the dark
// button, the scroll arrow, the glowing image, the button group with menu
// sounds, the feat bar, the self-scrolling text, the depth clearer and the
// duel portrait; and DrawVerts, the quad the framed panels draw with.
#include "game/UserInterface/AVButton.h"
#include "qv/math/QVRect.h"

struct QVMaterial;

// One run of four vertices (top-left, top-right, bottom-left, bottom-right)
// inside a primitive the caller opened; `centred` puts (r.x, r.y) at the middle.
void DrawVerts(QVRect r, QVVector4 colour, QVVector4 uv, bool centred);

// The eight compass directions of the text copies, counter-clockwise from +x
// with y downward (normalised where they are used).
extern QVVector3 vAVButtonTextShadowOffs[8];

enum {
    AVTEXT_Plain = 0x01,     // the text alone follows the copies
    AVTEXT_Embossed = 0x02,  // a dark and a light copy, then the text
    AVTEXT_SoftShadow = 0x04,
    AVTEXT_Raised = 0x08,    // a black and a light copy, then the text
    AVTEXT_Outline = 0x10,
};

class AVButtonText : public UIText {
public:
    UI_DESCRIPTOR();
    unsigned int uFlags = 2;
    QVMaterial* pFontMaterial = nullptr;

    void Init() override;
    void Draw(const RenderContext& rc) override;
    void FreeResources() override;
    void Resolve() override;

private:
    // One copy of the text with changed attributes; the attributes come back after.
    void DrawCopy(const RenderContext& rc, const QVVector3& position, const QVVector4& colour, float scale,
                  uint16_t addMask);
};

class WideText : public AVButtonText {
public:
    UI_DESCRIPTOR();
    void Draw(const RenderContext& rc) override;
};

class AVDuelCharacterText : public AVButtonText {
public:
    UI_DESCRIPTOR();
    void Init() override;
};

class OutlinedText : public AVButtonText {
public:
    UI_DESCRIPTOR();
    void Init() override;
};

// The memory-card slot button: its file panel's "Message" text and a
// "Selector" image that shows while the button is selected. It behaves as a
// plain UIButton; it is registered as an AVButton, so it is laid out as one
// (every AVButton operation goes back to the UIButton's) and a cast to
// AVButton reaches a whole AVButton.
class AVMCButton : public AVButton {
public:
    UI_DESCRIPTOR();
    AVButtonText* pButtonText = nullptr;
    UIImage* pSelector = nullptr;

    void Init() override;
    void Resolve() override;
    void OnSelection() override;
    void OnDeselection() override;
    void SetColor() override {}
    void Update() override { UIButton::Update(); }
    void Draw(const RenderContext& rc) override { UIButton::Draw(rc); }
    void LoadResources() override { UIButton::LoadResources(); }
    void FreeResources() override { UIButton::FreeResources(); }
    int Message(UIMessage* msg) override { return UIButton::Message(msg); }
    void SetHeightWidth() override { UIButton::SetHeightWidth(); }
    int GetSignificantAlignment() override { return UIButton::GetSignificantAlignment(); }
    QVVector4 GetBasicExtent() override { return UIButton::GetBasicExtent(); }
};

class AVDarkButton : public AVButton {
public:
    UI_DESCRIPTOR();
    void Init() override;
};

class ScrollerArrow : public UIImage {
public:
    UI_DESCRIPTOR();
    QVMaterial* pEnabledMaterial = nullptr;
    QVMaterial* pDisabledMaterial = nullptr;

    void Init() override;
    void Draw(const RenderContext& rc) override;
    void LoadResources() override;
    void FreeResources() override;
};

class GlowImage : public UIImage {
public:
    UI_DESCRIPTOR();
    QVVector4 vGlowColor;
    UIImage* pGlowImage = nullptr;
    bool bGlow = false;
    bool bSelected = false;

    void Init() override;
    void Deinit() override;
    void LoadDone() override;
    void Draw(const RenderContext& rc) override;
};

// A button group that sounds as the selection moves, is taken or refused.
class NoisyButtonGroup : public UIButtonGroup {
public:
    UI_DESCRIPTOR();
    int Message(UIMessage* msg) override;
};

class FeatProgBar : public UIButton {
public:
    UI_DESCRIPTOR();
    float fMaxValue = 1.0f;
    float fCurrentValue = 0.0f;
    float fPercentage = 0.0f;
    QVMaterial* pFrameMaterial = nullptr;
    QVMaterial* pBarMaterial = nullptr;

    void Init() override;
    void Draw(const RenderContext& rc) override;
    void LoadResources() override;
    void FreeResources() override;
    void Resolve() override;
    void SetColor() override;
    void SetValue(float v);
    void SetMaxValue(float m);
};

// A text that moves up one wrapped line every two seconds and starts over at its end.
class ScrollingText : public UIText {
public:
    UI_DESCRIPTOR();
    float fScrollTimer = 2.0f;
    int iWrapLine = 0;
    // The text the offset belongs to: another text (or a shorter one) starts at its beginning.
    const char* pScrolledText = nullptr;
    size_t scrolledLength = 0;

    void Init() override;
    void Draw(const RenderContext& rc) override;
};

// Clears the depth of the viewport, so later models are not hidden by earlier 3-D content.
class UIClearDepth : public UIObject {
public:
    UI_DESCRIPTOR();
    void Draw(const RenderContext& rc) override;
    void LoadResources() override {}
    void FreeResources() override {}
};

// A duel player's portrait. Nothing gives it a frame, image or hero, so it
// keeps its materials and draws only its children.
class DuelPortrait : public UIContainer {
public:
    UI_DESCRIPTOR();
    int playerId = -1;
    void* pVardan = nullptr;
    QVMaterial* pPictureGlowTexture = nullptr;
    QVMaterial* pSurgeMeterTexture = nullptr;
    QVMaterial* pPortraitLightningTexture = nullptr;
    UIImage* pFrame = nullptr;
    UIImage* pImage = nullptr;
    float fPortraitFade = 0.0f;
    float surgeMeterPulse = 0.0f;
    bool isLeftSide = true;
    QVVector4 portraitEdgeGlow;
    float fLightningAlpha = 0.0f;
    int flickerCount = 0;
    float flicker = 1.0f;

    void Init() override;
    void Deinit() override;
};
