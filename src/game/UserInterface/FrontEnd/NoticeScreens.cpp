#include "game/Tools/Vorbulons.h"
#include "game/UserInterface/FrontEnd/NoticeScreens.h"

#include "game/GameInfo/GlobalData.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/hbm/HBMHelper.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

namespace {

// Two kinds of fade go through here: the strap and legal notices move grey from 0 to 1 at full
// alpha, while the accessory reminder's Update keeps grey at 1 and moves alpha.
void SetGrey(UIObject* screen, float grey, float alpha = 1.0f) {
    screen->attributes.colour = QVVector4(grey, grey, grey, alpha);
    screen->attributes.mask |= UIATTR_Colour;
}

// Does nothing when the screen belongs to no system. Callers may repeat the request on later
// updates until the change takes place.
void AskFor(UIObject* screen, const char* name, bool push) {
    UISystem* sys = UI_GetSystem(screen);
    if (!sys) return;
    if (push)
        sys->PushScreen(name);
    else
        sys->ChangeScreen(name);
}

// A quad of four vertices as a strip: (x0, y0) to (x1, y1), texture corners (0, 0) to (1, 1).
void Quad(float x0, float y0, float x1, float y1, const QVVector4& colour, bool white) {
    QVPrimitive(white ? (4 | 8 | 0x100) : (4 | 8), 0);
    QVSetMatrix(Matrix::identity);
    QVBegin(4);
    // The order is a zigzag: top left, top right, bottom left, bottom right. The strip's two
    // triangles share the middle two vertices; going round the edge instead would leave part of
    // the quad uncovered.
    const float v[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}};
    for (const auto& p : v) {
        QVSetColorV(colour);
        QVSetTexCoord1F(p[2], p[3]);
        QVSetPositionF(p[0], p[1], 0.0f);
    }
    QVEnd();
    QVEndPrimitive();
}

}  // namespace

const char* Notice_StrapLanguageFolder(int consoleLanguage) {
    switch (consoleLanguage) {
    case 0: return "jp";
    case 2: return "German";
    case 3: return "French_EU";
    case 4: return "Spanish_EU";
    case 5: return "Italian";
    case 6: return "Dutch";
    default: return "English_EU";
    }
}

// English and French pictures carry an extra "_PAL" after the language code, the others end with
// the code, so both the language and the vorbulons flag must have a matching texture.
const char* Notice_CopyrightTexture(int gameLanguage, bool vorbulons) {
    const char* base = vorbulons ? "VB_CopyrightLogo" : "CopyrightLogo";
    const char* code = Translation_GetLanguageCode((TranslationLanguage)gameLanguage);
    if (gameLanguage == LANGUAGE_ENGLISH || gameLanguage == LANGUAGE_FRENCH) return Str_Printf("%s_%s_PAL", base, code);
    return Str_Printf("%s_%s", base, code);
}

bool Notice_AnySkipPressed() {
    const FrontEndControls skips[] = {FC_Select, FC_Start, FC_Up,     FC_Right,  FC_Down,    FC_Left,
                                      FC_R2,     FC_L2,    FC_Skip,   FC_Circle, FC_Confirm, FC_Back};
    for (FrontEndControls c : skips)
        if (UIControls_Pressed(c, -1)) return true;
    return false;
}

// ---- the strap reminder ----------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(WiiStrapReminderScreen, &UIScreen::descriptor);

void WiiStrapReminderScreen::Init() {
    UIContainer::Init();
    // The folder name becomes the last part of the material's name: console language 2 gives
    // "strapA_German" and "strapB_German". Either may fail to load, so each use tests for null.
    const char* folder = Notice_StrapLanguageFolder(SCGetLanguage());
    pScreenAMaterial = QVMaterial_Create(Str_Printf("%s%s%s", "strapA", "_", folder));
    pScreenBMaterial = QVMaterial_Create(Str_Printf("%s%s%s", "strapB", "_", folder));
    if (pScreenAMaterial) QVMaterial_SetParameter(pScreenAMaterial, QVMP_CullMode, 0);
    if (pScreenBMaterial) QVMaterial_SetParameter(pScreenBMaterial, QVMP_CullMode, 0);
}

// The pictures live from Init to Deinit, not from entry to exit, so the screen can be entered
// again without loading them anew.
void WiiStrapReminderScreen::Deinit() {
    if (pScreenAMaterial) QVMaterial_Destroy(pScreenAMaterial);
    if (pScreenBMaterial) QVMaterial_Destroy(pScreenBMaterial);
    pScreenAMaterial = pScreenBMaterial = nullptr;
    UIScreen::Deinit();
}

int WiiStrapReminderScreen::OnEnter() {
    UIScreen::OnEnter();
    // The HOME menu is blocked from the first frame, with its "prohibited" icon switched off too;
    // Update lifts both.
    HBMHelper_Prohibit(true);
    HBMHelper_SetProhibitIconDisplayed(false);
    state = 0;
    stateProgress = 0.0f;
    fScreenSwap = 0.0f;
    SetGrey(this, 0.0f);
    bDisplayScreenA = true;
    fNoHBMTime = 1.5f;
    return 0;
}

int WiiStrapReminderScreen::OnExit() { return UIScreen::OnExit(); }

void WiiStrapReminderScreen::Update() {
    UIScreen::Update();
    const float dt = gUpdateTimeDelta;
    // Lifts the block once the 1.5 seconds are over and the fade-in is done. The test for an
    // existing block makes this happen once per entry, and the timer is counted down only while
    // above zero.
    if (fNoHBMTime <= 0.0f && HBMHelper_IsProhibited() && state > 0) {
        HBMHelper_Prohibit(false);
        HBMHelper_SetProhibitIconDisplayed(true);
        fNoHBMTime = 0.0f;
    } else if (fNoHBMTime > 0.0f) {
        fNoHBMTime -= dt;
    }
    if (state == 0) {
        stateProgress += dt;
        if (stateProgress < 0.5f) {
            SetGrey(this, stateProgress / 0.5f);
        } else {
            SetGrey(this, 1.0f);
            state = 1;
            stateProgress = 0.0f;
        }
    } else if (state == 1) {
        stateProgress += dt;
        // The hold ends by itself after 20 seconds. Returning here leaves the picture as it is and
        // skips the input test, as the fade-out has already been chosen.
        if (stateProgress >= 20.0f) {
            state = 2;
            stateProgress = 0.0f;
            return;
        }
        fScreenSwap += dt;
        // The picture changes when just over 5 seconds have gathered, so a full hold shows A, B,
        // A, B.
        if (fScreenSwap > 5.0f) {
            bDisplayScreenA = !bDisplayScreenA;
            fScreenSwap = 0.0f;
        }
        // Input counts only after the first second of the hold, so a button still being pressed
        // from before doesn't dismiss the reminder at once. The icon is allowed again here without
        // waiting for the timer.
        if (stateProgress >= 1.0f && Notice_AnySkipPressed()) {
            HBMHelper_SetProhibitIconDisplayed(true);
            state = 2;
            stateProgress = 0.0f;
        }
    } else if (state == 2) {
        // The test stands before the step, so the update that reaches 0.5 only sets the screen
        // black and the next one asks for the change. The clamp holds the brightness at 0 until
        // the screen is replaced.
        if (stateProgress >= 0.5f) AskFor(this, "Copyright", false);
        stateProgress = std::min(stateProgress + dt, 0.5f);
        SetGrey(this, 1.0f - stateProgress / 0.5f);
    }
}

void WiiStrapReminderScreen::Draw(const RenderContext& context) {
    UIContainer::Draw(context);
    // The brightness is worked out again from the state because these quads are drawn directly and
    // don't take the screen's colour attribute. A quarter second into the fade-in gives 0.25 / 0.5
    // = 0.5.
    float b = 1.0f;
    if (state == 0) b = stateProgress / 0.5f;
    if (state == 2) b = 1.0f - stateProgress / 0.5f;
    const QVVector4 colour(b, b, b, 1.0f);
    QVView_Push();
    QVView_SetOrtho(nullptr);
    QVMaterial_SetMaterial(gpQVWhiteMaterial);
    // The backing reaches 108 units past the 640-wide picture on both sides, and fades with it, so
    // the margins match on a wider view. If the picture is missing, this plain quad is what shows.
    Quad(-108.0f, 0.0f, 748.0f, 512.0f, colour, false);
    if (QVMaterial* picture = bDisplayScreenA ? pScreenAMaterial : pScreenBMaterial) {
        QVMaterial_SetMaterial(picture);
        Quad(0.0f, 0.0f, 640.0f, 512.0f, colour, false);
    }
    QVView_Pop();
}

// ---- the legal notice ------------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(CopyrightScreen, &UIScreen::descriptor);

// The texture's name has to be in place before the base class loads the children's resources, or
// the load would go by the name from the UI file.
void CopyrightScreen::LoadResources() {
    if (UIImage* title = ui_cast<UIImage*>(FindChild("TitleImage")))
        title->SetTextureName(Notice_CopyrightTexture(Translation_GetLanguage(), IsVorbulons()));
    UIContainer::LoadResources();
}

int CopyrightScreen::OnEnter() {
    UIScreen::OnEnter();
    state = 0;
    stateProgress = 0.0f;
    SetGrey(this, 0.0f);
    if (UIText* text = ui_cast<UIText*>(FindChild("Copyright"))) {
        text->SetText(nullptr);
        text->SetStringIndex("TEXT_COPYRIGHT_EU");
    }
    // This notice can't be skipped, as its Update tests no input, so the prompt is disabled and
    // hidden.
    if (UIObject* skip = ui_cast<UIText*>(FindChild("SkipText"))) {
        skip->SendScriptMessage(UIMSG_Disable, 0);
        skip->SendScriptMessage(UIMSG_Hide, 0);
    }
    return 0;
}

void CopyrightScreen::Update() {
    UIScreen::Update();
    const float dt = gUpdateTimeDelta;
    if (state == 0) {
        // Progress is a fraction of the phase here, not seconds as in the strap reminder: 0.25
        // seconds in, 4.5 held, 0.25 out, about 5 seconds in all.
        stateProgress += dt / 0.25f;
        if (stateProgress < 1.0f) {
            SetGrey(this, stateProgress);
        } else {
            SetGrey(this, 1.0f);
            state = 1;
            stateProgress = 0.0f;
        }
    } else if (state == 1) {
        stateProgress += dt / 4.5f;
        if (stateProgress >= 1.0f) {
            state = 2;
            stateProgress = 0.0f;
        }
    } else if (state == 2) {
        if (stateProgress >= 1.0f) AskFor(this, "PublisherVideo", false);
        stateProgress = std::min(stateProgress + dt / 0.25f, 1.0f);
        SetGrey(this, 1.0f - stateProgress);
    }
}

// ---- the accessory reminder ------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(WiiExtensionControllerScreen, &UIScreen::descriptor);

int WiiExtensionControllerScreen::OnEnter() {
    UIScreen::OnEnter();
    state = 0;
    SetGrey(this, 0.0f);
    return 0;
}

int WiiExtensionControllerScreen::OnExit() { return UIScreen::OnExit(); }

void WiiExtensionControllerScreen::Update() {
    UIScreen::Update();
    const float dt = gUpdateTimeDelta;
    if (state == 0) {
        stateProgress += dt;
        if (stateProgress < 1.0f) {
            SetGrey(this, 1.0f, stateProgress);
        } else {
            SetGrey(this, 1.0f, 1.0f);
            state = 1;
            stateProgress = 0.0f;
        }
    } else if (state == 1) {
        stateProgress += dt / 5.0f;
        // Progress is a fraction of 5 seconds, so it is multiplied back to compare with 1.5
        // seconds. A skip sets it to 1, and the test below then ends the hold in the same update.
        if (5.0f * stateProgress > 1.5f && Notice_AnySkipPressed()) stateProgress = 1.0f;
        if (stateProgress >= 1.0f) {
            state = 2;
            stateProgress = 0.0f;
        }
    } else if (state == 2) {
        if (stateProgress >= 1.0f) AskFor(this, "Copyright", false);
        stateProgress = std::min(stateProgress + dt, 1.0f);
        SetGrey(this, 1.0f, 1.0f - stateProgress);
    }
}

// ---- the step into the save device check -----------------------------------------------------

UI_DEFINE_DESCRIPTOR(CheckingScreen, &UIScreen::descriptor);

int CheckingScreen::OnEnter() {
    UIScreen::OnEnter();
    SetGrey(this, 0.0f);
    return 0;
}

int CheckingScreen::OnExit() { return UIScreen::OnExit(); }

void CheckingScreen::Update() {
    UIScreen::Update();
    // The third update brings enterFrames to 0 and pushes "MCLoadCheck". Later updates count
    // exitFrames down from 3, and the third of those asks for "IntroScreen". Neither counter is
    // set back here, so the push happens once in a program run.
    if (enterFrames > 0) {
        if (--enterFrames == 0) AskFor(this, "MCLoadCheck", true);
        return;
    }
    exitFrames--;
    if (exitFrames < 1) AskFor(this, "IntroScreen", false);
}
