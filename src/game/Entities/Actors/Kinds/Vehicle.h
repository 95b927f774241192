#pragma once
// A hover vehicle: an actor that floats over the ground and is steered by its
// brain (a player's while one drives it, an AI's otherwise). It keeps its
// engine sounds, answers force-target queries, and after each state step
// turns and moves by its own rules (rotate types 5 and 6, move types 10 and
// 11); its hover physics live in its VehicleAbility.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"

struct MsgFindForceTarget;

// The vehicle type's record: its own keys before the actor template's.
#define VEHICLETEMPLATEREFLECT_FIELDS(X)                     \
    X(FLOAT, fForceControlRange, 1000.0f, _, _)              \
    X(FLOAT, minHoverHeight, 100.0f, _, _)                   \
    X(FLOAT, hoverHeight, 200.0f, _, _)                      \
    X(FLOAT, maxHoverHeight, 350.0f, _, _)                   \
    X(FLOAT, hoverAccelRate, 100.0f, _, _)                   \
    X(FLOAT, hoverDecclRate, 0.4f, _, _)                     \
    X(FLOAT, hoverRebound, 10.0f, _, _)                      \
    X(FLOAT, accelAmount, 1000.0f, _, _)                     \
    X(FLOAT, airCoeff, 1.21905f, _, _)                       \
    X(FLOAT, decelerationAmount, 0.3f, _, _)                 \
    X(FLOAT, minBrakeSpeed, 0.0f, _, _)                      \
    X(FLOAT, brakeStrength, 0.6f, _, _)                      \
    X(STR, pEngineSound, _, _, _)                            \
    X(STR, pEngineIdleSound, _, _, _)                        \
    X(STR, pEngineRevSound, _, _, _)                         \
    X(STR, pEngineSlowDownSound, _, _, _)                    \
    X(STR, pEngineTurnSound, _, _, _)                        \
    X(FLOAT, fPitchVariance, 0.05f, _, _)                    \
    X(BYTE, bStaticCollisionTestOnly, 0, _, _)               \
    X(FLOAT, fForcedScrollForwardSpeed, 10.0f, _, _)         \
    X(FLOAT, fForcedScrollSideSpeedModifier, 1.0f, _, _)
REFLECT_RECORD_CLASS_BASE(VehicleTemplateReflect, VEHICLETEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

// A placed vehicle's record: the placed actor's, with nothing of its own.
class VehicleReflect : public ActorReflect {};

// The vehicle tuning of the actor's type, or the record's defaults when the
// type is no vehicle type.
const VehicleTemplateReflect& VehicleTuning(const Actor* a);

class Vehicle : public Actor {
public:
    bool m_turnSoundTested = false;  // the turn sound played for the current hard turn
    bool m_scrollTurnedAbout = false;  // the wanted way is held to the scroll's cone (reported once a time)

    ~Vehicle() override {}
    void LoadDone() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    bool CreateReflect() override;
    QVVector3 GetVelocity() const override;
    void Move_PostASMUpdate() override;
    void Rotate_PostASMUpdate() override;
    GameEntity* Spawn(const Matrix& spawnLocation, bool bSnapToGround, bool bDisableCollisionTest,
                      bool a_addObstruction) override;

    // The descriptor's vehicle record; null without a descriptor.
    const VehicleTemplateReflect* GetVehicleTemplateReflect() const;
    // The vertical displacement of this frame that keeps the hover height
    // over the ground below (or lets the vehicle fall when there is none).
    QVVector3 UpdateHoverMove();

    void MessageHandler_StartEngineSound();
    void MessageHandler_StopEngineSound();
    void MessageHandler_ChangeDirection();
    void MessageHandler_FindForceTarget(MsgFindForceTarget* msg);

private:
    // The body's pitch, yaw and roll from a forward direction, banked.
    void SetBodyOrientation(const QVVector3& forward);
    // The bank and lean step toward a side (s > 0 leans and banks negative).
    void LeanToward(float s);
    // The bank relaxes toward 0 and the lean fades.
    void LeanRelax();
};

class VehicleDescriptor : public ActorDescriptor {
public:
    bool CreateReflect() override;
};
