// The render module's side of the collision code: the material-ID flags of
// collision materials, and what collision model items read of model
// instances. Collision declares both and includes nothing of render.
#include "qv/collision/QVCollisionItem.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

u32 QVCollision_ResolveMaterialNameToID(const char* name) {
    if (QVMaterial* m = QVMaterialInternal_Find(name)) return QVMaterial_GetMaterialID(m);
    QVMaterial* m = QVMaterial_Create(name);
    if (!m) return 0;
    u32 id = QVMaterial_GetMaterialID(m);
    QVMaterial_Destroy(m);
    return id;
}

namespace {

void MeshMatrix(const QVModel* model, int index, Matrix* out) {
    QVModel_CalculateSubObjectLocalToWorldMatrix(model, SOT_Mesh, index, out);
}

unsigned char MeshFlag(const QVModel* model, int index) { return QVModel_GetSubObjectFlag(model, SOT_Mesh, index); }

}  // namespace

QVCollisionModelAccess gQVCollisionModelAccess = {MeshMatrix, MeshFlag, QVModel_GetName};
