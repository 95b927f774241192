#pragma once
// The particle components: an entity's own particle entity (smoke, sparks,
// debris), made from a named type when the entity loads, updated and drawn
// with the entity, its emitters switched by messages and burst on request;
// the reference form keeps the effect at a point of the entity's model (or
// at a position given by hand).
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_ParticleSystem.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class CQVParticleSystem;
class CQVParticleDrawInstance;
struct MsgInt;

class Property_ParticleSystem : public Property {
public:
    bool bOn = false;  // emitters on, or particles still alive after the last update
    CQVParticleSystem* pParticleSystem = nullptr;  // the chunk owns it
    CQVParticleDrawInstance* pParticleDrawInstance = nullptr;  // owned, made at Resolve
    // The instanced form's emitter records: never used, since Init always
    // makes the component its own system.
    void* m_pData = nullptr;
    int m_emitterCount = 0;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    void StartUpdate() override {}
    void StopUpdate() override;
    void Enable() override;
    void Disable() override;
    // Places the system by the matrix, runs it and notes whether any
    // particle is alive.
    virtual void Update(const Matrix& placement);
    // Bursts every emitter of each update instance (only the one whose system
    // is named, when a name is given) with count × its rate particles, at pos
    // when one is given; whether any emitter burst.
    virtual bool Burst(int count, const char* updateInstanceName, QVVector3* pos);
    // Whether the system stands at a reference point of its entity's model.
    virtual bool IsRefType() const { return false; }

    void On();
    void Off();
    // Sets (on) or clears the emitting flag of every update instance; id -1
    // means any, another id only the record's "iEmitterID". Returns 0.
    int EnableEmitters(bool on, int id);
    void SetColor(const QVVector4& colour);
    void MessageHandler_Burst(MsgInt* msg);
    PropertyReflect_ParticleSystem* Record() const { return static_cast<PropertyReflect_ParticleSystem*>(pReflect); }
};

// A particle component placed at a reference point of its entity's model.
class Property_ParticleSystemRef : public Property_ParticleSystem {
public:
    QVVector3 vManualPos;         // not zero: the effect stands here instead
    int iRefPointIndex = -1;      // -1: the entity itself
    QVVector3 vGroupMatrixScale;  // scales the placement's axes

    bool CreateReflect() override;
    using Property_ParticleSystem::Update;
    void Init() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override { Property_ParticleSystem::Message(msg); }
    bool Burst(int count, const char* updateInstanceName, QVVector3* pos) override;
    bool IsRefType() const override { return true; }
    virtual void SetPos(QVVector3* pos);
    // Finds the reference point on the entity's model (again, after the model changed).
    void ResolveRefPoint();
    // Scales the placement by s on each axis.
    void SetGroupScale(const QVVector3& s) { vGroupMatrixScale = s; }
    PropertyReflect_ParticleSystemRef* RefRecord() const {
        return static_cast<PropertyReflect_ParticleSystemRef*>(pReflect);
    }

private:
    Matrix Placement() const;
};
