/*
 * Steps the menus' shared view random seed and lightning sound fader, and draws the glow pass as a
 * black quad in menu space followed by the glow post-process.
 */
#include "game/UserInterface/UIEffects.h"

#include "qv/math/Matrix.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

void UIEffects::Update(bool) {
    // Four draws keep the shared view sequence where the rest of the game expects it.
    QVRand_Float(&gViewSeed, 2.0f, 3.0f);
    // With the draw above these make four; the results are dropped, since only the seed's advance
    // counts.
    for (int i = 0; i < 3; i++) QVRand_Float(&gViewSeed, 0.25f, 1.0f);
    lightningSoundFader.Update(nullptr, nullptr);
}

void UIEffects::DrawGlowPass() {
    // The pushed view confines the ortho change to the quad.
    QVView_Push();
    QVView_SetOrtho(nullptr);
    QVMaterial_SetMaterial(gpWhiteGlowMaterial);
    QVPrimitive(12, 3);
    QVSetMatrix(Matrix::identity);
    QVBegin(4);
    const float corners[4][2] = {{0.0f, 0.0f}, {640.0f, 0.0f}, {0.0f, 512.0f}, {640.0f, 512.0f}};
    for (const auto& c : corners) {
        QVSetColorF(0.0f, 0.0f, 0.0f, 1.0f);
        QVSetPositionF(c[0], c[1], 0.0f);
    }
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();
    QVMat_QV2_ApplyGlow(0.345f, QVGV_Whole);
}

void UIEffects::InitPauseMenu() {}

void UIEffects::DeinitPauseMenu() { lightningSoundFader.Stop(); }

void UIEffects::SetFrontEndLogoState(int) {}
