// Cover fights: the input is ini text, compiled as the data tools do. Each of
// its sections (the first 8) is read as a cover region's type and placed as
// one region with the section's lines (its volume and its cover point
// records); the first section is also read as a fighter's actor type (its
// "AIGuardRandomMovement" and "pVardanCombat" records among the rest). Three
// fighters of that type and a target of it are placed; for 600 frames the
// target runs round a circle (and now and then far away and back) and each
// fighter steps where its brain steers it, while the
// first fighter attacks it, the second (given a blaster when its type carries
// nothing) guards from cover and the third fights
// it as a sword fighter (the action made by name from the brain's action
// table). An action that ends is started again. Everything is torn down on a
// heap of its own.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 16 << 20;
const int kRegions = 8;
const int kFrames = 600;
const float kCircle = 600.0f;
const float kWalk = 300.0f;  // units a second at a full stick

enum Role { Attacker, CoverGuard, SwordFighter, kRoles };

// A blaster for the cover guard (cover serves those that can shoot), held in
// slot 1 of slots of the harness's own, put in place of the actor's while
// its type gives it no item.
struct Holster {
    struct Gun : ProjectileWeapon {
        Gun() { pReflect = nullptr; }
    };
    ProjectileWeaponTemplateReflect type;
    ProjectileWeaponDescriptor desc;
    Gun gun;
    AttachmentManager slots;
    Actor* holder = nullptr;
    AttachmentManager* own = nullptr;
    void Arm(Actor* a) {
        for (int i = 0; a->pAttachments && i < AttachmentManager::kSlots; i++)
            if (a->pAttachments->m_slot[i].pItem) return;
        type.attachedType = AIT_ProjectileWeapon;
        desc.pReflect = &type;
        gun.pDescriptor = &desc;
        slots.AddItem(ItemLocation_Slot1, &gun, ItemType_Blaster, ItemLocation_None);
        own = a->pAttachments;
        a->pAttachments = &slots;
        a->activeItem = ItemLocation_Slot1;
        holder = a;
    }
    // Gives the holder its own slots back before it is torn down.
    void Disarm() {
        if (holder) {
            holder->pAttachments = own;
            holder->activeItem = ItemLocation_None;
        }
        holder = nullptr;
    }
};

void MoveTo(Actor* a, const QVVector3& p) {
    if (a->pCollisionData && a->pCollisionData->pColObj) a->pCollisionData->pColObj->pos = p;
    if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(p);
}

// Starts the role's action on the brain (the sword fighter's made by name
// when the type names none).
void Start(AIBrain* ai, Role role, GameEntity* target) {
    ai->SetTarget(target);
    ai->Alert(true);
    switch (role) {
        case Attacker: ai->Attack(target, 10.0f, false); break;
        case CoverGuard: ai->Guard(nullptr, 0.0f, 400.0f, 500.0f, 0.0f, true); break;
        case SwordFighter:
            if (!ai->pAction_Extra) ai->pAction_Extra = ai->CreateAction("AIAction_VardanCombat", ai->m_pMove);
            ai->VardanAttack(target, 10.0f, false);
            break;
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    FuzzGameWorld world(kArena);
    CoverPointManager* points = new CoverPointManager;
    points->Init();
    CoverRegionManager* regionManager = new CoverRegionManager;
    regionManager->Init();
    AIBrain::CreateActionTable();
    const int oldFrame = gFrameCounter;

    QVIni ini;
    memset(&ini, 0, sizeof ini);
    std::vector<GameEntityDescriptor*> regionTypes;
    std::vector<CoverRegion*> regions;
    ActorDescriptor* fighterType = nullptr;
    std::vector<Actor*> fighters;
    Actor* target = nullptr;
    Holster holster;
    if (Fuzz_LoadIniText(&ini, Fuzz_Text(data, size), "fuzz")) {
        for (QVIniLine* s = ini.GetFirstLine(); s && (int)regionTypes.size() < kRegions; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<GameEntityDescriptor, CoverRegion>();
            d->pName = s->GetSectionName();
            d->Init();
            d->ParseGMSection(&ini, s);
            d->LoadDone();
            regionTypes.push_back(d);
            if (CoverRegion* r = Fuzz_PlaceProp<CoverRegion>(d, &ini, s)) regions.push_back(r);
            if (fighterType) continue;
            fighterType = (ActorDescriptor*)TZPropEx_CreateDescriptor<ActorDescriptor, Actor>();
            fighterType->pName = s->GetSectionName();
            fighterType->Init();
            fighterType->ParseGMSection(&ini, s);
            fighterType->LoadDone();
            for (int i = 0; i < kRoles; i++)
                if (Actor* a = Fuzz_PlaceProp<Actor>(fighterType, &ini, s)) fighters.push_back(a);
            target = Fuzz_PlaceProp<Actor>(fighterType, &ini, s);
        }
        const QVVector3 posts[kRoles] = {QVVector3(0, 0, 900), QVVector3(900, 0, 0), QVVector3(-900, 0, 0)};
        if (target && (int)fighters.size() == kRoles) {
            holster.Arm(fighters[CoverGuard]);
            for (int i = 0; i < kRoles; i++) {
                MoveTo(fighters[i], posts[i]);
                if (fighters[i]->pAIBrain) Start(fighters[i]->pAIBrain, (Role)i, target);
            }
            for (int frame = 0; frame < kFrames; frame++) {
                gFrameCounter++;
                const float t = (float)frame * gUpdateTimeDelta;
                QVVector3 at(kCircle * std::cos(t), 0.0f, kCircle * std::sin(t));
                if (frame % 200 >= 150) at = at + QVVector3(6000.0f, 0.0f, 0.0f);  // out of every region for a while
                MoveTo(target, at);
                for (int i = 0; i < kRoles; i++) {
                    AIBrain* ai = fighters[i]->pAIBrain;
                    if (!ai) continue;
                    AIAction* action = ai->pCurrentAction;
                    if (!action || action->m_status != AIAction::Active) {
                        Start(ai, (Role)i, target);
                        continue;
                    }
                    const AIAction::Status s = action->Process();
                    if (s == AIAction::Finished || s == AIAction::Failed) {
                        action->Deactivate();
                        ai->pCurrentAction = nullptr;
                    }
                    // The fighter steps where its brain steers it.
                    QVVector3 step = ai->vDesiredMoveDirection * (ai->fMoveMagnitude * kWalk * gUpdateTimeDelta);
                    step.y = 0.0f;
                    MoveTo(fighters[i], fighters[i]->GetPos() + step);
                }
            }
        }
    }
    holster.Disarm();
    if (target) target->Deinit();
    for (auto it = fighters.rbegin(); it != fighters.rend(); ++it) (*it)->Deinit();
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) (*it)->Deinit();
    if (fighterType) fighterType->Deinit();
    for (auto it = regionTypes.rbegin(); it != regionTypes.rend(); ++it) (*it)->Deinit();
    ini.Deinit();

    gFrameCounter = oldFrame;
    AIBrain::DestroyActionTable();
    regionManager->Deinit();
    delete regionManager;
    points->Deinit();
    delete points;
    return 0;
}
