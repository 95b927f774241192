/*
 * Menu texts here are styled by drawing the same string several times through UIText::Draw with
 * changed attributes, dark and light copies first and the text itself last. The small widgets
 * around them mostly extend a base class step: they run its Init and then set their own defaults,
 * load materials, and draw their quads before the children. The progress bar builds its quads
 * through a helper over DrawVerts, which emits four vertices into a primitive that is already
 * open. The scrolling text keeps its place between frames and moves on from inside Draw, so
 * drawing is what drives it.
 */
#include "game/UserInterface/AVButtonText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/GameInfo/Music.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"

UI_DEFINE_DESCRIPTOR(AVButtonText, &UIText::descriptor);
UI_DEFINE_DESCRIPTOR(WideText, &AVButtonText::descriptor);
UI_DEFINE_DESCRIPTOR(AVDuelCharacterText, &AVButtonText::descriptor);
UI_DEFINE_DESCRIPTOR(OutlinedText, &AVButtonText::descriptor);
UI_DEFINE_DESCRIPTOR(AVMCButton, &AVButton::descriptor);
UI_DEFINE_DESCRIPTOR(AVDarkButton, &AVButton::descriptor);
UI_DEFINE_DESCRIPTOR(ScrollerArrow, &UIImage::descriptor);
UI_DEFINE_DESCRIPTOR(GlowImage, &UIImage::descriptor);
UI_DEFINE_DESCRIPTOR(NoisyButtonGroup, &UIButtonGroup::descriptor);
UI_DEFINE_DESCRIPTOR(FeatProgBar, &UIButton::descriptor);
UI_DEFINE_DESCRIPTOR(ScrollingText, &UIText::descriptor);
UI_DEFINE_DESCRIPTOR(UIClearDepth, nullptr);
UI_DEFINE_DESCRIPTOR(DuelPortrait, &UIContainer::descriptor);

QVVector3 vAVButtonTextShadowOffs[8] = {
    QVVector3(1, 0, 0),  QVVector3(1, 1, 0),   QVVector3(0, 1, 0),  QVVector3(-1, 1, 0),
    QVVector3(-1, 0, 0), QVVector3(-1, -1, 0), QVVector3(0, -1, 0), QVVector3(1, -1, 0),
};

// The uv vector holds two corners: x and y are the texture coordinates of the top-left vertex, z
// and w those of the bottom-right. With `centred`, a rectangle at (100, 50) sized 40 by 20 covers
// x 80 to 120 and y 40 to 60; without it, x 100 to 140 and y 50 to 70.
void DrawVerts(QVRect r, QVVector4 colour, QVVector4 uv, bool centred) {
    float x0 = r.x, y0 = r.y;
    if (centred) {
        x0 -= 0.5f * r.width;
        y0 -= 0.5f * r.height;
    }
    const float x1 = x0 + r.width, y1 = y0 + r.height;
    QVBegin(4);
    UITools_Vertex(colour, uv.x, uv.y, x0, y0);
    UITools_Vertex(colour, uv.z, uv.y, x1, y0);
    UITools_Vertex(colour, uv.x, uv.w, x0, y1);
    UITools_Vertex(colour, uv.z, uv.w, x1, y1);
    QVEnd();
}

namespace {
// A white, unlit quad from (x0, y0) to (x1, y1) with the texture from (u0, 0) to (u1, 1).
void TexturedQuad(QVMaterial* material, const Matrix& m, float x0, float y0, float x1, float y1, float u0, float u1) {
    // The check comes before any drawing state is touched, so a widget whose material is not
    // loaded skips this quad and nothing else.
    if (!material) return;
    QVMaterial_SetMaterial(material);
    QVPrimitive(12, 0);
    QVSetMatrix(m);
    DrawVerts(QVRect{x0, y0, x1 - x0, y1 - y0}, QVVector4::one, QVVector4(u0, 0.0f, u1, 1.0f), false);
    QVEndPrimitive();
}

// Moves each colour channel the fraction k of its remaining way to 1 and keeps alpha. A channel of
// 0.2 with k = 0.8 becomes 0.2 + 0.8 * 0.8 = 0.84.
QVVector4 TowardWhite(const QVVector4& c, float k) {
    return QVVector4(c.x + (1.0f - c.x) * k, c.y + (1.0f - c.y) * k, c.z + (1.0f - c.z) * k, c.w);
}
}  // namespace

// ---- button texts ---------------------------------------------------------------------------

void AVButtonText::Init() {
    UIText::Init();
    uFlags = AVTEXT_Embossed;
    pFontMaterial = nullptr;
}

void AVDuelCharacterText::Init() {
    AVButtonText::Init();
    // Assigned rather than or-ed, because the base Init has just set the embossed style and this
    // one replaces it.
    uFlags = AVTEXT_SoftShadow | AVTEXT_Plain;
}

void OutlinedText::Init() {
    AVButtonText::Init();
    uFlags = AVTEXT_Outline | AVTEXT_Plain;
}

void AVButtonText::Resolve() {
    UIObject::Resolve();
    // A material that already exists is kept, so resolving the text again does not create a second
    // one over the first.
    if (!pFontMaterial) pFontMaterial = QVMaterial_Create("FrankGothBook_00_N");
}

void AVButtonText::FreeResources() {
    UIText::FreeResources();
    UITools_DestroyMaterial(&pFontMaterial);
}

void AVButtonText::DrawCopy(const RenderContext& rc, const QVVector3& position, const QVVector4& colour, float scale,
                            uint16_t addMask) {
    // The whole attribute block is saved and put back, since Draw calls this many times and each
    // copy must start from the text's own values. The copy goes to UIText::Draw by name; a virtual
    // call would come back to the styled Draw and recurse.
    const Attributes saved = attributes;
    attributes.position = position;
    attributes.colour = colour;
    attributes.scale = scale;
    // The copy's offset shows even where the file gave the text no position.
    attributes.mask |= addMask | UIATTR_Position;
    UIText::Draw(rc);
    attributes = saved;
}

// Painted back to front: soft shadow, outline, then one of the three text styles. Plain is tested
// first and wins over Raised, which wins over Embossed. Shadow and outline draw only copies, so a
// style needs one of those three flags for the text itself to appear.
void AVButtonText::Draw(const RenderContext& rc) {
    const QVVector3 p = attributes.position;
    const float k = attributes.scale;
    const QVVector4 c = attributes.colour;
    if (uFlags & AVTEXT_SoftShadow) {
        // Every copy is pushed 5 units down on top of its 2.5 unit ring, so even the one thrown
        // straight up ends 2.5 units below the text at scale 1. The result reads as a shadow cast
        // downward, not as a halo.
        const QVVector3 down(0.0f, 5.0f, 0.0f);
        // The table's diagonal entries are about 1.41 long; normalising puts all eight copies at
        // the same distance.
        for (const QVVector3& u : vAVButtonTextShadowOffs)
            DrawCopy(rc, p + Normalise(u) * (2.5f * k) + down, QVVector4(0.1f, 0.1f, 0.1f, 0.2f), k * 1.06f,
                     UIATTR_Colour | UIATTR_Scale);
    }
    if (uFlags & AVTEXT_Outline)
        for (const QVVector3& u : vAVButtonTextShadowOffs)
            DrawCopy(rc, p + Normalise(u) * (0.75f * k), QVVector4(0.0f, 0.0f, 0.0f, 1.0f), k, UIATTR_Colour);
    // The diagonal step has length 2 at scale 1, about 1.41 right and 1.41 down, and grows with
    // the text. Raised puts black at the lower right and light at the upper left; Embossed swaps
    // the two sides.
    const QVVector3 s = Normalise(QVVector3(1.0f, 1.0f, 0.0f)) * (2.0f * k);
    if (uFlags & AVTEXT_Plain) {
        UIText::Draw(rc);
    } else if (uFlags & AVTEXT_Raised) {
        DrawCopy(rc, p + s, QVVector4(0.0f, 0.0f, 0.0f, 1.0f), k, 0);
        DrawCopy(rc, p - s, TowardWhite(c, 0.8f), k, 0);
        UIText::Draw(rc);
    } else if (uFlags & AVTEXT_Embossed) {
        DrawCopy(rc, p - s, QVVector4(0.1f, 0.1f, 0.1f, 1.0f), k, 0);
        DrawCopy(rc, p + s, TowardWhite(c, 0.75f), k, 0);
        UIText::Draw(rc);
    }
}

void WideText::Draw(const RenderContext& rc) {
    RenderContext wide = rc;
    // Only the x axis row is stretched, not the translation in row 3, so the glyphs widen by half
    // while the parent's origin stays put.
    for (int i = 0; i < 3; i++) wide.transform.m[0][i] *= 1.5f;
    const float w = attributes.width, x = attributes.position.x;
    // Width and x shrink by the same factor the transform adds, so the box keeps its place: width
    // 300 at x 90 becomes 200 at 60, and the 1.5 stretch brings it back to 300 at 90. The saved
    // values are written back afterwards, not recomputed, so no rounding builds up from frame to
    // frame.
    attributes.width = w * 2.0f / 3.0f;
    attributes.position.x = x * 2.0f / 3.0f;
    AVButtonText::Draw(wide);
    attributes.width = w;
    attributes.position.x = x;
}

// ---- buttons ----------------------------------------------------------------------------------

void AVMCButton::Init() {
    UIButton::Init();
    pButtonText = nullptr;
    pSelector = nullptr;
}

void AVMCButton::Resolve() {
    UIButton::Resolve();
    // Cleared before the search so that a second Resolve cannot keep a pointer from an earlier set
    // of children. The loop does not stop at a match: with several file panels, the last one
    // holding a "Message" text is used.
    pButtonText = nullptr;
    for (UIObject* c = pChildList; c; c = c->pNext)
        if (MCFileInfo* info = ui_cast<MCFileInfo*>(c))
            if (AVButtonText* t = ui_cast<AVButtonText*>(info->FindChild("Message"))) pButtonText = t;
    // Text and selector both start in the deselected state, matching what OnDeselection sets.
    // Either may be absent, hence the null checks here and in the two selection handlers.
    if (pButtonText) pButtonText->bSelected = false;
    pSelector = ui_cast<UIImage*>(FindChild("Selector"));
    if (pSelector) pSelector->SendScriptMessage(UIMSG_Hide, 0);
}

void AVMCButton::OnSelection() {
    UIButton::OnSelection();
    if (pButtonText) pButtonText->bSelected = true;
    if (pSelector) pSelector->SendScriptMessage(UIMSG_Show, 0);
}

void AVMCButton::OnDeselection() {
    UIButton::OnDeselection();
    if (pButtonText) pButtonText->bSelected = false;
    if (pSelector) pSelector->SendScriptMessage(UIMSG_Hide, 0);
}

void AVDarkButton::Init() {
    AVButton::Init();
    // Set after the base Init, so that nothing done there can replace the grey.
    vButtonColor = QVVector4(0.6f, 0.6f, 0.6f, 1.0f);
}

// ---- images ---------------------------------------------------------------------------------

void ScrollerArrow::Init() {
    UIImage::Init();
    pEnabledMaterial = pDisabledMaterial = nullptr;
}

void ScrollerArrow::LoadResources() {
    UITools_FillMaterial(&pEnabledMaterial, "UI_Arrow_Up");
    UITools_FillMaterial(&pDisabledMaterial, "UI_Arrow_UpDark");
}

void ScrollerArrow::FreeResources() {
    UITools_DestroyMaterial(&pEnabledMaterial);
    UITools_DestroyMaterial(&pDisabledMaterial);
    // pMaterial only borrows one of the two arrow materials, chosen anew on each Draw. It is
    // cleared here so that it does not go on pointing at a destroyed one.
    pMaterial = nullptr;
}

void ScrollerArrow::Draw(const RenderContext& rc) {
    pMaterial = bEnabled ? pEnabledMaterial : pDisabledMaterial;
    UIImage::Draw(rc);
}

void GlowImage::Init() {
    UIImage::Init();
    vGlowColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    pGlowImage = nullptr;
    bGlow = bSelected = false;
}

void GlowImage::LoadDone() {
    // The colour bit is set before the attributes are copied below, so the companion image gets it
    // too.
    attributes.mask |= UIATTR_Colour;
    // LoadDone may run again; the companion is built once and kept until Deinit destroys it.
    if (pGlowImage) return;
    pGlowImage = ui_cast<UIImage*>(UIImage::descriptor.CreateInstance());
    if (!pGlowImage) return;
    char name[96];
    // A texture called "Star" gives "Star_Glow". Longer names are cut at 95 characters plus the
    // terminator.
    snprintf(name, sizeof name, "%s_Glow", pTextureName ? pTextureName : "");
    pGlowImage->SetTextureName(name);
    pGlowImage->attributes = attributes;
    // The companion is not added to the child list here, so its load steps are called by hand, in
    // order: name, attributes, resources, LoadDone.
    pGlowImage->LoadResources();
    pGlowImage->LoadDone();
}

void GlowImage::Deinit() {
    UIImage::Deinit();
    if (pGlowImage) pGlowImage->Destroy();
    pGlowImage = nullptr;
}

void GlowImage::Draw(const RenderContext& rc) {
    const Attributes saved = attributes;
    // The image is drawn at half brightness and full alpha whatever colour it was given; its own
    // attributes return after the call.
    attributes.colour = QVVector4(0.5f, 0.5f, 0.5f, 1.0f);
    attributes.mask |= UIATTR_Colour;
    UIImage::Draw(rc);
    attributes = saved;
}

// ---- the noisy group ------------------------------------------------------------------------

int NoisyButtonGroup::Message(UIMessage* msg) {
    switch (msg->message) {
        case UIMSG_SelectNext:
        case UIMSG_SelectPrevious:
        case UIMSG_SelectNext2:
        case UIMSG_SelectPrevious2:
            // The group handles the move first, and the sound plays only if it reports success; a
            // move it turns down stays silent. The two cases below sound before the group sees the
            // message, whatever it then returns.
            if (!UIButtonGroup::Message(msg)) return 0;
            TZSound_Play(GS_MenuThru, 0, 1.0f, 0.0f);
            return 1;
        case UIMSG_Activate: TZSound_Play(GS_MenuSelect, 0, 1.0f, 0.0f); break;
        case UIMSG_Deactive: TZSound_Play(GS_MenuFail, 0, 1.0f, 0.0f); break;
        default: break;
    }
    return UIButtonGroup::Message(msg);
}

// ---- the feat bar ---------------------------------------------------------------------------

void FeatProgBar::Init() {
    UIButton::Init();
    fMaxValue = 1.0f;
    fCurrentValue = fPercentage = 0.0f;
    pFrameMaterial = pBarMaterial = nullptr;
}

void FeatProgBar::Resolve() { UIButton::Resolve(); }

void FeatProgBar::LoadResources() {
    UIContainer::LoadResources();
    UITools_FillMaterial(&pFrameMaterial, "Feats_ProgressBar_Stroke");
    UITools_FillMaterial(&pBarMaterial, "Feats_ProgressBar");
}

void FeatProgBar::FreeResources() {
    UIContainer::FreeResources();
    UITools_DestroyMaterial(&pFrameMaterial);
    UITools_DestroyMaterial(&pBarMaterial);
}

void FeatProgBar::SetColor() {
    UIButton::SetColor();
    // The button's own colouring runs first, then red, green and blue go back to white. Only the
    // alpha it chose remains.
    attributes.colour.x = attributes.colour.y = attributes.colour.z = 1.0f;
}

// The fraction is worked out here and not in SetMaxValue, so set the maximum first, and never to
// zero. Despite its name fPercentage runs from 0 to 1: 30 of 120 gives 0.25.
void FeatProgBar::SetValue(float v) {
    fCurrentValue = v;
    fPercentage = v / fMaxValue;
}

void FeatProgBar::SetMaxValue(float m) { fMaxValue = m; }

void FeatProgBar::Draw(const RenderContext& rc) {
    const Matrix m = UITools_ButtonPlacement(rc, attributes);
    TexturedQuad(pFrameMaterial, m, -64.0f, -10.0f, 64.0f, 10.0f, 0.0f, 1.0f);
    // The right edge follows the fraction: 0.25 puts it at -64 + 32 = -32. The texture is squeezed
    // into the filled part, not cropped, and a value above the maximum would run past the frame.
    TexturedQuad(pBarMaterial, m, -64.0f, -10.0f, -64.0f + 128.0f * fPercentage, 10.0f, 0.0f, 1.0f);
    UIContainer::Draw(rc);
}

// ---- the scrolling text -------------------------------------------------------------------

void ScrollingText::Init() {
    UIText::Init();
    fScrollTimer = 2.0f;
    iWrapLine = 0;
    pScrolledText = nullptr;
    scrolledLength = 0;
}

void ScrollingText::Draw(const RenderContext& context) {
    const char* text = stringId ? Translation_GetString(stringId) : (pTextBuffer ? pTextBuffer : pText);
    if (!text || !pFont || attributes.width <= 0.0f || attributes.height <= 0.0f) return;
    // The offset belongs to the text it was found in: a new or shorter text
    // starts at its beginning rather than past its end.
    const size_t length = strlen(text);
    // iWrapLine is a character offset into the text, not a line number, so it must be checked
    // against the length before it is added to the pointer.
    if (text != pScrolledText || length < scrolledLength || (size_t)iWrapLine > length) {
        iWrapLine = 0;
        // On the first draw there is no earlier text, and the timer keeps the value it already
        // has.
        if (pScrolledText) fScrollTimer = 2.0f;
    }
    pScrolledText = text;
    scrolledLength = length;
    RenderContext rc(context, attributes);
    const unsigned int colour = UI_PackColour(rc.colour);
    const int a = attributes.alignment;
    const float w = attributes.width, h = attributes.height;
    const float x = (a & 3) == 0 ? 0.5f * w : (a & 1) ? 0.0f : -0.5f * w;
    const float y = (a & 12) == 0 ? 0.5f * h : (a & 4) ? 0.0f : -0.5f * h;
    Matrix offset = Matrix::identity;
    offset.SetTranslation(x, y, 0.0f, 1.0f);
    Matrix m;
    m.Multiply(&offset, &rc.transform);
    fScrollTimer -= gUpdateTimeDelta;
    // The offset grows by the length of the next wrapped line. With 60 characters, offset 40 and n
    // = 15 move it to 55; an n of zero, or one that would pass the end, returns it to 0.
    if (fScrollTimer <= 0.0f) {
        const int n = QVFont_GetNextWrapPoint(pFont, text + iWrapLine, h, 0.0f, nullptr);
        if (n > 0 && (size_t)(iWrapLine + n) <= length)
            iWrapLine += n;
        else
            iWrapLine = 0;
        fScrollTimer = 2.0f;
    }
    if (dropShadowXOffset != 0.0f || dropShadowYOffset != 0.0f) {
        Matrix s = m;
        s.m[3][0] += dropShadowXOffset;
        s.m[3][1] += dropShadowYOffset;
        // The shadow goes first so the text covers it. Its offset is added to the finished matrix,
        // so the transform does not scale it, and the mask keeps just the top byte of the packed
        // colour.
        pFont->DrawString(text + iWrapLine, w, h, &s, a, colour & 0xFF000000u, 1.0f, 1.0f, nullptr, true);
    }
    pFont->DrawString(text + iWrapLine, w, h, &m, a, colour, 1.0f, 1.0f, nullptr, false);
}

// ---- depth clearer and portrait ---------------------------------------------------------------

void UIClearDepth::Draw(const RenderContext&) { QVView_Clear(2, QVVector4::one, 0.0f, 1); }

void DuelPortrait::Init() {
    UIContainer::Init();
    attributes.mask |= UIATTR_Colour | UIATTR_Position | UIATTR_Size;
    playerId = -1;
    pVardan = nullptr;
    pFrame = pImage = nullptr;
    fPortraitFade = surgeMeterPulse = 0.0f;
    isLeftSide = true;
    portraitEdgeGlow = QVVector4(1.0f, 0.25f, 0.25f, 1.0f);
    fLightningAlpha = 0.0f;
    flickerCount = 0;
    flicker = 1.0f;
    // These materials belong to the object from Init to Deinit and are not tied to LoadResources
    // and FreeResources.
    pPictureGlowTexture = QVMaterial_Create("PlayerGlowGrey");
    pSurgeMeterTexture = QVMaterial_Create("HUD_FX_PortraitFill");
    pPortraitLightningTexture = QVMaterial_Create("HUD_FX_PortraitZap");
}

void DuelPortrait::Deinit() {
    UITools_DestroyMaterial(&pPictureGlowTexture);
    UITools_DestroyMaterial(&pSurgeMeterTexture);
    UITools_DestroyMaterial(&pPortraitLightningTexture);
    UIContainer::Deinit();
}
