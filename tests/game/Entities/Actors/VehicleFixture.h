#pragma once
// A hover vehicle for tests and benchmarks: on its own record, driven by a
// scripted brain, at the origin facing -z, in its hover idle state; with a
// collision table and a type's collision record its body moves through the
// collision world, without them it stays where it is put.
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Kinds/Vehicle.h"
#include "game/Entities/Actors/Abilities/VehicleAbility.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestBrain.h"
#include "support/game/TestActor.h"

struct TestVehicle : public Vehicle {
    VehicleTemplateReflect tmpl;
    ActorDescriptor desc;
    TestBrain brain;
    Matrix m = Matrix::identity;
    StateMachine sm;
    MovementObject body;
    VehicleAbility* ability = nullptr;

    // With a collision table and a type's collision record the body moves
    // through the collision world; without, it stays where it is put.
    explicit TestVehicle(CollisionManager* manager = nullptr, ColObjDescriptor* type = nullptr) {
        tmpl.Init();
        tmpl.LoadDone();
        tmpl.defaultAbilities = AA_Vehicle;
        TestActor_StandAlone(this, &m, &desc, &brain);
        pMovementObject = &body;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
        ability = new VehicleAbility(this);
        pVehicleAbility = ability;
        gUpdateTimeDelta = 1.0f / 60.0f;
        sm.SetState(ACTORSTATE_HoverIdle, true);
        if (manager && type) {
            pCollisionData = manager->Add();
            pCollisionData->Init(QVVector3(), QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, this, type,
                                 nullptr, QVProp::loadInfo, nullptr, CS_None, COT_Vardan, false, false, true,
                                 nullptr, false);
            body.Init(this, type->radius, type->capsuleLength);
            body.flags = 0;
        }
    }
    ~TestVehicle() override {
        if (pCollisionData) pCollisionData->Deinit();
        pVehicleAbility = nullptr;
        delete ability;
        pDescriptor = nullptr;
        gUpdateTimeDelta = 0.0f;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Message(QVMessage* msg) override { Vehicle::Message(msg); }
    void Steer(const QVVector3& dir, float magnitude) {
        brain.move = dir;
        brain.magnitude = magnitude;
    }
    // One frame of the state, the turn and the move, then the matrix.
    void Frame() {
        sm.Update();
        Rotate_PostASMUpdate();
        Move_PostASMUpdate();
        m.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
        m.SetTranslation(body.GetPosition());
    }
};

