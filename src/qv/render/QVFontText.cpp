// Plain-text measuring, wrapping and drawing over QVFont: no markup, sizes
// given as a line height, tabs to fixed stops, no module state.
#include <cmath>

#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

// Measures, wraps and draws UTF-8 text by moving a pen along it one character at a time.
// Measuring, wrapping and drawing each turn the font and size into a PlainMetrics first and take
// their advances from it, so a change to GlyphAdvance or to the space width shifts all three
// alike. Drawing works in passes: QVFont_GetNumRenderableChars counts the glyphs of one page key
// and names the next key, and QVFont_DrawString walks the whole text again for each key.
// gFontTabWidth is the setting they share; it is read at each tab and is not scaled by the size.
float gFontTabWidth = 100.0f;

namespace {

// How a size turns into advances for one font.
struct PlainMetrics {
    float scale;  // size / line height
    float line;   // line advance (negative in a perspective view)
    // The whole advance of a space, already scaled; extra is not added on top of it.
    float space;  // S
    float extra;  // E
};

PlainMetrics Metrics(QVFont* font, float size) {
    PlainMetrics m;
    float h = font->GetHeight();
    m.scale = (size == 0.0f || h <= 0.0f) ? 1.0f : size / h;
    m.line = size == 0.0f ? h : size;
    // Only the line advance changes sign, so heights returned to callers are negative in
    // perspective while widths stay positive.
    if (!QVView_IsOrtho()) m.line = -m.line;
    if (font->pTemplate) {
        m.space = m.scale * font->GetAdvance(0, ' ');
        m.extra = 0.0f;
    } else if (font->numPages > 0) {
        m.space = m.scale * font->ppFontData[0]->sizeOfASpace;
        m.extra = m.scale * font->ppFontData[0]->charSpace;
    } else {
        m.space = m.extra = 0.0f;
    }
    return m;
}

// The advance of a character other than space, tab and line feed.
float GlyphAdvance(QVFont* font, const PlainMetrics& m, uint32_t code) {
    if (font->pTemplate) {
        const uint8_t* g = font->pTemplate->FindGlyph(code);
        return m.scale * (g ? (float)g[FNB_CHAR_XADVANCE] : 0.0f) + m.extra;
    }
    // ppFontData[0] must not be read without pages. Such a font measures zero wide, apart from
    // tabs.
    if (font->numPages <= 0) return 0.0f;
    return m.scale * font->ppFontData[0]->GetChar(code).xMod + m.extra;
}

// The next tab stop after x (an exact stop moves a full tab).
float NextTab(float x) { return x + gFontTabWidth - std::fmod(x, gFontTabWidth); }

float Advance(QVFont* font, const PlainMetrics& m, uint32_t code, float x) {
    if (code == ' ') return x + m.space;
    // With stops every 100, a pen at 250 goes to 300 and one at 300 goes to 400. gFontTabWidth
    // must not be 0, since fmod would then give NaN.
    if (code == '\t') return NextTab(x);
    return x + GlyphAdvance(font, m, code);
}

// The start of the character before `p`, not below `start`: a byte below
// 0x80 is one character, a continuation byte after a two-byte lead two, two
// continuation bytes after a three-byte lead three, anything else one byte.
const char* PrevChar(const char* start, const char* p) {
    const uint8_t* s = (const uint8_t*)start;
    const uint8_t* q = (const uint8_t*)p - 1;
    if (*q < 0x80) return (const char*)q;
    if ((*q & 0xC0) == 0x80) {
        // The comparison with s comes before the read of q[-1], so a text that begins with a stray
        // continuation byte is not read in front of its start.
        if (q - 1 >= s && (q[-1] & 0xE0) == 0xC0) return (const char*)(q - 1);
        if (q - 2 >= s && (q[-1] & 0xC0) == 0x80 && (q[-2] & 0xF0) == 0xE0) return (const char*)(q - 2);
    }
    return (const char*)q;
}

// Walks back from the character at `p` toward `start` to the nearest space
// or tab at or before it; null when there is none. *width loses the advances
// of the characters walked over.
const char* FindBreak(QVFont* font, const PlainMetrics& m, const char* start, const char* p, float* width) {
    // Starts with the character at p itself, whose advance the caller has already added. With
    // glyphs 10 wide and spaces 5, "ab cd" overflowing at d comes in with 45, loses d, c and the
    // space, and leaves 20.
    for (const char* q = p;;) {
        int len;
        uint32_t c = (uint32_t)Font_GetUTF8Char(q, len);
        if (c == ' ' || c == '\t') {
            if (width) *width -= c == ' ' ? m.space : 0.0f;
            return q;
        }
        if (width) *width -= GlyphAdvance(font, m, c);
        // By now the advance of the first character is gone from *width too, so after a null
        // return the caller has to set the width itself.
        if (q <= start) return nullptr;
        q = PrevChar(start, q);
    }
}

// Counts characters, not bytes, and gives 0 when from is already at to.
int CountChars(const char* from, const char* to) {
    int n = 0;
    for (const char* p = from; p < to; p = Font_NextChar(p)) n++;
    return n;
}

}  // namespace

// Keeps the pen of the open line in current and closes the line at a line feed or when it passes
// wrapWidth. A wrapWidth of 0 or less turns wrapping off, and a negative maxChars removes the
// limit; otherwise spaces, tabs and line feeds count toward it.
float QVFont_CalculateWidth(QVFont* font, const char* text, float size, float wrapWidth, int maxChars,
                            float* outHeight) {
    if (!font || !text) {
        if (outHeight) *outHeight = 0.0f;
        return 0.0f;
    }
    PlainMetrics m = Metrics(font, size);
    float widest = 0.0f, current = 0.0f;
    int lines = 0, taken = 0;
    const char* lineStart = text;
    const char* p = text;
    while (*p && (maxChars < 0 || taken < maxChars)) {
        int len;
        uint32_t c = (uint32_t)Font_GetUTF8Char(p, len);
        if (c == '\n') {
            widest = std::fmax(widest, current);
            current = 0.0f;
            lines++;
            p += len;
            taken++;
            lineStart = p;
            continue;
        }
        float before = current;
        current = Advance(font, m, c, current);
        if (wrapWidth > 0.0f && current > wrapWidth) {
            float width = current;
            const char* next;
            if (const char* brk = FindBreak(font, m, lineStart, p, &width)) {
                // The break character is used up by the wrap and does not open the next line.
                // Space and tab are one byte long, so adding 1 is enough.
                next = brk + 1;
            } else if (p > lineStart) {
                width = before;  // the overflowing character starts the next line
                next = p;
            } else {
                width = current;  // one character wider than the line keeps its line
                // Taking at least one character per line keeps the loop moving; a wrapWidth
                // narrower than a glyph would otherwise never end.
                next = p + len;
            }
            widest = std::fmax(widest, width);
            current = 0.0f;
            lines++;
            // Characters between next and p are walked again, so they come off the count. For "ab
            // cd" overflowing at d, taken is 4 and CountChars gives 2, which leaves 3: a, b and
            // the space.
            taken -= CountChars(next, p + len) - 1;
            p = lineStart = next;
            continue;
        }
        p += len;
        taken++;
    }
    // The last line has no break to count it, hence the + 1; an empty text is one line high.
    if (outHeight) *outHeight = (float)(lines + 1) * m.line;
    return std::fmax(widest, current);
}

// Returns the byte offset where the next line starts; outLineEnd gets the offset where the visible
// part of this line ends. "ab cd" overflowing at d gives 3 and 2.
int QVFont_GetNextWrapPoint(QVFont* font, const char* text, float wrapWidth, float size, int* outLineEnd) {
    if (!text) {
        if (outLineEnd) *outLineEnd = 0;
        return 0;
    }
    // Without a font the pen never moves, so only line feeds and the end of the text stop the
    // walk.
    PlainMetrics m = font ? Metrics(font, size) : PlainMetrics{1.0f, 0.0f, 0.0f, 0.0f};
    float current = 0.0f;
    const char* p = text;
    int wrap;
    for (;;) {
        if (!*p) {
            wrap = (int)(p - text);
            break;
        }
        int len;
        uint32_t c = (uint32_t)Font_GetUTF8Char(p, len);
        if (c == '\n') {
            wrap = (int)(p + 1 - text);
            break;
        }
        current = font ? Advance(font, m, c, current) : current;
        if (wrapWidth > 0.0f && current > wrapWidth) {
            const char* brk = FindBreak(font, m, text, p, nullptr);
            // At least 1, so a caller that steps by the result always gets further.
            wrap = brk ? (int)(brk + 1 - text) : std::max((int)(p - text), 1);
            break;
        }
        p += len;
    }
    if (outLineEnd) {
        int end = wrap;
        while (end > 0 && (text[end - 1] == '\t' || text[end - 1] == ' ' || text[end - 1] == '\n')) end--;
        *outLineEnd = end;
    }
    return wrap;
}

// Counts the glyphs that belong to pageKey and finds the smallest key above it, so a caller can
// visit the keys in rising order. Glyphs with keys 0, 18 and 2 give next key 2 for pageKey 0, then
// 18 for 2, then -1 for 18.
int QVFont_GetNumRenderableChars(QVFont* font, const char* text, int* outScanned, int pageKey, int* outNextPageKey,
                                 int maxChars) {
    // -1 is the "no further key" result of an earlier call; the output parameters stay untouched
    // here.
    if (pageKey == -1) return 0;
    int count = 0, scanned = 0, next = 99999;
    if (font && text && font->HasGlyphs()) {
        // The increment sits in the loop header so that characters skipped by continue are counted
        // in scanned as well.
        for (const char* p = text; *p && (maxChars < 0 || scanned < maxChars); scanned++) {
            int len;
            uint32_t c = (uint32_t)Font_GetUTF8Char(p, len);
            p += len;
            if (font->pTemplate) {
                if (c <= 32) continue;
                const uint8_t* g = font->pTemplate->FindGlyph(c);
                if (!g) continue;
                int key = g[FNB_CHAR_PAGE_CHANNEL];
                if (key == pageKey)
                    count++;
                else if (key > pageKey && key < next)
                    next = key;
            } else if (c != '\t' && c != '\n' && c != ' ' && pageKey == 0) {
                count++;
            }
        }
    }
    if (outScanned) *outScanned = scanned;
    if (outNextPageKey) *outNextPageKey = next == 99999 ? -1 : next;
    return count;
}

float QVFont_DrawString(QVFont* font, const char* text, const QVVector3& pos, float size, const QVVector4& colour,
                        int maxChars, const Matrix& matrix) {
    if (!font || !text || !font->HasGlyphs()) return 0.0f;
    PlainMetrics m = Metrics(font, size);
    int scanned = 0, nextKey = -1, key = 0;
    int count = QVFont_GetNumRenderableChars(font, text, &scanned, 0, &nextKey, maxChars);
    // A template font may have no glyph under key 0; drawing then begins at the lowest key in use.
    if (count == 0) {
        if (nextKey < 0) return m.line;
        key = nextKey;
        count = QVFont_GetNumRenderableChars(font, text, &scanned, key, &nextKey, maxChars);
        if (count == 0) return 0.0f;
    }
    float halfU = 0.0f, halfV = 0.0f;
    if (font->pTemplate) {
        // scalex and scaley turn glyph pixels into texture coordinates, so half of each is half a
        // texel, the same shift the other branch derives from the texture size.
        halfU = 0.5f * font->pTemplate->header.scalex;
        halfV = 0.5f * font->pTemplate->header.scaley;
    } else if (const char* texName = QVMat_QV2_GetBaseTexture(font->ppFontMaterials[0])) {
        if (Texture* t = Texture::Find(texName); t && t->width > 0 && t->height > 0) {
            halfU = 0.5f / (float)t->width;
            halfV = 0.5f / (float)t->height;
        }
    }
    GeometryTransformationInfo info = {{1, 0}};
    QVMaterial_SetGeometryTransformInfo(&info);
    const int limit = maxChars < 0 ? scanned : std::min(scanned, maxChars);
    float penY = pos.y;
    while (key >= 0 && count > 0) {
        // The key holds the page above its low four bits and the channel in them: key 35 is page
        // 2, channel 3.
        QVMaterial* material = font->GetPageMaterial(font->pTemplate ? key >> 4 : 0);
        QVMaterial_SetMaterial(material);
        while (QVMaterial_Begin()) {
            const int posH = QVMaterial_GetVertexComponentHandleFromType(VC_POSITION);
            const int colH = QVMaterial_GetVertexComponentHandleFromType(VC_COLOR);
            const int texH = QVMaterial_GetVertexComponentHandleFromType(VC_TEXCOORD);
            QVMaterial_SetLocalToWorld(&matrix, 1.0f);
            while (QVMaterial_BeginInternal()) {
                if (font->pTemplate && (font->pTemplate->header.flags & FNB_FLAG_CHANNELS))
                    QVMaterial_QV2_ReplacePalette(material, (unsigned)QVFont_ChannelPalette(key & 15));
                QVMaterial_RenderImmediateBegin(4, 0);
                // Six vertices are announced for each counted glyph, so the draw test below has to
                // accept the same characters as QVFont_GetNumRenderableChars.
                QVMaterial_RenderVerticesBegin(count * 6);
                QVMaterial_SetVertex4F(colH, colour.x, colour.y, colour.z, colour.w);
                float penX = pos.x;
                penY = pos.y;
                const char* p = text;
                for (int n = 0; *p && n < limit; n++) {
                    int len;
                    uint32_t c = (uint32_t)Font_GetUTF8Char(p, len);
                    p += len;
                    if (c == ' ') {
                        penX += m.space;
                        continue;
                    }
                    if (c == '\n') {
                        penX = pos.x;
                        penY += m.line;
                        continue;
                    }
                    if (c == '\t') {
                        penX = NextTab(penX);
                        continue;
                    }
                    float x0, y0, x1, y1, s0, t0, s1, t1;
                    bool draw = true;
                    if (font->pTemplate) {
                        const uint8_t* rec = font->pTemplate->FindGlyph(c);
                        if (!rec) continue;
                        QVFontChar g = FnbReadChar(rec);
                        // Glyphs of other keys are not drawn in this pass but still move the pen,
                        // which keeps the passes lined up.
                        draw = c > 32 && g.page_channel == key;
                        const FnbHeader& h = font->pTemplate->header;
                        x0 = penX + m.scale * g.xoffset;
                        y0 = penY + m.scale * g.yoffset;
                        x1 = x0 + m.scale * g.width;
                        y1 = y0 + m.scale * g.height;
                        s0 = g.x * h.scalex;
                        t0 = g.y * h.scaley;
                        s1 = (g.x + g.width) * h.scalex;
                        t1 = (g.y + g.height) * h.scaley;
                    } else {
                        CharInfo ci = font->ppFontData[0]->GetChar(c);
                        x0 = penX;
                        y0 = penY;
                        x1 = penX + m.scale * ci.xMod;
                        y1 = penY + m.line;
                        s0 = ci.u1, t0 = ci.v1, s1 = ci.u2, t1 = ci.v2;
                    }
                    if (draw) {
                        s0 += halfU, s1 += halfU, t0 += halfV, t1 += halfV;
                        const float z = pos.z;
                        // The four corners go out with the first and last sent twice, six
                        // positions in all. Each texture coordinate is set just before the
                        // position of its corner, so the order of these calls matters.
                        QVMaterial_SetVertex4F(posH, x0, y0, z, 1.0f);
                        QVMaterial_SetVertex4F(texH, s0, t0, 0.0f, 1.0f);
                        QVMaterial_SetVertex4F(posH, x0, y0, z, 1.0f);
                        QVMaterial_SetVertex4F(texH, s1, t0, 0.0f, 1.0f);
                        QVMaterial_SetVertex4F(posH, x1, y0, z, 1.0f);
                        QVMaterial_SetVertex4F(texH, s0, t1, 0.0f, 1.0f);
                        QVMaterial_SetVertex4F(posH, x0, y1, z, 1.0f);
                        QVMaterial_SetVertex4F(texH, s1, t1, 0.0f, 1.0f);
                        QVMaterial_SetVertex4F(posH, x1, y1, z, 1.0f);
                        QVMaterial_SetVertex4F(posH, x1, y1, z, 1.0f);
                    }
                    penX += GlyphAdvance(font, m, c);
                }
                QVMaterial_RenderVerticesEnd();
                QVMaterial_RenderImmediateEnd();
            }
        }
        if (nextKey < 0) break;
        key = nextKey;
        count = QVFont_GetNumRenderableChars(font, text, &scanned, key, &nextKey, maxChars);
    }
    return penY - pos.y + m.line;
}
