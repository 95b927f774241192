// Ranged weapons built from any item types: the input is item types in text
// (sections whose "alias" chains reach an item class, as in the global model
// ini), compiled as the data tools do. Every section (the first four) whose
// class is a projectile weapon is made through the scene manager, with the
// projectiles it makes, held by a gunner on a floor in a physics world beside
// a target; for 600 frames it charges, fires (along directions drawn from a
// seed the input gives, at the target now and then) and updates, and its
// projectiles fly. No position of a projectile or of a bolt it carries may
// become NaN or infinite. Everything is torn down after each input.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/TestCollisionWorld.h"
#include "../../tests/support/TestScene.h"
#include "FuzzSupport.h"
#include "game/Entities/AttachedItems/Laser.h"
#include "game/Entities/AttachedItems/PlasmaBlast.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 32 << 20;
const int kChunkMem = 4 << 20;
const int kFrames = 600;
const int kMaxWeapons = 4;

bool Finite(const QVVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The bolts a laser or plasma blast carries, when the projectile is one.
const StructList<Bullet>* Bolts(QVProp* p) {
    if (Laser* l = dynamic_cast<Laser*>(p)) return &l->bullets;
    if (PlasmaBlast* b = dynamic_cast<PlasmaBlast*>(p)) return &b->bullets;
    return nullptr;
}

// Aborts on a projectile (or a bolt of one) whose position is not a number.
void CheckFinite(TestLevelChunk* slot, int frame) {
    for (QVProp* p = slot->pProps; p; p = p->pNext) {
        const bool placed = !p->pLocalToWorld || Finite(p->pLocalToWorld->Translation3());
        bool bolts = true;
        if (const StructList<Bullet>* list = Bolts(p))
            for (const Bullet* b = list->Begin(); b && b < list->end(); b++)
                bolts = bolts && Finite(b->mLocalToWorld.Translation3()) && Finite(b->vDir);
        if (!placed || !bolts) {
            fprintf(stderr, "ranged: a position of %s is not a number at frame %d\n",
                    p->pDescriptor && p->pDescriptor->pName ? p->pDescriptor->pName : "a prop", frame);
            abort();
        }
    }
}

struct Draw {
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return (float)(Next() & 0xffff) / 32768.0f - 1.0f; }
};

void Shoot(QVIni* models, uint32_t seed) {
    TestSceneManager mgr;
    QVSceneManager* saved = nullptr;
    TestLevelChunk* slot = Fuzz_BeginScene(&mgr, models, kChunkMem, 1, &saved);

    std::vector<ProjectileWeapon*> weapons;
    for (QVIniLine* l = models->GetFirstLine(); l && (int)weapons.size() < kMaxWeapons; l = models->GetNextLine(l)) {
        const char* name = l->GetSectionName();
        if (!name || !strncmp(name, "Fuzz", 4)) continue;
        QVProp* p = mgr.CreateProp(name, nullptr, nullptr);
        if (ProjectileWeapon* w = dynamic_cast<ProjectileWeapon*>(p)) weapons.push_back(w);
    }
    GameEntity* gunner = dynamic_cast<GameEntity*>(mgr.CreateProp("FuzzGunner", nullptr, nullptr));
    GameEntity* target = dynamic_cast<GameEntity*>(mgr.CreateProp("FuzzTarget", nullptr, nullptr));
    if (gunner && target && !weapons.empty()) {
        slot->ResolveAllProps();
        slot->ResetAllProps();
        Matrix at = Matrix::identity;
        at.SetTranslation(QVVector3(0.0f, 0.0f, 0.0f));
        gunner->TeleportTransform(at);
        at.SetTranslation(QVVector3(0.0f, 0.0f, -800.0f));
        target->TeleportTransform(at);
        at.SetTranslation(QVVector3(0.0f, 100.0f, -30.0f));
        for (ProjectileWeapon* w : weapons) {
            w->Setup(gunner);
            w->TeleportTransform(at);
            w->Enable();
        }
        Draw draw{seed | 1u};
        for (int f = 0; f < kFrames; f++) {
            for (ProjectileWeapon* w : weapons) {
                const uint32_t d = draw.Next();
                if (d & 1) w->Charge();
                if (d & 2) {
                    const QVVector3 dir = Normalise(QVVector3(draw.Unit(), draw.Unit() * 0.25f, -1.0f));
                    w->Fire(dir, (d & 4) ? target : nullptr, nullptr, (d & 8) != 0);
                }
                if ((d & 0x30) == 0x30 && w->IsEmpty()) w->Reload(false);
            }
            slot->UpdateProps();
            CheckFinite(slot, f);
        }
    }
    Fuzz_EndScene(&mgr, slot, saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 19)) return 0;  // the whole global model ini fits
    Fuzz_StartGameModules();
    const uint32_t seed = Fuzz_Seed(data, size);

    Fuzz_Arena arena(kArena);
    QVHeap::SetTempMemOverrideStatus(false);
    QVResource::sWorkingChunkID = -1;
    QVResource::sWorkingChunkIndex = -1;
    const float savedDelta = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 60.0f;
    GameLightManager::InitModule();
    CollisionManager collisions;
    collisions.Init();
    TestCollisionWorld world;
    world.AddFloor(0.0f, -3000.0f, -3000.0f, 3000.0f, 3000.0f);
    world.Start();

    QVIni models;
    memset(&models, 0, sizeof models);
    const std::string text = Fuzz_Text(data, size) +
                             "\n[FuzzGunner]\nalias = CLS_GameEntity\n[FuzzTarget]\nalias = CLS_GameEntity\n";
    if (Fuzz_LoadIniText(&models, text, "ranged")) Shoot(&models, seed);
    models.Deinit();

    world.Stop();
    collisions.Deinit();
    GameLightManager::DeinitModule();
    gUpdateTimeDelta = savedDelta;
    return 0;
}
