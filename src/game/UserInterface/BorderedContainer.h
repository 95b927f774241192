#pragma once
// Decorative panels of the menus: a box drawn from coloured geometry with a
// rounded rim and border, containers framed by the textured frame strip over a
// dark or textured background, and the full-width heading banner with its
// flickering indicator lights. Each draws its decoration, then its children.
#include "qv/math/QVRect.h"
#include "ui/UIObject.h"

struct QVMaterial;

class BorderedBox : public UIContainer {
public:
    UI_DESCRIPTOR();
    float borderWidth = 6.0f;
    float cornerSize = 6.0f;
    QVVector4 backgroundColour1;
    QVVector4 backgroundColour2;
    QVVector4 innerBorderColour;
    QVVector4 outerBorderColour;

    void Init() override;
    void Draw(const RenderContext& context) override;
};

class BorderedContainer : public UIContainer {
public:
    UI_DESCRIPTOR();
    float fBorderWidthScale = 1.0f;
    QVMaterial* pMapBorder = nullptr;
    bool bReverseFrame = false;
    bool bDrawBackGround = true;

    void Init() override;
    void Deinit() override;
    void Draw(const RenderContext& context) override;
    void DrawFrame(QVRect rect, QVVector4 colour, Matrix matrix);
};

class BorderedContainerNoBG : public BorderedContainer {
public:
    UI_DESCRIPTOR();
    void Init() override;
};

class BorderedContainerRedBG : public BorderedContainerNoBG {
public:
    UI_DESCRIPTOR();
    QVMaterial* pBackgroundMat = nullptr;

    void Init() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
};

struct AVHeadingLight {
    float x, y, w, h;
    QVVector4 colour;
};
#define AVHEADING_LIGHT_COUNT 9
extern const AVHeadingLight lightInfo[AVHEADING_LIGHT_COUNT];
// The lit light of the left and the right side, shared by every heading.
extern int gAVHeadingLight[2];

class AVHeading : public UIContainer {
public:
    UI_DESCRIPTOR();
    QVMaterial* pSideMat = nullptr;
    QVMaterial* pCentreMat = nullptr;

    void Init() override;
    void Deinit() override;
    void Draw(const RenderContext& context) override;
};
