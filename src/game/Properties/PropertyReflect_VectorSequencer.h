#pragma once
// The record of the vector sequencer: a looping sequence of keys, each held
// for a fixed or random time and blended into from the key before it, whose
// value drives one shader constant of the entity's model.
#include "game/Properties/PropertyReflect.h"

// The shader constants a sequencer can drive; only the model colour has an effect.
enum QVShaderConstantVector : int {
    SCV_ModelColor = 6,
};
extern const EnumReflect QVShaderConstantVectorTable[];
extern const int QVShaderConstantVectorFlags;

#define VECTORDATA_FIELDS(X)                             \
    X(VEC4, vector, (0.0f, 0.0f, 0.0f, 0.0f), _, _)      \
    X(FLOAT, time, 0.0f, _, _)                           \
    X(FLOAT, maxTime, 0.0f, _, _)                        \
    X(FLOAT, tweenTime, 0.0f, _, _)                      \
    X(STR, pSoundName, _, _, _)
REFLECT_RECORD_CLASS(VectorData, VECTORDATA_FIELDS)

#define PROPERTYREFLECT_VECTORSEQUENCER_FIELDS(X)        \
    X(ENUM, vectorID, 0, QVShaderConstantVector, _)      \
    X(BYTE, bEnabled, 1, _, _, 1)                        \
    X(RECORDS, pData, _, VectorData, dataCount)
class PropertyReflect_VectorSequencer : public PropertyReflect {
public:
    PROPERTYREFLECT_VECTORSEQUENCER_FIELDS(REFLECT_FIELD)
    PropertyReflect_VectorSequencer() { type = PRT_PropertyReflect_VectorSequencer; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pData = nullptr;
        dataCount = 0;
    }
};
