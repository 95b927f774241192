#pragma once
// The particle components a prop type declares to get particle effects
// without code: "TZParticleSystem" makes one particle-system prop per prop;
// "TZParticleEmitter" and its line, box and sphere kinds keep one emitter per
// prop, feed a system component of the same prop, place themselves at an
// origin component every frame and take script commands.
#include "gameplay/TZCommonProperties.h"
#include "gameplay/TZParticleEmitter.h"
#include "gameplay/TZProperty.h"

class TZParticleSystem;
class TZPathProperty;

// Registers the particle component classes in the registry.
void TZParticleEffects_RegisterAll(TZPropertyClassRegistry* registry);

class TZParticleSystemProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union {
        const char* pModelPropertyName;
        TZModelProperty* pModelProperty;
    };
    union {
        const char* pOriginPropertyName;
        TZMatrixProperty* pOriginProperty;
    };
    bool bLocalParticles = false;

    TZParticleSystemProperty();
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override;
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZParticleSystem*); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZParticleSystem*); }
    void InitInstance() override;
    void ResolveInstance() override;
    void Update() override;
    void Command(int command) override;
    // The current prop's system (null when none was made).
    TZParticleSystem* GetSystem() const { return InstanceData() ? *Data<TZParticleSystem*>() : nullptr; }

private:
    bool bResolved = false;
};

class TZParticleEmitterProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    QVIniLine* pEmitterLine = nullptr;
    const char* particleTypeName = nullptr;
    TZParticleSystemProperty* pParticleSystemProperty = nullptr;
    const char* pOriginPropertyName = "localToWorld";
    TZMatrixProperty* pOriginProperty = nullptr;
    bool bTintToParent = false;
    int maxTextureIndex = 1;  // as the record gives it; below 1 the record is refused

    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override { return what == 1 ? 1 : 0; }
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZParticleEmitter); }
    unsigned int GetInstanceDataAlignment() const override { return 16; }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void LoadDoneInstance() override;
    void ResolveInstance() override;
    void Update() override;
    void Command(int command) override;
    virtual void SetColor(QVVector4 c);
    virtual QVVector4 GetColor();
    // The current prop's emitter.
    TZParticleEmitter* GetEmitter() const { return Data<TZParticleEmitter>(); }

protected:
    // The emitter's lines, from the first sub-line on, read again.
    void ReadEmitterLines();
    // Burst: placed at the origin, then Burst().
    virtual void PlaceForBurst(const Matrix& m);
    Matrix OriginMatrix() const;
    bool bResolved = false;
};

class TZParticleLineEmitterProperty : public TZParticleEmitterProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union {
        const char* pLinePropertyName;
        TZPathProperty* pPathProperty;
    };
    TZParticleLineEmitterProperty() : pLinePropertyName(nullptr) {}
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZParticleLineEmitter); }
    void InitInstance() override;
    void ResolveInstance() override;
    void Update() override;

protected:
    void PlaceForBurst(const Matrix& m) override;
};

class TZParticleBoxEmitterProperty : public TZParticleEmitterProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    QVVector3 boxv1{-50.0f, -50.0f, -50.0f}, boxv2{100.0f, 100.0f, 100.0f};
    bool LoadLine(QVIniLine* line) override;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZParticleBoxEmitter); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void ResolveInstance() override;
    void Update() override;

protected:
    void PlaceForBurst(const Matrix& m) override;
};

class TZParticleSphereEmitterProperty : public TZParticleEmitterProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    QVVector3 vMinRadius{0.0f, 0.0f, 0.0f}, vMaxRadius{100.0f, 100.0f, 100.0f};
    bool bVelToCentre = false;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZParticleSphereEmitter); }
    void InitInstance() override;
    void Update() override;

protected:
    void PlaceForBurst(const Matrix& m) override;
};
