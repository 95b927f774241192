/*
 * Runs the credits: timed static pages first, then all scrolling pages as one long column, with
 * music playing and effects muted. Activate resets the shared gCredits state, Update advances its
 * timers, and Draw turns them into positions that DrawPage fills with images and text. The end is
 * signalled through gCredits.bFinished, set by a button press in Update or by Draw when the column
 * has left the screen. The next Update then calls Deactivate, which stops the music and restores
 * the saved volumes.
 */
#include "game/UserInterface/FrontEnd/CreditsLayer.h"

#include <algorithm>
#include <cstring>

#include "game/GameInfo/Music.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Reflection/MenuDataReflect.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/input/QVInput.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"

CreditsState gCredits;

namespace {

const float kTextSize = 18.0f * 1.1f;
const float kScreenBottom = 512.0f;

// Lines fade in over the bottom 72 pixels and out over the top 40.
float Fade(float y) {
    if (y < 40.0f) return std::clamp(y / 40.0f, 0.0f, 1.0f);
    // For example, y = 476 gives (512 - 476) / 72 = 0.5, the same as y = 20 at the top.
    if (y > 440.0f) return std::clamp((kScreenBottom - y) / 72.0f, 0.0f, 1.0f);
    return 1.0f;
}

void MuteEffects() {
    TZSound_SetMasterSFXVolume(0.0f);
    TZSound_SetMasterDialogueVolume(0.0f);
}

// One text line at y: centred, or right-aligned 16 pixels left of the centre, or from x = 336.
enum Align { kCentre, kLeftColumn, kRightColumn };
void DrawLine(QVFont* font, const char* text, float y, Align align, bool measureOnly) {
    // Measuring needs only the row heights, which the caller adds itself.
    if (measureOnly || !font || !text) return;
    // The fade scales all four components, alpha included, and DrawStringDS passes that alpha on
    // to the shadow.
    const QVVector4 colour = Fade(y) * QVVector4(0.2f, 0.68f, 0.9f, 1.0f);
    float x = 336.0f;
    if (align != kRightColumn) {
        const float width = QVFont_CalculateWidth(font, text, kTextSize, 1280.0f, (int)strlen(text), nullptr);
        // A text 100 wide starts at 270 when centred, or at 204 in the left column, where it ends
        // at 304.
        x = align == kCentre ? 320.0f - width * 0.5f : 320.0f - width - 16.0f;
    }
    DrawStringDS(font, text, QVVector3(x, y, 0.0f), kTextSize, colour);
}

}  // namespace

void DrawStringDS(QVFont* font, const char* text, const QVVector3& position, float size, const QVVector4& colour) {
    const QVVector4 shadow(0.0f, 0.0f, 0.0f, colour.w);
    QVFont_DrawString(font, text, QVVector3(position.x - 1.0f, position.y - 1.0f, position.z), size, shadow, -1,
                      Matrix::identity);
    QVFont_DrawString(font, text, position, size, colour, -1, Matrix::identity);
}

void CreditsLayer::Init() {
    m_pReflect = PlayerManager_LoadNew<UICreditMetadata>("credits.ini", "UICreditMetadata");
    // The layer still works without the file: Draw returns at once, and Update runs on until a
    // button ends it.
    if (!m_pReflect) OSReport("Credits: \"credits.ini\" is missing: the credits have no pages\n");
    m_pFont = QVFont::Create("UIFont");
    if (m_pReflect)
        for (int i = 0; i < m_pReflect->iPageCount; i++) {
            UICreditPage& page = m_pReflect->pPage[i];
            if (page.image) page.pMaterial = QVMaterial_Create(page.image);
        }
    m_bActive = false;
    gCredits.bFinished = false;
}

void CreditsLayer::Deinit() {
    if (m_pReflect) {
        // The materials go first, because their pointers are stored inside the record destroyed
        // next.
        for (int i = 0; i < m_pReflect->iPageCount; i++)
            if (m_pReflect->pPage[i].pMaterial) QVMaterial_Destroy(&m_pReflect->pPage[i].pMaterial);
        PlayerManager_DestroyRecord(m_pReflect);
        m_pReflect = nullptr;
    }
    if (m_pFont) m_pFont->Destroy();
    m_pFont = nullptr;
    m_bActive = false;
}

void CreditsLayer::Activate(bool stack) {
    m_bActive = true;
    m_fActiveTime = 0.0f;
    gCredits.bFinished = false;
    gCredits.fCreditTimer = 0.0f;
    gCredits.iCurrentStaticPage = 0;
    // The first static page gets three seconds; the same wait passes even when the file has no
    // static pages.
    gCredits.fSingleScreenTimer = 3.0f;
    Music_Play("music_credits", stack);
    TZSound_PauseAll(true);
    MuteEffects();
    OSReport("Credits: rolling (%d static pages, %d scrolling)\n", m_pReflect ? m_pReflect->iStaticPageCount : 0,
             m_pReflect ? m_pReflect->iPageCount : 0);
}

void CreditsLayer::Deactivate() {
    m_bActive = false;
    Music_Stop(-1.0f);
    const PlayerSettings* settings = PlayerInfo::GetSaveGameData() ? &PlayerInfo::GetSaveGameData()->settings : nullptr;
    if (settings) {
        TZSound_SetMasterSFXVolume(settings->fSFXVolume);
        TZSound_SetMasterDialogueVolume(settings->fDialogVolume);
    }
    OSReport("Credits: ended\n");
}

void CreditsLayer::Update() {
    if (!m_bActive) return;
    // Repeated on each active update, so volumes set elsewhere in the meantime do not bring the
    // effects back.
    MuteEffects();
    if (gCredits.bFinished) {
        Deactivate();
        return;
    }
    m_fActiveTime += gUpdateTimeDelta;
    // Presses in the first second are ignored, so the one that opened the credits cannot end them.
    // A later press takes effect at the next update.
    if (m_fActiveTime > 1.0f &&
        (QVInput_Pressed(FC_Start, QVIDEV_JoyAll) || QVInput_Pressed(FC_Confirm, QVIDEV_JoyAll)))
        gCredits.bFinished = true;
    if (gCredits.fSingleScreenTimer > 0.0f) {
        gCredits.fSingleScreenTimer = std::max(0.0f, gCredits.fSingleScreenTimer - gUpdateTimeDelta);
        return;
    }
    // An index of -1 means the static part is over. With two pages it runs 0, 1, then 2, which is
    // past the end and becomes -1, and scrolling starts after about six seconds.
    if (gCredits.iCurrentStaticPage >= 0) {
        gCredits.iCurrentStaticPage++;
        if (m_pReflect && gCredits.iCurrentStaticPage < m_pReflect->iStaticPageCount) {
            gCredits.fSingleScreenTimer = 3.0f;
            return;
        }
        gCredits.iCurrentStaticPage = -1;
    }
    gCredits.fCreditTimer += 80.0f * gUpdateTimeDelta;
}

void CreditsLayer::Draw() {
    if (!m_pReflect) return;
    QVView_Clear(1, QVVector4::zero, 0.0f, 0);
    QVView_Push();
    QVView_SetOrtho(nullptr);
    QVMaterial_SetMaterial(nullptr);
    // The column moves up as the timer grows; y is the top of the first page and may be far above
    // the screen.
    float y = gCredits.fStartOffset - gCredits.fCreditTimer;
    const int page = gCredits.iCurrentStaticPage;
    if (page != -1) {
        // Only a page the file holds: with no static pages the first seconds stay black.
        if (page >= 0 && page < m_pReflect->iStaticPageCount) {
            // The first pass starts at 0 and draws nothing, so m ends up as the page height. A
            // height of 212 gives a top of 300 * 0.5 / 1.5 = 100, somewhat above the true centre
            // of 150.
            float m = 0.0f;
            DrawPage(&m_pReflect->pStaticPage[page], m, true, false);
            float top = (kScreenBottom - m) * 0.5f / 1.5f;
            DrawPage(&m_pReflect->pStaticPage[page], top, false, false);
        }
    } else {
        // DrawPage advances y by reference, so each page starts where the last one ended. If the
        // loop stops early, y is past the bottom, so a negative y means that every page has gone
        // off the top.
        for (int i = 0; i < m_pReflect->iPageCount; i++) {
            DrawPage(&m_pReflect->pPage[i], y, false, true);
            if (y > kScreenBottom) break;
        }
        if (y < 0.0f) gCredits.bFinished = true;
    }
    QVView_Pop();
}

// Lays out one page from y downwards and leaves y at its end. Rows above the screen are not drawn
// but still add their height, so the layout does not shift while scrolling. Once y is past the
// bottom it returns early, which the loop in Draw uses to stop.
void CreditsLayer::DrawPage(UICreditPage* page, float& y, bool measureOnly, bool twoColumns) {
    if (!page) return;
    if (page->image) {
        y += 40.0f;
        const float h = 1.25f * page->fImageHeight;
        if (y + h > 0.0f && !measureOnly) {
            float a = 1.0f;
            // An image 100 high at y = -25 still shows 75 and gets a = 0.75. The factor darkens
            // the colour while alpha stays 1, so the image fades to black.
            if (y < 0.0f && h > 0.0f) a *= std::clamp((y + h) / h, 0.0f, 1.0f);
            if (y > kScreenBottom - h && h > 0.0f) a *= std::clamp((kScreenBottom - y) / h, 0.0f, 1.0f);
            const float x0 = 320.0f - page->fImageWidth * 0.5f, x1 = 320.0f + page->fImageWidth * 0.5f;
            QVMaterial_SetMaterial(page->pMaterial);
            QVPrimitive(4, 0);
            QVBegin(4);
            QVSetColorF(a, a, a, 1.0f);
            QVSetTexCoord1F(0.0f, 0.0f);
            QVSetPositionF(x0, y, 0.0f);
            QVSetTexCoord1F(1.0f, 0.0f);
            QVSetPositionF(x1, y, 0.0f);
            QVSetTexCoord1F(0.0f, 1.0f);
            QVSetPositionF(x0, y + h, 0.0f);
            QVSetTexCoord1F(1.0f, 1.0f);
            QVSetPositionF(x1, y + h, 0.0f);
            QVEnd();
            QVEndPrimitive();
            QVMaterial_SetMaterial(nullptr);
        }
        y += h + 20.0f;
    }
    for (int i = 0; i < page->iHeadingCount; i++) {
        const char* key = page->pHeadingTranslationToken[i];
        if (key && Str_CompareIgnoreCase(key, "TEXT_CREDITS_LINE1") == 0) key = "TEXT_CREDITS_LINE1_EU";
        if (y > kScreenBottom) return;
        if (y + 18.0f > 0.0f && key) DrawLine(m_pFont, Translation_GetString(key), y, kCentre, measureOnly);
        y += 30.0f;
    }
    const float titlesTop = y;
    for (int i = 0; i < page->iTitleCount; i++) {
        const char* key = page->pTitleTranslationToken[i];
        if (y > kScreenBottom) return;
        if (y + 18.0f > 0.0f && key)
            DrawLine(m_pFont, Translation_GetString(key), y, twoColumns ? kLeftColumn : kCentre, measureOnly);
        y += 30.0f;
    }
    const float titlesEnd = y;
    // In two columns the names start again beside the first title.
    if (twoColumns) y = titlesTop;
    for (int i = 0; i < page->iItemsCount; i++) {
        const char* name = page->ppPerson[i];
        if (name) {
            if (y > kScreenBottom) return;
            if (y + kTextSize > 0.0f) DrawLine(m_pFont, name, y, twoColumns ? kRightColumn : kCentre, measureOnly);
        }
        // A null name still takes a row, leaving a gap of 20.
        y += 20.0f;
    }
    // The longer column decides the end: one title (30) beside four names (80) ends 80 below the
    // start. The closing gap is left out when measuring, so it does not push a static page off its
    // place.
    y = std::max(y, titlesEnd);
    if (!measureOnly) y += 20.0f;
}
