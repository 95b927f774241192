#pragma once
// Bitmap fonts: glyph images on texture pages, each page drawn through its
// own material, loaded by name from one "%s.FNB" template file or from
// "%s%d.fnt" page files and shared by reference count; the module's font
// list and text buffers (sized by "FontSettings"); glyph lookup, advances and
// UTF-8 decoding; laying out and drawing marked-up strings (QVFontMarkup.cpp)
// and the plain-text functions (QVFontText.cpp).
//
// Both file forms are kept byte for byte as loaded (FontFormat.h) and read
// through the accessors below; page materials and mapping blocks live in host
// arrays beside the image. A damaged file is refused with a message naming
// it, and its font then has no pages: it measures 0 and draws nothing.
#include <cstdint>

#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector4.h"
#include "qv/render/FontFormat.h"

class Matrix;
class QVVector3;
struct QVMaterial;
struct QVFont;

enum FontJustify {
    FONTJUSTIFY_TOP_LEFT = 0,
    FONTJUSTIFY_TOP_CENTRE = 1,
    FONTJUSTIFY_TOP_RIGHT = 2,
    FONTJUSTIFY_TOP_FULL = 3,
    FONTJUSTIFY_CENTRE_LEFT = 4,
    FONTJUSTIFY_CENTRE = 5,
    FONTJUSTIFY_CENTRE_RIGHT = 6,
    FONTJUSTIFY_CENTRE_FULL = 7,
    FONTJUSTIFY_BOTTOM_LEFT = 8,
    FONTJUSTIFY_BOTTOM_CENTRE = 9,
    FONTJUSTIFY_BOTTOM_RIGHT = 10,
    FONTJUSTIFY_BOTTOM_FULL = 11,
    FONTJUSTIFY_NMBR_OF_JUSTIFICATIONS = 12,
};

// A loaded "%s.FNB": the image as read, its header, and the host arrays the
// load resolved (page materials, mapping blocks).
struct QVFontTemplate {
    const uint8_t* pImage;
    int size;
    FnbHeader header;
    QVMaterial** ppPages;      // numPages materials
    const uint8_t** ppBlocks;  // numBlocks blocks of 512 glyph indices, null where absent

    const char* GetTypeface() const { return FnbString(pImage, header.typeface); }
    const char* GetPageName(int page) const;
    // The glyph record of a code point (with the "?" fallback), or null when
    // the font has neither that glyph nor a "?" in block 0.
    const uint8_t* FindGlyph(uint32_t code) const;
    const uint8_t* GetCharRecord(int index) const { return pImage + header.chars + FNB_CHAR_SIZE * index; }
};

// A loaded page file: the image as read and its values as used (the space
// advance is page 0's, whatever this file holds).
struct FontData {
    const uint8_t* pImage;
    int size;
    float charSpace;
    float sizeOfASpace;
    float fontHeight;
    const uint8_t* pChars;  // the 256 character records

    // The record of a character code; codes past 255 read the "?" entry.
    CharInfo GetChar(uint32_t code) const { return FntReadChar(GetCharRecord(code)); }
    const uint8_t* GetCharRecord(uint32_t code) const { return pChars + FNT_CHAR_SIZE * (code <= 255 ? code : '?'); }
};

// One run of a marked-up string: a stretch of bytes drawn with one font page.
struct FontPage {
    QVFont* pFont;
    int page;
    unsigned int start, end;  // inclusive byte indices
    int group;                // shared by runs of the same (font, page); -1 unresolved or drawn
};

struct FontColourRange {
    QVVector4 colour;
    int start;
    int end;  // first byte after the range; -1 while open
};

#define QVFONT_MAX_LINES 30

struct TextLine {
    const char* pStartChar;
    const char* pEndChar;
    float length;
};

struct TextLineData {
    TextLine lines[QVFONT_MAX_LINES];
    int nmbrOfLines;
    float fontScale;
    float totalHeight;
};

// One glyph quad: vertices in strip order (left top, right top, left bottom,
// right bottom), each a position (x, y, z, unused) and a texture coordinate.
struct TextCharVertex {
    float pos[4];
    float u, v;
};

struct TextCharStrip {
    TextCharVertex verts[4];
    QVVector4 colour;
    FontPage* pPage;
    int palette;  // channel palette, or -1
};

typedef void (*QVFontRenderFunc)(TextCharStrip**, int, const Matrix&);

struct QVFont {
    FontData** ppFontData = nullptr;         // page fonts
    QVMaterial** ppFontMaterials = nullptr;  // page fonts
    int numPages = 0;                        // page fonts
    QVFontTemplate* pTemplate = nullptr;     // template fonts; null for a page font
    char name[32] = {};
    int referenceCount = 0;

    static void InitModule();
    static void DeinitModule();
    static QVFont* Create(const char* name);
    // A loaded font by name (ignoring case), or null.
    static QVFont* Find(const char* name);
    void Destroy();
    float GetHeight();

    // Lookups shared by the text functions.
    bool HasGlyphs() const { return pTemplate || numPages > 0; }
    // Unscaled advance of a character on a page (the page is ignored by
    // template fonts).
    float GetAdvance(int page, uint32_t code) const;
    // The page material of a page, or null.
    QVMaterial* GetPageMaterial(int page) const;

    // Marked-up text (QVFontMarkup.cpp).
    unsigned int ScanForToken(const char* text, unsigned int index);
    const uint8_t* GetCharacter(const char* text, int* index, FontPage** page);
    void ParseFontColours(char* text);
    void BuildLines(const char* text, float maxWidth, float maxHeight, TextLineData* out, float xScale, float yScale,
                    bool shrinkToFit);
    float CalcLength(const char* text);
    float DrawString(const char* text, float width, float height, Matrix* matrix, int justify, unsigned int colour,
                     float xScale, float yScale, QVFontRenderFunc render, bool shrinkToFit);
    // The same without a renderer of its own.
    float DrawString(const char* text, float width, float height, Matrix* matrix, int justify, unsigned int colour,
                     float xScale, float yScale, bool shrinkToFit) {
        return DrawString(text, width, height, matrix, justify, colour, xScale, yScale, nullptr, shrinkToFit);
    }
    static void RenderChars(TextCharStrip** chars, int count, const Matrix& matrix, QVMaterial* material);
    float DrawString2dWrapped(const char* text, float x, float y, float width, float height, float scale, int justify,
                              unsigned int colour);
    float DrawWrappedText(const char* text, float x, float y, float width, float height, float scale, int justify,
                          unsigned int colour);
    float DrawString2dSimple(const char* text, float x, float y, unsigned int colour, float scale, int justify);

    // Host: the run table reset to this font on page 0 and the text scanned.
    void ScanRuns(const char* text);
};

// The module's state: the text buffers, the font list, the run and colour
// tables, sized once by InitModule from gQVDefaults.font.
struct QVFontModule {
    TextCharStrip* drawStringChars;
    TextCharStrip** pDrawStringList;
    char* pWorkingText;
    QVPtrListDL<QVFont> fontList;
    FontPage* currentFontStack;
    int currentFont;
    FontColourRange* fontColours;
    int currentColour;
    unsigned int maxCharsPerString, maxFontChanges, maxColorChanges, maxFonts;
    bool bInitialised;
};
extern QVFontModule gQVFont;

// The markup keywords and their lengths.
extern const char* const pStartToken;
extern const char* const pEndToken;
extern const char* const pColourToken;
extern const char* const pEndColourToken;
extern const char* const pPageToken;
extern const int startTokenLen, endTokenLen, colourTokenLen, endColourTokenLen, pageTokenLen;

// The palette index a glyph's channel mask selects (1, 2, 4, 8, 15 -> 0..4).
int QVFont_ChannelPalette(int mask);

// UTF-8: the code at the address and its length in bytes (one- to three-byte
// forms; any other byte stands for itself). A sequence cut short by the
// string's end reads its lead byte alone.
int Font_GetUTF8Char(const char* text, int& length);
const char* Font_NextChar(const char* text);

// Plain text without markup (QVFontText.cpp).
extern float gFontTabWidth;
float QVFont_CalculateWidth(QVFont* font, const char* text, float size, float wrapWidth, int maxChars,
                            float* outHeight);
int QVFont_GetNextWrapPoint(QVFont* font, const char* text, float wrapWidth, float size, int* outLineEnd);
int QVFont_GetNumRenderableChars(QVFont* font, const char* text, int* outScanned, int pageKey, int* outNextPageKey,
                                 int maxChars);
float QVFont_DrawString(QVFont* font, const char* text, const QVVector3& pos, float size, const QVVector4& colour,
                        int maxChars, const Matrix& matrix);
