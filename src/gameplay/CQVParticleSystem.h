#pragma once
// The particle entity its owners drive: a component prop ("CLS_CQVParticleSystem")
// whose type declares particle components. On loading it wraps each of its
// particle systems in an update instance and each emitter in a CQVEmitter of
// the instance its system has; owners move the group with one matrix, switch
// emitters, fire bursts, make single particles through an explorer and ask
// for drawing through draw instances with their own matrix and colour.
//
// It lives in the gameplay layer beside the systems and components it
// wraps, so that the effects module, which ranks below the game's entities,
// can drive it.
#include "gameplay/TZPropEx.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"
#include "qv/scene/QVMessage.h"

class TZParticleEmitter;
class TZParticleSystem;
class CQVParticleSystem;
class CQVParticleUpdateInstance;
struct QVParticle;

// The query a prop answers when it is a particle entity (the game's message
// id MSG_IsCQVParticleSystem); `reply` comes back non-zero.
enum { CQVPS_MSG_IsCQVParticleSystem = 185 };
struct MsgIsCQVParticleSystem : QVMessage {
    int reply;
};

struct CQVEmitter {
    unsigned int flags = 0;  // bit 0 from Init; 0x10000 made from the entity's components
    CQVEmitter* pNext = nullptr;
    TZParticleEmitter* pTZEmitter = nullptr;
    void Init() {
        flags = 1;
        pNext = nullptr;
        pTZEmitter = nullptr;
    }
};

// A cursor for particles made by hand.
class CQVParticleExplorer {
public:
    CQVParticleUpdateInstance* pUpdateInstance = nullptr;
    QVParticle* pParticle = nullptr;

    void Init(CQVParticleUpdateInstance* ui) {
        pUpdateInstance = ui;
        pParticle = nullptr;
    }
    void ExploreBegin() { pParticle = nullptr; }
    void ExploreEnd() { pParticle = nullptr; }
    // 1 with pParticle a new particle (its record zeroed, scale factor 1,
    // start age the system's age); 0 when the particle pool is exhausted.
    int CreateParticle();
};

class CQVParticleUpdateInstance {
public:
    Matrix groupMatrix;
    CQVEmitter* pEmitters = nullptr;
    CQVParticleExplorer* pExplorer = nullptr;
    CQVParticleUpdateInstance* pNextInSystem = nullptr;
    unsigned int flags = 0;  // bit 1: emitters active
    TZParticleSystem* pTZParticleSystem = nullptr;
    CQVParticleSystem* pCQVParticleSystem = nullptr;

    virtual ~CQVParticleUpdateInstance() {}
    virtual void Init();
    virtual void Deinit();
    void AddEmitter(CQVEmitter* e, bool);
    void RemoveEmitter(CQVEmitter* e);
    void SetFlags(unsigned int f);
    void SetGroupMatrix(const Matrix& m);
    void KillAll();
};

// Flag bits of a draw instance.
enum {
    CQVDI_Visible = 1,
    CQVDI_Single = 8,
    CQVDI_Linked = 16,
    CQVDI_Requested = 32,
};

class CQVParticleDrawInstance {
public:
    Matrix localToWorld;
    QVVector4 color;
    unsigned int flags = 0;
    union {
        CQVParticleUpdateInstance* pUpdateInstance;
        CQVParticleSystem* pSystem;
    };
    CQVParticleDrawInstance* pNext = nullptr;

    CQVParticleDrawInstance() : pSystem(nullptr) {}
    void BaseInit();
    void InitForSystem(CQVParticleSystem* s);
    void Deinit();
    void Draw();
    // The owner's frame: every update instance's group matrix, the draw
    // matrix back to the identity, then the entity's update.
    void UpdateSystem(const Matrix& group);
    // Sets or clears flag bits on every update instance of the entity.
    void SetUpdateFlags(unsigned int flags, bool on);
};

class CQVParticleSystem : public TZPropEx {
public:
    CQVParticleUpdateInstance* pUpdateInstance = nullptr;
    CQVParticleDrawInstance* pDrawInstance = nullptr;
    unsigned int cqvFlags = 0;

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    // Runs the updating components (emitters place themselves and emit).
    virtual void UpdateSystem();
};

// Bursts emitter e of the instance (null: every emitter of it) with
// (int)rate × max(multiplier, 1) particles, placed at the group matrix.
void QVEmitter_Burst(CQVParticleUpdateInstance* ui, CQVEmitter* e, int multiplier, int, const QVVector3& velocity,
                     bool);
void QVEmitter_Destroy(CQVParticleUpdateInstance*, CQVEmitter**);
// A draw instance of the entity, linked into its draw list.
CQVParticleDrawInstance* QVParticleDrawInstance_CreateForSystem(CQVParticleSystem* s);
// Asks for the instance to be drawn this frame; null is ignored.
void QVParticleDrawInstance_Draw(CQVParticleDrawInstance* d);
// Deinit, free, null.
void QVParticleDrawInstance_Destroy(CQVParticleDrawInstance** d);
