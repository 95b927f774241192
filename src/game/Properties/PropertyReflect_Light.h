/*
 * Declares the light parameters and the two component records that hang a light or a model on an
 * entity. Each X-macro list is the single source for a record: it is expanded once to declare the
 * members and again in the .cpp to build ReflectAll, so a new key is added in the list alone. The
 * light embeds a whole QVLightParameters as one of its fields.
 */
#pragma once
// The records of the light and model components: a dynamic light that
// follows the entity (pulsing or flickering), and an extra model drawn at the
// entity or at one of its model's reference points.
#include "game/Properties/PropertyReflect.h"

// Each flag is a separate bit, so a new one must take the next unused power of two, 64, and also
// needs a row in QVLightFlagsTable to be known by name.
enum QVLightFlags : unsigned int {
    QVLF_Enabled = 1,
    QVLF_Dynamic = 2,
    QVLF_Specular = 4,
    QVLF_ProjectorClampU = 8,
    QVLF_ProjectorClampV = 16,
    QVLF_DrawBoundingVolume = 32,
};
extern const EnumReflect QVLightFlagsTable[];
// The doubled ending comes from the naming pattern, where a type's name is followed by Table or
// Flags; the FLAGS field below gives only the type's name.
extern const int QVLightFlagsFlags;

#define QVLIGHTPARAMETERS_FIELDS(X)                     \
    X(FLAGS, flags, 0, QVLightFlags, _)                 \
    X(VEC4, color, (1.0f, 1.0f, 1.0f, 1.0f), _, _)      \
    X(VEC3, direction, (0.0f, 0.0f, 0.0f), _, _)        \
    X(VEC3, distanceFalloff, (0.0f, 0.0f, 0.0f), _, _)  \
    X(VEC3, position, (0.0f, 0.0f, 0.0f), _, _)         \
    X(VEC3, angularFalloff, (0.0f, 0.0f, 0.0f), _, _)
// Must stay above PropertyReflect_Light, which holds this record by value and so needs the
// complete type.
REFLECT_RECORD_CLASS(QVLightParameters, QVLIGHTPARAMETERS_FIELDS)

#define PROPERTYREFLECT_LIGHT_FIELDS(X)                     \
    X(STR, pRefPointName, _, _, _)                          \
    X(FLOAT, fFlashSpeed, 0.0f, _, _)                       \
    X(RECORD, parameters, _, QVLightParameters, _)          \
    X(VEC4, vMinColor, (0.0f, 0.0f, 0.0f, 1.0f), _, _)      \
    X(FLOAT, fMinFlickerScalar, 1.0f, _, _, 1.0f)           \
    X(FLOAT, fMaxFlickerScalar, 1.0f, _, _, 1.0f)
class PropertyReflect_Light : public PropertyReflect {
public:
    // No list of records is held here, so the class has no Reset override to clear a pointer and
    // its count.
    PROPERTYREFLECT_LIGHT_FIELDS(REFLECT_FIELD)
    PropertyReflect_Light() { type = PRT_PropertyReflect_Light; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_MODEL_FIELDS(X)       \
    X(STR, pModelName, _, _, _)               \
    X(BOOL, bEnabled, true, _, _, true)       \
    X(STR, pRefPointName, _, _, _)
class PropertyReflect_Model : public PropertyReflect {
public:
    PROPERTYREFLECT_MODEL_FIELDS(REFLECT_FIELD)
    PropertyReflect_Model() { type = PRT_PropertyReflect_Model; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
