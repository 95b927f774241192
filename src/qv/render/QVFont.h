#pragma once
// Fonts.
class Matrix;

enum FontJustify {
    FONTJUSTIFY_CENTRE_LEFT = 4,
    FONTJUSTIFY_CENTRE = 5,
    FONTJUSTIFY_CENTRE_RIGHT = 6,
};

struct QVFont {
    static void InitModule();
    static void DeinitModule();
    static QVFont* Create(const char* name);
    void Destroy();
    // A loaded font by name (ignoring case), or null.
    static QVFont* Find(const char* name);
    void DrawString(const char* text, float x, float y, Matrix* m, int justify, unsigned int colour, float sx,
                    float sy, bool last);
    void DrawString2dWrapped(const char* text, float x, float y, float width, float height, float scale, int justify,
                             unsigned int colour);
};
