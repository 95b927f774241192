#pragma once
// The record of the electricity effect: the pairs of model points that arcs
// jump between, how often, in what colour, and which teams' members near an
// arc are electrocuted.
#include "game/Properties/PropertyReflect.h"

struct Team;

enum ElectricityFXEmissionType : int {
    EFXET_Random = 0,   // a random pair after a random pause
    EFXET_Chained = 1,  // every pair in order, each as the last dies, then a pause
};
extern const EnumReflect ElectricityFXEmissionTypeTable[];
extern const int ElectricityFXEmissionTypeFlags;

#define ELECTROCUTETEAM_FIELDS(X) X(STR, pTeamName, _, _, _)
class ElectrocuteTeam : public EntityReflect {
public:
    ELECTROCUTETEAM_FIELDS(REFLECT_FIELD)
    Team* pTeam = nullptr;  // found at Resolve
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define ELECTRICITYNODEPAIR_FIELDS(X)                  \
    X(STR, pStartNodeName, _, _, _)                    \
    X(STR, pEndNodeName, _, _, _)                      \
    X(INT, iStartNodeIndex, -1, _, _, -1)              \
    X(INT, iEndNodeIndex, -1, _, _, -1)                \
    X(FLOAT, fBendDistance, 0.0f, _, _)                \
    X(FLOAT, fLifeTime, 0.25f, _, _, 0.25f)            \
    X(BYTE, bRefPt, 0, _, _)
class ElectricityNodePair : public EntityReflect {
public:
    ELECTRICITYNODEPAIR_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_ELECTRICITYFX_FIELDS(X)                              \
    X(RECORDS, pElectrocuteTeam, _, ElectrocuteTeam, iElectrocuteTeamCount)  \
    X(RECORDS, pNodePairs, _, ElectricityNodePair, iNodePairsCount)          \
    X(VEC4, vColor, (0.1f, 0.1f, 1.0f, 1.0f), _, _, 0.1f, 0.1f, 1.0f, 1.0f)  \
    X(ENUM, iEmissionType, 0, ElectricityFXEmissionType, _)                  \
    X(FLOAT, fMinRate, 0.0f, _, _)                                           \
    X(FLOAT, fMaxRate, 1.0f, _, _, 1.0f)                                     \
    X(FLOAT, fElectrocuteRadius, 0.0f, _, _)                                 \
    X(FLOAT, fElectrocuteRadiusSq, 0.0f, _, _)                               \
    X(BYTE, bEnabled, 0, _, _)                                               \
    X(BYTE, bDynamic, 0, _, _)                                               \
    X(BYTE, bEmitLight, 1, _, _, 1)
class PropertyReflect_ElectricityFX : public PropertyReflect {
public:
    PROPERTYREFLECT_ELECTRICITYFX_FIELDS(REFLECT_FIELD)
    PropertyReflect_ElectricityFX() { type = PRT_PropertyReflect_ElectricityFX; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pElectrocuteTeam = nullptr;
        iElectrocuteTeamCount = 0;
        pNodePairs = nullptr;
        iNodePairsCount = 0;
    }
};
