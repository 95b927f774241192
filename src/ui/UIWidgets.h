#pragma once
// The framework's own widgets: text, image, models, a reference that draws
// another object again, buttons and button groups with pointer selection,
// and the full-screen movie screen.
#include "qv/render/QVAnimScript.h"
#include "ui/UIScreen.h"

struct QVFont;
struct QVMaterial;
struct QVModel;
class QVAnimScript;
struct Video;

class UIText : public UIObject {
public:
    UI_DESCRIPTOR();
    char* pFontName = nullptr;
    QVFont* pFont = nullptr;
    char* pText = nullptr;
    const char* stringId = nullptr;
    char* pLoadedStringId = nullptr;
    float dropShadowXOffset = 0.0f, dropShadowYOffset = 0.0f;
    // A text the caller keeps and changes (shown before `pText`; null: none).
    const char* pTextBuffer = nullptr;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;

    void SetFontName(const char* name);
    void SetText(const char* text);
    void SetStringIndex(const char* id);
    void SetTextBuffer(const char* text) { pTextBuffer = text; }
    // The text shown: the translation of the id, else the caller's buffer, else the literal.
    const char* GetShownText() const;
    float GetStringWidth();
    // Draws `text` in the widget's box with the given packed colour, moved by (shiftX, shiftY).
    void DrawText(const RenderContext& context, const char* text, unsigned int colour, float shiftX = 0.0f,
                  float shiftY = 0.0f);
};

// Colour channels times 128, clamped to 0..255, alpha in the top byte.
unsigned int UI_PackColour(const QVVector4& c);

class UIImage : public UIObject {
public:
    UI_DESCRIPTOR();
    char* pTextureName = nullptr;
    QVMaterial* pMaterial = nullptr;
    float u1 = 0.0f, v1 = 0.0f, u2 = 1.0f, v2 = 1.0f;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    void SetTextureName(const char* name);
    void SetUVs(float a, float b, float c, float d);
};

class UIModel : public UIObject {
public:
    UI_DESCRIPTOR();
    char* pModelName = nullptr;
    QVModel* pModel = nullptr;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    void SetModelName(const char* name);
    void UpdateMatrix(RenderContext* context);
};

class UIOrthoModel : public UIModel {
public:
    UI_DESCRIPTOR();
    Matrix mulMatrix;
    void Draw(const RenderContext& context) override;
    virtual void UpdateOrthoMatrix();
};

// A menu model that plays its animation script: the script's mesh and
// animation make the model, its first animation plays from the start, one
// frame an update, with the script's sound events.
class UIAnimatedModel : public UIModel {
public:
    UI_DESCRIPTOR();
    QVAnimScript animScript;
    void LoadResources() override;
    void FreeResources() override;
    void Update() override;
};

class UIReference : public UIObject {
public:
    UI_DESCRIPTOR();
    UIObject* target = nullptr;
    const char* targetPath = nullptr;
    bool bRecursionLock = false;

    bool LoadLine(QVIniLine* line) override;
    void Resolve() override;
    void Draw(const RenderContext& context) override;
    void Deinit() override;
};

class UIButton : public UIContainer {
public:
    UI_DESCRIPTOR();
    UIEvent event_activate, event_selection, event_deselection;
    int selected = 0;
    bool pointerSelect = true;
    float width = 0.0f, height = 0.0f;
    bool pointer2Select = false;

    void Init() override;
    bool LoadLine(QVIniLine* line) override;
    void Update() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    int DrawLevel() const override { return bSelected ? 1 : 0; }
    bool IsUnderPoint(float x, float y) override;
    bool HasButton() const override { return true; }

    virtual void OnActivate();
    virtual void OnSelection() { event_selection.Send(); }
    virtual void OnDeselection() { event_deselection.Send(); }
    virtual void SetHeightWidth();
    virtual int GetSignificantAlignment();
    // x, y, width, height of the union of the text and image children (own space).
    virtual QVVector4 GetBasicExtent();
    virtual float DistanceFromPoint(float x, float y);
    virtual void SetColor();

    void SetPointerSelect(int controller, bool allowed);

private:
    bool ActivatedBy(int* controller);
    bool CornersOnScreen(float* x0, float* y0, float* x1, float* y1);
};

class UIButtonGroup : public UIContainer {
public:
    UI_DESCRIPTOR();
    int selection = -1, selection2 = -1;
    int pointerSelection = -1, pointerSelection2 = -1;
    bool lastByPointer = false, lastByPointer2 = false;
    UIEvent event_selectionChanged;

    void Init() override;
    bool LoadLine(QVIniLine* line) override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void Resolve() override;
    int Message(UIMessage* msg) override;

    virtual bool SetSelection(int i);
    virtual bool SetSelection2(int i);
    virtual void OnSelectionChanged() { event_selectionChanged.Send(); }
    int GetSelection() const { return selection; }

private:
    bool Step(int* index, int dir, bool second);
};

struct UIVideoFade {
    float target = 0.0f, current = 0.0f;
    int count = 0;
    bool bIn = false, bOut = false;
};

class UIVideoScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    UIEvent event_complete, event_buttonPressed;
    char* pVideoName = nullptr;
    Video* pVideo = nullptr;
    UIVideoFade fade;
    bool bWideScreen = false, bZoom = false, bLocalized = false, bButtonPressed = false;
    float prevMusicVol = 1.0f, prevSoundVol = 1.0f;
    char prevMusicTrack[32] = {};

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    int Message(UIMessage* msg) override;
    int OnEnter() override;
    int OnExit() override;
    void SetVideoName(const char* name);
};

// Movie audio track of each language.
extern const int videoTrack[10];
