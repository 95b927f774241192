// Compiled animation scripts: the input is "fuzz.bbi" inside the disc's data
// archive. The binary image is read and walked by the engine's reader; then
// the script is loaded by name onto a model (two sub-objects, a skeleton of
// three nodes) and every anim of it played: forward and backward, restarted,
// cross-faded and mixed, stepped with ordinary, zero and long frame times,
// its events polled by bit, by name, by kind and by parameter, and applied
// to the model's animation.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "AnmTool.h"
#include "FuzzSupport.h"
#include "MdlTool.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

// The frame time of the running update (kept by the frame loop).
extern float gUpdateTimeDelta;

namespace {

const char* kSkeleton = R"(
frames 31
node root_lve kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
node hip parent root_lve origin 0 10 0 kind trsi
key 0
key 30 rot 0 0.38268343 0 0.92387953
node head parent hip origin 0 15 0 kind trsi
key 0
key 30
)";
const char* kBody = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 0 0\nv 3 0 0\nv 2 1 0\no body\nf 1 2 3\no hat\nf 4 5 6\n";

std::vector<uint8_t> sAnm, sAng, sMdl, sMdg;

void* Serve(const char* name, int* size, void*, int, int*) {
    const std::string n = name;
    const std::vector<uint8_t>* f = n == "skel.anm" ? &sAnm : n == "skel.ang" ? &sAng : n == "body.mdl" ? &sMdl
                                    : n == "body.mdg" ? &sMdg : nullptr;
    if (!f) return nullptr;
    void* copy = QVArchive_AllocBuffer((int)f->size() + 1, false);
    if (!copy) return nullptr;
    memcpy(copy, f->data(), f->size());
    ((uint8_t*)copy)[f->size()] = 0;
    if (size) *size = (int)f->size();
    return copy;
}

// The walk of the reader alone: every anim and event list.
void Walk(const uint8_t* data, size_t size) {
    const char* why = nullptr;
    QVAnimScriptTemplate* t = QVAnimScript_ReadBinaryImage(data, (int)size, &why);
    if (!t) return;
    volatile int sum = 0;
    QVAnimScriptData* d = t->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        const QVAnim& a = d->pAnims[i];
        for (int kind = 0; kind <= 6; kind++) {
            const QVAnimScriptedEvent* e = a.GetFirstEvent(kind);
            for (int k = 0; k < a.GetNumberOfEvents(kind); k++) sum = sum + e[k].frameNo + (e[k].pName ? e[k].pName[0] : 0);
        }
    }
    QVAnimScript_FreeTemplate(t);
}

void Poll(QVAnimScript& s, int bits, const char* const* names) {
    for (int b = 0; b < bits; b++) {
        s.CheckEvent(b);
        s.GetEventParameter(b, 0);
        s.GetEventParameter(b, 1);
        s.CheckEvent(names[b]);
    }
    for (int kind = 0; kind <= 6; kind++)
        for (int n = 0; n < 3; n++) s.GetEvent(n, (QVAnimScriptedEvent::EventType)kind);
    if (QVAnim* a = s.currAnim.pQVAnim)
        for (int kind = 0; kind <= 6; kind++) {
            QVAnimScriptedEvent* e = a->GetFirstEvent(kind);
            for (int k = 0; k < a->GetNumberOfEvents(kind) && k < 16; k++) s.IsEventActive(&e[k]);
        }
    s.GetCurrentFrame();
    s.GetCurrentAnimName();
}

void Play(QVAnimScript& s, Animation* anim, int bits, const char* const* names) {
    QVAnimScriptData* d = s.pTemplate->pAnimScriptData;
    const float steps[] = {1.0f / 30.0f, 0.37f, 0.0f, 2.0f, 1.0f / 60.0f};
    const float speeds[] = {1.0f, -1.0f, 2.5f, 0.0f};
    const int flags[] = {0, ANIMSCRIPT_CROSSFADE, ANIMSCRIPT_RESTART | ANIMSCRIPT_KEEPPOS, ANIMSCRIPT_EASEOUT,
                         ANIMSCRIPT_ALWAYSCROSSFADE | ANIMSCRIPT_NOPOSE};
    QVVector3 travel;
    for (int i = 0; i < d->nmbrOfAnims && i < 16; i++) {
        QVAnim* a = s.GetAnim(i);
        s.SetAnim(a, speeds[i % 4], i % 2 ? 0.25f : 0.0f, flags[i % 5], -1);
        Poll(s, bits, names);
        for (int k = 0; k < 8; k++) {
            gUpdateTimeDelta = steps[k % 5];
            s.Animate(anim, -1, &travel);
            Poll(s, bits, names);
        }
        s.JumpToPos(i % 3 == 0 ? 1.5f : i % 3 == 1 ? -0.5f : 0.5f, -1);
        s.Apply(anim, -1);
        if (a && a->pName) s.GetAnim(a->pName);
    }
    if (d->nmbrOfAnims >= 2) {
        s.SetMixedAnims(s.GetAnim(0), s.GetAnim(d->nmbrOfAnims - 1), 0.5f, 1.0f);
        gUpdateTimeDelta = 0.1f;
        s.Animate(anim, -1, &travel);
        Poll(s, bits, names);
    }
    s.Stop();
    gUpdateTimeDelta = 0.1f;
    s.Animate(anim, -1, &travel);
    Poll(s, bits, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    static bool started = false;
    if (!started) {
        started = true;
        std::string err;
        Anm_Build(kSkeleton, "skel", &sAnm, &sAng, &err);
        Mdl_Build(kBody, "nodes 3\n", &sMdl, &sMdg, &err);
    }
    Walk(data, size);

    Fuzz_DiscBegin();
    QVArchive_SetLoadInterceptHandler(Serve);
    Animation_InitModule();
    QVMaterial_InitModule();
    QVModel_InitModule();
    QVAnimScript_InitModule();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("fuzz.bbi", data, size)})) {
        // Fuzz_DiscArchive restarts nothing: the intercept is still in place.
        QVModel* model = QVModel_Create("body", "skel", 2, nullptr);
        QVAnimScript s;
        s.Init("fuzz", model);
        Animation* anim = QVModel_GetAnimation(model);
        if (s.pTemplate && model && anim) {
            // Every code event's name gets a bit, up to 60.
            const char* names[61] = {};
            int bits = 0;
            QVAnimScriptData* d = s.pTemplate->pAnimScriptData;
            for (int i = 0; i < d->nmbrOfAnims && bits < 60; i++)
                for (int k = 0; k < d->pAnims[i].noOfCodeEvents && bits < 60; k++)
                    if (const char* n = d->pAnims[i].pCodeEvents[k].pName) names[bits++] = n;
            s.InitEvents(names);
            s.CalculateSubObjectIndices();
            s.SetAnimation(anim);
            Play(s, anim, bits, names);
        }
        if (s.pTemplate) s.Deinit();
        QVModel_Destroy(model);
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    }
    QVAnimScript_DeinitModule();
    QVModel_DeinitModule();
    QVMaterial_DeinitModule();
    Animation_DeinitModule();
    QVArchive_SetLoadInterceptHandler(nullptr);
    Fuzz_DiscEnd();
    return 0;
}
