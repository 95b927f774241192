/*
 * Darkens the whole screen with a translucent black sprite and prints the wrapped message over it;
 * when the font is not found, nothing is drawn.
 */
#include "game/UserInterface/ErrorMessage.h"

#include "qv/math/QVRect.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVShape.h"
#include "qv/render/QVView.h"

void ErrorMessage_Draw(const char* text) {
    QVFont* font = QVFont::Find("uifont");
    if (!font) return;
    QVView_Push();
    QVView_SetViewport(QVView_GetViewport());
    const QVRect unit{0.0f, 0.0f, 1.0f, 1.0f};
    QVView_SetOrtho(&unit);
    // The white material is a shared global, so its depth settings are saved here and put back
    // after the sprite.
    const int zRead = QVMaterial_GetParameter(gpQVWhiteMaterial, QVMP_ZRead);
    const int zWrite = QVMaterial_GetParameter(gpQVWhiteMaterial, QVMP_ZWrite);
    QVMaterial_SetParameter(gpQVWhiteMaterial, QVMP_ZRead, 0);
    QVMaterial_SetParameter(gpQVWhiteMaterial, QVMP_ZWrite, 0);
    QVMaterial_SetMaterial(gpQVWhiteMaterial);
    QVShape_DrawSprite(QVVector3(0.0f, 0.0f, 0.0f), QVVector3(1.0f, 1.0f, 0.0f), 0.0f, 0.0f, 1.0f, 1.0f,
                       QVVector4(0.0f, 0.0f, 0.0f, 0.75f));
    QVMaterial_SetParameter(gpQVWhiteMaterial, QVMP_ZRead, zRead);
    QVMaterial_SetParameter(gpQVWhiteMaterial, QVMP_ZWrite, zWrite);
    QVView_Pop();
    // Drawn after the pop, so these coordinates belong to the caller's view, not the unit square.
    if (text) font->DrawString2dWrapped(text, 320.0f, 256.0f, 540.0f, 400.0f, 1.0f, 5, 0x80FFFFFFu);
}
