#pragma once
// The body-effect record of an actor template ("bodyFX"): named points on the
// character's model (skeleton nodes, named "z_…", or reference points),
// chains of those points, and emitter parameter sets that name an effect to
// emit from chains. The body-effect manager resolves the names against a
// model and writes the indices back into the record.
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

// A point on the character's model. iIdx and bBone are written when a
// descriptor is resolved: the node or reference-point index, 1 for a node.
#define CBFXNODE_FIELDS(X)              \
    X(STR, pName, _, _, _)              \
    X(FLOAT, fScale, 1.0f, _, _, 1.0f)  \
    X(INT, iIdx, -1, _, _, -1)          \
    X(INT, bBone, 0, _, _)
REFLECT_RECORD_CLASS(CBFXNode, CBFXNODE_FIELDS)

// A named chain: positions in the record's node list, in chain order.
#define CBFXNODECHAIN_FIELDS(X) \
    X(STR, pName, _, _, _)      \
    X(INTLIST, pChain, 0, _, iChainCount)
REFLECT_RECORD_CLASS(CBFXNodeChain, CBFXNODECHAIN_FIELDS)

// An emitter's parameters. iEffectID and pChainsToEmitFromIdx are filled when
// a descriptor is resolved (the effect's id, the position of each named
// chain, -1 for a name no chain has).
class CBFXEmitterParams : public EntityReflect {
public:
    const char* pName = nullptr;
    const char** ppChainsToEmitFrom = nullptr;
    const char* pEffectName = nullptr;
    int iEffectID = -1;
    QVVector3 vMinEmissionVel;
    QVVector3 vMaxEmissionVel;
    int iNumPerEmit = 1;
    float fMinEmissionDelay = 0.0f;
    float fMaxEmissionDelay = 0.0f;
    float fMinEmissionScale = 1.0f;
    float fMaxEmissionScale = 1.0f;
    float fMinRadialOffs = 0.0f;
    float fMaxRadialOffs = 0.0f;
    float fOffsetTowardsCameraDistance = 0.0f;
    int* pChainsToEmitFromIdx = nullptr;
    // The number of chain names: counted from the "ppChainsToEmitFrom" lines.
    int iChainsToEmitFromCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define CBFXREFLECT_FIELDS(X)                                     \
    X(RECORDS, pNodes, _, CBFXNode, iNodesCount)                  \
    X(RECORDS, pNodeChains, _, CBFXNodeChain, iNodeChainsCount)   \
    X(RECORDS, pEmitterParams, _, CBFXEmitterParams, iEmitterParamsCount)

class CBFXReflect : public EntityReflect {
public:
    CBFXNode* pNodes = nullptr;
    CBFXNodeChain* pNodeChains = nullptr;
    CBFXEmitterParams* pEmitterParams = nullptr;
    int iNodesCount = 0;
    int iNodeChainsCount = 0;
    int iEmitterParamsCount = 0;

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
