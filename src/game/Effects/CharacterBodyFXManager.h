#pragma once
// Body effects of characters: an actor type's "bodyFX" record bound to a
// model as a descriptor (point names resolved to skeleton-node or
// reference-point indices, effect names to ids, chain names to chain
// positions), shared by every live actor of the type (keyed by the type's
// name, any case, and reference-counted). Descriptors come from a pool of 20
// and are reached through generation-checked handles: a handle kept after
// its descriptor went back to the pool is stale and does nothing.
//
// Beside them a pool of 20 body-effect emitters is updated every frame;
// nothing in the game starts an emitter yet, so none is ever active.
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"

class CBFXReflect;
class CBFXEmitterParams;
struct QVModel;

class CharacterBodyFXDesc {
public:
    const char* pName = nullptr;  // the type's name (the caller's string): the sharing key
    CBFXReflect* pMetadata = nullptr;  // the template's record, which Resolve writes into
    QVModel* pModel = nullptr;         // the model the indices were resolved against
    int iRefCount = 0;                 // holders; 0 while free
    unsigned int iGeneration = 1;      // advanced each time the descriptor goes back to the pool

    void Init();
    // Binds the record to the model: see the header comment.
    void Resolve(const char* name, CBFXReflect* reflect, QVModel* model);
    // Frees the chain-position arrays Resolve made.
    void Deinit();
};

// A descriptor's slot in the pool and the generation it was handed out in.
// The default handle is null.
struct CharacterBodyFXDescHandle {
    int iIndex = -1;
    unsigned int iGeneration = 0;
    bool IsNull() const { return iIndex < 0; }
};

class CharacterBodyFXEmitter {
public:
    QVVector3 vMoveVelocity;
    CharacterBodyFXDesc* pDesc = nullptr;
    CBFXEmitterParams* pEmitterParams = nullptr;
    QVModel* pModel = nullptr;
    float fEmitTimer = 0.0f;
    bool bEnabled = false;

    // While enabled: when its timer runs out, emits the parameter set's
    // effect iNumPerEmit times from a random segment of each of its chains
    // and draws the next delay.
    void Update();
};

class CharacterBodyFXManager : public GameModule, public Singleton<CharacterBodyFXManager> {
public:
    bool m_isInit = false;
    int iMaxDescriptors = 20;
    int iMaxEmitters = 20;
    QVPtrListDL<CharacterBodyFXDesc> descriptors;
    QVPtrListDL<CharacterBodyFXEmitter> emitters;

    CharacterBodyFXManager() { pInstance = this; }
    ~CharacterBodyFXManager() override {}

    // Both pools, all free (nothing when already made).
    void Init() override;
    // Frees both pools; descriptors still held are not deinitialised, and
    // every handle to them is stale from then on.
    void Deinit() override;
    // Every active emitter, in pool order.
    void Update() override;

    // The type's descriptor: the live one of that name (any case) with one
    // more holder, else a free one resolved from the record against the
    // model. A null handle for a null name or when all 20 are in use.
    CharacterBodyFXDescHandle CreateDesc(const char* name, CBFXReflect* reflect, QVModel* model);
    // One holder fewer; the last one returns the descriptor to the pool. A
    // null or stale handle does nothing. The handle is nulled.
    void DestroyDesc(CharacterBodyFXDescHandle* handle);
    // The live descriptor of a handle, or null when it is null or stale.
    CharacterBodyFXDesc* GetDesc(const CharacterBodyFXDescHandle& handle) const;

private:
    CharacterBodyFXDesc* m_pDescBlock = nullptr;  // the pool's records, in slot order
    unsigned int m_lastGeneration = 0;  // kept across pools, so that no old handle matches a new descriptor
    // The live descriptor's slot in the used part of the list.
    CharacterBodyFXDesc** FindUsedSlot(const CharacterBodyFXDesc* desc) const;
};
