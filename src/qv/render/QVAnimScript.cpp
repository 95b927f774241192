// Animation scripts: the module's list of loaded templates, playback of an
// anim on a model's animation (speed, blends, cycles, travel) and its events.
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

void ResolveSounds(QVAnimScriptTemplate* t) {
    if (!sScripts.resolveSound) return;
    QVAnimScriptData* d = t->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        QVAnim& a = d->pAnims[i];
        for (int k = 0; k < a.noOfSoundEvents; k++)
            if (a.pSoundEvents[k].pName) a.pSoundEvents[k].soundId = sScripts.resolveSound(a.pSoundEvents[k].pName, nullptr);
    }
}

}  // namespace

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

bool QVAnimScript_Exists(const char* name) {
    return QVIni::Exists(Str_Printf("%s.bad", name)) || QVArchive_Exists(Str_Printf("%s.bad", name), nullptr) ||
           QVArchive_Exists(Str_Printf("%s.bbi", name), nullptr) || QVAnimScript_IsAvailable(name);
}

// ---------------------------------------------------------------------------
// Template queries

QVAnimScriptedEvent* QVAnim::GetFirstEvent(int kind) const {
    switch (Bbi_ListOfKind(kind)) {
    case 0: return pCodeEvents;
    case 1: return pSoundEvents;
    case 2: return pSubObjectEvents;
    case 3: return pAliasMaterialEvents;
    default: return nullptr;
    }
}

int QVAnim::GetNumberOfEvents(int kind) const {
    switch (Bbi_ListOfKind(kind)) {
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
