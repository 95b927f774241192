// Laying out and drawing marked-up strings: runs of font pages, colour
// ranges, lines wrapped (and shrunk) into a box, the twelve justifications,
// one glyph quad per visible glyph and one material binding per font page.
// Every table is the module's, sized once; a string past a table's size
// stops using that table (later runs, colours, lines and glyphs are dropped).
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "qv/math/Matrix.h"
#include "qv/render/GP.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"

namespace {

// Line building gives up shrinking after this many passes (0.9^48 < 1%).
const int kMaxShrinkPasses = 48;

// A "<" opens a tag only when the next byte is neither "<" nor the terminator and the byte before
// it is not "<", so "<<" is never a tag. When lineStart is given, a byte before the line is not
// looked at.
bool IsTagAt(const char* text, unsigned int i, const char* lineStart = nullptr) {
    if (text[i] != '<' || text[i + 1] == 0 || text[i + 1] == '<') return false;
    const char* prev = text + i - 1;
    bool hasPrev = i > 0 && (!lineStart || text + i > lineStart);
    return !(hasPrev && *prev == '<');
}

bool Keyword(const char* text, unsigned int i, const char* word, int len) {
    return strncasecmp(text + i + 1, word, (size_t)len) == 0;
}

// The index of the ">" closing the tag at i, or -1.
int TagEnd(const char* text, unsigned int i) {
    const char* e = strchr(text + i, '>');
    return e ? (int)(e - text) : -1;
}

// Byte k, counted from the lowest, scaled so that 0x80 is 1.0; 0xFF gives about 1.99.
float Unpack(unsigned int colour, int k) { return (float)((colour >> (8 * k)) & 0xFF) / 128.0f; }

FontPage* Runs() { return gQVFont.currentFontStack; }

// Entries start out covering index 0 to maxCharsPerString, and the newest run keeps that end until
// NewRun closes it. Unused entries have a null font, which tells them apart from runs that can be
// drawn.
void ResetRuns(QVFont* font) {
    QVFontModule& s = gQVFont;
    for (unsigned int k = 0; k < s.maxFontChanges; k++)
        Runs()[k] = FontPage{nullptr, 0, 0, s.maxCharsPerString, 0};
    s.currentFont = 0;
    if (s.maxFontChanges > 0) Runs()[0].pFont = font;
}

// Group of run n: that of the newest earlier run with the same font and
// page, else one above the largest group seen.
int ResolveGroup(int n, int largest) {
    // Fonts A, B, A on page 0 get groups 0, 1, 0: for the third run the walk passes B, then finds
    // A. DrawString uses the group to bind a font page once.
    FontPage* r = Runs();
    for (int k = n - 1; k >= 0; k--) {
        if (r[k].group > largest) largest = r[k].group;
        if (r[k].pFont == r[n].pFont && r[k].page == r[n].page) return r[k].group;
    }
    return largest + 1;
}

// Starts a new run at `start` taking font and page; the previous run ends at
// `prevEnd`. False when the table is full (the current run goes on).
bool NewRun(QVFont* font, int page, unsigned int start, unsigned int prevEnd, int largest) {
    QVFontModule& s = gQVFont;
    if (s.currentFont + 1 >= (int)s.maxFontChanges) return false;
    FontPage* r = Runs();
    r[s.currentFont].end = prevEnd;
    int n = ++s.currentFont;
    r[n].pFont = font;
    r[n].page = page;
    r[n].start = start;
    r[n].group = ResolveGroup(n, largest);
    return true;
}

// Changes the current run to `page` from index i (rules for "P" tags and
// for glyphs on another page).
void PageChange(int page, unsigned int i, unsigned int start) {
    // At index 0 there is no earlier text to close and i - 1 would wrap around, so run 0 itself is
    // rewritten and no table entry is used up.
    QVFontModule& s = gQVFont;
    FontPage* r = Runs();
    if (i > 0) {
        NewRun(r[s.currentFont].pFont, page, start, i - 1, -1);
    } else {
        r[0].page = page;
        r[0].group = 0;
        r[0].start = start;
    }
}

// The first run covering the index (with a font when `withFont`).
FontPage* RunAt(unsigned int index, bool withFont) {
    // Bytes of a tag lie between two runs and belong to neither. Without withFont such an index
    // can yield an unused entry, so the caller must still test pFont.
    QVFontModule& s = gQVFont;
    for (unsigned int k = 0; k < s.maxFontChanges; k++) {
        FontPage* r = &Runs()[k];
        if (r->start <= index && index <= r->end && (!withFont || r->pFont)) return r;
    }
    return nullptr;
}

// Unscaled space advance of a font: the glyph of code 32, or page 0's.
float SpaceAdvance(const QVFont* f, int page) {
    if (f->pTemplate) return f->GetAdvance(0, ' ');
    if (f->numPages <= 0) return 0.0f;
    return f->ppFontData[page >= 0 && page < f->numPages ? page : 0]->sizeOfASpace;
}

}  // namespace

void QVFont::ScanRuns(const char* text) {
    // Must run on the exact text later given to GetCharacter or BuildLines: runs are byte indices
    // into it, kept in one table that all fonts share.
    ResetRuns(this);
    if (gQVFont.maxFontChanges == 0) return;
    for (unsigned int i = 0; text[i];) i += ScanForToken(text, i);
}

unsigned int QVFont::ScanForToken(const char* text, unsigned int i) {
    // Returns the number of bytes to step over, at least 1, so that ScanRuns reaches the end.
    // Recognised font and page tags are passed whole.
    QVFontModule& s = gQVFont;
    FontPage* r = Runs();
    if (IsTagAt(text, i)) {
        int end = TagEnd(text, i);
        // Only the exact "</FONT>" counts: with i = 10 the ">" must be at 16. The old run then
        // ends at 9 and the new one starts at 17.
        if (end >= 0 && Keyword(text, i, pEndToken, endTokenLen) && end == (int)i + 1 + endTokenLen) {
            int n = s.currentFont + 1;
            if (n - 2 >= 0) {  // an unmatched "/FONT" changes nothing
                FontPage back = r[n - 2];
                NewRun(back.pFont, back.page, i + 7, i - 1, -1);
            }
            return (unsigned int)(end - (int)i + 1);
        }
        // "<FONT=Menu:2>" selects page 2 of Menu; without the colon the page is 0. Find does not
        // load a font, so one that was never created gives a run with a null font, whose text
        // takes no width and is not drawn.
        if (end >= 0 && Keyword(text, i, pStartToken, startTokenLen)) {
            const char* name = text + i + 1 + startTokenLen;
            const char* close = text + end;
            const char* colon = (const char*)memchr(name, ':', (size_t)(close - name));
            const char* nameEnd = colon ? colon : close;
            char fontName[32];
            size_t len = (size_t)(nameEnd - name);
            if (len > 31) len = 31;
            memcpy(fontName, name, len);
            fontName[len] = 0;
            int page = colon ? atoi(colon + 1) : 0;
            NewRun(QVFont::Find(fontName), page, (unsigned int)end + 1, i > 0 ? i - 1 : 0, 0);
            return (unsigned int)(end - (int)i + 1);
        }
        if (end == (int)i + 3 && Keyword(text, i, pPageToken, pageTokenLen) && text[i + 2] >= '0' &&
            text[i + 2] <= '9') {
            PageChange(text[i + 2] - '0', i, i + 4);
            return 4;
        }
        return 1;
    }
    int len;
    uint32_t code = (uint32_t)Font_GetUTF8Char(text + i, len);
    QVFont* f = r[s.currentFont].pFont;
    if (!f || !f->pTemplate) return (unsigned int)len;
    if (const uint8_t* g = f->pTemplate->FindGlyph(code)) {
        // A template glyph carries its page in the high four bits of this byte, so text moves to
        // another page without a tag. A missing character is looked up as "?" and takes the page
        // of that glyph.
        int page = g[FNB_CHAR_PAGE_CHANNEL] >> 4;
        if (page != r[s.currentFont].page) PageChange(page, i, i);
    }
    return (unsigned int)len;
}

const uint8_t* QVFont::GetCharacter(const char* text, int* index, FontPage** page) {
    // Moves *index past tags to the character to read and returns its record, in FNB form for a
    // template font and FNT form for a page font, so check pTemplate before reading it. When a tag
    // runs to the terminator *page is left untouched; callers set it to null first.
    int i = *index;
    if (IsTagAt(text, (unsigned int)i)) {
        // Ends at a ">" not followed by "<", so tags standing side by side are passed in one call.
        // A tag that is never closed runs to the terminator.
        do {
            if (!text[i]) {
                *index = i;
                return nullptr;
            }
            i++;
        } while (!(text[i - 1] == '>' && text[i] != '<'));
        if (!text[i]) {
            *index = i;
            return nullptr;
        }
    }
    // "<<" and ">>" stand for one bracket; the index moves to the second, which is also the byte
    // used to find the run. DrawString makes the same step, and the two must agree.
    if ((text[i] == '<' && text[i + 1] == '<') || (text[i] == '>' && text[i + 1] == '>')) i++;
    *index = i;
    FontPage* run = RunAt((unsigned int)i, true);
    if (page) *page = run;
    if (!run) return nullptr;
    QVFont* f = run->pFont;
    int len;
    uint32_t code = (uint32_t)Font_GetUTF8Char(text + i, len);
    if (f->pTemplate) return f->pTemplate->FindGlyph(code);
    if (run->page < 0 || run->page >= f->numPages) return nullptr;
    return f->ppFontData[run->page]->GetCharRecord((uint8_t)text[i]);
}

void QVFont::ParseFontColours(char* text) {
    // Ranges index the text as it stands once the tags are removed: "ab<COLOUR=1,0,0>cd</COLOUR>"
    // becomes "abcd" with the range 2 to 4, end excluded, and the missing fourth component stays
    // 1. The text is edited in place, so it must be writable.
    QVFontModule& s = gQVFont;
    s.currentColour = 0;
    bool open = false;
    for (unsigned int i = 0; text[i];) {
        int end = IsTagAt(text, i) ? TagEnd(text, i) : -1;
        bool closing = end >= 0 && Keyword(text, i, pEndColourToken, endColourTokenLen);
        bool opening = !closing && end >= 0 && Keyword(text, i, pColourToken, colourTokenLen);
        if (!opening && !closing) {
            i++;
            continue;
        }
        if (opening && (unsigned int)s.currentColour < s.maxColorChanges) {
            FontColourRange& c = s.fontColours[s.currentColour];
            float v[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            const char* p = (const char*)memchr(text + i, '=', (size_t)(end - (int)i));
            for (int k = 0; k < 4 && p; k++) {
                v[k] = (float)atof(p + 1);
                p = (const char*)memchr(p + 1, ',', (size_t)(text + end - (p + 1)));
            }
            c.colour = QVVector4(v[0], v[1], v[2], v[3]);
            c.start = (int)i;
            c.end = -1;
            open = true;
        } else if (closing && open) {
            s.fontColours[s.currentColour].end = (int)i;
            s.currentColour++;
            open = false;
        }
        // i stays put, because the byte after the tag now sits there and may open another tag. The
        // extra 1 moves the terminator along.
        memmove(text + i, text + end + 1, strlen(text + end + 1) + 1);
    }
}

void QVFont::BuildLines(const char* text, float maxWidth, float maxHeight, TextLineData* out, float xScale,
                        float yScale, bool shrinkToFit) {
    // Each pass walks the text, remembers where the last whole word ended, and cuts there once the
    // width passes the box. If a word or the total height does not fit, the whole layout starts
    // again at 0.9 of the scale. The runs must have been scanned first, and a limit of 0 or less
    // means no limit.
    const bool widthLimit = maxWidth > 0.0f;
    const bool heightLimit = maxHeight > 0.0f;
    float fontScale = 1.0f;
    float total = 0.0f;
    int lines = 0;
    for (int pass = 0;; pass++) {
        const bool shrink = shrinkToFit && pass < kMaxShrinkPasses;
        bool restart = false;
        total = 0.0f;
        lines = 0;
        const char* p = text;
        while (*p && lines < QVFONT_MAX_LINES) {
            const char* start = p;
            float width = 0.0f;
            const char* brk = nullptr;
            float brkWidth = 0.0f;
            bool brkLineFeed = false, empty = true, inWord = false;
            while (!widthLimit || width <= maxWidth) {
                int index = (int)(p - text);
                FontPage* run = nullptr;
                const uint8_t* rec = GetCharacter(text, &index, &run);
                p = text + index;
                const QVFont* f = run ? run->pFont : nullptr;
                bool present = rec != nullptr;
                if (present && !f->pTemplate) present = FntReadChar(rec).usedInThisFont != 0;
                const uint8_t c = (uint8_t)*p;
                int len;
                uint32_t code = (uint32_t)Font_GetUTF8Char(p, len);
                float advance = f ? f->GetAdvance(run->page, code) * xScale * fontScale : 0.0f;
                if (c > 32 && present) {
                    empty = false;
                    inWord = true;
                    width += advance;
                } else if (c == 0 || c == '\n') {
                    // A line feed or the end of the text replaces any earlier break point, since
                    // everything up to here fits the width.
                    brk = p;
                    brkWidth = width;
                    brkLineFeed = c == '\n';
                    break;
                } else {
                    // Only the first blank after a word is a break point, so a wrapped line's
                    // length leaves out the spaces at its end. A glyph the font lacks breaks a
                    // word just as a space does.
                    if (inWord) {
                        brk = p;
                        brkWidth = width;
                        inWord = false;
                    }
                    width += advance;
                }
                p += len;
            }
            TextLine line{start, start, 0.0f};
            // An empty line keeps equal start and end pointers, which DrawString takes as the sign
            // to advance without drawing.
            if (empty) {
                p = brk ? brk + (brkLineFeed ? 1 : 0) : p;
            } else if (!brk) {
                // With no break point, the line's first word alone is wider than the box. Once
                // shrinking is off or spent, the lines found so far are kept and the rest of the
                // text is dropped.
                if (shrink) {
                    restart = true;
                    break;
                }
                out->nmbrOfLines = lines;
                out->fontScale = fontScale;
                out->totalHeight = total;
                return;
            } else {
                line.pEndChar = brk;
                line.length = brkWidth;
                p = brk + (brkLineFeed ? 1 : 0);
            }
            // After a wrap the blanks at the break are skipped, so the next line starts on a word;
            // after a line feed they stay, as indentation.
            if (!brkLineFeed)
                while ((uint8_t)*p >= 1 && (uint8_t)*p <= 32) p++;
            out->lines[lines++] = line;
            total += yScale * fontScale * GetHeight();
            // Three lines of a font 40 high total 120 in a box of 100: at 0.9 they take 108, at
            // 0.81 they take 97.2 and fit, if the wrapping stays the same. Without shrinking, the
            // line that passes the limit is still kept.
            if (heightLimit && total > maxHeight) {
                if (shrink) restart = true;
                break;
            }
        }
        if (restart) {
            fontScale *= 0.9f;
            continue;
        }
        break;
    }
    out->nmbrOfLines = lines;
    out->fontScale = fontScale;
    out->totalHeight = total;
}

float QVFont::CalcLength(const char* text) {
    // Measures the whole string as one line at scale 1. The scan replaces the shared run table, so
    // this must not be called between scanning and drawing another string.
    if (!gQVFont.bInitialised || !text) return 0.0f;
    ScanRuns(text);
    float length = 0.0f;
    for (int i = 0; text[i];) {
        FontPage* run = nullptr;
        const uint8_t* rec = GetCharacter(text, &i, &run);
        if (!text[i]) break;
        int len;
        uint32_t code = (uint32_t)Font_GetUTF8Char(text + i, len);
        if (rec && run) length += run->pFont->GetAdvance(run->page, code);
        i += len;
    }
    return length;
}

float QVFont::DrawString(const char* text, float width, float height, Matrix* matrix, int justify,
                         unsigned int colour, float xScale, float yScale, QVFontRenderFunc render, bool shrinkToFit) {
    // The stages depend on this order: copy and unescape the text, strip the colour tags, scan the
    // runs, build the lines, place one quad per glyph, then draw the quads one font page at a
    // time.
    QVFontModule& s = gQVFont;
    if (!text || !*text || !s.bInitialised || s.maxCharsPerString == 0 || s.maxFontChanges == 0) return 0.0f;
    // This word is zero while drawing and is put back before the final return; a new early return
    // after this point must restore it too.
    const s32 savedDebug = gRenderState.words[1];
    gRenderState.words[1] = 0;
    const QVVector4 defaultColour(Unpack(colour, 0), Unpack(colour, 1), Unpack(colour, 2), Unpack(colour, 3));

    // The working copy, cut to the buffer, with its escapes replaced.
    char* w = s.pWorkingText;
    strncpy(w, text, s.maxCharsPerString - 1);
    w[s.maxCharsPerString - 1] = 0;
    // Replacing an escape only shortens the text, so dst never passes src and the copy can be
    // rewritten in place.
    char* dst = w;
    for (const char* src = w; *src;) {
        if (src[0] == '\\' && (src[1] == 'n' || src[1] == '\\')) {
            *dst++ = src[1] == 'n' ? '\n' : '\\';
            src += 2;
            continue;
        }
        int len;
        Font_GetUTF8Char(src, len);
        while (len--) *dst++ = *src++;
    }
    *dst = 0;
    // Colour tags go first, since removing them moves the bytes that ScanRuns indexes.
    ParseFontColours(w);
    ScanRuns(w);

    float fov, nearZ, farZ;
    QVView_GetProjection(&fov, &nearZ, &farZ);
    // The direction in which lines follow each other: with nearZ 0 they go towards larger y,
    // otherwise towards smaller. A box 640 high starts at -320 or at +320.
    const float sign = nearZ == 0.0f ? 1.0f : -1.0f;
    static TextLineData lines;
    BuildLines(w, width, height, &lines, xScale, yScale, shrinkToFit);

    if (justify < 0 || justify >= FONTJUSTIFY_NMBR_OF_JUSTIFICATIONS) justify = FONTJUSTIFY_TOP_LEFT;
    const int horizontal = justify % 4, vertical = justify / 4;
    const float scaleX = xScale * lines.fontScale;
    const float scaleY = yScale * lines.fontScale;
    const float advance = sign * scaleY * GetHeight();
    float y = -sign * height / 2.0f;
    // For a box 640 high, text 100 high and sign 1, y starts at -320 for top, -50 for centre and
    // 220 for bottom.
    if (vertical == 1) y += sign * (height - lines.totalHeight) / 2.0f;
    if (vertical == 2) y += sign * (height - lines.totalHeight);
    const float spaceAdvance = SpaceAdvance(this, 0) * scaleX;

    int quads = 0;
    for (int l = 0; l < lines.nmbrOfLines; l++) {
        const TextLine& line = lines.lines[l];
        if (line.pStartChar == line.pEndChar) {
            y += advance;
            continue;
        }
        float x = -width / 2.0f;
        if (horizontal == 1) x += (width - line.length) / 2.0f;
        if (horizontal == 2) x += width - line.length;
        bool justified = false;
        float fullSpace = 0.0f;
        if (horizontal == 3) {
            int n = 0;
            for (const char* p = line.pStartChar; p < line.pEndChar; p++) n += *p == ' ';
            if (n > 0) {
                justified = true;
                // The spaces' normal width is taken out and the remaining room shared among them:
                // width 200, length 160 and 4 spaces of 5 give (200 - 140) / 4 = 15 each. A line
                // without spaces stays at the left.
                fullSpace = (width - (line.length - (float)n * spaceAdvance)) / (float)n;
            }
        }
        for (const char* p = line.pStartChar; p < line.pEndChar;) {
            unsigned int index = (unsigned int)(p - w);
            if (IsTagAt(w, index, line.pStartChar)) {
                int end = TagEnd(w, index);
                p = end >= 0 ? w + end + 1 : p + 1;
                continue;
            }
            if ((p[0] == '<' && p[1] == '<') || (p[0] == '>' && p[1] == '>')) {
                p++;
                index++;
            }
            int len;
            uint32_t code = (uint32_t)Font_GetUTF8Char(p, len);
            p += len;
            FontPage* run = RunAt(index, false);
            if (!run || !run->pFont) continue;
            QVFont* f = run->pFont;
            if (f->pTemplate) {
                if (code <= 32) {
                    x += justified ? fullSpace : f->GetAdvance(0, ' ') * scaleX;
                    continue;
                }
                const uint8_t* rec = f->pTemplate->FindGlyph(code);
                if (!rec) continue;
                QVFontChar g = FnbReadChar(rec);
                // Past the table's size the pen still moves but no quad is added. pDrawStringList
                // has the same size, so gathering the quads below cannot overrun it.
                if (quads < (int)s.maxCharsPerString) {
                    const FnbHeader& h = f->pTemplate->header;
                    TextCharStrip& q = s.drawStringChars[quads++];
                    const float x0 = x + scaleX * g.xoffset, y0 = y + scaleY * g.yoffset;
                    const float x1 = x0 + scaleX * g.width, y1 = y0 + scaleY * g.height;
                    const float u0 = g.x * h.scalex, u1 = (g.x + g.width) * h.scalex;
                    const float v0 = g.y * h.scaley, v1 = (g.y + g.height) * h.scaley;
                    q.verts[0] = TextCharVertex{{x0, y0, 0.0f, 1.0f}, u0, v0};
                    q.verts[1] = TextCharVertex{{x1, y0, 0.0f, 1.0f}, u1, v0};
                    q.verts[2] = TextCharVertex{{x0, y1, 0.0f, 1.0f}, u0, v1};
                    q.verts[3] = TextCharVertex{{x1, y1, 0.0f, 1.0f}, u1, v1};
                    q.pPage = run;
                    q.palette = (h.flags & FNB_FLAG_CHANNELS) ? QVFont_ChannelPalette(g.page_channel & 15) : -1;
                    q.colour = defaultColour;
                    for (int k = 0; k < s.currentColour; k++)
                        if (s.fontColours[k].start <= (int)index &&
                            (s.fontColours[k].end > (int)index || s.fontColours[k].end == -1)) {
                            q.colour = s.fontColours[k].colour;
                            break;
                        }
                }
                x += scaleX * g.xadvance;
                continue;
            }
            if (run->page < 0 || run->page >= f->numPages) continue;
            const FontData* d = f->ppFontData[run->page];
            CharInfo ci = d->GetChar((uint8_t)w[index]);
            if (code <= 32 || !ci.usedInThisFont) {
                x += justified ? fullSpace : d->sizeOfASpace * scaleX;
                continue;
            }
            // The quad is xMod wide; charSpace is added to the pen only, so it shows as a gap
            // after the glyph.
            const float x1 = x + scaleX * ci.xMod;
            if (quads < (int)s.maxCharsPerString) {
                TextCharStrip& q = s.drawStringChars[quads++];
                q.verts[0] = TextCharVertex{{x, y, 0.0f, 1.0f}, ci.u1, ci.v1};
                q.verts[1] = TextCharVertex{{x1, y, 0.0f, 1.0f}, ci.u2, ci.v1};
                q.verts[2] = TextCharVertex{{x, y + advance, 0.0f, 1.0f}, ci.u1, ci.v2};
                q.verts[3] = TextCharVertex{{x1, y + advance, 0.0f, 1.0f}, ci.u2, ci.v2};
                q.pPage = run;
                q.palette = -1;
                q.colour = defaultColour;
                for (int k = 0; k < s.currentColour; k++)
                    if (s.fontColours[k].start <= (int)index &&
                        (s.fontColours[k].end > (int)index || s.fontColours[k].end == -1)) {
                        q.colour = s.fontColours[k].colour;
                        break;
                    }
            }
            x = x1 + scaleX * d->charSpace;
        }
        y += advance;
    }

    // One binding per (font, page): the runs of a pair share its group.
    const Matrix& m = matrix ? *matrix : Matrix::identity;
    FontPage* r = Runs();
    for (int k = 0; k <= s.currentFont; k++) {
        if (!r[k].pFont || r[k].group == -1) continue;
        // Clearing the group of later runs keeps their page from being drawn again, as the loop
        // below gathers the quads of all of them at once. This uses up the groups, so a draw needs
        // a fresh ScanRuns.
        for (int j = k + 1; j <= s.currentFont; j++)
            if (r[j].group == r[k].group) r[j].group = -1;
        int n = 0;
        for (int q = 0; q < quads; q++) {
            const FontPage* qp = s.drawStringChars[q].pPage;
            if (qp->pFont == r[k].pFont && qp->page == r[k].page) s.pDrawStringList[n++] = &s.drawStringChars[q];
        }
        GeometryTransformationInfo info = {{1, 0}};
        QVMaterial_SetGeometryTransformInfo(&info);
        QVMaterial* material = r[k].pFont->GetPageMaterial(r[k].page);
        QVMaterial_SetLocalToWorld(&m, 1.0f);
        QVMaterial_SetMaterial(material);
        QVMaterial_SetGeometryColor(QVVector4::one);
        while (QVMaterial_Begin())
            while (QVMaterial_BeginInternal())
                if (n > 0) {
                    if (render)
                        render(s.pDrawStringList, n, m);
                    else
                        RenderChars(s.pDrawStringList, n, m, material);
                }
        QVMaterial_SetLocalToWorld(nullptr, 1.0f);
    }
    gRenderState.words[1] = savedDebug;
    return lines.totalHeight;
}

void QVFont::RenderChars(TextCharStrip** chars, int count, const Matrix&, QVMaterial* material) {
    // DrawString has already set the material, its pass and the local-to-world matrix, which is
    // why the matrix goes unused here. The palette is replaced only when it changes from one quad
    // to the next; starting at -1 means quads without a channel palette make no such call.
    const int posH = QVMaterial_GetVertexComponentHandleFromType(VC_POSITION);
    const int colH = QVMaterial_GetVertexComponentHandleFromType(VC_COLOR);
    const int texH = QVMaterial_GetVertexComponentHandleFromType(VC_TEXCOORD);
    QVMaterial_RenderImmediateBegin(4, 0);
    int lastPalette = -1;
    for (int i = 0; i < count; i++) {
        const TextCharStrip* q = chars[i];
        if (q->palette != lastPalette) {
            QVMaterial_QV2_ReplacePalette(material, (unsigned)q->palette);
            lastPalette = q->palette;
        }
        QVMaterial_RenderVerticesBegin(4);
        QVMaterial_SetVertex4F(colH, q->colour.x, q->colour.y, q->colour.z, q->colour.w);
        for (const TextCharVertex& v : q->verts) {
            QVMaterial_SetVertex4F(texH, v.u, v.v, 0.0f, 1.0f);
            QVMaterial_SetVertex4F(posH, v.pos[0], v.pos[1], v.pos[2], 1.0f);
        }
        QVMaterial_RenderVerticesEnd();
    }
    QVMaterial_RenderImmediateEnd();
}

namespace {

// Draws in the default 2-D rectangle at a translation, the view kept.
float Draw2d(QVFont* font, const char* text, float x, float y, float width, float height, float scale, int justify,
             unsigned int colour) {
    // DrawString picks its y direction from the current projection, so the orthographic view must
    // be set before the call, and the pop must come after it.
    QVView_Push();
    QVView_SetOrtho(nullptr);
    QVView_SetCameraMatrix(Matrix::identity);
    Matrix m = Matrix::identity;
    m.SetTranslation(x, y, 0.0f, 1.0f);
    float result = font->DrawString(text, width, height, &m, justify, colour, scale, scale, nullptr, true);
    QVView_Pop();
    return result;
}

}  // namespace

float QVFont::DrawString2dWrapped(const char* text, float x, float y, float width, float height, float scale,
                                  int justify, unsigned int colour) {
    return Draw2d(this, text, x, y, width, height, scale, justify, colour);
}

float QVFont::DrawString2dSimple(const char* text, float x, float y, unsigned int colour, float scale, int justify) {
    // The box is 640 high and centred on the position, so moving it by half makes y the top or
    // bottom edge: with sign 1, top text starts at 320 - 320 = 0 from y. Centred text is not
    // moved, and the width of 0 turns wrapping off.
    if (justify >= FONTJUSTIFY_TOP_LEFT && justify <= FONTJUSTIFY_TOP_RIGHT) y += 320.0f;
    if (justify >= FONTJUSTIFY_BOTTOM_LEFT && justify <= FONTJUSTIFY_BOTTOM_RIGHT) y -= 320.0f;
    return Draw2d(this, text, x, y, 0.0f, 640.0f, scale, justify, colour);
}

float QVFont::DrawWrappedText(const char* text, float x, float y, float width, float height, float scale, int justify,
                              unsigned int colour) {
    // Wraps without shrinking, then draws each line as a string of its own, so the runs of a line
    // begin again from this font's page 0.
    if (!text || !*text || !gQVFont.bInitialised) return 0.0f;
    ScanRuns(text);
    // Kept apart from DrawString's own static lines, which the DrawString2dSimple calls below
    // rewrite while this loop still reads these.
    static TextLineData lines;
    BuildLines(text, width, height, &lines, scale, scale, false);
    const float fit = lines.fontScale < 1.0f ? lines.fontScale : 1.0f;
    const float advance = scale * GetHeight() * fit;
    float lineY = y;
    for (int l = 0; l < lines.nmbrOfLines; l++) {
        const TextLine& line = lines.lines[l];
        const long bytes = line.pEndChar - line.pStartChar;
        // Blank lines and lines of 120 bytes or more draw nothing but still take up their height.
        if (bytes > 0 && bytes < 120) {
            char buffer[120];
            memcpy(buffer, line.pStartChar, (size_t)bytes);
            buffer[bytes] = 0;
            DrawString2dSimple(buffer, x, lineY, colour, scale, justify);
        }
        lineY += advance;
    }
    return lines.totalHeight;
}
