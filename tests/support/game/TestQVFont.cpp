/*
 * Answers every font request with one static font and turns each draw into an entry of a shared
 * list, which grows until a test clears it.
 */
#include "support/game/TestQVFont.h"

#include "qv/math/Matrix.h"

TestFontCalls& TestFonts() {
    static TestFontCalls c;
    return c;
}

QVFont* TestFont() {
    static QVFont font;
    return &font;
}

void QVFont::InitModule() {}
void QVFont::DeinitModule() {}
QVFont* QVFont::Create(const char*) { return TestFont(); }
void QVFont::Destroy() {}
QVFont* QVFont::Find(const char*) { return TestFont(); }
void QVFont::DrawString(const char* text, float x, float y, Matrix* m, int justify, unsigned int colour, float sx,
                        float sy, bool) {
    // Only the translation row counts: x 10 with m[3][0] of 5 is recorded as 15, while rotation
    // and scale are ignored.
    const float tx = m ? m->m[3][0] : 0.0f, ty = m ? m->m[3][1] : 0.0f;
    TestFonts().texts.push_back({text ? text : "", x + tx, y + ty, sx, sy, justify, colour});
}
void QVFont::DrawString2dWrapped(const char* text, float x, float y, float, float, float scale, int justify,
                                 unsigned int colour) {
    // The text is recorded whole, unwrapped, with the one scale used for both axes.
    TestFonts().texts.push_back({text ? text : "", x, y, scale, scale, justify, colour});
}
