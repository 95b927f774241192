// Region entities: the input is ini text, compiled as the data tools do. Its
// sections (the first 16) are types and instances at once: section i is
// placed as a trigger, plane trigger, progress checkpoint, respawn region,
// damage region, water volume, collision quad, piston or message relay, by
// i modulo 9, with the section's lines; the first section is also read as
// the players' actor type and two players of it are placed. For 600 frames
// both players move at random (now and then far away and back) while every
// entity, the checkpoint manager and the quad manager update and the water
// volumes are asked about both players. Everything is torn down on a heap of
// its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Regions/DamageRegion.h"
#include "game/Entities/Regions/DynamicCollisionQuadEntity.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/Entities/Regions/Trigger.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Props/MessageRelayProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 16 << 20;
const int kSections = 16;
const int kKinds = 9;
const int kFrames = 600;

// A type of the entity class over the section, and one entity of it placed.
template <class P, class D = GameEntityDescriptor>
QVProp* Place(QVIni* ini, QVIniLine* s, std::vector<QVPropDescriptor*>* types) {
    D* d = (D*)TZPropEx_CreateDescriptor<D, P>();
    d->pName = s->GetSectionName();
    d->Init();
    d->ParseGMSection(ini, s);
    d->LoadDone();
    types->push_back(d);
    return Fuzz_PlaceProp<P>(d, ini, s);
}

// The message relay is a plain prop, made as the game's creation table makes
// it: a plain descriptor and the prop in a block of its own.
QVProp* PlaceRelay(QVIni* ini, QVIniLine* s, std::vector<QVPropDescriptor*>* types) {
    QVPropDescriptor* d = DescriptorCreatorHelper<QVPropDescriptor>();
    d->pName = s->GetSectionName();
    d->Init();
    d->LoadDone();
    types->push_back(d);
    QVProp* p = PropCreatorHelper<MessageRelayProp>(d);
    if (p) Fuzz_LoadProp(p, d, ini, s);
    return p;
}

QVProp* PlaceKind(int kind, QVIni* ini, QVIniLine* s, std::vector<QVPropDescriptor*>* types) {
    switch (kind) {
    case 0: return Place<Trigger>(ini, s, types);
    case 1: return Place<PlaneTrigger>(ini, s, types);
    case 2: return Place<ProgressCheckPoint, ProgressCheckPointDescriptor>(ini, s, types);
    case 3: return Place<RespawnRegion>(ini, s, types);
    case 4: return Place<DamageRegion, DamageRegionDescriptor>(ini, s, types);
    case 5: return Place<WaterVolume, WaterVolumeDescriptor>(ini, s, types);
    case 6: return Place<DynamicCollisionQuadEntity>(ini, s, types);
    case 7: return Place<PistonProp, PistonPropDescriptor>(ini, s, types);
    default: return PlaceRelay(ini, s, types);
    }
}

void MoveTo(Actor* a, const QVVector3& p) {
    if (a->pCollisionData && a->pCollisionData->pColObj) a->pCollisionData->pColObj->pos = p;
    if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    FuzzGameWorld world(kArena);
    PlayerManager* players = new PlayerManager;
    ProgressCheckPointManager* checkpoints = new ProgressCheckPointManager;
    checkpoints->Init();
    RespawnRegionManager* respawns = new RespawnRegionManager;
    WaterVolumeManager* water = new WaterVolumeManager;
    DynamicCollisionQuadManager* quads = new DynamicCollisionQuadManager;
    const int oldFrame = gFrameCounter;
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    std::vector<QVPropDescriptor*> types;
    std::vector<QVProp*> entities;
    ActorDescriptor* playerType = nullptr;
    Actor* actors[2] = {nullptr, nullptr};
    if (Fuzz_LoadIniText(&ini, Fuzz_Text(data, size), "fuzz")) {
        int n = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && n < kSections; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            if (!playerType) {
                playerType = (ActorDescriptor*)TZPropEx_CreateDescriptor<ActorDescriptor, Actor>();
                playerType->pName = s->GetSectionName();
                playerType->Init();
                playerType->ParseGMSection(&ini, s);
                playerType->LoadDone();
                players->Init();
                for (int i = 0; i < 2; i++) {
                    actors[i] = Fuzz_PlaceProp<Actor>(playerType, &ini, s);
                    if (PlayerInfo* p = players->GetPlayerBySlot(i)) p->SetEntity(actors[i]);
                }
                players->totalPlayers = 2;
            }
            if (QVProp* e = PlaceKind(n % kKinds, &ini, s, &types)) entities.push_back(e);
            n++;
        }
        srand(1);
        for (int frame = 0; frame < kFrames; frame++) {
            gFrameCounter++;
            for (Actor* a : actors) {
                if (!a) continue;
                QVVector3 at((float)(rand() % 2001 - 1000), (float)(rand() % 401 - 200), (float)(rand() % 2001 - 1000));
                if (frame % 200 >= 150) at = at + QVVector3(6000.0f, 0.0f, 0.0f);
                MoveTo(a, at);
                float height;
                WaterVolume* v;
                water->IsWithin(a->GetPos(), &height, &v);
            }
            quads->Update(QVVector3((float)(rand() % 2001 - 1000), 300.0f, (float)(rand() % 2001 - 1000)));
            for (QVProp* e : entities) e->Update();
            checkpoints->Update();
        }
    }
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) (*it)->Deinit();
    for (Actor* a : actors)
        if (a) a->Deinit();
    for (auto it = types.rbegin(); it != types.rend(); ++it) (*it)->Deinit();
    if (playerType) playerType->Deinit();
    players->Deinit();
    ini.Deinit();
    gFrameCounter = oldFrame;
    delete quads;
    delete water;
    delete respawns;
    checkpoints->Deinit();
    delete checkpoints;
    delete players;
    return 0;
}
