/*
 * Draws the frames that menu panels sit in, and the heading banner with its small blinking lights.
 * Each Draw paints its own background and border first and then hands the unchanged context to
 * UIContainer::Draw, so the children land on top. The box is built from plain coloured strips, the
 * framed containers from one textured strip fitted to the rectangle, and the banner from fixed
 * screen pieces. The framed variants share a single Draw and DrawFrame and differ in what lies
 * behind the frame. The banner's light choice is kept in globals, so it lasts between frames.
 */
#include "game/UserInterface/BorderedContainer.h"

#include <cmath>

#include "game/UserInterface/AVButtonText.h"
#include "game/UserInterface/UITools.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

UI_DEFINE_DESCRIPTOR(BorderedBox, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(BorderedContainer, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(BorderedContainerNoBG, &BorderedContainer::descriptor);
UI_DEFINE_DESCRIPTOR(BorderedContainerRedBG, &BorderedContainerNoBG::descriptor);
UI_DEFINE_DESCRIPTOR(AVHeading, &UIContainer::descriptor);

// Each row gives x, y, width, height and colour, measured from the outer top corner of a banner
// side piece. Draw mirrors x for the right side, so one table serves both.
const AVHeadingLight lightInfo[AVHEADING_LIGHT_COUNT] = {
    {112, 29, 3, 3, QVVector4(0, 1, 1, 1)},       {147, 27, 3, 3, QVVector4(0, 1, 1, 1)},
    {152, 15, 2, 2, QVVector4(0, 1, 0, 1)},       {145, 45, 2, 1, QVVector4(1, 0.75f, 0.5f, 1)},
    {148, 45, 2, 1, QVVector4(1, 0.75f, 0.5f, 1)}, {151, 44, 2, 1, QVVector4(1, 0.75f, 0.5f, 1)},
    {146, 15, 2, 1, QVVector4(1, 0, 0, 1)},       {158, 30, 2, 1, QVVector4(1, 0, 0, 1)},
    {158, 32, 2, 1, QVVector4(1, 0, 0, 1)},
};
// The row lit on the left and on the right side. Being global, the choice is shared by every
// heading that is drawn.
int gAVHeadingLight[2] = {0, 0};

// ---- the box ------------------------------------------------------------------------------

void BorderedBox::Init() {
    UIContainer::Init();
    borderWidth = 6.0f;
    cornerSize = 6.0f;
    // The first background colour fills the box and the inner edge of the corner band, which fades
    // to the second. The outer border colour has zero alpha, so the border fades out to nothing.
    backgroundColour1 = QVVector4(0.0f, 0.0f, 0.5f, 0.5f);
    backgroundColour2 = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    innerBorderColour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    outerBorderColour = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void BorderedBox::Draw(const RenderContext& context) {
    // Sine and cosine of 0, 22.5, 45, 67.5 and 90 degrees, the five directions that round off a
    // corner.
    float s[5], c[5];
    for (int i = 0; i <= 4; i++) {
        s[i] = sinf(i * 3.14159265f / 8.0f);
        c[i] = cosf(i * 3.14159265f / 8.0f);
    }
    const RenderContext rc = UITools_AlignedContext(context, attributes);
    const float w = attributes.width, h = attributes.height;
    QVMaterial_SetWhite();
    QVPrimitive(268, 3);
    QVSetMatrix(rc.transform);
    const QVVector4 k1 = backgroundColour1 * rc.colour, k2 = backgroundColour2 * rc.colour;
    const QVVector4 k3 = innerBorderColour * rc.colour, k4 = outerBorderColour * rc.colour;
    // The fill covers exactly the width and height; both bands lie outside it. With the default 6
    // + 6, a box of 100 by 50 paints an area of 124 by 74.
    const float fill[4][4] = {{0, 0, 0, 0}, {w, 0, 0, 0}, {0, h, 0, 0}, {w, h, 0, 0}};
    UITools_Run(k1, fill, 4);
    // The band round the fill: for each corner, five steps of a quarter circle.
    const float px[4] = {0, w, w, 0}, py[4] = {0, 0, h, h};
    // Directions run clockwise on screen from the top left: corner 0 turns from left to up, corner
    // 1 from up to right, and so on. Each corner ends in the direction the next one starts with,
    // so the strip between them forms a straight side.
    auto dir = [&](int corner, int i, float* dx, float* dy) {
        switch (corner) {
            case 0: *dx = -c[i], *dy = -s[i]; break;
            case 1: *dx = s[i], *dy = -c[i]; break;
            case 2: *dx = c[i], *dy = s[i]; break;
            default: *dx = -s[i], *dy = c[i]; break;
        }
    };
    auto band = [&](float inner, float outer, const QVVector4& ci, const QVVector4& co) {
        // Four corners of five steps with two vertices each make 40, and the closing pair makes
        // 42. The count must change together with the number of steps.
        QVBegin(42);
        for (int corner = 0; corner < 4; corner++)
            for (int i = 0; i <= 4; i++) {
                float dx, dy;
                dir(corner, i, &dx, &dy);
                UITools_Vertex(ci, 0, 0, px[corner] + inner * dx, py[corner] + inner * dy);
                UITools_Vertex(co, 0, 0, px[corner] + outer * dx, py[corner] + outer * dy);
            }
        // Repeats the very first pair, corner 0 at step 0, to close the ring along the left side.
        UITools_Vertex(ci, 0, 0, -inner, 0);
        UITools_Vertex(co, 0, 0, -outer, 0);
        QVEnd();
    };
    // With an inner radius of 0 all five inner vertices of a corner meet at one point, so the
    // strip turns into a fan there. The border then starts where this band ends, and a size of
    // zero leaves its band out.
    if (cornerSize > 0.0f) band(0.0f, cornerSize, k1, k2);
    if (borderWidth > 0.0f) band(cornerSize, cornerSize + borderWidth, k3, k4);
    QVEndPrimitive();
    UIContainer::Draw(context);
}

// ---- framed containers --------------------------------------------------------------------

void BorderedContainer::Init() {
    UIContainer::Init();
    bDrawBackGround = true;
    bReverseFrame = false;
    pMapBorder = QVMaterial_Create("hudframe02");
    fBorderWidthScale = 1.0f;
}

void BorderedContainer::Deinit() {
    UIContainer::Deinit();
    UITools_DestroyMaterial(&pMapBorder);
}

void BorderedContainerNoBG::Init() {
    BorderedContainer::Init();
    bDrawBackGround = false;
}

void BorderedContainerRedBG::Init() {
    BorderedContainer::Init();
    // The dark panel of the base class is drawn after this class's picture and would cover it, so
    // it is switched off.
    bDrawBackGround = false;
    pBackgroundMat = nullptr;
}

void BorderedContainerRedBG::LoadResources() {
    UIContainer::LoadResources();
    // Created only when absent, which makes a repeated load harmless; Init must have cleared the
    // pointer first.
    if (!pBackgroundMat) pBackgroundMat = QVMaterial_Create("UI_MC_Selection");
}

void BorderedContainerRedBG::FreeResources() {
    UIContainer::FreeResources();
    UITools_DestroyMaterial(&pBackgroundMat);
}

void BorderedContainer::Draw(const RenderContext& context) {
    // Only the translation of the parent transform is used, so the frame ignores any scale or
    // rotation in it.
    QVRect rect{attributes.position.x + context.transform.m[3][0], attributes.position.y + context.transform.m[3][1],
                attributes.width, attributes.height};
    const int a = attributes.alignment;
    // The position names the aligned edge or middle, and the rectangle is moved back to its
    // top-left corner. A right-aligned panel 200 wide at x 300 starts at 100.
    if ((a & UIALIGN_HMask) == UIALIGN_Centre) rect.x -= 0.5f * rect.width;
    if ((a & UIALIGN_HMask) == UIALIGN_Right) rect.x -= rect.width;
    if ((a & UIALIGN_VMask) == UIALIGN_Middle) rect.y -= 0.5f * rect.height;
    if ((a & UIALIGN_VMask) == UIALIGN_Bottom) rect.y -= rect.height;
    DrawFrame(rect, context.colour * attributes.colour, context.transform);
    UIContainer::Draw(context);
}

// The rectangle is already in final coordinates, so the matrix argument has no name and is not
// used.
void BorderedContainer::DrawFrame(QVRect rect, QVVector4 colour, Matrix) {
    if (bDrawBackGround) {
        QVMaterial_SetMaterial(nullptr);
        QVPrimitive(12, 0);
        QVSetMatrix(Matrix::identity);
        // Inset by 6 on each side so that the panel ends underneath the border strip: 200 by 100
        // leaves 188 by 88.
        DrawVerts(QVRect{rect.x + 6.0f, rect.y + 6.0f, rect.width - 12.0f, rect.height - 12.0f},
                  QVVector4(0.0f, 0.0f, 0.0f, 0.9f) * colour, QVVector4(0.0f, 0.0f, 1.0f, 1.0f), false);
        QVEndPrimitive();
    }
    Matrix m = Matrix::identity;
    // The strip is given in a unit square that this matrix stretches over the rectangle.
    m.m[0][0] = rect.width;
    m.m[1][1] = rect.height;
    m.SetTranslation(rect.x, rect.y, 0.0f, 1.0f);
    const float sc = fBorderWidthScale;
    // Dividing by the size undoes that stretch, so the border stays 15 units thick and its corner
    // pieces 30 long. At width 200 they are 0.075 and 0.15. Width and height must not be zero, and
    // below 60 units at scale 1 the corner pieces overlap.
    const float a = 15.0f * sc / rect.width, b = 15.0f * sc / rect.height;
    const float A = 30.0f * sc / rect.width, B = 30.0f * sc / rect.height;
    if (pMapBorder) {
        QVMaterial_SetParameter(pMapBorder, QVMP_CullMode, 0);
        // The low threshold lets the faint edge of the border texture through the alpha test; it
        // goes back to 0.5 after drawing.
        QVMat_QV2_SetAlphaRef(pMapBorder, 0.01f);
    }
    QVMaterial_SetMaterial(pMapBorder);
    QVPrimitive(12, 17);
    QVSetMatrix(m);
    // u, v, x, y of the strip round the frame: corner pieces of length A (B)
    // from the texture's ends, the middle edges stretched from its end column (row).
    const float strip[26][4] = {
        {0, 0, 0, 0},         {0.5f, 0.5f, a, b},         {1, 0, A, 0},         {1, 0.5f, A, b},
        {1, 0, 1 - A, 0},     {1, 0.5f, 1 - A, b},        {0, 0, 1, 0},         {0.5f, 0.5f, 1 - a, b},
        {0, 1, 1, B},         {0.5f, 1, 1 - a, B},        {0, 1, 1, 1 - B},     {0.5f, 1, 1 - a, 1 - B},
        {0, 0, 1, 1},         {0.5f, 0.5f, 1 - a, 1 - b}, {1, 0, 1 - A, 1},     {1, 0.5f, 1 - A, 1 - b},
        {1, 0, A, 1},         {1, 0.5f, A, 1 - b},        {0, 0, 0, 1},         {0.5f, 0.5f, a, 1 - b},
        {0, 1, 0, 1 - B},     {0.5f, 1, a, 1 - B},        {0, 1, 0, B},         {0.5f, 1, a, B},
        {0, 0, 0, 0},         {0.5f, 0.5f, a, b},
    };
    QVBegin(26);
    // Thirteen pairs of an outer and an inner point run clockwise from the top left, and the last
    // pair repeats the first to close the frame.
    for (const auto& v : strip) UITools_Vertex(colour, v[0], v[1], v[2], v[3]);  // u, v, x, y rows
    QVEnd();
    QVEndPrimitive();
    if (pMapBorder) QVMat_QV2_SetAlphaRef(pMapBorder, 0.5f);
}

void BorderedContainerRedBG::Draw(const RenderContext& context) {
    QVMaterial_SetMaterial(pBackgroundMat);
    QVPrimitive(12, 0);
    QVSetMatrix(Matrix::identity);
    DrawVerts(QVRect{attributes.position.x + context.transform.m[3][0] + 6.0f,
                     attributes.position.y + context.transform.m[3][1] + 6.0f, attributes.width - 12.0f,
                     attributes.height - 12.0f},
              context.colour * attributes.colour, QVVector4(0.0f, 0.0f, 1.0f, 1.0f), false);
    QVEndPrimitive();
    BorderedContainer::Draw(context);
}

// ---- the heading banner ---------------------------------------------------------------------

void AVHeading::Init() {
    UIContainer::Init();
    pSideMat = QVMaterial_Create("HUDFrame03");
    pCentreMat = QVMaterial_Create("HUDFrame04");
    if (pSideMat) QVMat_QV2_SetAlphaRef(pSideMat, 0.01f);
    if (pCentreMat) QVMat_QV2_SetAlphaRef(pCentreMat, 0.01f);
}

void AVHeading::Deinit() {
    UITools_DestroyMaterial(&pSideMat);
    UITools_DestroyMaterial(&pCentreMat);
    UIContainer::Deinit();
}

void AVHeading::Draw(const RenderContext& context) {
    // The tint covers the three banner pieces; the lights below take the context colour without
    // the heading's own.
    const QVVector4 k = context.colour * attributes.colour;
    // The side pieces (the right one mirrored), then the middle stretched
    // from the texture's right-hand column.
    const float left[4][4] = {{-108, 26, 0, 0}, {148, 26, 1, 0}, {-108, 90, 0, 1}, {148, 90, 1, 1}};
    // The x values run from 748 down to 492 while u still goes from 0 to 1, which is what mirrors
    // the piece. Together the parts span -108 to 748, and the heading's own position plays no
    // part.
    const float right[4][4] = {{748, 26, 0, 0}, {492, 26, 1, 0}, {748, 90, 0, 1}, {492, 90, 1, 1}};
    const float middle[4][4] = {{148, 26, 1, 0}, {492, 26, 1, 0}, {148, 90, 1, 1}, {492, 90, 1, 1}};
    QVMaterial_SetMaterial(pSideMat);
    QVPrimitive(12, 17);
    QVSetMatrix(Matrix::identity);
    UITools_Run(k, left, 4);
    UITools_Run(k, right, 4);
    QVEndPrimitive();
    QVMaterial_SetMaterial(pCentreMat);
    QVPrimitive(12, 17);
    QVSetMatrix(Matrix::identity);
    UITools_Run(k, middle, 4);
    QVEndPrimitive();
    // The lights: each side may change its lit light, at 5 % a frame.
    QVMaterial_SetMaterial(nullptr);
    QVPrimitive(268, 19);
    for (int side = 0; side < 2; side++) {
        // The roll happens on each draw, so the blink rate follows the frame rate. The new pick
        // may be the row already lit.
        if (QVRand_Float(&gViewSeed, 0.0f, 1.0f) > 0.95f) gAVHeadingLight[side] = QVRand_Int(&gViewSeed, 0, 9);
        const AVHeadingLight& l = lightInfo[gAVHeadingLight[side]];
        Matrix m = Matrix::identity;
        m.SetTranslation(side == 0 ? -108.0f : 748.0f, 26.0f, 0.0f, 1.0f);
        QVSetMatrix(m);
        const QVVector4 c = context.colour * l.colour;
        // The origin is the outer edge of each side, so on the right x counts leftward. Row 0 (x
        // 112, width 3) covers 4 to 7 on the left and 633 to 636 on the right.
        const float x0 = side == 0 ? l.x : -l.x - l.w, x1 = side == 0 ? l.x + l.w : -l.x;
        const float quad[4][4] = {{x0, l.y, 0, 0}, {x1, l.y, 0, 0}, {x0, l.y + l.h, 0, 0}, {x1, l.y + l.h, 0, 0}};
        UITools_Run(c, quad, 4);
    }
    QVEndPrimitive();
    UIContainer::Draw(context);
}
