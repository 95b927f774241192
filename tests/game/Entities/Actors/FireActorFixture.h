#pragma once
// A gunman on the floor facing -z: the attack set "Start", "FireIdle", "Fire",
// "End", the crouch and secondary anims, a counting gun in slot 1, an AI
// brain whose fire press is the test's and a reticle.
#include "game/AI/AIData.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/UI/Hud/Reticle.h"
#include "support/game/StateTestActor.h"

namespace fire {

// A gun that counts its shots and reloads; its volley pause and magazine are the test's.
struct TestGun : public ProjectileWeapon {
    int shots = 0, reloads = 0, rounds = 10;
    bool ready = true, paused = false, reloading = false;
    QVVector3 lastDir;
    TestGun() { pReflect = nullptr; }  // no placed record: made in code
    bool Fire(const QVVector3& dir, GameEntity*, GameEntity*, bool) override {
        shots++;
        rounds--;
        lastDir = dir;
        return true;
    }
    void Reload(bool) override { reloads++; }
    bool IsReady() override { return ready; }
    bool IsEmpty() override { return rounds <= 0; }
    int GetNumRounds() override { return rounds; }
    bool IsVolleyPaused() const override { return paused; }
    bool IsReloading() const override { return reloading; }
    bool IsFiring() const override { return false; }
    float charge = 0.0f;  // a charge laser's charge
    bool HasAnyCharge() override { return charge > 0.0f; }
};

// An AI brain whose fire press is the test's.
struct FireAI : public AIBrain {
    bool fire = false;
    bool PeekPressed(GameInputAction a) override { return a == GIA_FirePrimary && fire; }
};

struct FireActor : public StateTestActor {
    AttackAnims attackSet{};
    SecondaryWeaponAnims secondarySet{};
    AttackAnimNames attackNames;
    SecondaryAnimNames secondaryNames;
    TestGun gun;
    AttachmentManager slots;
    FireAI ai;
    AIBrainData brainData;
    Reticle reticle;

    explicit FireActor(ItemType gunType = ItemType_Blaster)
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1},
                                    {"CrouchStart", 10},
                                    {"CrouchLoop", 20},
                                    {"CrouchFire", 10},
                                    {"CrouchEnd", 10},
                                    {"AttackIdle", 40, {}, 1},
                                    {"Start", 10},
                                    {"FireIdle", 10},
                                    {"Fire", 10},
                                    {"End", 10},
                                    {"SStart", 10},
                                    {"SAim", 20, {}, 1},
                                    {"SFire", 10},
                                    {"SEnd", 10}}) {
        ActorAnims& an = desc.anims;
        an.pIdle = anims.Find("Idle");
        an.pCrouchStart = anims.Find("CrouchStart");
        an.pCrouchLoop = anims.Find("CrouchLoop");
        an.pCrouchFire = anims.Find("CrouchFire");
        an.pCrouchEnd = anims.Find("CrouchEnd");
        an.pAttackIdle = anims.Find("AttackIdle");
        attackSet = {anims.Find("Start"), anims.Find("FireIdle"), anims.Find("Fire"), anims.Find("End")};
        desc.pAttackAnims = &attackSet;
        tmpl.pAttack = &attackNames;
        tmpl.attackCount = 1;
        secondarySet = {anims.Find("SStart"), anims.Find("SAim"), anims.Find("SFire"), anims.Find("SEnd")};
        desc.m_pSWeaponAnims = &secondarySet;
        tmpl.pSecondary = &secondaryNames;
        tmpl.secondaryWeaponCount = 1;
        slots.AddItem(ItemLocation_Slot1, &gun, gunType, ItemLocation_None);
        pAttachments = &slots;
        activeItem = ItemLocation_Slot1;
        activeItemAnimSet = 0;
        ai.pData = &brainData;
        brainData.flags = 0;
        pAIBrain = &ai;
        m_reticle = &reticle;
    }
    ~FireActor() override {
        desc.pAttackAnims = nullptr;
        desc.m_pSWeaponAnims = nullptr;
        tmpl.pAttack = nullptr;
        tmpl.pSecondary = nullptr;
        tmpl.attackCount = tmpl.secondaryWeaponCount = 0;
        pAttachments = nullptr;
        pAIBrain = nullptr;
        m_reticle = nullptr;
    }
    const char* PlayingName() { return Playing() ? Playing()->pName : "none"; }
    // The frame's turn shows in the matrix (a model's world matrix does this in the game).
    void TurnedFrame() {
        sm.Update();
        m.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
    }
    bool Firing() { return TestStateFlags(ASF_FiringPrimary); }
    // One frame: the state, then the weapon pass with the frame's fire request.
    void Frame() {
        sm.Update();
        UpdateWeapons();
    }
};

}  // namespace fire
