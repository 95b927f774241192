#include "game/Entities/Core/EntityQueries.h"

#include <cstring>
#include <strings.h>

#include "qv/core/QVResource.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

namespace {
// Material kind of the materials lit by the game's lights.
constexpr short kLitMaterialType = 7;
}  // namespace

bool EntityModel_HasLitMaterial(QVModel* m) {
    for (int i = 0; i < QVModel_GetNmbrOfMaterials(m); i++) {
        const MatInfo* info = QVMaterial_GetMatInfo(QVModel_GetMaterial(m, i, false));
        if (info && info->materialType == kLitMaterialType) return true;
    }
    return false;
}

bool EntityModel_FindRefPointPrefix(QVModel* m, const char* prefix, int* index) {
    const size_t n = strlen(prefix);
    for (int i = 0; i < QVModel_GetNmbrOfRefPoints(m); i++) {
        const char* name = QVModel_GetRefPointName(m, i);
        if (name && strncasecmp(name, prefix, n) == 0) {
            if (index) *index = i;
            return true;
        }
    }
    return false;
}

bool EntityModel_HasCollisionSubObject(QVModel* m) {
    for (int i = 0; i < QVModel_GetNmbrOfSubObjects(m, SOT_Mesh); i++) {
        const char* name = QVModel_GetSubObjectName(m, SOT_Mesh, i);
        if (name && strncasecmp(name, "C_", 2) == 0) return true;
    }
    return false;
}

bool EntityModel_IsAlphaSubObject(QVModel* m, int i) {
    for (int k = 0; k < QVModel_GetNmbrOfSubObjectMaterials(m, SOT_Mesh, i); k++) {
        QVMaterial* material = QVModel_GetSubObjectMaterial(m, SOT_Mesh, i, k);
        if (QVMaterial_GetMaterialID(material) != 0 || QVMaterial_GetParameter(material, QVMP_BlendMode) == 0)
            return false;
    }
    return true;
}

bool Entity_IsEnabledInWorkingChunk(const QVProp* prop) {
    // The scene manager is asked with the working chunk's id (-1 without one:
    // the prop's own bit); a slot index is no id, and once a level has been
    // switched no chunk holds an id that equals its slot.
    return gQV ? gQV->IsEnabled(prop, QVResource::sWorkingChunkID) : prop->IsEnabled();
}
