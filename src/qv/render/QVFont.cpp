/*
 * Loads bitmap fonts by name into one shared, reference-counted list and answers glyph, advance
 * and page-material lookups for the text code. InitModule must run first: it sizes the font list
 * and the text buffers that layout and drawing share, and Create and Find return null until it
 * has. Create tries the template file and turns to numbered page files only when no template
 * exists; from then on a null or non-null pTemplate decides which data a lookup reads.
 * DeinitModule makes no call to Destroy, so release the fonts before it.
 */
#include "qv/render/QVFont.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/OS.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QVArchive.h"
#include "qv/render/QVMaterial.h"

QVFontModule gQVFont = {};

// The markup code matches these just after the "<", ignoring case. The font token includes its
// "=", but the colour token does not, because ParseFontColours looks for the "=" itself.
const char* const pStartToken = "FONT=";
const char* const pEndToken = "/FONT";
const char* const pColourToken = "COLOUR";
const char* const pEndColourToken = "/COLOUR";
const char* const pPageToken = "P";
const int startTokenLen = (int)strlen(pStartToken);
const int endTokenLen = (int)strlen(pEndToken);
const int colourTokenLen = (int)strlen(pColourToken);
const int endColourTokenLen = (int)strlen(pEndColourToken);
const int pageTokenLen = (int)strlen(pPageToken);

namespace {

void* Alloc(size_t bytes) { return QV_ALLOC(bytes); }
void Free(void* p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
}

// Clamped, unculled, two-dimensional and unlit; template pages blend by alpha.
void SetUpPageMaterial(QVMaterial* m, bool templateFont) {
    if (!m) return;
    QVMaterial_SetParameter(m, QVMP_ClampU, 1);
    QVMaterial_SetParameter(m, QVMP_ClampV, 1);
    QVMaterial_SetParameter(m, QVMP_CullMode, 0);
    if (templateFont) QVMaterial_SetParameter(m, QVMP_BlendMode, 3);
    QVMat_QV2_SetMaterialType(m, (QVMat_QV2_Standard_MaterialType)3);
}

// Loads a template font; null (with a message naming the file) when it is
// damaged.
QVFontTemplate* LoadTemplate(const char* fileName) {
    int size = 0;
    uint8_t* image = (uint8_t*)QVArchive_Load(fileName, &size, nullptr, 0);
    if (!image) {
        OSReport("Font: \"%s\" could not be loaded\n", fileName);
        return nullptr;
    }
    FnbHeader h;
    // The offsets below are followed only after this check passes. A refused image is freed here
    // because no template exists yet to own it.
    if (const char* why = FnbCheck(image, (size_t)size, &h)) {
        OSReport("Font: \"%s\" refused: %s\n", fileName, why);
        QVArchive_FreeBuffer(image);
        return nullptr;
    }
    // The record and its two arrays in one block.
    size_t bytes = sizeof(QVFontTemplate) + sizeof(QVMaterial*) * (size_t)h.numPages +
                   sizeof(const uint8_t*) * (size_t)h.numBlocks;
    // With 2 pages and 3 mapping blocks, two material pointers follow the record, then three block
    // pointers, and a single Free releases them together.
    QVFontTemplate* t = (QVFontTemplate*)Alloc(bytes);
    t->pImage = image;
    t->size = size;
    t->header = h;
    t->ppPages = (QVMaterial**)(t + 1);
    t->ppBlocks = (const uint8_t**)(t->ppPages + h.numPages);
    for (int i = 0; i < h.numPages; i++) {
        t->ppPages[i] = QVMaterial_Create(t->GetPageName(i));
        SetUpPageMaterial(t->ppPages[i], true);
    }
    for (int b = 0; b < h.numBlocks; b++) {
        // Offsets are big-endian and count from the start of the image; zero or a negative value
        // marks an absent block, for which FindGlyph falls back to "?".
        int32_t offset = (int32_t)ReadBE32(image + h.mapping + 4 * b);
        t->ppBlocks[b] = offset > 0 ? image + offset : nullptr;
    }
    return t;
}

void FreeTemplate(QVFontTemplate* t) {
    // The page array lies inside the template's own block, so the materials must go before the
    // block does.
    for (int i = 0; i < t->header.numPages; i++)
        if (t->ppPages[i]) QVMaterial_Destroy(t->ppPages[i]);
    QVArchive_FreeBuffer((void*)t->pImage);
    Free(t);
}

void FreePages(QVFont* f, int loaded) {
    // `loaded` counts finished pages only: when page i fails, LoadPages has already freed that
    // image and passes i. The records share the ppFontData block, so they need no Free of their
    // own.
    for (int i = 0; i < loaded; i++) {
        if (f->ppFontMaterials[i]) QVMaterial_Destroy(f->ppFontMaterials[i]);
        QVArchive_FreeBuffer((void*)f->ppFontData[i]->pImage);
    }
    Free(f->ppFontData);
    Free(f->ppFontMaterials);
    f->ppFontData = nullptr;
    f->ppFontMaterials = nullptr;
    f->numPages = 0;
}

// Loads the page files "%s%d.fnt" up to the first missing number; a damaged
// page refuses the whole font (it is left with no pages).
void LoadPages(QVFont* f, const char* name) {
    char fileName[64];
    // With Menu0.fnt and Menu1.fnt present and Menu2.fnt missing, count ends at 2 and a Menu3.fnt
    // is never looked for.
    int count = 0;
    for (;; count++) {
        snprintf(fileName, sizeof fileName, "%s%d%s", name, count, ".fnt");
        if (!QVArchive_Exists(fileName, nullptr)) break;
    }
    f->numPages = 0;
    if (count == 0) return;
    // The pointer arrays, then the page records.
    f->ppFontData = (FontData**)Alloc((sizeof(FontData*) + sizeof(FontData)) * (size_t)count);
    f->ppFontMaterials = (QVMaterial**)Alloc(sizeof(QVMaterial*) * (size_t)count);
    FontData* records = (FontData*)(f->ppFontData + count);
    for (int i = 0; i < count; i++) {
        snprintf(fileName, sizeof fileName, "%s%d%s", name, i, ".fnt");
        int size = 0;
        uint8_t* image = (uint8_t*)QVArchive_Load(fileName, &size, nullptr, 0);
        FntHeader h;
        const char* why = image ? FntCheck(image, (size_t)size, &h) : "could not be loaded";
        if (why) {
            OSReport("Font: \"%s\" refused: %s\n", fileName, why);
            if (image) QVArchive_FreeBuffer(image);
            FreePages(f, i);
            return;
        }
        FontData* d = &records[i];
        d->pImage = image;
        d->size = size;
        d->charSpace = h.charSpace;
        // Page 0 is loaded first, so its space advance is ready for the pages after it.
        d->sizeOfASpace = i == 0 ? h.sizeOfASpace : records[0].sizeOfASpace;
        d->fontHeight = h.fontHeight;
        d->pChars = image + h.chars;
        f->ppFontData[i] = d;
        char material[64];
        snprintf(material, sizeof material, "%s%d", name, i);
        f->ppFontMaterials[i] = QVMaterial_Create(material);
        SetUpPageMaterial(f->ppFontMaterials[i], false);
        f->numPages = i + 1;
    }
}

}  // namespace

const char* QVFontTemplate::GetPageName(int page) const {
    return FnbString(pImage, (int32_t)ReadBE32(pImage + header.pages + 4 * page));
}

const uint8_t* QVFontTemplate::FindGlyph(uint32_t code) const {
    // The high bits of the code pick a block and the low bits an entry in it: with 512 entries a
    // block, code 937 is entry 425 of block 1. A code at or past maxChar, or in an absent block,
    // takes the "?" entry.
    uint32_t block = code >> FNB_BLOCK_SHIFT;
    const uint8_t* b = block < (uint32_t)header.numBlocks ? ppBlocks[block] : nullptr;
    if (code < header.maxChar && b) return GetCharRecord(ReadBE16(b + 2 * (code & (FNB_BLOCK_CHARS - 1))));
    if (header.numBlocks > 0 && ppBlocks[0]) return GetCharRecord(ReadBE16(ppBlocks[0] + 2 * '?'));
    return nullptr;
}

int QVFont_ChannelPalette(int mask) {
    switch (mask & 15) {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 15: return 4;
        default: return 0;
    }
}

int Font_GetUTF8Char(const char* text, int& length) {
    // Following bytes are tested only for zero, which stops a read at the terminator. C3 A9 gives
    // (3 << 6) | 0x29 = 233 with length 2; E2 82 AC gives 0x20AC with length 3.
    const uint8_t* p = (const uint8_t*)text;
    uint8_t c = p[0];
    if ((c & 0xE0) == 0xC0 && p[1]) {
        length = 2;
        return ((c & 0x1F) << 6) | (p[1] & 0x3F);
    }
    if ((c & 0xF0) == 0xE0 && p[1] && p[2]) {
        length = 3;
        return ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    }
    length = 1;
    return c;
}

const char* Font_NextChar(const char* text) {
    int length = 1;
    Font_GetUTF8Char(text, length);
    return text + length;
}

void QVFont::InitModule() {
    QVFontModule& s = gQVFont;
    const FontSettings& f = gQVDefaults.font;
    s.maxCharsPerString = f.maxCharsPerString;
    s.maxFontChanges = f.maxFontChanges;
    s.maxColorChanges = f.maxColorChanges;
    s.maxFonts = f.maxFonts;
    s.drawStringChars = (TextCharStrip*)Alloc(sizeof(TextCharStrip) * s.maxCharsPerString);
    s.pDrawStringList = (TextCharStrip**)Alloc(sizeof(TextCharStrip*) * s.maxCharsPerString);
    s.pWorkingText = (char*)Alloc(s.maxCharsPerString + 1);
    s.pWorkingText[0] = 0;
    s.fontList.InitPool((int)s.maxFonts);
    s.currentFontStack = (FontPage*)Alloc(sizeof(FontPage) * (s.maxFontChanges + 1));
    s.currentFont = 0;
    s.fontColours = (FontColourRange*)Alloc(sizeof(FontColourRange) * (s.maxColorChanges + 1));
    s.currentColour = 0;
    s.bInitialised = true;
}

void QVFont::DeinitModule() {
    QVFontModule& s = gQVFont;
    if (!s.bInitialised) return;
    Free(s.fontColours);
    Free(s.currentFontStack);
    s.fontList.DeinitPool();
    Free(s.pWorkingText);
    Free(s.pDrawStringList);
    Free(s.drawStringChars);
    s = QVFontModule{};
}

QVFont* QVFont::Find(const char* name) {
    if (!gQVFont.bInitialised || !name) return nullptr;
    for (QVFont** p = gQVFont.fontList.Begin(); *p; p++)
        if (strcasecmp((*p)->name, name) == 0) return *p;
    return nullptr;
}

QVFont* QVFont::Create(const char* name) {
    // Each non-null result is one reference, to be given back with Destroy. A font whose file was
    // refused is still listed with no pages, so a later Create by that name returns it without
    // reading the file again.
    if (!gQVFont.bInitialised || !name) return nullptr;
    if (QVFont* f = Find(name)) {
        f->referenceCount++;
        return f;
    }
    // The name and its terminator must fit in 32 bytes, so 31 characters is the longest accepted;
    // the strcpy below relies on this.
    if (strlen(name) >= sizeof(QVFont::name)) {
        OSReport("Font: the name \"%.40s...\" is too long\n", name);
        return nullptr;
    }
    QVFont* f = gQVFont.fontList.Take();
    if (!f) {
        OSReport("Font: the font list is full (%u fonts); \"%s\" is not loaded\n", gQVFont.maxFonts, name);
        return nullptr;
    }
    f->ppFontData = nullptr;
    f->ppFontMaterials = nullptr;
    f->numPages = 0;
    f->pTemplate = nullptr;
    char fileName[64];
    snprintf(fileName, sizeof fileName, "%s.FNB", name);
    if (QVArchive_Exists(fileName, nullptr))
        f->pTemplate = LoadTemplate(fileName);
    else
        LoadPages(f, name);
    strcpy(f->name, name);
    f->referenceCount = 1;
    return f;
}

void QVFont::Destroy() {
    if (--referenceCount > 0) return;
    referenceCount = 0;
    if (pTemplate) {
        FreeTemplate(pTemplate);
        pTemplate = nullptr;
    } else {
        // A refused template comes this way too: numPages is 0 and the arrays are null, so nothing
        // is freed.
        FreePages(this, numPages);
    }
    for (QVFont** p = gQVFont.fontList.Begin(); *p; p++)
        if (*p == this) {
            gQVFont.fontList.Destroy(p);
            break;
        }
    name[0] = 0;
}

float QVFont::GetHeight() {
    if (pTemplate) return (float)pTemplate->header.height;
    return numPages > 0 ? ppFontData[0]->fontHeight : 0.0f;
}

float QVFont::GetAdvance(int page, uint32_t code) const {
    // BuildLines sums these advances to place its line breaks, and for printable characters
    // DrawString repeats the arithmetic, so change them together. A page glyph with xMod 12 and
    // charSpace 2 advances 14; an unused glyph, or a code up to 32, advances one space.
    if (pTemplate) {
        const uint8_t* g = pTemplate->FindGlyph(code);
        return g ? (float)g[FNB_CHAR_XADVANCE] : 0.0f;
    }
    if (page < 0 || page >= numPages) return 0.0f;
    const FontData* d = ppFontData[page];
    if (code > 32) {
        CharInfo c = d->GetChar(code);
        if (c.usedInThisFont) return c.xMod + d->charSpace;
    }
    return d->sizeOfASpace;
}

QVMaterial* QVFont::GetPageMaterial(int page) const {
    if (pTemplate) return page >= 0 && page < pTemplate->header.numPages ? pTemplate->ppPages[page] : nullptr;
    return page >= 0 && page < numPages ? ppFontMaterials[page] : nullptr;
}
