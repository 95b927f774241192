#pragma once
// The notices before the title screen: the remote-strap reminder, the legal
// notice, the accessory reminder and the three-frame step into the save
// device check. Each fades in, holds, fades out and asks the screen system
// for the next screen by name.
#include "ui/UIScreen.h"

struct QVMaterial;

class WiiStrapReminderScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    int state = 0;  // 0 fading in, 1 showing, 2 fading out
    float stateProgress = 0.0f;
    float fScreenSwap = 0.0f;
    bool bDisplayScreenA = true;
    float fNoHBMTime = 0.0f;
    QVMaterial* pScreenAMaterial = nullptr;
    QVMaterial* pScreenBMaterial = nullptr;

    void Init() override;
    void Deinit() override;
    int OnEnter() override;
    int OnExit() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
};

class CopyrightScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    int state = 0;  // 0 fading in, 1 holding, 2 fading out
    float stateProgress = 0.0f;

    void LoadResources() override;
    int OnEnter() override;
    void Update() override;
};

class WiiExtensionControllerScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    int state = 0;
    float stateProgress = 0.0f;

    int OnEnter() override;
    int OnExit() override;
    void Update() override;
};

class CheckingScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    // Shared by every instance for the program run.
    static inline int enterFrames = 3;
    static inline int exitFrames = 3;

    int OnEnter() override;
    int OnExit() override;
    void Update() override;
};

// The console language's folder of the strap pictures ("English_EU" for any language outside the table).
const char* Notice_StrapLanguageFolder(int consoleLanguage);
// The texture name of the legal notice's picture for a game language.
const char* Notice_CopyrightTexture(int gameLanguage, bool vorbulons);
// The skip controls, tested in order on the current UI controller.
bool Notice_AnySkipPressed();
