#pragma once
// The effects module's two ways to put particles on screen over the particle
// entities: a particle type (one long-lived system whose emitters stay
// silent; particles are added by hand through the manager's emission
// bracket) and a pool of identical particle systems that effects take, place
// and burst, given back once no particle of them lives.
#include "gameplay/CQVParticleSystem.h"
#include "qv/core/QVPtrList.h"

// The particle entity of the entity type `name` followed by "_CQVPS", made
// through the scene manager; null when the prop made does not answer the
// particle-entity query (it stays in the scene).
CQVParticleSystem* QVParticleSystem_Create(const char* name);
// Runs the entity's components, then each system's own update; whether any
// particle is still alive. Null gives false.
bool QVParticleSystem_Update(CQVParticleSystem* s);
// Kills every live particle of each update instance of the entity (nothing for null).
void QVParticleSystem_KillAllActiveParticles(CQVParticleSystem* s);
// The update instance's explorer, begun; null for a null instance.
CQVParticleExplorer* QVParticle_ExploreBegin(CQVParticleUpdateInstance* ui, int state);
void QVParticleExplorer_SetPosition(CQVParticleExplorer* e, const QVVector3& p);
void QVParticleExplorer_SetVelocity(CQVParticleExplorer* e, const QVVector3& v);
void QVParticleExplorer_SetColor(CQVParticleExplorer* e, const QVVector4& c);

class VISFXParticleSystem {
public:
    int iBaseScaleStreamID = -1;
    CQVParticleSystem* pParticleSystem = nullptr;
    CQVParticleDrawInstance* pParticleDrawInstance = nullptr;

    virtual ~VISFXParticleSystem() {}
    virtual void Init(const char* entityTypeName);
    virtual void Deinit();
    virtual void Update();
    virtual void Draw();
};

// The particle class of that name (ignoring case), new; null otherwise.
VISFXParticleSystem* CreateVISFXParticleSystem(const char* name);

class GameParticleSystem {
public:
    CQVParticleExplorer* pExplorer = nullptr;
    CQVParticleSystem* pParticleSystem = nullptr;
    CQVParticleDrawInstance* pParticleDrawInstance = nullptr;
    bool bRunning = false;

    void Init(const char* name);
    void Deinit();
    bool Update();
    void Draw();
    void Burst(int n);
    void SetLTW(const Matrix* m, bool local);
    void SetEnabled(bool on);
};

class GameParticleSystemPool {
public:
    QVPtrListDL<GameParticleSystem> systemList;

    void Init(const char* name, int size);
    void Deinit();
    GameParticleSystem* Alloc();
    void Update();
    void Draw();
};
