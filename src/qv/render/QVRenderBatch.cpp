/*
 * Packs small render targets into frame-buffer columns and copies them out to texture memory. Draw
 * resets the shared record and runs each enabled object, which can then choose a target and ask
 * for its location. Placing a target reserves lines in the current column and fixes its texture
 * address; FlushRenderTargets later walks the column heights to reach the same addresses, so both
 * must count 512 bytes a line.
 */
#include "qv/render/QVRenderBatch.h"

#include "qv/render/Texture.h"

QVRenderBatch* QVRenderBatch::pInstance = nullptr;

namespace {
#define RB_COLUMNS 16
#define RB_COLUMN_WIDTH 128
#define RB_COLUMN_LINES 512
#define RB_TEXOBJ_RING 64
// A ring of texture objects: the index wraps after the last entry, so the 65th copy reuses the
// first.
struct RenderBatchCopies {
    GXTexObj texCopyObj[RB_TEXOBJ_RING];
    int texCopyObjIndex = 0;
};
RenderBatchCopies sCopies;
}  // namespace

// Doubles p while it is at most half of x, which also keeps the shift from overflowing: 100 stops
// at 64. Negative input gives 0.
int GetPowerOf2(int x) {
    if (x <= 0) return 0;
    int p = 1;
    while (p <= x / 2) p <<= 1;
    return p;
}

void QVRenderBatchObject::SetRenderTarget(Texture* target) {
    for (int i = 0; i < 2; i++)
        if (slots[i].target == target) {
            currentSlot = i;
            return;
        }
    // Runs only after both slots failed to match, so a texture already held in the second slot is
    // not entered again in the first.
    for (int i = 0; i < 2; i++)
        if (slots[i].located == 0 && !slots[i].target) {
            slots[i].target = target;
            currentSlot = i;
            return;
        }
}

// Draw sets the current object and clears it at the end, so outside Draw this normally gives null.
QVRenderBatch* QVRenderBatch::GetActiveRenderBatch() {
    return pInstance && pInstance->pRecord && pInstance->pRecord->current ? pInstance : nullptr;
}

QVRenderBatchObject* QVRenderBatch::GetRenderObject() { return pRecord ? pRecord->current : nullptr; }

bool QVRenderBatch::GetRenderTargetLocation(int& x, int& y) {
    QVRenderBatchRecord* r = pRecord;
    QVRenderBatchObject* o = r ? r->current : nullptr;
    if (!o) return false;
    QVRenderBatchObject::Slot& s = o->slots[o->currentSlot];
    // A placed target keeps its spot, and asking again reserves no more lines.
    if (s.located) {
        x = s.x;
        y = s.y;
        return true;
    }
    const int h = s.target ? s.target->height : 0;
    const int w = s.target ? s.target->width : 0;
    // A target is not split between columns: 400 lines used plus 128 more exceeds 512, so it moves
    // to the next.
    if (r->columnHeight[r->column] + h > RB_COLUMN_LINES) {
        r->x += RB_COLUMN_WIDTH;
        if (++r->column >= RB_COLUMNS) return false;
        r->columnHeight[r->column] = 0;
        if (r->x + w > 640) {
            r->x = 0;
            r->row++;
            FlushRenderTargets();
        }
    }
    s.x = r->x;
    s.y = r->columnHeight[r->column] % RB_COLUMN_LINES;
    // One line is 128 pixels of 4 bytes, so a target placed after 100 lines starts 51200 bytes in.
    s.located = r->textureBase + (u32)r->totalHeight * 512u;
    r->columnHeight[r->column] += h;
    r->totalHeight += h;
    x = s.x;
    y = s.y;
    return true;
}

void QVRenderBatch::FlushRenderTargets() {
    QVRenderBatchRecord* r = pRecord;
    if (!r) return;
    u32 address = r->textureBase;
    for (int c = 0; c < r->flushedColumns && c < RB_COLUMNS; c++) address += (u32)r->columnHeight[c] * 512u;
    bool copied = false;
    for (int c = r->flushedColumns; c <= r->column && c < RB_COLUMNS; c++) {
        int remaining = r->columnHeight[c], offset = 0;
        while (remaining > 0) {
            // Cuts the column into power-of-two heights, largest first: 200 lines go as 128, 64
            // and 8.
            const int piece = GetPowerOf2(remaining);
            GXTexObj* t = &sCopies.texCopyObj[sCopies.texCopyObjIndex];
            GXInitTexObj(t, (void*)(uintptr_t)address, RB_COLUMN_WIDTH, (u16)piece, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
            // The copy also clears its source area, and alpha and depth writes must be on for the
            // clear to reach them.
            GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
            GXSetAlphaUpdate(1);
            GXSetZMode(1, GX_ALWAYS, 1);
            GXSetTexCopySrc((u16)(c * RB_COLUMN_WIDTH), (u16)offset, RB_COLUMN_WIDTH, (u16)piece);
            GXSetTexCopyDst(RB_COLUMN_WIDTH, (u16)piece, GX_TF_RGBA8, 0);
            GXCopyTex((void*)(uintptr_t)address, 1);
            GXPixModeSync();
            GXInvalidateTexAll();
            sCopies.texCopyObjIndex = (sCopies.texCopyObjIndex + 1) % RB_TEXOBJ_RING;
            address += (u32)piece * 512u;
            offset += piece;
            remaining -= piece;
            copied = true;
        }
        r->flushedColumns = c + 1;
    }
    if (copied) {
        GXPixModeSync();
        GXInvalidateTexAll();
    }
}

void QVRenderBatch::Draw() {
    if (!pInstance || !pInstance->pRecord) return;
    QVRenderBatchRecord* r = pInstance->pRecord;
    // Only the first height needs zeroing here, since later columns are zeroed when they are
    // opened.
    r->x = r->totalHeight = r->column = r->flushedColumns = r->row = 0;
    r->columnHeight[0] = 0;
    for (QVRenderBatchObject** o = r->objects; o && *o; o++) {
        r->current = *o;
        (*o)->currentSlot = 0;
        // Disabled objects are reset too, so they keep no location from an earlier frame.
        for (auto& s : (*o)->slots) s = QVRenderBatchObject::Slot();
        if ((*o)->enabled) (*o)->Draw();
    }
    pInstance->FlushRenderTargets();
    r->current = nullptr;
}
