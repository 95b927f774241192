#include "qv/render/QVCloth.h"

#include <cstring>

#include "qv/core/Debug.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/MdlFormat.h"

QVClothManager gClothManager;
bool QVCloth::clothCreateDisabled = false;

void QVCloth::UpdateGlobalCollisionPrims() { PLACEHOLDER(); }
void QVCloth::DisableClothCreate(bool) { PLACEHOLDER(); }
void QVClothManager::Init() { PLACEHOLDER(); }
void QVClothManager::Deinit() { PLACEHOLDER(); }
void QVClothManager::Update() { PLACEHOLDER(); }

// The record's defaults; the owner sets the model and descriptor and gives
// the node and constraint arrays.
void QVCloth::Init() {
    pNodeList = nullptr;
    pConstraints = nullptr;
    pPlanes = nullptr;
    pSpheres = nullptr;
    pCapsules = nullptr;
    pPlaneIndices = pSphereIndices = pCapsuleIndices = nullptr;
    planeCount = sphereCount = capsuleCount = 0;
    pHulls = nullptr;
    hullCount = 0;
    bound.min = QVVector3(-999999.0f, -999999.0f, -999999.0f);
    bound.max = QVVector3(999999.0f, 999999.0f, 999999.0f);
    initialised = false;
    clothFlags = 0;
    scale = QVVector3(1.0f, 1.0f, 1.0f, 1.0f);
    friction = 1.0f;
    iterations = 3;
    lightingOverride = -1;
    useGlobalCollision = true;
    useGlobalForces = false;
    useLocalCollision = true;
    gravityScale = forceScale = 1.0f;
    forceCount = 2;
    pForces[0] = SoftForce{QVVector3(0.0f, -981.0f, 0.0f), 0};
    pForces[1] = SoftForce{QVVector3(0.0f, 0.0f, 0.0f), 1};
    pForces[2] = pForces[3] = SoftForce{QVVector3(0.0f, 0.0f, 0.0f), 1};
}

void QVCloth::Deinit() {
    void* arrays[] = {pNodeList, pConstraints, pPlanes, pSpheres, pCapsules, pSphereIndices, pPlaneIndices,
                      pCapsuleIndices};
    for (void* p : arrays)
        if (p) QVHeap_FreeAny(p);
    pNodeList = nullptr;
    pConstraints = nullptr;
    pPlanes = nullptr;
    pSpheres = nullptr;
    pCapsules = nullptr;
    pSphereIndices = pPlaneIndices = pCapsuleIndices = nullptr;
}

const char* QVCloth::GetName() const { return pDescriptor ? (const char*)pDescriptor + MDL_CLOTH_NAME : nullptr; }

void QVCloth::Create() { PLACEHOLDER(); }
void QVCloth::Reset() { PLACEHOLDER(); }

void QVCloth::SetForce(int slot, const QVVector3& force, int type) {
    if (slot < 0 || slot > 3) return;
    pForces[slot].force = force;
    pForces[slot].flags = type > -1 ? type : (slot == 0 ? 0 : 1);
}
void QVCloth::UpdateCollisionPrims() { PLACEHOLDER(); }
void ModelCloth::Update() { PLACEHOLDER(); }
void ModelCloth::Draw() { PLACEHOLDER(); }
void QVClothManager::AddModel(QVModel*) { PLACEHOLDER(); }
void QVClothManager::RemoveModel(QVModel*) { PLACEHOLDER(); }
