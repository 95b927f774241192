// Models: the input is a 4-byte big-endian length, the ".mdl" image of that
// length, then up to four parts separated by "\n--\n": the ".mdg" geometry,
// a ".min" material file (given to every material the model names), a ".tex"
// texture (served for every texture a material names) and an animation (a
// 4-byte big-endian length, the ".anm" image of that length and the ".ang"
// after it). The model is loaded plain and as grass, with the animation when
// there is one, and drawn through a camera into the software rasteriser at
// the identity, moved, with a sub-object list and near a point light; its
// blobs are drawn, its chunks explored and its shadow volume built.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ByteOrder.h"
#include "platform/GX.h"
#include "platform/GXRaster.h"
#include "platform/OSCache.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVShadow.h"
#include "qv/render/QVView.h"
#include "qv/render/SoftBody.h"
#include "qv/render/Texture.h"

namespace {

struct Part {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
Part gMdl, gMdg, gTex, gAnm, gAng;

bool EndsWith(const char* name, const char* tail) {
    size_t n = strlen(name), t = strlen(tail);
    return n >= t && strcmp(name + n - t, tail) == 0;
}

void* Serve(const char* name, int* size, void*, int, int*) {
    const Part* p = strcmp(name, "fuzz.mdl") == 0   ? &gMdl
                    : strcmp(name, "fuzz.mdg") == 0 ? &gMdg
                    : strcmp(name, "fuzz.anm") == 0 ? &gAnm
                    : strcmp(name, "fuzz.ang") == 0 ? &gAng
                    : EndsWith(name, ".tex")        ? &gTex
                                                    : nullptr;
    if (!p || !p->data) return nullptr;
    void* copy = QVArchive_AllocBuffer((int)p->size + 1, false);
    if (!copy) return nullptr;
    if (p->size) memcpy(copy, p->data, p->size);
    ((uint8_t*)copy)[p->size] = 0;
    if (size) *size = (int)p->size;
    return copy;
}

// The material names the .mdl lists (as far as they can be read), for the
// material files of the disc.
std::set<std::string> MaterialNames() {
    std::set<std::string> names;
    if (gMdl.size < 112) return names;
    const int count = (int16_t)ReadBE16(gMdl.data + 6);
    const uint32_t table = ReadBE32(gMdl.data + 84);
    for (int m = 0; m < count && m < 8; m++) {
        const uint64_t entry = (uint64_t)table + 4u * (uint64_t)m;
        if (entry + 4 > gMdl.size) break;
        const uint32_t at = ReadBE32(gMdl.data + entry);
        if (at == 0 || at >= gMdl.size) continue;
        const void* end = memchr(gMdl.data + at, 0, gMdl.size - at);
        if (!end || (const uint8_t*)end - (gMdl.data + at) > 60) continue;
        names.insert(std::string((const char*)gMdl.data + at));
    }
    return names;
}

bool Finite(const QVVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A camera looking at the model's bounding volume from in front and above.
void LookAt(const QVModel* m) {
    const BoundingVolume& v = m->pTemplate->volume;
    QVVector3 centre = v.v1 + v.v2 * 0.5f;
    float r = v.v1.w;
    if (!Finite(centre) || !std::isfinite(r) || r <= 0.01f || r > 1.0e5f || std::fabs(centre.x) > 1.0e5f ||
        std::fabs(centre.y) > 1.0e5f || std::fabs(centre.z) > 1.0e5f) {
        centre = QVVector3(0, 0, 0);
        r = 10.0f;
    }
    QVView_SetCameraLookAt(centre + QVVector3(r, r, -3.0f * r), centre, 0.0f);
    QVView_SetProjection(1.0f, r * 0.05f, r * 20.0f);
}

void DrawEverything(QVModel* m, Animation* anim) {
    LookAt(m);
    GXSetViewport(0, 0, 80, 60, 0, 1);
    GXSetScissor(0, 0, 80, 60);
    const BoundingVolume& v = m->pTemplate->volume;
    OmniLight* light = OmniLight_Create();
    if (light) {
        light->position = Finite(v.v1) ? v.v1 + v.v2 * 0.5f : QVVector3(0, 0, 0);
        light->SetRadius(std::isfinite(v.v1.w) && v.v1.w > 1.0f ? v.v1.w * 2.0f : 10.0f);
        light->color = QVVector4(1, 0.5f, 0.25f, 1);
        light->Enable(true);
    }
    const float times[] = {0.0f, 0.5f, 7.5f};
    for (int k = 0; k < (anim ? 3 : 1); k++) {
        if (anim) anim->Tween(times[k], 1.0f);
        QVModel_Draw(m, nullptr);
    }
    const unsigned short list[] = {3, 1, 0x8000, 7};
    QVModel_Draw(m, list);
    QVModel_SetPosition(m, QVVector3(1.0f, 2.0f, 3.0f));
    QVModel_SetColor(m, QVVector4(1.0f, 0.5f, 0.5f, 0.5f));
    QVModel_Draw(m, nullptr);
    if (QVModel_GetNmbrOfMaterials(m) > 0) {
        QVModel_Blob blobs[2];
        for (int i = 0; i < 2; i++) {
            blobs[i].matrix = Matrix::identity;
            blobs[i].matrix.SetTranslation(QVVector3((float)i, 0.0f, 0.0f));
            blobs[i].colour = QVVector4(1, 1, 1, 1);
            blobs[i].subObject = i;
        }
        QVModel_BlobBegin(m);
        QVModel_BlobDraw(m, 2, blobs);
    }
    if (light) OmniLight_Destroy(light);
}

void Explore(QVModel* m) {
    MeshChunkExplorer* e = QVModel_ExploreBegin(m);
    for (int mat = 0; mat < QVModel_GetNmbrOfMaterials(m); mat++)
        for (int s = 0; s < QVModel_GetNmbrOfSubObjects(m, SOT_Mesh); s++) {
            QVModel_ExploreMeshChunk(e, mat, s, 15);
            do {
                for (int i = 0; i < e->vertexCount; i++) QVModel_ExploreCalculateVertex(e, i);
            } while (QVModel_ExploreNextStrip(e));
        }
    QVModel_ExploreEnd(e);
}

// The shadow volume is built and drawn (once, for a model that has shadow
// data); the scene's end tints and copies the whole screen, which the
// rasteriser is spared (it adds nothing the model's own draws have not
// exercised).
void Shadow(QVModel* m) {
    const QVVector3 down(0.0f, -1.0f, 0.0f);
    QVShadow_BeginScene();
    QVShadow_Render(m, QVVector3(0.0f, 100.0f, 0.0f), 50.0f, QVVector3(), &down, false);
    GXHostSetRaster(false);
    QVShadow_EndScene(false, false, nullptr, nullptr, 0);
    GXHostSetRaster(true);
}

// A few frames of the model's cloths, as the game steps and draws them.
void StepCloths(QVModel* m) {
    ModelCloth* mc = QVModel_GetCloth(m);
    if (!mc) return;
    const float steps[] = {1.0f / 60.0f, 1.0e6f, 0.0001f, 1.0f / 30.0f};
    for (int f = 0; f < 4; f++) {
        gUpdateTimeDelta = steps[f];
        gFrameCounter += f == 2 ? 2 : 1;  // one frame undrawn: snapped to pose
        for (int c = 0; c < mc->clothCount; c++) {
            QVCloth* cloth = QVModel_GetClothSubObject(m, c);
            if (cloth && cloth->pNodeList) cloth->SetForce(1, QVVector3(30.0f * f, 0.0f, 5.0f), -1);
        }
        if (f == 1) QVModel_SetPosition(m, QVVector3(0.0f, 5.0f, 0.0f));
        QVCloth::UpdateGlobalCollisionPrims();
        gClothManager.Update();
        mc->Draw();
    }
    Matrix t = Matrix::identity;
    t.SetTranslation(QVVector3(1.0f, 0.0f, -1.0f));
    for (int c = 0; c < mc->clothCount; c++) {
        QVCloth* cloth = QVModel_GetClothSubObject(m, c);
        if (!cloth || !cloth->pNodeList) continue;
        cloth->Teleport(t);
        cloth->Reset();
    }
    mc->Draw();
    gUpdateTimeDelta = 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 24)) return 0;
    size_t split = ReadBE32(data);
    if (split > size - 4) return 0;
    gMdl = {data + 4, split};
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data + 4 + split, size - 4 - split, 4);
    parts.resize(4);
    gMdg = {parts[0].data(), parts[0].size()};
    const std::vector<uint8_t>& min = parts[1];
    gTex = parts[2].empty() ? Part() : Part{parts[2].data(), parts[2].size()};
    gAnm = gAng = Part();
    if (parts[3].size() >= 4) {
        size_t anmSize = ReadBE32(parts[3].data());
        if (anmSize <= parts[3].size() - 4) {
            gAnm = {parts[3].data() + 4, anmSize};
            gAng = {parts[3].data() + 4 + anmSize, parts[3].size() - 4 - anmSize};
        }
    }
    static bool started = false;
    if (!started) {
        started = true;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        GPInit(nullptr);
        LCEnable();
        gQVDefaults.mdl.maxShadowEdges = 1024;
        QVShadow_InitModule();
        QVView_InitModule();
        Texture::InitModule();
    }
    Fuzz_DiscBegin();
    if (!min.empty()) {
        std::vector<RkvInputFile> files;
        for (const std::string& name : MaterialNames()) files.push_back(Fuzz_File(name + ".min", min.data(), min.size()));
        if (!files.empty()) Fuzz_DiscArchive("Data_WI.rkv", files);
    }
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(Serve);
    GXRaster_Reset();
    Animation_InitModule();
    QVMaterial_InitModule();
    QVModel_InitModule();
    OmniLight_InitModule();
    SoftBody_Init();
    gQVDefaults.effects.maxClothModels = 2;
    gClothManager.Init();
    QVView_Push();
    // A small picture: every drawing path runs, at a fraction of the pixels.
    const QVRect screen = {0, 0, 80, 60};
    QVView_SetViewport(&screen);
    for (int flags : {2, 0x200}) {
        const char* animName = gAnm.data && flags == 2 ? "fuzz" : nullptr;
        if (QVModel* m = QVModel_Create("fuzz", animName, flags, nullptr)) {
            DrawEverything(m, QVModel_GetAnimation(m));
            Explore(m);
            if (flags == 2 && QVModel_GetNmbrOfSubObjects(m, SOT_Shadow) > 0) Shadow(m);
            StepCloths(m);
            QVModel_Destroy(m);
        }
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    }
    QVView_Pop();
    gClothManager.Deinit();
    SoftBody_Deinit();
    QVMaterial_SetMaterial(nullptr);
    OmniLight_DeinitModule();
    QVModel_DeinitModule();
    QVMaterial_DeinitModule();
    Animation_DeinitModule();
    QVArchive_SetLoadInterceptHandler(old);
    GXHostClearLog();
    Fuzz_DiscEnd();
    return 0;
}
