#pragma once
// The textured menu buttons: a plain button drawn from whole textures, the
// taller memory-card button, a button with a fill bar (slider), a button that
// cycles through its children as options, and the shop entry with six looks.
#include "ui/UIWidgets.h"

struct QVMaterial;

class PZButton : public UIButton {
public:
    UI_DESCRIPTOR();
    float xHalfSize = 90.0f;
    float yHalfSize = 22.0f;
    QVMaterial* pSelectedMaterial = nullptr;
    QVMaterial* pNormalMaterial = nullptr;
    QVMaterial* pDisabledMaterial = nullptr;

    void Init() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    void Resolve() override;
    void SetHeightWidth() override;
    QVVector4 GetBasicExtent() override;
    void SetColor() override;

protected:
    void LoadLooks(const char* selected, const char* normal, const char* disabled);
};

class PZMCButton : public PZButton {
public:
    UI_DESCRIPTOR();
    void LoadResources() override;
};

class PZSlider : public PZButton {
public:
    UI_DESCRIPTOR();
    QVMaterial* pSelectedSlideMaterial = nullptr;
    QVMaterial* pNormalSlideMaterial = nullptr;
    QVMaterial* pDisabledSlideMaterial = nullptr;
    float fPercentage = 1.0f;
    // The bar's half width, taken from the first slider ever drawn and kept for the run.
    static float fSliderBarHalfWidth;
    static bool bSliderBarHalfWidthTaken;

    void Init() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    int Message(UIMessage* msg) override;
    virtual void SetProgress(float p);
};

class PZCycler : public PZButton {
public:
    UI_DESCRIPTOR();
    int iCurrentOption = -1;

    void Init() override;
    void LoadResources() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    virtual void SelectOption(int i);
    virtual int GetOption();
};

enum ButtonState {
    PZSBS_Normal = 0,
    PZSBS_Disabled = 1,
    PZSBS_Bought = 2,
    PZSBS_New = 3,
    PZSBS_Usable = 4,
    PZSBS_InUse = 5,
};

class PZShopButton : public UIButton {
public:
    UI_DESCRIPTOR();
    float xHalfSize = 90.0f;
    float yHalfSize = 22.0f;
    QVMaterial* pNormalMaterial[2] = {};
    QVMaterial* pDisabledMaterial[2] = {};
    QVMaterial* pBoughtMaterial[2] = {};
    QVMaterial* pNewMaterial[2] = {};
    QVMaterial* pUsableMaterial[2] = {};
    QVMaterial* pInUseMaterial[2] = {};
    ButtonState state = PZSBS_Normal;

    void Init() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    void Resolve() override;
    void SetHeightWidth() override;
    QVVector4 GetBasicExtent() override;
    void SetColor() override;
};
