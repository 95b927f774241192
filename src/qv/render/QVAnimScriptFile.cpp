// Reading animation scripts: the text form (a compiled ".bad" ini file) and
// the binary form (".bbi", see AnimScriptFormat.h), each into one template
// block of the anims, their four event lists and the strings.
#include "qv/render/QVAnimScript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/ByteOrder.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/AnimScriptFormat.h"

namespace {

// Returned by reference so that NewEvent can raise the count in place. Lists 0, 1 and 2 are code,
// sound and sub-object; a number outside these gives the alias-material count.
s16& ListCount(QVAnim& a, int list) {
    return list == 0 ? a.noOfCodeEvents : list == 1 ? a.noOfSoundEvents : list == 2 ? a.noOfSubObjectEvents
                                                                                   : a.noOfAliasMaterialEvents;
}
// Pairs with ListCount and uses the same numbering, so a change to one mapping must be made to the
// other.
QVAnimScriptedEvent*& ListStart(QVAnim& a, int list) {
    return list == 0 ? a.pCodeEvents : list == 1 ? a.pSoundEvents : list == 2 ? a.pSubObjectEvents
                                                                             : a.pAliasMaterialEvents;
}

// One template block being filled: record, data, anims, the four event
// arrays and the string block, sized by a count made beforehand.
struct ScriptBlock {
    QVAnimScriptTemplate* t = nullptr;
    QVAnimScriptData* data = nullptr;
    QVAnim* anims = nullptr;
    int animCap = 0;
    QVAnimScriptedEvent* lists[4] = {};
    // Running totals over all anims, not per anim: the four arrays are shared, and each anim's
    // list is a slice of them.
    int used[4] = {};
    int cap[4] = {};
    char* strings = nullptr;
    int strUsed = 0;
    int strCap = 0;

    // Lays the parts out back to back in one zeroed allocation, so a single free releases
    // everything. The counts are upper limits; slots that are not filled stay zero. The data,
    // anims and events get no constructor call and rely on the zeroing, for instance for
    // nmbrOfAnims to start at 0.
    bool Alloc(int nAnims, const int events[4], int strBytes) {
        size_t size = sizeof(QVAnimScriptTemplate) + sizeof(QVAnimScriptData) + nAnims * sizeof(QVAnim);
        for (int l = 0; l < 4; l++) size += events[l] * sizeof(QVAnimScriptedEvent);
        // One spare byte covers the empty name given to an "anim" line without a value, which the
        // count does not include; the other leaves room for the zero byte that Finish adds after
        // the last string.
        strCap = strBytes + 2;
        size += strCap;
        u8* mem = (u8*)QVHeap_AllocAndZero((unsigned)size);
        if (!mem) return false;
        t = new (mem) QVAnimScriptTemplate();
        data = (QVAnimScriptData*)(t + 1);
        anims = (QVAnim*)(data + 1);
        animCap = nAnims;
        QVAnimScriptedEvent* e = (QVAnimScriptedEvent*)(anims + nAnims);
        for (int l = 0; l < 4; l++) {
            lists[l] = e;
            cap[l] = events[l];
            e += events[l];
        }
        // The strings come last because they need no alignment; the structs before them do.
        strings = (char*)e;
        t->pAnimScriptData = data;
        data->pAnims = anims;
        return true;
    }

    // An equal string (ignoring case) already in the block, or a new copy.
    const char* AddString(const char* s) {
        if (!s) return nullptr;
        int len = (int)strlen(s);
        // Walks the strings packed so far, stepping over each terminator. The first spelling wins:
        // after "Walk", adding "walk" returns the pointer to "Walk".
        for (int at = 0; at < strUsed;) {
            int l = (int)strlen(strings + at);
            if (l == len && strnicmp(strings + at, s, len) == 0) return strings + at;
            at += l + 1;
        }
        if (strUsed + len + 1 > strCap - 1) return nullptr;  // counted beforehand: never
        memcpy(strings + strUsed, s, len + 1);
        const char* r = strings + strUsed;
        strUsed += len + 1;
        return r;
    }

    // Points the new anim's four lists at the next free slot of each shared array. An anim without
    // events therefore has non-null list pointers with counts of 0, so readers must go by the
    // count.
    QVAnim* NewAnim(const char* name) {
        if (data->nmbrOfAnims >= animCap) return nullptr;
        QVAnim* a = &anims[data->nmbrOfAnims++];
        a->pName = AddString(name);
        for (int l = 0; l < 4; l++) ListStart(*a, l) = lists[l] + used[l];
        return a;
    }

    // Takes the next slot of the shared array, so an anim's events are contiguous only if they are
    // all added before the next NewAnim. Call it for the newest anim only; null means the counted
    // capacity is used up.
    QVAnimScriptedEvent* NewEvent(QVAnim* a, int list) {
        if (used[list] >= cap[list]) return nullptr;
        QVAnimScriptedEvent* e = &lists[list][used[list]++];
        ListCount(*a, list)++;
        // The block is zeroed, but 0 is a usable index and id, so "not resolved yet" has to be
        // written explicitly.
        e->index = -1;
        e->soundId = -1;
        return e;
    }

    // Measured from the data, not from the record before it, and includes one zero byte after the
    // last string's own terminator.
    void Finish() { t->templateSize = (int)((strings + strUsed + 1) - (char*)data); }
};

// ---------------------------------------------------------------------------
// The text form

bool HasDot(const char* s) { return s && strchr(s, '.'); }

// A frame value: "OnExit" -1, "OnEnter" -2, a fraction of the anim's range,
// or a whole number.
int FrameValue(const char* v, const QVAnim* a) {
    if (!v) return 0;
    if (strnicmp(v, "OnExit", 6) == 0) return -1;
    if (strnicmp(v, "OnEnter", 7) == 0) return -2;
    // The fraction is scaled by the anim's range and truncated: with frames 10 to 30, "0.33" gives
    // 10 + (int)6.6 = 16. The anim's range must already be read, so the frame line has to come
    // before such an event.
    if (HasDot(v)) return a->from + (int)(strtof(v, nullptr) * (float)(a->to - a->from));
    return atoi(v);
}

// A range value "a-b" (fractions or frames); false when it holds no number.
// `noNumberIsZero` keeps 0..0 for a plain value without a number.
bool RangeValue(const char* v, const QVAnim* a, int* from, int* to, bool noNumberIsZero) {
    if (v && strnicmp(v, "OnExit", 6) == 0) {
        *from = *to = -1;
        return true;
    }
    if (v && strnicmp(v, "OnEnter", 7) == 0) {
        *from = *to = -2;
        return true;
    }
    // A dot anywhere makes both ends fractions: with frames 10 to 30, "0.25-0.75" gives 15 to 25.
    // A single fraction sets both ends to the same frame.
    if (HasDot(v)) {
        float f0, f1;
        int n = sscanf(v, "%f-%f", &f0, &f1);
        if (n < 1) return false;
        if (n == 1) f1 = f0;
        *from = a->from + (int)(f0 * (float)(a->to - a->from));
        *to = a->from + (int)(f1 * (float)(a->to - a->from));
        return true;
    }
    int i0 = 0, i1 = 0;
    // "12-20" fills both ends; "12" matches one number and becomes 12 to 12. A null value counts
    // as having no number.
    int n = v ? sscanf(v, "%d-%d", &i0, &i1) : 0;
    if (n < 1) {
        *from = *to = 0;
        return noNumberIsZero;
    }
    *from = i0;
    *to = n == 1 ? i0 : i1;
    return true;
}

// "mesh" and "skeleton" names lose their extension, except the one kept.
const char* StripExtension(const char* v, const char* keep) {
    // With ".mdl" to keep, "hero.max" becomes "hero" while "hero.mdl" stays whole. The callers
    // pass the result straight to AddString, which copies it into the block.
    const char* dot = v ? strrchr(v, '.') : nullptr;
    if (!dot || Str_CompareIgnoreCase(dot, keep) == 0) return v;
    return Str_CopyString(v, (int)(dot - v));
}

// The word's place in the table plus one is its EventType, so the table order must follow the
// enum. A word not found, or null, gives 0: a code event whose name is that word itself.
int EventKind(const char* word) {
    static const char* const kWords[] = {"QVSound", "QVSubObjectEnable", "QVSubObjectDisable", "QVSubObjectEnableAll",
                                         "QVSubObjectDisableAll", "QVAliasMaterial"};
    for (int k = 0; k < 6; k++)
        if (word && Str_CompareIgnoreCase(word, kWords[k]) == 0) return k + 1;
    return 0;
}

// Counts up to the first missing value, so anything after a gap would not be included.
int ValueCount(QVIniLine* l) {
    int n = 0;
    while (l->GetString(n)) n++;
    return n;
}

// One pass over the lines; `b` null counts into the totals, else fills `b`.
// False when the parse fails.
bool BadPass(QVIni* ini, ScriptBlock* b, int* anims, int events[4], int* strBytes) {
    // The anim that the following lines belong to. Field lines that need an anim are skipped while
    // there is none.
    QVAnim* cur = nullptr;
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l)) {
        if (const char* section = l->GetSectionName()) {
            if (!b) {
                (*anims)++;
                *strBytes += (int)strlen(section) + 1;
                continue;
            }
            if ((cur = b->NewAnim(section))) cur->from = cur->to = 0;
            continue;
        }
        const char* field = l->GetFieldName();
        if (!field) continue;
        if (!b) {
            // Adds up every value, including numbers and keywords that are never stored. The total
            // is thus an upper limit for what AddString needs, as equal strings are shared and
            // stripped names only get shorter.
            for (int i = 0; i < ValueCount(l); i++) *strBytes += (int)strlen(l->GetString(i)) + 1;
            if (l->IsField("anim")) (*anims)++;
            if (l->IsField("event")) {
                // Must pick the same list as the filling pass does for this line, or NewEvent
                // could run out of slots and drop events. Lines that the filling pass later skips
                // are counted too, which only leaves spare slots.
                int list = Bbi_ListOfKind(EventKind(l->GetString(0)));
                events[list]++;
            }
            if (l->IsField("soundevent")) events[1]++;
            if (l->IsField("subobjectevent")) events[2]++;
            continue;
        }
        if (l->IsField("mesh")) {
            if (l->GetString(0)) b->data->pMeshName = b->AddString(StripExtension(l->GetString(0), ".mdl"));
        } else if (l->IsField("skeleton")) {
            if (l->GetString(0)) b->data->pAnimName = b->AddString(StripExtension(l->GetString(0), ".anm"));
        } else if (l->IsField("anim")) {
            if ((cur = b->NewAnim(l->GetString(0) ? l->GetString(0) : ""))) cur->from = cur->to = -1;
        } else if (field[0] >= '0' && field[0] <= '9') {
            if (!cur) continue;
            // The frame text can be split between the field name and its first value, so it is
            // joined again before scanning: field "10" with value "-30" reads as "10-30".
            const char* text = l->GetString(0) ? Str_Printf("%s%s", field, l->GetString(0)) : field;
            int from = 0, to = 0;
            // Seven characters and a terminator, matching the "%7s" in both scans; change them
            // together.
            char rest[8];
            int n = sscanf(text, "%d-%d,%7s", &from, &to, rest);
            // A single frame such as "15" matches only the first number and becomes the range 15
            // to 15.
            if (n == 1) {
                sscanf(text, "%d,%7s", &from, rest);
                to = from;
            } else if (n < 1) {
                from = to = 0;
            }
            cur->from = (s16)from;
            cur->to = (s16)to;
            // Each frame line adds its length, while from and to keep the last line's values:
            // "10-30" followed by "40-50" leaves the range 40 to 50 and totalFrames 20 + 10 = 30.
            cur->totalFrames = (s16)(cur->totalFrames + (to - from));
        } else if (l->IsField("cycle")) {
            if (!cur) continue;
            const char* w = l->GetString(0);
            cur->cycleType = w && Str_CompareIgnoreCase(w, "loop") == 0      ? 1
                             : w && Str_CompareIgnoreCase(w, "rebound") == 0 ? 2
                                                                             : 0;
        } else if (l->IsField("event")) {
            if (!cur) continue;
            int kind = EventKind(l->GetString(0));
            int frame = FrameValue(l->GetString(1), cur);
            // Built on the stack first, so that an event rejected below takes no slot from the
            // shared array.
            QVAnimScriptedEvent ev = {};
            ev.eventType = (s16)kind;
            ev.frameNo = (s16)frame;
            ev.index = -1;
            const char* name = nullptr;
            if (kind == 0) {
                int from, to;
                // A code event without a readable frame is left out, and parsing goes on.
                if (!RangeValue(l->GetString(1), cur, &from, &to, false)) continue;
                name = l->GetString(0);
                ev.frameNo = (s16)from;
                ev.to = to;
            } else if (kind == 1) {
                // On an "event" line the sound's name is the third value, and the range is the
                // single frame given.
                if (!(name = l->GetString(2))) continue;
                ev.to = frame;
            } else if (kind == 2 || kind == 3) {
                if (!(name = l->GetString(2))) continue;
            } else if (kind == 6) {
                // Both the third and fourth values must be present, though only the third is
                // stored, as the event's name. Kinds 4 and 5 match none of these branches and keep
                // a null name.
                if (!(name = l->GetString(2)) || !l->GetString(3)) continue;
            }
            QVAnimScriptedEvent* e = b->NewEvent(cur, Bbi_ListOfKind(kind));
            if (!e) continue;
            *e = ev;
            // The copy above replaced the defaults set by NewEvent, and ev holds 0 here.
            e->soundId = -1;
            e->pName = b->AddString(name);
        } else if (l->IsField("soundevent")) {
            if (!cur) continue;
            int from = 0, to = 0;
            // The one failure that ends the whole parse: a value with a dot but no leading number.
            // Without a dot, a value lacking a number is accepted as 0 to 0. Unlike on "event"
            // lines, the name comes first and the range second.
            if (!RangeValue(l->GetString(1), cur, &from, &to, true)) return false;
            QVAnimScriptedEvent* e = b->NewEvent(cur, 1);
            if (!e) continue;
            e->pName = b->AddString(l->GetString(0));
            e->eventType = QVAnimScriptedEvent::ET_Sound;
            e->frameNo = (s16)from;
            e->to = to;
        } else if (l->IsField("subobjectevent")) {
            if (!cur) continue;
            const char* w = l->GetString(0);
            QVAnimScriptedEvent* e = b->NewEvent(cur, 2);
            if (!e) continue;
            e->eventType = (s16)(w && Str_CompareIgnoreCase(w, "enable") == 0    ? 2
                                 : w && Str_CompareIgnoreCase(w, "disable") == 0 ? 3
                                                                                 : 0);
            e->pName = b->AddString(l->GetString(1));
            e->frameNo = (s16)FrameValue(l->GetString(2), cur);
            e->to = 0;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// The binary form

bool StringAt(const u8* img, int size, u32 stored, const char** out) {
    // Offsets of 0 or below mean "no string" and succeed with null, so callers must tell that
    // apart from the false returned for a bad offset.
    if ((s32)stored < 1) {
        *out = nullptr;
        return true;
    }
    // The terminator must lie inside the image too, so a later strlen on the result cannot run
    // past the end. The result points into the image and has to be copied to outlive it.
    if (stored >= (u32)size || !memchr(img + stored, 0, size - stored)) return false;
    *out = (const char*)img + stored;
    return true;
}

}  // namespace

// Runs BadPass twice over the same lines: first without a block to count anims, events and string
// bytes, then with a block of that size to fill it. A failed second pass frees the partly filled
// block.
QVAnimScriptTemplate* ParseBadFile(QVIni* ini, const char* name, QVModel* model) {
    (void)name;
    (void)model;
    int anims = 0, events[4] = {}, strBytes = 0;
    if (!BadPass(ini, nullptr, &anims, events, &strBytes)) return nullptr;
    ScriptBlock b;
    if (!b.Alloc(anims, events, strBytes)) return nullptr;
    if (!BadPass(ini, &b, nullptr, nullptr, nullptr)) {
        QVHeap_FreeAny(b.t);
        return nullptr;
    }
    b.Finish();
    return b.t;
}

// Works in two phases. The first loop checks every count and offset and totals the sizes without
// allocating; the second fills the block and relies on those checks. A null result with `why`
// still null means that the allocation failed.
QVAnimScriptTemplate* QVAnimScript_ReadBinaryImage(const u8* img, int size, const char** why) {
    const char* dummy;
    // Gives the code below somewhere to write, so no error path has to test for a null `why`.
    if (!why) why = &dummy;
    *why = nullptr;
    if (!img || size < BBI_ANIMS) {
        *why = "shorter than its header";
        return nullptr;
    }
    const char* mesh;
    const char* animName;
    if (!StringAt(img, size, ReadBE32(img + BBI_D_MESHNAME), &mesh) ||
        !StringAt(img, size, ReadBE32(img + BBI_D_ANIMNAME), &animName)) {
        *why = "model or animation name outside the file";
        return nullptr;
    }
    int nAnims = ReadBE16(img + BBI_D_NANIMS);
    if ((long long)BBI_ANIMS + (long long)nAnims * BBI_ANIM_SIZE > size) {
        *why = "anim records past the end";
        return nullptr;
    }
    // Check every offset and count, and total the events and strings.
    int events[4] = {};
    long long strBytes = (mesh ? strlen(mesh) + 1 : 0) + (animName ? strlen(animName) + 1 : 0);
    for (int i = 0; i < nAnims; i++) {
        const u8* a = img + BBI_ANIMS + i * BBI_ANIM_SIZE;
        const char* s = nullptr;
        if (!StringAt(img, size, ReadBE32(a + BBI_A_NAME), &s)) {
            *why = Str_Printf("anim %d: name outside the file", i);
            return nullptr;
        }
        strBytes += s ? strlen(s) + 1 : 0;
        for (int l = 0; l < 4; l++) {
            int n = (s16)ReadBE16(a + kBbiEventLists[l][0]);
            s32 at = (s32)ReadBE32(a + kBbiEventLists[l][1]);
            // The offset is checked only for lists that have events, so an empty list may carry
            // any offset. The sum is done in 64 bits so that a large offset cannot wrap past the
            // test.
            if (n < 0 || (n > 0 && (at < 1 || (long long)at + (long long)n * BBI_EVENT_SIZE > size))) {
                *why = Str_Printf("anim %d: event list %d outside the file", i, l);
                return nullptr;
            }
            events[l] += n;
            for (int k = 0; k < n; k++) {
                const u8* e = img + at + k * BBI_EVENT_SIZE;
                const char *en, *m1 = nullptr, *m2 = nullptr;
                bool ok = StringAt(img, size, ReadBE32(e + BBI_E_NAME), &en);
                // The list, not the event's stored type, decides whether the record holds two
                // material names; the filling loop makes the same choice.
                if (l == 3)
                    ok = ok && StringAt(img, size, ReadBE32(e + BBI_E_MATERIAL), &m1) &&
                         StringAt(img, size, ReadBE32(e + BBI_E_ALIASMATERIAL), &m2);
                if (!ok) {
                    *why = Str_Printf("anim %d: event %d of list %d names text outside the file", i, k, l);
                    return nullptr;
                }
                for (const char* str : {en, m1, m2}) strBytes += str ? strlen(str) + 1 : 0;
            }
        }
    }
    // Several anims may refer to the same events and text, and each use is counted, so the total
    // can exceed the image size. The limit keeps it well within the int that Alloc takes.
    if (strBytes > 0x7FFFFFF) {
        *why = "too large";
        return nullptr;
    }
    ScriptBlock b;
    if (!b.Alloc(nAnims, events, (int)strBytes)) return nullptr;
    b.data->pMeshName = b.AddString(mesh);
    b.data->pAnimName = b.AddString(animName);
    for (int i = 0; i < nAnims; i++) {
        const u8* ra = img + BBI_ANIMS + i * BBI_ANIM_SIZE;
        const char* s = nullptr;
        // The result is not tested because the first loop has already accepted this offset; the
        // same goes for the StringAt calls below.
        StringAt(img, size, ReadBE32(ra + BBI_A_NAME), &s);
        QVAnim* a = b.NewAnim(s);
        a->pName = s ? a->pName : nullptr;
        a->totalFrames = (s16)ReadBE16(ra + BBI_A_TOTALFRAMES);
        a->reserved1 = (s16)ReadBE16(ra + BBI_A_RESERVED1);
        a->cycleType = ra[BBI_A_CYCLETYPE];
        a->lveMode = ra[BBI_A_LVEMODE];
        a->from = (s16)ReadBE16(ra + BBI_A_FROM);
        a->to = (s16)ReadBE16(ra + BBI_A_TO);
        for (int l = 0; l < 4; l++) {
            int n = (s16)ReadBE16(ra + kBbiEventLists[l][0]);
            const u8* list = img + (s32)ReadBE32(ra + kBbiEventLists[l][1]);
            for (int k = 0; k < n; k++) {
                const u8* re = list + k * BBI_EVENT_SIZE;
                // Cannot be null: the capacity of each list is the exact sum of the counts read
                // here.
                QVAnimScriptedEvent* e = b.NewEvent(a, l);
                const char* str = nullptr;
                StringAt(img, size, ReadBE32(re + BBI_E_NAME), &str);
                e->pName = b.AddString(str);
                e->eventType = (s16)ReadBE16(re + BBI_E_TYPE);
                e->frameNo = (s16)ReadBE16(re + BBI_E_FRAME);
                if (l == 3) {
                    // Reusing str is fine because StringAt writes null when there is no string, so
                    // the event's name is not carried over. Events in this list keep index -1 and
                    // to 0.
                    StringAt(img, size, ReadBE32(re + BBI_E_MATERIAL), &str);
                    e->pMaterial = b.AddString(str);
                    StringAt(img, size, ReadBE32(re + BBI_E_ALIASMATERIAL), &str);
                    e->pAliasMaterial = b.AddString(str);
                } else {
                    e->index = (s32)ReadBE32(re + BBI_E_INDEX);
                    e->to = (s32)ReadBE32(re + BBI_E_TO);
                }
            }
        }
    }
    b.Finish();
    b.t->reserved[0] = (s32)ReadBE32(img + BBI_T_RESERVED);
    b.t->reserved[1] = (s32)ReadBE32(img + BBI_T_RESERVED + 4);
    return b.t;
}

// The data, anims, events and strings all live inside the template's own allocation, so pointers
// to any of them end with this call.
void QVAnimScript_FreeTemplate(QVAnimScriptTemplate* t) { QVHeap_FreeAny(t); }
