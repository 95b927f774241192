#pragma once
// Images of the widget library: an image whose edges fade to transparent, an
// image cut to a progress value, and the framed meter with its bar, mist, grid
// and glow layers and an optional name above it.
#include "ui/UIWidgets.h"

struct QVMaterial;

class AlphaEdgedImage : public UIImage {
public:
    UI_DESCRIPTOR();
    float edgeWidth = 5.0f;
    float edgeHeight = 5.0f;

    void Init() override;
    void Draw(const RenderContext& context) override;
};

class ProgressBar : public UIImage {
public:
    UI_DESCRIPTOR();
    float originalWidth = 0.0f;

    void Init() override;
    void LoadDone() override;
    // Shows the left part p of the texture at its natural scale (p is not clamped).
    virtual void SetProgress(float p);
};

class BorderedProgressBar : public ProgressBar {
public:
    UI_DESCRIPTOR();
    QVMaterial* pBorderTexture = nullptr;
    QVMaterial* pHealthBarMist = nullptr;
    QVMaterial* pHealthBarGrid = nullptr;
    QVMaterial* pHealthBarGlow = nullptr;
    char* pBorderTextureName = nullptr;
    float fMeterAlpha = 1.0f;
    float fBarAlpha = 1.0f;
    float barWidthMod = 1.0f;
    float baseWidth = 0.0f;
    char stringBuffer[64] = {};
    UIText* pDisplayName = nullptr;
    float nameWidth = 0.0f;
    float fGlowFader = 0.0f;
    static bool bTileNames;

    void Init() override;
    void Deinit() override;
    void LoadDone() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    // The name above the bar (cut to 63 characters; null or empty: none).
    void SetName(const char* name);
};
