/*
 * Gives the menu tree its visible and clickable parts: text, pictures, models, references to other
 * objects, buttons, button groups and a movie screen. Ini lines fill in names first, LoadResources
 * turns these into fonts, materials or models, and FreeResources gives them back, so a Draw
 * without its resource must cope with null. Drawing passes a RenderContext down the tree, where
 * each widget combines it with its own attributes. Input runs the other way: a group finds the
 * button under a pointer or steps to the next one, then tells the buttons by Select and Deselect
 * messages. The movie screen delays its own exit until its fade to black has ended.
 */
#include "ui/UIWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/system/Display.h"
#include "qv/text/Translation.h"
#include "qv/video/Video.h"
#include "ui/UIControls.h"

// The second argument is the descriptor of the base type, null where the class builds straight on
// UIObject. It has to be changed together with the base class.
UI_DEFINE_DESCRIPTOR(UIText, nullptr);
UI_DEFINE_DESCRIPTOR(UIImage, nullptr);
UI_DEFINE_DESCRIPTOR(UIModel, nullptr);
UI_DEFINE_DESCRIPTOR(UIOrthoModel, &UIModel::descriptor);
UI_DEFINE_DESCRIPTOR(UIAnimatedModel, &UIModel::descriptor);
UI_DEFINE_DESCRIPTOR(UIReference, nullptr);
UI_DEFINE_DESCRIPTOR(UIButton, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(UIButtonGroup, &UIContainer::descriptor);
UI_DEFINE_DESCRIPTOR(UIVideoScreen, &UIScreen::descriptor);

// Audio track by language number, read by UIVideoScreen::OnEnter for localized movies. Language 4
// plays track 3, while languages 0, 1, 8 and 9 share track 0.
const int videoTrack[10] = {0, 0, 1, 2, 3, 4, 5, 6, 0, 0};

namespace {
// Replaces a string-table copy: the old one is counted out.
void Store(char** field, const char* value) {
    // The field must already hold null or a table entry, because whatever it holds is counted out
    // here. That is why the Init methods null their name fields first.
    UIStringTable_Remove(*field);
    *field = const_cast<char*>(UIStringTable_Add(value));
}

// Maps 1.0 to 128 rather than 255, so a colour can go up to almost twice its normal brightness
// before it saturates: 0.5 gives 64, and 2.0 gives 256, clamped to 255. Fractions are cut off.
unsigned int Channel(float v) {
    const float c = std::clamp(v * 128.0f, 0.0f, 255.0f);
    return (unsigned int)c;
}
}  // namespace

// Alpha goes into the top byte and red into the lowest. The colour (1, 0.5, 0, 1) packs to
// 0x80004080.
unsigned int UI_PackColour(const QVVector4& c) {
    return Channel(c.w) << 24 | Channel(c.z) << 16 | Channel(c.y) << 8 | Channel(c.x);
}

// ---- text -----------------------------------------------------------------------------------

void UIText::Init() {
    UIObject::Init();
    pFontName = pText = pLoadedStringId = nullptr;
    pFont = nullptr;
    // A borrowed pointer: it equals pLoadedStringId after a "stringId" line, or is the caller's
    // own string after SetStringIndex. It is therefore nulled but not counted out of the string
    // table.
    stringId = nullptr;
    pTextBuffer = nullptr;
    dropShadowXOffset = dropShadowYOffset = 0.0f;
}

void UIText::Deinit() {
    Store(&pFontName, nullptr);
    Store(&pText, nullptr);
    Store(&pLoadedStringId, nullptr);
    // It may point at the entry released just above, so it must not outlive it.
    stringId = nullptr;
    UIObject::Deinit();
}

// Of a "text" and a "stringId" line the later one wins: SetText drops the id, and an id hides the
// text in GetShownText.
bool UIText::LoadLine(QVIniLine* line) {
    if (line->IsField("font")) {
        SetFontName(line->GetString(0));
    } else if (line->IsField("text")) {
        SetText(line->GetString(0));
    } else if (line->IsField("stringId")) {
        // The id is the line's third value (the last one on shorter lines).
        const int i = line->dataCount >= 3 ? 2 : line->dataCount - 1;
        // A line without values gives an index of -1. It counts as handled but leaves the old id
        // in place.
        if (i >= 0) {
            Store(&pLoadedStringId, line->GetString(i));
            stringId = pLoadedStringId;
        }
    } else {
        return UIObject::LoadLine(line);
    }
    return true;
}

void UIText::SetFontName(const char* name) { Store(&pFontName, name); }

void UIText::SetText(const char* text) {
    Store(&pText, text);
    // GetShownText prefers an id to the text, so a remaining id would keep the new text from
    // showing.
    stringId = nullptr;
}

// The pointer is kept as it is, without a string-table entry, so the caller's string must stay
// alive for as long as this text uses it.
void UIText::SetStringIndex(const char* id) {
    Store(&pText, nullptr);
    stringId = id;
}

// Order of precedence: the translated string, then the external buffer, then the text set by name.
// The result can be null, and the callers here test for that.
const char* UIText::GetShownText() const {
    if (stringId) return Translation_GetString(stringId);
    return pTextBuffer ? pTextBuffer : pText;
}

// Gives zero when there is no text or the font is not loaded, so a measurement taken before
// LoadResources is of no use.
float UIText::GetStringWidth() {
    const char* t = GetShownText();
    return pFont && t ? pFont->CalcLength(t) : 0.0f;
}

void UIText::LoadResources() {
    // A font already loaded is kept, which makes repeated calls harmless. A changed font name
    // takes effect only after FreeResources.
    if (!pFont && pFontName && *pFontName) pFont = QVFont::Create(pFontName);
}

void UIText::FreeResources() {
    if (pFont) pFont->Destroy();
    pFont = nullptr;
}

// Takes the context of the parent, not one already combined with this text's attributes, since it
// combines them itself. The caller must have checked that pFont is set.
void UIText::DrawText(const RenderContext& context, const char* text, unsigned int colour, float shiftX, float shiftY) {
    RenderContext ctx(context, attributes);
    const int a = attributes.alignment;
    const float w = attributes.width, h = attributes.height;
    // Moves from the anchor named by the alignment to the middle of the box. With a width of 200,
    // right alignment gives -100, so the box ends at the anchor; left alignment gives +100, so it
    // starts there.
    const float dx = (a & UIALIGN_HMask) == UIALIGN_Right ? -0.5f * w : (a & UIALIGN_HMask) == UIALIGN_Centre ? 0.0f : 0.5f * w;
    const float dy = (a & UIALIGN_VMask) == UIALIGN_Bottom ? -0.5f * h : (a & UIALIGN_VMask) == UIALIGN_Middle ? 0.0f : 0.5f * h;
    Matrix offset = Matrix::identity;
    offset.SetTranslation(dx, dy, 0.0f, 1.0f);
    Matrix m;
    // The offset is the left factor, so it is scaled and turned along with the text.
    m.Multiply(&offset, &ctx.transform);
    // The shift is added to the finished matrix, so a drop shadow keeps its distance and direction
    // however the text is scaled or turned.
    m.m[3][0] += shiftX;
    m.m[3][1] += shiftY;
    pFont->DrawString(text, w, h, &m, a, colour, 1.0f, 1.0f, nullptr, true);
}

void UIText::Draw(const RenderContext& context) {
    const char* text = GetShownText();
    if (!text || !pFont || attributes.width <= 0.0f || attributes.height <= 0.0f) return;
    // Needed here for the combined colour alone. DrawText gets the outer context, because passing
    // this one on would apply the attributes twice.
    RenderContext ctx(context, attributes);
    const unsigned int colour = UI_PackColour(ctx.colour);
    // The shadow goes first so that the text covers it. The mask keeps the alpha and blacks out
    // the colour, so the shadow fades together with the text.
    if (dropShadowXOffset != 0.0f || dropShadowYOffset != 0.0f)
        DrawText(context, text, colour & 0xFF000000u, dropShadowXOffset, dropShadowYOffset);
    DrawText(context, text, colour);
}

// ---- image ----------------------------------------------------------------------------------

void UIImage::Init() {
    UIObject::Init();
    pTextureName = nullptr;
    pMaterial = nullptr;
    u1 = v1 = 0.0f;
    u2 = v2 = 1.0f;
}

void UIImage::Deinit() {
    Store(&pTextureName, nullptr);
    UIObject::Deinit();
}

bool UIImage::LoadLine(QVIniLine* line) {
    if (line->IsField("texture")) {
        SetTextureName(line->GetString(0));
    } else if (line->IsField("UVs")) {
        SetUVs(line->GetFloat(0), line->GetFloat(1), line->GetFloat(2), line->GetFloat(3));
    } else {
        return UIObject::LoadLine(line);
    }
    return true;
}

void UIImage::SetTextureName(const char* name) { Store(&pTextureName, name); }
void UIImage::SetUVs(float a, float b, float c, float d) {
    u1 = a;
    v1 = b;
    u2 = c;
    v2 = d;
}

void UIImage::LoadResources() {
    // Does nothing once a material exists, so a new texture name needs FreeResources before it
    // shows.
    if (pMaterial || !pTextureName || !*pTextureName) return;
    pMaterial = QVMaterial_Create(pTextureName);
    if (!pMaterial) return;
    QVMat_QV2_SetMaterialType(pMaterial, (QVMat_QV2_Standard_MaterialType)3);
    // Clamping keeps filtering at the borders from mixing in texels of the opposite edge, which
    // would show as a thin line around the picture.
    QVMaterial_SetParameter(pMaterial, QVMP_ClampU, 1);
    QVMaterial_SetParameter(pMaterial, QVMP_ClampV, 1);
}

void UIImage::FreeResources() {
    if (pMaterial) QVMaterial_Destroy(pMaterial);
    pMaterial = nullptr;
}

void UIImage::Draw(const RenderContext& context) {
    RenderContext ctx(context, attributes);
    const float w = attributes.width, h = attributes.height;
    // Without an alignment of its own the image starts at its position and extends by its width
    // and height.
    if (attributes.mask & UIATTR_Alignment) {
        const int a = attributes.alignment;
        // Unlike the text offset, this one leads to a corner and not to the middle. A centred
        // image 100 wide gets -50 and so covers -50 to 50.
        const float dx = (a & UIALIGN_HMask) == UIALIGN_Right ? -w : (a & UIALIGN_HMask) == UIALIGN_Centre ? -0.5f * w : 0.0f;
        const float dy = (a & UIALIGN_VMask) == UIALIGN_Bottom ? -h : (a & UIALIGN_VMask) == UIALIGN_Middle ? -0.5f * h : 0.0f;
        // The step is taken along the transform's own axes, so the anchor stays in the right place
        // when the image is scaled or turned.
        ctx.transform.Translate(ctx.transform.XAxis3() * dx + ctx.transform.YAxis3() * dy);
    }
    // An image without a texture, or with one that failed to load, becomes a plain rectangle in
    // the context's colour.
    QVMaterial_SetMaterial(pMaterial ? pMaterial : gpQVWhiteMaterial);
    QVPrimitive(4 | 8, 0);
    QVSetMatrix(ctx.transform);
    QVBegin(4);
    QVSetColorV(ctx.colour);
    QVSetTexCoord1F(u1, v1);
    QVSetPositionF(0.0f, 0.0f, 0.0f);
    QVSetColorV(ctx.colour);
    QVSetTexCoord1F(u2, v1);
    QVSetPositionF(w, 0.0f, 0.0f);
    QVSetColorV(ctx.colour);
    QVSetTexCoord1F(u1, v2);
    QVSetPositionF(0.0f, h, 0.0f);
    QVSetColorV(ctx.colour);
    QVSetTexCoord1F(u2, v2);
    QVSetPositionF(w, h, 0.0f);
    QVEnd();
    QVEndPrimitive();
}

// ---- models ---------------------------------------------------------------------------------

void UIModel::Init() {
    UIObject::Init();
    pModelName = nullptr;
    pModel = nullptr;
}

void UIModel::Deinit() {
    UIObject::Deinit();
    Store(&pModelName, nullptr);
}

bool UIModel::LoadLine(QVIniLine* line) {
    if (!line->IsField("model")) return UIObject::LoadLine(line);
    SetModelName(line->GetString(0));
    return true;
}

void UIModel::SetModelName(const char* name) { Store(&pModelName, name); }

namespace {
// Hides the helper meshes that models carry for other uses.
void HideHelperMeshes(QVModel* model) {
    const int n = QVModel_GetNmbrOfSubObjects(model, SOT_Mesh);
    for (int i = 0; i < n; i++) {
        const char* name = QVModel_GetSubObjectName(model, SOT_Mesh, i);
        // The prefixes are compared without regard to case and include the underscore: "f_glow" is
        // hidden, "Face" stays.
        if (name && (strncasecmp(name, "F_", 2) == 0 || strncasecmp(name, "C_", 2) == 0 || strncasecmp(name, "L_", 2) == 0))
            QVModel_EnableSubObject(model, SOT_Mesh, i, false, 1);
    }
}
}  // namespace

void UIModel::LoadResources() {
    // On failure pModel stays null and Draw skips the widget.
    if (pModel || !pModelName || !*pModelName) return;
    pModel = QVModel_Create(pModelName, nullptr, 2, nullptr);
    if (pModel) HideHelperMeshes(pModel);
}

void UIModel::FreeResources() {
    if (pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
}

// Turns the flat menu transform into a world matrix for a perspective view. Draw must have set the
// projection before, and the camera is set here first, since the point below is converted through
// that view.
void UIModel::UpdateMatrix(RenderContext* ctx) {
    QVVector3 origin(0.0f, 0.0f, 0.0f), ahead(0.0f, 0.0f, 1.0f);
    QVView_SetCameraLookAt(origin, ahead, 0.0f);
    Matrix w = ctx->transform;
    // Changes the sign of the terms that mix y with another axis and leaves m[1][1] alone. This
    // flips y on both the input and the output side, so menu rotations fit the view's upward y
    // without mirroring the model.
    w.m[0][1] = -w.m[0][1];
    w.m[1][0] = -w.m[1][0];
    w.m[1][2] = -w.m[1][2];
    w.m[1][3] = -w.m[1][3];
    w.m[2][1] = -w.m[2][1];
    w.m[3][1] = -w.m[3][1];
    QVVector3 p;
    // Finds the 3D point that appears at the menu position. The menu z sets the depth: 0 gives
    // 1000, 0.5 gives 1500 and -0.5 gives 500.
    QVView_TransformPoint2Dto3D(ctx->transform.m[3][0], ctx->transform.m[3][1], 1000.0f + 1000.0f * ctx->transform.m[3][2], &p);
    // Replaces the whole translation, including the y term whose sign was changed above.
    w.SetTranslation(p.x, p.y, p.z, 1.0f);
    w.m[0][3] = w.m[1][3] = w.m[2][3] = 0.0f;
    QVModel_SetWorldMatrix(pModel, w);
    QVModel_SetColor(pModel, ctx->colour);
}

void UIModel::Draw(const RenderContext& context) {
    if (!pModel) return;
    // The projection and camera set for the model would otherwise stay in force for the widgets
    // drawn after it. Each Push needs its Pop, so the early return has to come before this line.
    QVView_Push();
    QVView_SetProjection(0.0f, 0.0f, 0.0f);
    RenderContext ctx(context, attributes);
    UpdateMatrix(&ctx);
    QVModel_Draw(pModel, nullptr);
    QVView_Pop();
}

// Builds the model's matrix from this widget's own attributes alone and leaves it in mulMatrix,
// where Draw combines it with the context. Needs a loaded model.
void UIOrthoModel::UpdateOrthoMatrix() {
    mulMatrix = Matrix::identity;
    if (attributes.mask & UIATTR_Position) mulMatrix.SetTranslation(attributes.position.x, attributes.position.y, attributes.position.z, 1.0f);
    Matrix s;
    s.Scale4x3(&mulMatrix, attributes.scale);
    mulMatrix = s;
    float fx = 1.0f, fy = 1.0f;
    // Fits the model's bounding box to the wanted size, its x extent to the width and its z extent
    // to the height. An extent of 4 with a width of 200 gives a factor of 50. A width, height or
    // extent of zero leaves that factor at 1.
    if (const BoundingVolume* b = QVModel_GetBoundingVolume(pModel, SOT_Mesh, -1)) {
        const float ex = std::fabs(b->v2.x - b->v1.x), ez = std::fabs(b->v2.z - b->v1.z);
        if (attributes.width != 0.0f && ex > 0.0f) fx = attributes.width / ex;
        if (attributes.height != 0.0f && ez > 0.0f) fy = attributes.height / ez;
    }
    // The tiny z factor flattens the model in depth.
    QVVector3 f(fx, fy, 0.0005f);
    s.Scale4x3(&mulMatrix, f);
    mulMatrix = s;
    mulMatrix.m[1][0] = -mulMatrix.m[1][0];
    mulMatrix.m[1][1] = -mulMatrix.m[1][1];
    mulMatrix.m[2][1] = -mulMatrix.m[2][1];
    Matrix r = Matrix::identity, y = Matrix::identity, p = Matrix::identity, rot, out;
    r.SetRotationRoll(attributes.rotation.z);
    y.SetRotationYaw(attributes.rotation.y);
    p.SetRotationPitch(-attributes.rotation.x);
    // Roll comes first, then yaw, then pitch; another order would give a different pose once more
    // than one angle is set.
    rot.Multiply(&r, &y);
    rot.Multiply(&rot, &p);
    // The rotation is the left factor, so it turns the model before the fitting scale and the
    // position take effect.
    out.Multiply(&rot, &mulMatrix);
    mulMatrix = out;
    QVModel_SetWorldMatrix(pModel, mulMatrix);
}

void UIOrthoModel::Draw(const RenderContext& context) {
    if (!pModel) return;
    UpdateOrthoMatrix();
    Matrix w;
    // Uses the parent's context as it comes. The position, scale and rotation are already in
    // mulMatrix, and a RenderContext built with the attributes would apply them a second time.
    w.Multiply(&mulMatrix, &context.transform);
    // Squeezes depth into a narrow band around 0.5 and leaves x and y alone. A z translation of
    // 100 ends up as 0.51.
    for (int r = 0; r < 3; r++) w.m[r][2] *= 0.0001f;
    w.m[3][2] = 0.0001f * w.m[3][2] + 0.5f;
    QVVector4 c = context.colour;
    // The colour has to be multiplied in by hand, as no combined context is built here. Without a
    // colour of its own the model takes the parent's.
    if (attributes.mask & UIATTR_Colour) c = QVVector4(c.x * attributes.colour.x, c.y * attributes.colour.y, c.z * attributes.colour.z, c.w * attributes.colour.w);
    QVModel_SetWorldMatrix(pModel, w);
    QVModel_SetColor(pModel, c);
    QVModel_Draw(pModel, nullptr);
}

void UIAnimatedModel::LoadResources() {
    if (pModel || !pModelName || !*pModelName) return;
    // The name given by the "model" line is that of an animation script here; the mesh and
    // animation names come out of the script.
    animScript.Init(pModelName, nullptr);
    if (!animScript.pTemplate) return;
    pModel = QVModel_Create(animScript.GetMeshName(), animScript.GetAnimName(), 2, nullptr);
    if (!pModel) {
        // Script and model are kept as a pair: if the model fails, the script is released too, and
        // a later call can start afresh.
        animScript.Deinit();
        return;
    }
    animScript.pModel = pModel;
    animScript.CalculateSubObjectIndices();
    animScript.SetAnimation(QVModel_GetAnimation(pModel));
    // Starts the script's first animation, if it has one. Without a current animation Update
    // leaves the model still.
    if (QVAnim* first = animScript.GetAnim(0)) animScript.SetAnim(first, 1.0f, 0.0f, 0, -1);
}

void UIAnimatedModel::FreeResources() {
    UIModel::FreeResources();
    // A set pTemplate marks a loaded script, so the call is fine for a widget whose loading failed
    // or never took place.
    if (animScript.pTemplate) animScript.Deinit();
}

void UIAnimatedModel::Update() {
    UIModel::Update();
    // A disabled widget stops in its current pose, and its script is not handed to the sound code
    // either.
    if (!pModel || !animScript.currAnim.pQVAnim || !IsEnabled()) return;
    animScript.Animate(QVModel_GetAnimation(pModel), -1, nullptr);
    TZSound_Play(&animScript, 0);
}

// ---- reference ------------------------------------------------------------------------------

bool UIReference::LoadLine(QVIniLine* line) {
    if (!line->IsField("target")) return UIObject::LoadLine(line);
    UIStringTable_Remove(targetPath);
    targetPath = UIStringTable_Add(line->GetString(0));
    return true;
}

// The path is needed only until the tree can be searched. It is released even if nothing is found,
// so a second call does nothing, and Draw skips a reference without a target.
void UIReference::Resolve() {
    if (!targetPath) return;
    target = Find(targetPath);
    UIStringTable_Remove(targetPath);
    targetPath = nullptr;
}

void UIReference::Deinit() {
    // Still holds a path if the object goes away before Resolve. The target belongs to the tree
    // and is merely forgotten.
    UIStringTable_Remove(targetPath);
    targetPath = nullptr;
    target = nullptr;
    UIObject::Deinit();
}

// A reference that reaches itself, directly or through others, is drawn once.
void UIReference::Draw(const RenderContext& context) {
    if (!target || bRecursionLock) return;
    bRecursionLock = true;
    RenderContext ctx(context, attributes);
    // The target is drawn with the reference's transform and colour as its surroundings instead of
    // those of its own parents. One object can so appear in several places.
    target->Draw(ctx);
    bRecursionLock = false;
}

// ---- buttons --------------------------------------------------------------------------------

void UIButton::Init() {
    UIContainer::Init();
    // By default only the first controller may press the button; the second has to be allowed
    // through SetPointerSelect.
    pointerSelect = true;
    pointer2Select = false;
    width = height = 0.0f;
    selected = 0;
}

bool UIButton::LoadLine(QVIniLine* line) {
    // The first handler that accepts the line ends the chain, so the container sees just the lines
    // that none of the three events took.
    return event_activate.LoadLine("OnActivate", line) || event_selection.LoadLine("OnSelection", line) ||
           event_deselection.LoadLine("OnDeselection", line) || UIContainer::LoadLine(line);
}

void UIButton::Resolve() {
    UIContainer::Resolve();
    event_activate.Resolve(this);
    event_selection.Resolve(this);
    event_deselection.Resolve(this);
    // A size given in the attributes is used for pointer tests. If both values are zero, the first
    // pointer test measures the children instead.
    width = attributes.width;
    height = attributes.height;
}

void UIButton::Update() {
    // Repeated in each update, so the colour follows bEnabled and bSelected without any setter
    // having to refresh it.
    SetColor();
    UIContainer::Update();
}

// Overwrites red, green and blue, including values set elsewhere, but leaves alpha alone so that
// the button can still be faded. Being disabled is tested first and wins over being selected.
void UIButton::SetColor() {
    attributes.mask |= UIATTR_Colour;
    QVVector4& c = attributes.colour;
    if (!bEnabled) {
        c.x = c.y = c.z = 0.2f;
    } else if (!bSelected) {
        c.x = 0.4f;
        c.y = 0.3f;
        c.z = 0.2f;
    } else {
        c.x = c.y = 1.0f;
        c.z = 0.0f;
    }
}

// Writes the controller number only when it returns true. If both controllers press at once, the
// first one is reported.
bool UIButton::ActivatedBy(int* controller) {
    if (bEnabled && pointerSelect && UIControls_Pressed(FC_Confirm, 0)) {
        *controller = 0;
        return true;
    }
    if (bEnabled && pointer2Select && UIControls_Pressed(FC_Confirm, 1)) {
        *controller = 1;
        return true;
    }
    return false;
}

void UIButton::OnActivate() {
    int c;
    // Tests the press again, so a direct call sends no event unless an allowed controller is
    // pressing confirm.
    if (ActivatedBy(&c)) event_activate.Send();
}

int UIButton::Message(UIMessage* msg) {
    int c;
    switch (msg->message) {
        case UIMSG_Activate:
            if (ActivatedBy(&c)) OnActivate();
            break;
        case UIMSG_Select: {
            bSelected = true;
            // The argument names the controller's bit; one outside the word sets none.
            const int bit = UIControls_GetDeviceNumber() == 1 ? 1 : msg->arg.i;
            // The bits add up: controller 0 sets 1, controller 1 sets 2, and both together give 3.
            // A Deselect clears them all at once.
            if (bit >= 0 && bit < 32) selected |= (int)(1u << bit);
            OnSelection();
            break;
        }
        case UIMSG_Deselect:
            bSelected = false;
            selected = 0;
            OnDeselection();
            break;
        default: break;
    }
    // The container gets the message after the button's own handling, and its answer is the one
    // returned.
    return UIContainer::Message(msg);
}

void UIButton::SetPointerSelect(int controller, bool allowed) {
    if (controller == 0) pointerSelect = allowed;
    if (controller == 1) pointer2Select = allowed;
}

int UIButton::GetSignificantAlignment() { return pChildList ? pChildList->attributes.alignment : 5; }

// Returns the left and top edge in x and y and the size in z and w, in the button's own space. The
// box encloses the text and image children; other kinds of children don't count.
QVVector4 UIButton::GetBasicExtent() {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (UIObject* c = pChildList; c; c = c->pNext) {
        UIText* t = ui_cast<UIText*>(c);
        if (!t && !ui_cast<UIImage*>(c)) continue;
        float w = c->attributes.width, h = c->attributes.height;
        if (t) {
            // The length of the text is used rather than its box, so the empty part of a wide box
            // doesn't react to the pointer.
            w = t->GetStringWidth();
            h = c->attributes.height;
            if (const char* text = t->GetShownText()) {
                // The scale the font shrinks the text to so that it fits the child's box.
                float fit = 1.0f;
                if (t->pFont && c->attributes.width > 0.0f && c->attributes.height > 0.0f) {
                    TextLineData lines;
                    t->pFont->BuildLines(text, c->attributes.width, c->attributes.height, &lines, 1.0f, 1.0f, true);
                    fit = lines.fontScale;
                }
                // The smaller of the two scales applies, not their product. A text 300 long with a
                // fit of 0.5 and a scale of 1 counts as 150.
                const float s = std::min(fit, c->attributes.scale);
                w *= s;
                h *= s;
            }
        }
        const int al = c->attributes.alignment;
        // Distance from the child's position back to its left edge. A centred child 100 wide at x
        // 10 gets 50 and so covers -40 to 60.
        const float a = (al & UIALIGN_HMask) == UIALIGN_Centre ? 0.5f * w : (al & UIALIGN_HMask) == UIALIGN_Right ? w : 0.0f;
        const float cc = (al & UIALIGN_VMask) == UIALIGN_Middle ? 0.5f * h : (al & UIALIGN_VMask) == UIALIGN_Bottom ? h : 0.0f;
        const float bx0 = c->attributes.position.x - a, bx1 = bx0 + w;
        const float by0 = c->attributes.position.y - cc, by1 = by0 + h;
        // The first box replaces the starting zeros. Merging with them would pull the origin in
        // and turn a box from 50 to 80 into one from 0 to 80.
        if (!any) {
            x0 = bx0, y0 = by0, x1 = bx1, y1 = by1;
            any = true;
        } else {
            x0 = std::min(x0, bx0), y0 = std::min(y0, by0), x1 = std::max(x1, bx1), y1 = std::max(y1, by1);
        }
    }
    // Without a text or image child the size from the attributes is used, centred on the button's
    // position.
    if (!any) return QVVector4(-0.5f * attributes.width, -0.5f * attributes.height, attributes.width, attributes.height);
    return QVVector4(x0, y0, x1 - x0, y1 - y0);
}

void UIButton::SetHeightWidth() {
    const QVVector4 e = GetBasicExtent();
    width = e.z > 0.0f ? e.z : attributes.width;
    height = e.w > 0.0f ? e.w : attributes.height;
}

// Takes the corner from the children but the size from width and height, so these must have been
// set before, as both callers see to. GetContext supplies the transform that leads to the
// pointer's coordinates.
bool UIButton::CornersOnScreen(float* x0, float* y0, float* x1, float* y1) {
    const QVVector4 e = GetBasicExtent();
    RenderContext ctx;
    GetContext(&ctx);
    const QVVector3 a = ApplyMatrix(QVVector3(e.x, e.y, 0.0f), &ctx.transform);
    const QVVector3 b = ApplyMatrix(QVVector3(e.x + width, e.y + height, 0.0f), &ctx.transform);
    *x0 = a.x, *y0 = a.y, *x1 = b.x, *y1 = b.y;
    return true;
}

bool UIButton::IsUnderPoint(float x, float y) {
    if (width == 0.0f && height == 0.0f) SetHeightWidth();
    float x0, y0, x1, y1;
    CornersOnScreen(&x0, &y0, &x1, &y1);
    // The corners are sorted first because a mirroring transform can swap them. Points on the edge
    // count as inside.
    return x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) && y <= std::max(y0, y1);
}

// Measures to the middle of the button, so where buttons overlap the group can pick the one whose
// middle is nearest. The value 100000 stands for a point outside or a button without children.
float UIButton::DistanceFromPoint(float x, float y) {
    if (!pChildList) return 100000.0f;
    if (width == 0.0f && height == 0.0f) SetHeightWidth();
    float x0, y0, x1, y1;
    CornersOnScreen(&x0, &y0, &x1, &y1);
    if (x < x0 || x > x1 || y < y0 || y > y1) return 100000.0f;
    const float cx = 0.5f * (x0 + x1) - x, cy = 0.5f * (y0 + y1) - y;
    return std::sqrt(cx * cx + cy * cy);
}

// ---- button groups --------------------------------------------------------------------------

void UIButtonGroup::Init() {
    UIContainer::Init();
    // -1 means no selection. The code relies on GetChild returning null for it.
    selection = selection2 = pointerSelection = pointerSelection2 = -1;
    lastByPointer = lastByPointer2 = false;
}

bool UIButtonGroup::LoadLine(QVIniLine* line) {
    return event_selectionChanged.LoadLine("OnSelectionChanged", line) || UIContainer::LoadLine(line);
}

void UIButtonGroup::Resolve() {
    UIContainer::Resolve();
    event_selectionChanged.Resolve(this);
}

void UIButtonGroup::Draw(const RenderContext& context) {
    RenderContext ctx(context, attributes);
    // Draws level 0 first, then 1, then 2 and above together, so higher levels cover lower ones
    // whatever their place in the list. Within a pass the list order decides.
    for (int pass = 0; pass < 3; pass++)
        for (UIObject* c = pChildList; c; c = c->pNext) {
            const int level = c->DrawLevel();
            if (c->bVisible && (level == pass || (pass == 2 && level > 2))) c->Draw(ctx);
        }
}

// Refuses a missing or disabled child and then leaves the old selection untouched.
bool UIButtonGroup::SetSelection(int i) {
    UIObject* child = GetChild(i);
    if (!child || !child->bEnabled) return false;
    // The old child must be told before the new one. If both are the same child, it ends up
    // selected; the other way round it would end up deselected.
    if (UIObject* old = GetChild(selection)) old->SendScriptMessage(UIMSG_Deselect, 0);
    selection = i;
    child->SendScriptMessage(UIMSG_Select, 0);
    lastByPointer = false;
    return true;
}

bool UIButtonGroup::SetSelection2(int i) {
    // When the device number is 1, both pointers work on the first selection and selection2 stays
    // as it was.
    if (UIControls_GetDeviceNumber() == 1) return SetSelection(i);
    UIObject* child = GetChild(i);
    if (!child || !child->bEnabled) return false;
    if (UIObject* old = GetChild(selection2)) old->SendScriptMessage(UIMSG_Deselect, 0);
    selection2 = i;
    child->SendScriptMessage(UIMSG_Select, 1);
    lastByPointer2 = false;
    return true;
}

// One step search from the selection: it ends after one full cycle over the
// children, so a group without a selectable child stops there.
bool UIButtonGroup::Step(int* index, int dir, bool second) {
    if (!bEnabled || childCount == 0) return false;
    const int start = *index;
    int i = start;
    for (int n = 0; n < childCount; n++) {
        // Wraps at both ends: with four children, 3 steps forward to (3 + 1 + 4) % 4 = 0, and 0
        // steps back to 3. Without a selection the search begins at the first child going forward
        // and at the last going back.
        i = i < 0 ? (dir > 0 ? 0 : childCount - 1) : (i + dir + childCount) % childCount;
        if (i == start) break;
        // A disabled child is refused by the setter, and the search goes on to the next.
        if (second ? SetSelection2(i) : SetSelection(i)) break;
    }
    // The setters change the very field that index points to, so an unchanged value means that
    // nothing moved, and no event is sent.
    if (*index == start) return false;
    OnSelectionChanged();
    return true;
}

int UIButtonGroup::Message(UIMessage* msg) {
    switch (msg->message) {
        case UIMSG_Reset:
            // Sets the starting selection without sending the change event, then passes the reset
            // on through the container.
            SetSelection(msg->arg.i);
            return UIContainer::Message(msg);
        case UIMSG_Activate:
            if (UIObject* c = GetChild(selection)) c->Message(msg);
            return 1;
        case UIMSG_SelectNext: return Step(&selection, 1, false);
        case UIMSG_SelectPrevious: return Step(&selection, -1, false);
        case UIMSG_SelectNext2: return Step(&selection2, 1, true);
        case UIMSG_SelectPrevious2: return Step(&selection2, -1, true);
        case UIMSG_SetSelection: {
            // Both ways end in SetSelection, as SetSelection2 forwards to it when the device
            // number is 1. The event is sent only if the child accepted the selection.
            const bool ok = UIControls_GetDeviceNumber() == 1 ? SetSelection2(msg->arg.i) : SetSelection(msg->arg.i);
            if (!ok) return 0;
            OnSelectionChanged();
            return 1;
        }
        default: return UIContainer::Message(msg);
    }
}

void UIButtonGroup::Update() {
    UIContainer::Update();
    if (!bEnabled || !bVisible) return;
    // Tells whether the second controller's pointer works on the first selection too.
    const bool second = UIControls_GetDeviceNumber() == 1;
    for (int c = 0; c < 2; c++) {
        UIInputTracker* t = UITracker(c);
        if (QVInput_GetStatus(t->controller.device) != 0 || !QVInput_HasDPDSignal(t->controller.device) ||
            !t->IsScreenPointEnabled())
            continue;
        int best = -1, index = 0;
        float bestDistance = 10000000.0f;
        // The index also counts children that are not buttons, because GetChild is later called
        // with it.
        for (UIObject* o = pChildList; o; o = o->pNext, index++) {
            UIButton* b = ui_cast<UIButton*>(o);
            if (!b) continue;
            // Clears the marks without sending Deselect, so no deselection event is triggered. The
            // end of this method marks the current selection again.
            b->selected = 0;
            b->bSelected = false;
            const bool counts = b->bEnabled && ((c == 0 && b->pointerSelect) || (c == 1 && b->pointer2Select));
            if (!counts || !b->bVisible || !b->IsUnderPoint(t->screenX, t->screenY)) continue;
            const float d = b->DistanceFromPoint(t->screenX, t->screenY);
            // With equal distances the earlier child keeps its place.
            if (d < bestDistance) {
                bestDistance = d;
                best = index;
            }
        }
        const bool primary = c == 0 || second;
        if (best >= 0) {
            int& pointer = primary ? pointerSelection : pointerSelection2;
            int& sel = primary ? selection : selection2;
            // A pointer resting on a button selects it once, not in each update. If it picked
            // child 2 and a step then moves to child 3, the pointer value is still 2, so 3 stays
            // selected until the pointer leaves or reaches another button.
            if (best != pointer && best != sel) {
                pointer = best;
                if (primary) {
                    SetSelection(best);
                    // Has to follow SetSelection, which resets the flag.
                    lastByPointer = true;
                } else {
                    SetSelection2(best);
                    lastByPointer2 = true;
                }
                TZSound_Play(TZSound_ResolveSound("MenuThru", nullptr), 0, 1.0f, 0.0f);
                if (UIControls_GetRumble()) QVInput_AddVibration((QVInputDevices)c, 1.0f, 0.04f);
            }
        } else {
            (primary ? pointerSelection : pointerSelection2) = -1;
        }
    }
    // Restores the marks cleared in the loop above. The selected button therefore gets a Select
    // message in each update while a pointer is active, and its handler must bear being called
    // repeatedly.
    if (UITracker(0)->IsScreenPointEnabled() || (second && UITracker(1)->IsScreenPointEnabled()))
        if (UIObject* o = GetChild(selection)) o->SendScriptMessage(UIMSG_Select, 0);
    if (!second && UITracker(1)->IsScreenPointEnabled())
        if (UIObject* o = GetChild(selection2)) o->SendScriptMessage(UIMSG_Select, 1);
}

// ---- movie screen ---------------------------------------------------------------------------

void UIVideoScreen::Init() {
    UIScreen::Init();
    pVideoName = nullptr;
    pVideo = nullptr;
    fade = UIVideoFade();
    bWideScreen = bZoom = bLocalized = bButtonPressed = false;
}

void UIVideoScreen::Deinit() {
    // Covers a screen taken down while its movie is still open; otherwise OnExit has already
    // closed it.
    if (pVideo) Video_Destroy(pVideo, nullptr);
    pVideo = nullptr;
    Store(&pVideoName, nullptr);
    UIScreen::Deinit();
}

bool UIVideoScreen::LoadLine(QVIniLine* line) {
    if (event_complete.LoadLine("OnComplete", line) || event_buttonPressed.LoadLine("OnButtonPressed", line)) return true;
    if (line->IsField("video"))
        SetVideoName(line->GetString(0));
    else if (line->IsField("bFadeIn"))
        fade.bIn = line->GetBool(0);
    else if (line->IsField("bFadeOut"))
        fade.bOut = line->GetBool(0);
    else if (line->IsField("bWideScreen"))
        bWideScreen = line->GetBool(0);
    else if (line->IsField("bZoom"))
        bZoom = line->GetBool(0);
    else if (line->IsField("bLocalized"))
        bLocalized = line->GetBool(0);
    else
        return UIScreen::LoadLine(line);
    return true;
}

void UIVideoScreen::SetVideoName(const char* name) { Store(&pVideoName, name); }

void UIVideoScreen::Resolve() {
    UIScreen::Resolve();
    event_complete.Resolve(this);
    event_buttonPressed.Resolve(this);
}

int UIVideoScreen::OnEnter() {
    const int r = UIScreen::OnEnter();
    // Read before the volumes are changed, since OnExit puts these values back. During the movie
    // the music is silent and the effects volume is full.
    prevSoundVol = TZSound_GetMasterSFXVolume();
    prevMusicVol = TZMusic_GetMasterVolume();
    TZSound_SetMasterSFXVolume(1.0f);
    TZMusic_SetMasterVolume(0.0f);
    if (pVideoName && *pVideoName) {
        const int language = (int)Translation_GetLanguage();
        // A language outside the table, or a movie not marked as localized, falls back to track 0.
        const int track = bLocalized && language >= 0 && language < 10 ? videoTrack[language] : 0;
        char file[64];
        // The file name is the given name with an N added: "intro" opens "introN". Anything past
        // 63 characters is cut off.
        snprintf(file, sizeof file, "%sN", pVideoName);
        pVideo = Video_CreateStreaming(file, false, track, nullptr, 0);
    }
    // Starts black only if there is a movie to fade in. The target of 0 then makes Update bring
    // the picture up.
    fade.current = fade.bIn && pVideo ? 1.0f : 0.0f;
    fade.target = 0.0f;
    fade.count = 0;
    bButtonPressed = false;
    // Stays in force until OnExit lifts it, so the two calls must remain a pair.
    HBMHelper_Prohibit(true);
    return r;
}

int UIVideoScreen::OnExit() {
    if (pVideo) Video_Destroy(pVideo, nullptr);
    pVideo = nullptr;
    TZSound_SetMasterSFXVolume(prevSoundVol);
    TZMusic_SetMasterVolume(prevMusicVol);
    const int r = UIScreen::OnExit();
    HBMHelper_Prohibit(false);
    return r;
}

int UIVideoScreen::Message(UIMessage* msg) {
    // Answering 0 holds the exit back and starts the fade; Update reports to the parent when it is
    // done. After a button press the screen leaves at once, without a fade.
    if (msg->message == UIMSG_ExitScreen && fade.bOut && !bButtonPressed) {
        fade.target = 1.0f;
        return 0;
    }
    return UIScreen::Message(msg);
}

void UIVideoScreen::Update() {
    UIScreen::Update();
    if (!bButtonPressed && UIControls_AnyPressed(FC_Confirm)) {
        bButtonPressed = true;
        event_buttonPressed.Send();
    }
    // A full fade takes 0.5 in units of gUpdateTimeDelta. With a delta of 0.02 the step is 0.04,
    // which makes 25 updates.
    const float step = gUpdateTimeDelta / 0.5f;
    if (fade.target > fade.current) {
        // Stopping exactly at the target matters, because the end of the fade is found by
        // comparing with 1.0. Only the fade to black lowers the effects volume.
        fade.current = std::min(fade.current + step, fade.target);
        TZSound_SetMasterSFXVolume(1.0f - fade.current);
    } else if (fade.target < fade.current) {
        fade.current = std::max(fade.current - step, fade.target);
    } else if (fade.target == 1.0f && fade.current == 1.0f) {
        // Waits for the third update at full black before reporting, so the black picture is
        // reached before the screen changes.
        if (++fade.count >= 3) {
            if (pParent) pParent->SendScriptMessage(UIMSG_ScreenExited, 0);
            // The parent may already have run OnExit and closed the movie, so the rest must not go
            // on.
            return;
        }
    }
    if (pVideo) {
        const float remaining = Video_GetRemainingTime(pVideo);
        // With a fade-out, completion is announced while up to 0.5 remains, so the fade runs over
        // the movie's end. The handler may lead to OnExit, which nulls pVideo, hence the second
        // test below. Once the fade to black has begun, the movie's end sends no further event.
        if (fade.bOut && remaining >= 0.0f && remaining <= 0.5f && !bButtonPressed) event_complete.Send();
        // Video_Update reports true while the movie plays: the end is when it says false.
        if (pVideo && !Video_Update(pVideo) && !(fade.bOut && fade.target == 1.0f)) event_complete.Send();
    } else if (!bButtonPressed) {
        // Without a name, or if the movie could not be opened, the screen completes at once
        // instead of waiting for an end that never comes.
        event_complete.Send();
    }
}

void UIVideoScreen::Draw(const RenderContext& context) {
    // At full black the movie would be covered anyway, so it isn't drawn. On a wide display the
    // zoomed form runs 86 past the top and bottom: 856 by 684 keeps nearly the proportions of 640
    // by 512 while filling the width.
    if (pVideo && fade.current < 1.0f) {
        const bool wide = System_IsWideScreenEnabled();
        if (bWideScreen && wide)
            Video_Draw(pVideo, -106.667f, 0.0f, 746.406f, 512.0f, 0.5f);
        else if (bWideScreen)
            Video_Draw(pVideo, 0.0f, 64.0f, 640.0f, 480.0f, 0.5f);
        else if (bZoom && wide)
            Video_Draw(pVideo, -108.0f, -86.0f, 748.0f, 598.0f, 0.5f);
        else
            Video_Draw(pVideo, 0.0f, 0.0f, 640.0f, 512.0f, 0.5f);
    }
    UIContainer::Draw(context);
    // Comes last, so the fade covers the child widgets as well as the movie.
    if (fade.current > 0.0f) UI_DrawFullScreenQuad(QVVector4(0.0f, 0.0f, 0.0f, fade.current));
}
