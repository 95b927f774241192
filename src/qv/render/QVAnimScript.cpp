#include "qv/render/QVAnimScript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/ByteOrder.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"
#include "qv/render/AnimScriptFormat.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

// The frame time of the running update (kept by the frame loop).
extern float gUpdateTimeDelta;

#define ANIMSCRIPT_MAX_TEMPLATES 256

namespace {

// The module's state: the loaded templates (most recent last) and the sound
// resolver the gameplay layer installs.
struct AnimScriptModule {
    QVAnimScriptTemplate* pTemplates[ANIMSCRIPT_MAX_TEMPLATES];
    int count;
    int (*resolveSound)(const char* name, int* out);
};
AnimScriptModule sScripts;

// Event lists of an anim, indexed by list (0 code, 1 sound, 2 sub-object, 3 alias).
int ListOfKind(int kind) {
    if (kind == 0 || kind == 1) return kind;
    if (kind >= 2 && kind <= 5) return 2;
    if (kind == 6) return 3;
    return -1;
}

s16& ListCount(QVAnim& a, int list) {
    return list == 0 ? a.noOfCodeEvents : list == 1 ? a.noOfSoundEvents : list == 2 ? a.noOfSubObjectEvents
                                                                                   : a.noOfAliasMaterialEvents;
}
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
    int used[4] = {};
    int cap[4] = {};
    char* strings = nullptr;
    int strUsed = 0;
    int strCap = 0;

    bool Alloc(int nAnims, const int events[4], int strBytes) {
        size_t size = sizeof(QVAnimScriptTemplate) + sizeof(QVAnimScriptData) + nAnims * sizeof(QVAnim);
        for (int l = 0; l < 4; l++) size += events[l] * sizeof(QVAnimScriptedEvent);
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
        strings = (char*)e;
        t->pAnimScriptData = data;
        data->pAnims = anims;
        return true;
    }

    // An equal string (ignoring case) already in the block, or a new copy.
    const char* AddString(const char* s) {
        if (!s) return nullptr;
        int len = (int)strlen(s);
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

    QVAnim* NewAnim(const char* name) {
        if (data->nmbrOfAnims >= animCap) return nullptr;
        QVAnim* a = &anims[data->nmbrOfAnims++];
        a->pName = AddString(name);
        for (int l = 0; l < 4; l++) ListStart(*a, l) = lists[l] + used[l];
        return a;
    }

    QVAnimScriptedEvent* NewEvent(QVAnim* a, int list) {
        if (used[list] >= cap[list]) return nullptr;
        QVAnimScriptedEvent* e = &lists[list][used[list]++];
        ListCount(*a, list)++;
        e->index = -1;
        e->soundId = -1;
        return e;
    }

    void Finish() { t->templateSize = (int)((strings + strUsed + 1) - (char*)data); }
};

void ResolveSounds(QVAnimScriptTemplate* t) {
    if (!sScripts.resolveSound) return;
    QVAnimScriptData* d = t->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        QVAnim& a = d->pAnims[i];
        for (int k = 0; k < a.noOfSoundEvents; k++)
            if (a.pSoundEvents[k].pName) a.pSoundEvents[k].soundId = sScripts.resolveSound(a.pSoundEvents[k].pName, nullptr);
    }
}

// ---------------------------------------------------------------------------
// The text form

bool HasDot(const char* s) { return s && strchr(s, '.'); }

// A frame value: "OnExit" -1, "OnEnter" -2, a fraction of the anim's range,
// or a whole number.
int FrameValue(const char* v, const QVAnim* a) {
    if (!v) return 0;
    if (strnicmp(v, "OnExit", 6) == 0) return -1;
    if (strnicmp(v, "OnEnter", 7) == 0) return -2;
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
    const char* dot = v ? strrchr(v, '.') : nullptr;
    if (!dot || Str_CompareIgnoreCase(dot, keep) == 0) return v;
    return Str_CopyString(v, (int)(dot - v));
}

int EventKind(const char* word) {
    static const char* const kWords[] = {"QVSound", "QVSubObjectEnable", "QVSubObjectDisable", "QVSubObjectEnableAll",
                                         "QVSubObjectDisableAll", "QVAliasMaterial"};
    for (int k = 0; k < 6; k++)
        if (word && Str_CompareIgnoreCase(word, kWords[k]) == 0) return k + 1;
    return 0;
}

int ValueCount(QVIniLine* l) {
    int n = 0;
    while (l->GetString(n)) n++;
    return n;
}

// One pass over the lines; `b` null counts into the totals, else fills `b`.
// False when the parse fails.
bool BadPass(QVIni* ini, ScriptBlock* b, int* anims, int events[4], int* strBytes) {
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
            for (int i = 0; i < ValueCount(l); i++) *strBytes += (int)strlen(l->GetString(i)) + 1;
            if (l->IsField("anim")) (*anims)++;
            if (l->IsField("event")) {
                int list = ListOfKind(EventKind(l->GetString(0)));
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
            const char* text = l->GetString(0) ? Str_Printf("%s%s", field, l->GetString(0)) : field;
            int from = 0, to = 0;
            char rest[8];
            int n = sscanf(text, "%d-%d,%7s", &from, &to, rest);
            if (n == 1) {
                sscanf(text, "%d,%7s", &from, rest);
                to = from;
            } else if (n < 1) {
                from = to = 0;
            }
            cur->from = (s16)from;
            cur->to = (s16)to;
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
            QVAnimScriptedEvent ev = {};
            ev.eventType = (s16)kind;
            ev.frameNo = (s16)frame;
            ev.index = -1;
            const char* name = nullptr;
            if (kind == 0) {
                int from, to;
                if (!RangeValue(l->GetString(1), cur, &from, &to, false)) continue;
                name = l->GetString(0);
                ev.frameNo = (s16)from;
                ev.to = to;
            } else if (kind == 1) {
                if (!(name = l->GetString(2))) continue;
                ev.to = frame;
            } else if (kind == 2 || kind == 3) {
                if (!(name = l->GetString(2))) continue;
            } else if (kind == 6) {
                if (!(name = l->GetString(2)) || !l->GetString(3)) continue;
            }
            QVAnimScriptedEvent* e = b->NewEvent(cur, ListOfKind(kind));
            if (!e) continue;
            *e = ev;
            e->soundId = -1;
            e->pName = b->AddString(name);
        } else if (l->IsField("soundevent")) {
            if (!cur) continue;
            int from = 0, to = 0;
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
    if ((s32)stored < 1) {
        *out = nullptr;
        return true;
    }
    if (stored >= (u32)size || !memchr(img + stored, 0, size - stored)) return false;
    *out = (const char*)img + stored;
    return true;
}

}  // namespace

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

QVAnimScriptTemplate* QVAnimScript_ReadBinaryImage(const u8* img, int size, const char** why) {
    const char* dummy;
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
        const char* s;
        if (!StringAt(img, size, ReadBE32(a + BBI_A_NAME), &s)) {
            *why = Str_Printf("anim %d: name outside the file", i);
            return nullptr;
        }
        strBytes += s ? strlen(s) + 1 : 0;
        for (int l = 0; l < 4; l++) {
            int n = (s16)ReadBE16(a + kBbiEventLists[l][0]);
            s32 at = (s32)ReadBE32(a + kBbiEventLists[l][1]);
            if (n < 0 || (n > 0 && (at < 1 || (long long)at + (long long)n * BBI_EVENT_SIZE > size))) {
                *why = Str_Printf("anim %d: event list %d outside the file", i, l);
                return nullptr;
            }
            events[l] += n;
            for (int k = 0; k < n; k++) {
                const u8* e = img + at + k * BBI_EVENT_SIZE;
                const char *en, *m1 = nullptr, *m2 = nullptr;
                bool ok = StringAt(img, size, ReadBE32(e + BBI_E_NAME), &en);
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
                QVAnimScriptedEvent* e = b.NewEvent(a, l);
                const char* str = nullptr;
                StringAt(img, size, ReadBE32(re + BBI_E_NAME), &str);
                e->pName = b.AddString(str);
                e->eventType = (s16)ReadBE16(re + BBI_E_TYPE);
                e->frameNo = (s16)ReadBE16(re + BBI_E_FRAME);
                if (l == 3) {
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

void QVAnimScript_FreeTemplate(QVAnimScriptTemplate* t) { QVHeap_FreeAny(t); }

// ---------------------------------------------------------------------------
// Module and templates

void QVAnimScript_InitModule() { memset(&sScripts.pTemplates, 0, sizeof sScripts.pTemplates), sScripts.count = 0; }

void QVAnimScript_DeinitModule() { sScripts.count = 0; }

void QVAnimScript::SetResolveSoundCallback(int (*resolver)(const char* name, int* out)) {
    sScripts.resolveSound = resolver;
}

namespace {

QVAnimScriptTemplate* FindTemplate(const char* name) {
    for (int i = sScripts.count - 1; i >= 0; i--) {
        QVAnimScriptTemplate* t = sScripts.pTemplates[i];
        if (Str_CompareIgnoreCase(t->name, name) == 0 && t->IsResourceAvailable()) return t;
    }
    return nullptr;
}

QVAnimScriptTemplate* LoadTemplate(const char* name, QVModel* model) {
    QVAnimScriptTemplate* t = nullptr;
    const char* bbi = Str_Printf("%s.bbi", name);
    const char* bad = Str_Printf("%s.bad", name);
    if (QVArchive_Exists(bbi, nullptr)) {
        int size = 0;
        u8* img = (u8*)QVArchive_Load(bbi, &size, nullptr, -1);
        const char* why = "cannot be read";
        if (img) t = QVAnimScript_ReadBinaryImage(img, size, &why);
        QVArchive_FreeBuffer(img);
        if (!t) OSReport("QVAnimScript: %s refused: %s\n", bbi, why);
    } else if (QVIni::Exists(bad)) {
        // The ini image is needed only while parsing: temporary memory.
        QVIni ini;
        memset(&ini, 0, sizeof ini);
        QVHeap::ActivateTempMemOverride();
        int ok;
        if (QVArchive_Exists(bad, nullptr)) {
            int size = 0;
            void* img = QVArchive_Load(bad, &size, nullptr, -1);
            ok = ini.InitFromImage(bad, img, size, 0, nullptr);
        } else {
            ok = ini.Init(bad, 0, nullptr);
        }
        QVHeap::DeactivateTempMemOverride();
        if (ok) t = ParseBadFile(&ini, name, model);
        ini.Deinit();
        if (!t) OSReport("QVAnimScript: %s refused\n", bad);
    }
    if (!t) return nullptr;
    if (sScripts.count >= ANIMSCRIPT_MAX_TEMPLATES) {
        OSReport("QVAnimScript: %s not loaded, %d scripts are loaded already\n", name, ANIMSCRIPT_MAX_TEMPLATES);
        QVAnimScript_FreeTemplate(t);
        return nullptr;
    }
    ResolveSounds(t);
    sScripts.pTemplates[sScripts.count++] = t;
    QVString_CopySafe(t->name, name, sizeof t->name);
    t->referenceCount = 1;
    t->InitialiseResource();
    return t;
}

}  // namespace

bool QVAnimScript_IsAvailable(const char* name) { return FindTemplate(name) != nullptr; }

// ---------------------------------------------------------------------------
// Template queries

QVAnimScriptedEvent* QVAnim::GetFirstEvent(int kind) const {
    switch (ListOfKind(kind)) {
    case 0: return pCodeEvents;
    case 1: return pSoundEvents;
    case 2: return pSubObjectEvents;
    case 3: return pAliasMaterialEvents;
    default: return nullptr;
    }
}

int QVAnim::GetNumberOfEvents(int kind) const {
    switch (ListOfKind(kind)) {
    case 0: return noOfCodeEvents;
    case 1: return noOfSoundEvents;
    case 2: return noOfSubObjectEvents;
    case 3: return noOfAliasMaterialEvents;
    default: return 0;
    }
}

QVAnim* QVAnimDataSet_FindAnim(QVAnimScript* script, const char* name) {
    return script && name ? script->GetAnim(name) : nullptr;
}

float QVAnimSourceData_GetLength(const QVAnim* anim) { return anim ? (float)anim->totalFrames / 30.0f : 0.0f; }

QVAnimScript::QVAnimScript() : bModelAllocated(false), pTemplate(nullptr), pModel(nullptr), pAnimation(nullptr) {}

const char* QVAnimScript::GetMeshName() const { return pTemplate->pAnimScriptData->pMeshName; }
const char* QVAnimScript::GetAnimName() const { return pTemplate->pAnimScriptData->pAnimName; }
const char* QVAnimScript::GetName() const { return pTemplate->name; }

QVAnim* QVAnimScript::GetAnim(const char* name) const {
    if (!name || !name[0] || !pTemplate) return nullptr;
    QVAnimScriptData* d = pTemplate->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++)
        if (d->pAnims[i].pName && Str_CompareIgnoreCase(d->pAnims[i].pName, name) == 0) return &d->pAnims[i];
    return nullptr;
}

QVAnim* QVAnimScript::GetAnim(int i) const {
    if (!pTemplate || i < 0 || i >= pTemplate->pAnimScriptData->nmbrOfAnims) return nullptr;
    return &pTemplate->pAnimScriptData->pAnims[i];
}

const char* QVAnimScript::GetEventByName(const char* name, EventType kind) const {
    if (!name || !pTemplate) return nullptr;
    QVAnimScriptData* d = pTemplate->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        const QVAnim& a = d->pAnims[i];
        QVAnimScriptedEvent* e = a.GetFirstEvent(kind);
        for (int k = 0; k < a.GetNumberOfEvents(kind); k++)
            if (e[k].eventType == kind && e[k].pName && Str_CompareIgnoreCase(e[k].pName, name) == 0) return e[k].pName;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Life of a script

void QVAnimScript::Init(const char* name, QVModel* model) {
    pModel = model;
    pTemplate = FindTemplate(name);
    if (pTemplate)
        pTemplate->referenceCount++;
    else
        pTemplate = LoadTemplate(name, model);
    if (!pTemplate) return;
    prevAnim = {nullptr, 0.0f, 0.0f, 0};
    currAnim = {nullptr, 0.0f, 0.0f, QVAnimScript_AnimInfo::AF_Finished};
    currentMix = 0.0f;
    mixSpeed = 0.0f;
    speedMultiplier = 1.0f;
    startEventFrame = -1;
    endEventFrame = 0;
    loopCount = 0;
    eventMask = 0;
    pAnimation = nullptr;
    onEnterFrame = 0;
    subObjectMask = 0;
    CalculateSubObjectIndices();
}

QVAnimScript* QVAnimScript::Create(const char* name, int cacheMatrices, bool allowCloth) {
    QVAnimScript* s = QV_NEW QVAnimScript();
    s->Init(name, nullptr);
    if (!s->pTemplate) {
        delete s;
        return nullptr;
    }
    int flags = 2 | (cacheMatrices ? 0x80 : 0) | (allowCloth ? 0 : 0x100);
    s->pModel = QVModel_Create(s->GetMeshName(), s->GetAnimName(), flags, nullptr);
    s->CalculateSubObjectIndices();
    s->pAnimation = QVModel_GetAnimation(s->pModel);
    s->bModelAllocated = true;
    return s;
}

void QVAnimScript::ReleaseTemplate() {
    QVAnimScriptTemplate* t = pTemplate;
    pTemplate = nullptr;
    if (!t || --t->referenceCount > 0) return;
    for (int i = 0; i < sScripts.count; i++) {
        if (sScripts.pTemplates[i] != t) continue;
        sScripts.pTemplates[i] = sScripts.pTemplates[--sScripts.count];
        sScripts.pTemplates[sScripts.count] = nullptr;
        break;
    }
    QVAnimScript_FreeTemplate(t);
}

void QVAnimScript::Destroy() {
    if (bModelAllocated && pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
    ReleaseTemplate();
    delete this;
}

void QVAnimScript::Deinit() { ReleaseTemplate(); }

void QVAnimScript::CalculateSubObjectIndices() {
    if (!pModel || !pTemplate) return;
    QVAnimScriptData* d = pTemplate->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        QVAnim& a = d->pAnims[i];
        for (int k = 0; k < a.noOfSubObjectEvents; k++) {
            QVAnimScriptedEvent& e = a.pSubObjectEvents[k];
            if (!e.pName) continue;
            SubObjectType list = strnicmp(e.pName, "p_", 2) == 0   ? SOT_Cloth
                                 : strnicmp(e.pName, "s_", 2) == 0 ? SOT_Shadow
                                                                   : SOT_Mesh;
            int index;
            if (QVModel_SubObjectExists(pModel, list, e.pName, &index)) e.index = index;
        }
    }
    SetupAliasMaterials();
}

// ---------------------------------------------------------------------------
// Playback

int QVAnimScript_AnimInfo::Frame() const {
    return pQVAnim->from + (int)(relPos * (float)(pQVAnim->to - pQVAnim->from));
}

bool QVAnimScript_AnimInfo::Animate(float multiplier, QVAnimScript_LVECalc& travel) {
    travel.start = relPos;
    travel.wrapped = false;
    flags &= ~AF_Wrapped;
    relPos += gUpdateTimeDelta * speed * multiplier;
    if (!std::isfinite(relPos)) relPos = 0.0f;
    travel.end = relPos;
    switch (pQVAnim->cycleType) {
    case 1:
        if (speed == 0.0f) flags |= AF_Wrapped;
        // As many wraps as it takes, in one step (a large frame time never spins).
        if (relPos > 1.0f) {
            relPos -= ceilf(relPos - 1.0f);
            if (relPos > 1.0f || relPos < 0.0f) relPos = 0.0f;
            flags |= AF_Wrapped;
            travel.end = 1.0f;
            travel.wrapFrom = 0.0f;
            travel.wrapTo = relPos;
            travel.wrapped = true;
        }
        if (relPos < 0.0f) {
            relPos += ceilf(-relPos);
            if (relPos >= 1.0f || relPos < 0.0f) relPos = 0.0f;
            flags |= AF_Wrapped;
            travel.end = 0.0f;
            travel.wrapFrom = 1.0f;
            travel.wrapTo = relPos;
            travel.wrapped = true;
        }
        return false;
    case 2:
        if (speed == 0.0f) flags |= AF_Wrapped;
        if (relPos > 1.0f) {
            relPos = 1.0f;
            speed = -speed;
            travel.end = 1.0f;
        } else if (relPos < 0.0f) {
            relPos = 0.0f;
            flags |= AF_Wrapped;
            speed = -speed;
            travel.end = 0.0f;
        }
        return false;
    default:
        if (speed == 0.0f) {
            flags |= AF_Finished;
            relPos = 1.0f;
            return false;
        }
        if (relPos >= 1.0f) {
            relPos = 1.0f;
            flags |= AF_Finished;
            travel.end = 1.0f;
            return true;
        }
        if (relPos < 0.0f) {
            relPos = 0.0f;
            flags |= AF_Finished;
            travel.end = 0.0f;
            return true;
        }
        return false;
    }
}

void QVAnimScript::SetAnim(QVAnim* anim, float speed, float blendTime, int flags, int node) {
    if (!anim) return;
    speedMultiplier = speed;
    bool finished = (currAnim.relPos == 1.0f && speed > 0.0f) || (currAnim.relPos == 0.0f && speed < 0.0f);
    if (finished)
        currAnim.flags |= QVAnimScript_AnimInfo::AF_Finished;
    else
        currAnim.flags &= ~QVAnimScript_AnimInfo::AF_Finished;
    if (anim == currAnim.pQVAnim && !finished && !(flags & ANIMSCRIPT_RESTART)) return;

    float start = speed >= 0.0f ? 0.0f : 1.0f;
    eventMask = 0;
    CheckSwitch(QVAnimScriptedEvent::AS_Leave);
    float oldPos = currAnim.relPos;
    float rate = blendTime != 0.0f ? 1.0f / blendTime : INFINITY;
    if ((flags & ANIMSCRIPT_ALWAYSCROSSFADE) || (blendTime != 0.0f && (flags & ANIMSCRIPT_CROSSFADE))) {
        prevAnim = currAnim;
        prevAnim.flags = 0;
        currAnim.pQVAnim = anim;
        currAnim.flags = QVAnimScript_AnimInfo::AF_MixingIn;
        mixSpeed = rate;
        currentMix = 0.0f;
    } else if (blendTime == 0.0f) {
        prevAnim.pQVAnim = nullptr;
        currAnim.pQVAnim = anim;
        currAnim.flags = 0;
    } else {
        prevAnim.pQVAnim = nullptr;
        currAnim.pQVAnim = anim;
        currAnim.flags = QVAnimScript_AnimInfo::AF_MixingIn;
        currentMix = 0.0f;
        mixSpeed = rate;
    }
    currAnim.relPos = (flags & ANIMSCRIPT_KEEPPOS) ? oldPos : start;
    if (flags & ANIMSCRIPT_EASEOUT) currAnim.flags |= QVAnimScript_AnimInfo::AF_EaseOut;
    currAnim.speed = anim->to == anim->from ? 0.0f : 30.0f / (float)(anim->to - anim->from);
    endEventFrame = currAnim.Frame();
    startEventFrame = endEventFrame - 1;
    onEnterFrame = endEventFrame;
    loopCount = 0;
    CheckSwitch(QVAnimScriptedEvent::AS_Enter);
    CheckEvents();
    if (pAnimation && !(flags & ANIMSCRIPT_NOPOSE)) Apply(pAnimation, node);
}

void QVAnimScript::SetMixedAnims(QVAnim* a, QVAnim* b, float mix, float speed) {
    SetAnim(a, speed, 0.0f, 0, -1);
    SetAnim(b, speed, 0.0f, ANIMSCRIPT_ALWAYSCROSSFADE | ANIMSCRIPT_KEEPPOS, -1);
    currentMix = mix;
    mixSpeed = 0.0f;
}

void QVAnimScript::Stop() {
    currAnim.pQVAnim = nullptr;
    currAnim.relPos = 0.0f;
    currAnim.speed = 0.0f;
    currAnim.flags = QVAnimScript_AnimInfo::AF_Finished;
}

void QVAnimScript::JumpToPos(float relPos, int node) {
    if (!currAnim.pQVAnim) return;
    currAnim.relPos = relPos;
    if (!(currAnim.flags & QVAnimScript_AnimInfo::AF_MixingIn)) {
        currAnim.flags &= ~QVAnimScript_AnimInfo::AF_EaseOut;
        prevAnim.pQVAnim = nullptr;
    } else {
        prevAnim.relPos = relPos;
    }
    bool atEnd = (relPos == 1.0f && speedMultiplier > 0.0f) || (relPos == 0.0f && speedMultiplier < 0.0f);
    int flag = currAnim.pQVAnim->cycleType == 0 ? QVAnimScript_AnimInfo::AF_Finished : QVAnimScript_AnimInfo::AF_Wrapped;
    if (atEnd)
        currAnim.flags |= flag;
    else
        currAnim.flags &= ~flag;
    endEventFrame = currAnim.Frame();
    startEventFrame = endEventFrame - 1;
    if (pAnimation) Apply(pAnimation, node);
}

namespace {

float FrameAt(const QVAnimScript_AnimInfo& i) {
    return (float)i.pQVAnim->from + i.relPos * (float)(i.pQVAnim->to - i.pQVAnim->from);
}

void TargetPose(Animation* anim, int node, float t, float w) {
    if (node == -1)
        anim->Tween(t, w);
    else
        anim->TweenNode(t, w, node, true, true);
}

// Travel of the motion node over one step of an anim.
QVVector3 StepTravel(Animation* anim, const QVAnim* a, const QVAnimScript_LVECalc& c) {
    float from = (float)a->from, r = (float)(a->to - a->from);
    QVVector3 d = anim->GetPositionalOffset(from + c.end * r) - anim->GetPositionalOffset(from + c.start * r);
    if (c.wrapped) d = d + (anim->GetPositionalOffset(from + c.wrapTo * r) - anim->GetPositionalOffset(from + c.wrapFrom * r));
    return d;
}

}  // namespace

void QVAnimScript::Apply(Animation* anim, int node) {
    if (!anim) return;
    if (!currAnim.pQVAnim) {
        TargetPose(anim, node, 0.0f, 1.0f);
        return;
    }
    float f = FrameAt(currAnim);
    if (currAnim.flags & QVAnimScript_AnimInfo::AF_MixingIn) {
        if (prevAnim.pQVAnim) {
            TargetPose(anim, node, FrameAt(prevAnim), 1.0f);
            TargetPose(anim, node, f, currentMix);
        } else {
            float w = currentMix == 1.0f ? 1.0f : fminf(mixSpeed * gUpdateTimeDelta / (1.0f - currentMix), 1.0f);
            TargetPose(anim, node, f, w);
        }
        return;
    }
    float w = 1.0f;
    if (currAnim.flags & QVAnimScript_AnimInfo::AF_EaseOut)
        w = fminf((1.0f / 30.0f) * ((float)currAnim.pQVAnim->to - f) * mixSpeed, 1.0f);
    TargetPose(anim, node, f, w);
}

void QVAnimScript::Animate(Animation* anim, int node, QVVector3* travel) {
    if (!currAnim.pQVAnim) {
        if (travel) *travel = QVVector3::zero;
        return;
    }
    if (currAnim.flags & QVAnimScript_AnimInfo::AF_Finished) {
        startEventFrame = endEventFrame;
        if (travel) *travel = QVVector3::zero;
        if (anim) Apply(anim, node);
        return;
    }
    const float dt = gUpdateTimeDelta;
    if (currAnim.flags & QVAnimScript_AnimInfo::AF_MixingIn) {
        currentMix += mixSpeed * dt;
        if (currentMix > 1.0f) {
            currentMix = 1.0f;
            currAnim.flags &= ~QVAnimScript_AnimInfo::AF_MixingIn;
            prevAnim.pQVAnim = nullptr;
        }
    }
    QVAnimScript_LVECalc cur = {}, prev = {};
    if (currAnim.Animate(speedMultiplier, cur)) prevAnim.pQVAnim = nullptr;
    if (currAnim.flags & QVAnimScript_AnimInfo::AF_Wrapped) loopCount++;
    startEventFrame = endEventFrame;
    endEventFrame = currAnim.Frame();
    if (prevAnim.pQVAnim) prevAnim.Animate(speedMultiplier, prev);
    if (anim) Apply(anim, node);

    QVVector3 d = QVVector3::zero;
    if (anim && anim->lveNodeIdx >= 0) {
        d = StepTravel(anim, currAnim.pQVAnim, cur);
        if (prevAnim.pQVAnim) d = StepTravel(anim, prevAnim.pQVAnim, prev) * (1.0f - currentMix) + d * currentMix;
    }
    eventMask = 0;
    CheckEvents();
    if (travel) *travel = d;
}

int QVAnimScript::GetCurrentFrame() const { return currAnim.pQVAnim ? currAnim.Frame() : 0; }

const char* QVAnimScript::GetCurrentAnimName() const { return currAnim.pQVAnim ? currAnim.pQVAnim->pName : nullptr; }

// ---------------------------------------------------------------------------
// Events

void QVAnimScript::Window(int* a, int* b) const {
    if (speedMultiplier >= 0.0f) {
        *a = startEventFrame;
        *b = endEventFrame;
    } else {
        *a = endEventFrame;
        *b = startEventFrame;
    }
}

void QVAnimScript::SwitchSubObject(const QVAnimScriptedEvent* e, bool byName) {
    const char* n = e->pName;
    SubObjectType list = n && strnicmp(n, "p_", 2) == 0 ? SOT_Cloth : n && strnicmp(n, "s_", 2) == 0 ? SOT_Shadow : SOT_Mesh;
    unsigned char bit = byName && n && strnicmp(n, "c_", 2) == 0 ? 2 : 1;
    if (e->eventType == QVAnimScriptedEvent::ET_SubObjectEnableAll) {
        QVModel_EnableOnlySubObject(pModel, SOT_Mesh, -1, false, 1);
        subObjectMask = 0xFFFFFFFFu;
    } else if (e->eventType == QVAnimScriptedEvent::ET_SubObjectDisableAll) {
        QVModel_EnableOnlySubObject(pModel, SOT_Mesh, -1, true, 1);
        subObjectMask = 0xFFFFFFFFu;
    } else {
        QVModel_EnableSubObject(pModel, list, e->index, e->eventType == QVAnimScriptedEvent::ET_SubObjectEnable, bit);
        if (e->index >= 0 && e->index < 32) subObjectMask |= 1u << e->index;
    }
}

void QVAnimScript::CheckEvents() {
    const QVAnim* anim = currAnim.pQVAnim;
    if (!anim) return;
    int a, b;
    Window(&a, &b);
    for (int k = 0; k < anim->noOfCodeEvents; k++) {
        const QVAnimScriptedEvent& e = anim->pCodeEvents[k];
        if (e.index < 0 || e.index >= 64 || e.frameNo == -1 || e.frameNo == -2) continue;
        bool hit = a <= b ? (e.to > a && e.frameNo <= b) : (e.to > a || e.frameNo <= b);
        if (hit) eventMask |= (u64)1 << e.index;
    }
    if (!pModel) return;
    for (int k = 0; k < anim->noOfSubObjectEvents; k++) {
        const QVAnimScriptedEvent& e = anim->pSubObjectEvents[k];
        int f = e.frameNo;
        if (f == -1 || f == -2) continue;
        bool hit = a < b ? (a < f && f <= b) : a == b ? f == a : (f > a || f <= b);
        if (hit) SwitchSubObject(&e, false);
    }
}

void QVAnimScript::CheckSwitch(int which) {
    const QVAnim* anim = currAnim.pQVAnim;
    if (!anim) return;
    for (int k = 0; k < anim->noOfCodeEvents; k++) {
        const QVAnimScriptedEvent& e = anim->pCodeEvents[k];
        if (e.index >= 0 && e.index < 64 && e.frameNo == which) eventMask |= (u64)1 << e.index;
    }
    if (!pModel) return;
    for (int k = 0; k < anim->noOfSubObjectEvents; k++)
        if (anim->pSubObjectEvents[k].frameNo == which) SwitchSubObject(&anim->pSubObjectEvents[k], true);
}

void QVAnimScript::InitEvents(const char** names) {
    if (!pTemplate || !names) return;
    QVAnimScriptData* d = pTemplate->pAnimScriptData;
    for (int i = 0; names[i] && i < 64; i++) {
        for (int n = 0; n < d->nmbrOfAnims; n++) {
            QVAnim& a = d->pAnims[n];
            for (int k = 0; k < a.noOfCodeEvents; k++)
                if (a.pCodeEvents[k].pName && Str_CompareIgnoreCase(a.pCodeEvents[k].pName, names[i]) == 0)
                    a.pCodeEvents[k].index = i;
        }
    }
}

bool QVAnimScript::CheckEvent(int bit) const { return bit >= 0 && bit < 64 && ((eventMask >> bit) & 1); }

const char* QVAnimScript::IsEventActive(QVAnimScriptedEvent* e) const {
    if (!currAnim.pQVAnim || !e) return nullptr;
    int a, b;
    Window(&a, &b);
    if (speedMultiplier >= 0.0f && a == currAnim.pQVAnim->from) a -= 1;
    bool active;
    if (e->frameNo == QVAnimScriptedEvent::AS_Enter) {
        int x = onEnterFrame;
        active = a < b ? (a <= x && x <= b) : (x >= a || x <= b);
    } else {
        active = a < b ? (e->to > a && e->frameNo <= b) : (e->to > a || e->frameNo <= b);
    }
    return active ? e->pName : nullptr;
}

const char* QVAnimScript::GetEvent(int n, EventType kind) const {
    const QVAnim* anim = currAnim.pQVAnim;
    if (!anim || startEventFrame == endEventFrame) return nullptr;
    QVAnimScriptedEvent* list = anim->GetFirstEvent(kind);
    for (int k = 0; k < anim->GetNumberOfEvents(kind); k++) {
        const char* name = IsEventActive(&list[k]);
        if (name && n-- == 0) return name;
    }
    return nullptr;
}

const char* QVAnimScript::CheckEvent(const char* name) const {
    for (int i = 0;; i++) {
        const char* e = GetEvent(i, QVAnimScriptedEvent::ET_Code);
        if (!e) return nullptr;
        if (Str_CompareIgnoreCase(e, name) == 0) return e;
    }
}

const char* QVAnimScript::GetEventParameter(int bit, int k) const {
    const QVAnim* anim = currAnim.pQVAnim;
    if (!anim) return nullptr;
    for (int i = 0; i < anim->noOfCodeEvents; i++) {
        QVAnimScriptedEvent* e = &anim->pCodeEvents[i];
        if (e->index != bit || !IsEventActive(e)) continue;
        for (int j = i + 1; j < anim->noOfCodeEvents; j++) {
            const QVAnimScriptedEvent& p = anim->pCodeEvents[j];
            if (p.frameNo != 0 || p.to != 0) return nullptr;
            if (k-- == 0) return p.pName;
        }
        return nullptr;
    }
    return nullptr;
}
