#include "game/Reflection/CBFXReflect.h"

#include "platform/OS.h"

REFLECT_RECORD_REFLECTALL(CBFXNode, CBFXNODE_FIELDS)
REFLECT_RECORD_REFLECTALL(CBFXNodeChain, CBFXNODECHAIN_FIELDS)

int CBFXEmitterParams::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (Reflect(line, pName, m, nullptr, "pName", REFLECT_OWNCOPY)) return 1;
    if (ReflectArray(line, ppChainsToEmitFrom, iChainsToEmitFromCount, m, (const char*)nullptr, "ppChainsToEmitFrom",
                     "iChainsToEmitFromCount", REFLECT_OWNCOPY))
        return 1;
    if (Reflect(line, pEffectName, m, nullptr, "pEffectName", REFLECT_OWNCOPY)) return 1;
    if (m == RM_Init) iEffectID = -1;
    if (Reflect(line, vMinEmissionVel, m, QVVector3(0.0f, 0.0f, 0.0f), "vMinEmissionVel", 0)) return 1;
    if (Reflect(line, vMaxEmissionVel, m, QVVector3(0.0f, 0.0f, 0.0f), "vMaxEmissionVel", 0)) return 1;
    if (Reflect(line, iNumPerEmit, m, 1, "iNumPerEmit", 0)) return 1;
    if (Reflect(line, fMinEmissionDelay, m, 0.0f, "fMinEmissionDelay", 0)) return 1;
    if (Reflect(line, fMaxEmissionDelay, m, 0.0f, "fMaxEmissionDelay", 0)) return 1;
    if (Reflect(line, fMinEmissionScale, m, 1.0f, "fMinEmissionScale", 0)) return 1;
    if (Reflect(line, fMaxEmissionScale, m, 1.0f, "fMaxEmissionScale", 0)) return 1;
    if (Reflect(line, fMinRadialOffs, m, 0.0f, "fMinRadialOffs", 0)) return 1;
    if (Reflect(line, fMaxRadialOffs, m, 0.0f, "fMaxRadialOffs", 0)) return 1;
    if (Reflect(line, fOffsetTowardsCameraDistance, m, 0.0f, "fOffsetTowardsCameraDistance", 0)) return 1;
    switch (m) {
        case RM_Init:
            pChainsToEmitFromIdx = nullptr;
            break;
        case RM_Deinit:
            // Made by the descriptor's Resolve, given back by its Deinit; a
            // record freed while resolved gives it back here.
            Reflect_FreeArray(pChainsToEmitFromIdx);
            pChainsToEmitFromIdx = nullptr;
            break;
        case RM_LoadLine:
            // The count follows the "ppChainsToEmitFrom" lines (gathered
            // before any line of the block is read). A count that disagrees
            // with them would send the resolve past the names: it is
            // reported and the names are counted.
            if (line && line->IsField("iChainsToEmitFromCount")) {
                const int given = line->dataCount > 0 ? line->GetInt(0) : 0;
                if (given != iChainsToEmitFromCount)
                    OSReport("bodyFX: emitter \"%s\": iChainsToEmitFromCount %d is not the %d chain names; "
                             "the names are counted\n",
                             pName ? pName : "", given, iChainsToEmitFromCount);
                return 1;
            }
            break;
        default:
            break;
    }
    return 0;
}

REFLECT_RECORD_REFLECTALL(CBFXReflect, CBFXREFLECT_FIELDS)
