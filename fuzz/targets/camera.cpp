// Camera data: the input is a compiled ini. It is packed as
// "CameraEffects.ini.bni" into the disc's data archive and read by the player
// camera as the game reads it; every shake of the table is then played for a
// few frames. The same ini's sections (the first 8) are each read as the
// instance lines of all four camera override kinds, which are loaded,
// resolved, enabled and disabled, asked for their transitions, chosen by
// region around a player target moved through a few places, played as a
// fly-through, and torn down, all on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "game/Camera/CameraEffects.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraPlayer.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVView.h"

namespace {

const int kArena = 16 << 20;

// A player the camera follows, standing where the target is put.
class Target : public GameEntity {
public:
    QVVector3 pos;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_GetCameraTargetInfo) {
            MsgGetCameraTargetInfo* m = static_cast<MsgGetCameraTargetInfo*>(msg);
            m->m_vPos = pos;
            m->m_bIsPlayerBrain = true;
            return;
        }
        GameEntity::Message(msg);
    }
};

template <class D, class P>
CameraOverride* LoadOverride(QVIni* ini, QVIniLine* section, std::vector<GameEntityDescriptor*>* descs) {
    GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<D, P>();
    d->pName = section->GetSectionName();
    d->Init();
    d->ParseGMSection(ini, section);
    d->LoadDone();
    descs->push_back(d);
    CameraOverride* ov = (CameraOverride*)TZPropEx_CreateProp<P>(d);
    if (!ov) return nullptr;
    ov->pDescriptor = d;
    ov->Init();
    int budget = 4096;
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName() && budget-- > 0; l = ini->GetNextLine(l))
        ov->LoadLine(l);
    ov->LoadDone();
    return ov;
}

void PlayShakes(CameraPlayer* cam) {
    CameraEffects* fx = cam->m_pEffect;
    if (!fx || !fx->m_pReflect) return;
    gUpdateTimeDelta = 0.1f;
    const int n = fx->m_pReflect->iDataCount < 16 ? fx->m_pReflect->iDataCount : 16;
    Matrix m = Matrix::identity;
    for (int i = 0; i < n; i++) {
        fx->Shake(fx->m_pReflect->pData[i].pName, i & 1 ? 0.0f : 0.35f);
        for (int f = 0; f < 6; f++) m = fx->m_shake.Update(Matrix::identity, false);
    }
    fx->m_roll.m_fTargetRoll = 1.0f;
    fx->m_roll.m_fRate = 2.0f;
    m = fx->m_roll.Update(m, 0.5f, false);
    (void)m;
}

void DriveOverrides(CameraManager* manager, QVIni* ini) {
    std::vector<GameEntityDescriptor*> descs;
    std::vector<CameraOverride*> overrides;
    int sections = 0;
    for (QVIniLine* s = ini->GetFirstLine(); s && sections < 8; s = ini->GetNextLine(s)) {
        if (!s->GetSectionName()) continue;
        sections++;
        overrides.push_back(LoadOverride<CameraOverrideBoxVolumeDescriptor, CameraOverrideBoxVolume>(ini, s, &descs));
        overrides.push_back(
            LoadOverride<CameraOverrideSphereVolumeDescriptor, CameraOverrideSphereVolume>(ini, s, &descs));
        overrides.push_back(LoadOverride<CameraOverrideRailDescriptor, CameraOverrideRail>(ini, s, &descs));
        overrides.push_back(LoadOverride<CameraOverrideFeatureDescriptor, CameraOverrideFeature>(ini, s, &descs));
    }
    unsigned int id = 1000;
    for (CameraOverride* ov : overrides)
        if (ov) {
            ov->uniqueID = id++;
            ov->Resolve();
        }
    for (CameraOverride* ov : overrides) {
        if (!ov) continue;
        QVMessage off = {MSG_Disable, nullptr}, on = {MSG_Enable, nullptr};
        ov->Message(&off);
        ov->Message(&on);
        for (CameraOverride* to : overrides) ov->GetCameraTransitionData(to);
    }

    CameraPlayer* cam = static_cast<CameraPlayer*>(manager->GetCamera(CID_Player));
    Target target;
    target.uniqueID = 999;
    if (cam) {
        cam->TargetAdd(&target);
        gUpdateTimeDelta = 1.0f / 30.0f;
        const QVVector3 places[] = {QVVector3(0, 0, 0), QVVector3(0, 0, 500), QVVector3(-800, 100, 0),
                                    QVVector3(300, -50, -300)};
        for (const QVVector3& p : places) {
            target.pos = p;
            for (int f = 0; f < 4; f++) manager->Update(false);
            manager->FindCameraOverrideAtPos(cam, nullptr, p);
        }
        // Each fly-through played from its start to beyond its end.
        for (CameraOverride* ov : overrides) {
            if (!ov || ov->GetState() != CST_Feature) continue;
            cam->SetAndSuspendLastCameraStateEntity(ov, nullptr);
            gUpdateTimeDelta = 0.75f;
            for (int f = 0; f < 10; f++) manager->Update(false);
        }
        cam->TargetRemoveAll();
    }
    for (auto it = overrides.rbegin(); it != overrides.rend(); ++it)
        if (*it) (*it)->Deinit();
    for (auto it = descs.rbegin(); it != descs.rend(); ++it) (*it)->Deinit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    Fuzz_Arena arena(kArena, 32);
    Fuzz_DiscBegin();
    Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("CameraEffects.ini.bni", data, size)});
    QVView_InitModule();
    {
        PlayerManager players;  // the single instance a fly-through locks the controls through
        players.Init();
        CameraManager manager;
        manager.Init();  // the player camera reads "CameraEffects.ini"
        if (CameraPlayer* cam = static_cast<CameraPlayer*>(manager.GetCamera(CID_Player))) PlayShakes(cam);

        QVIni ini;
        if (Fuzz_InitIni(&ini, data, size)) DriveOverrides(&manager, &ini);
        ini.Deinit();
        manager.Deinit();
    }
    gUpdateTimeDelta = 0.0f;
    Fuzz_DiscEnd();
    return 0;
}
