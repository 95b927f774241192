#include "game/Entities/EntityNeighbours.h"

#include <cstring>
#include <strings.h>

#include "game/Entities/GameEntity.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameFlow.h"
#include "qv/collision/QVCollision.h"
#include "qv/core/Debug.h"
#include "qv/core/QVResource.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

namespace {

bool No(GameEntity*) {
    PLACEHOLDER();
    return false;
}
int TemplateType(GameEntity*) {
    PLACEHOLDER();
    return -1;
}
bool AimPoint(GameEntity*, QVVector3*) {
    PLACEHOLDER();
    return false;
}
void AddForceTarget(GameEntity*, GameEntity*) { PLACEHOLDER(); }
void Warp(GameEntity*, const Matrix&) { PLACEHOLDER(); }
void TargetYaw(GameEntity*, const QVVector3&) { PLACEHOLDER(); }
GameEntity* Player(int) {
    PLACEHOLDER();
    return nullptr;
}
void TeamAdd(const char*, GameEntity*) { PLACEHOLDER(); }
void TeamRemove(GameEntity*) { PLACEHOLDER(); }
Properties* PropsCreate(GameEntity*) {
    PLACEHOLDER();
    return nullptr;
}
void PropsDestroy(GameEntity*, Properties*) { PLACEHOLDER(); }
void PropsCall(Properties*, int) { PLACEHOLDER(); }
void PropsMessage(Properties*, QVMessage*) { PLACEHOLDER(); }
Property* PropsFind(Properties*, const char*) {
    PLACEHOLDER();
    return nullptr;
}
CollisionData* CollAdd() {
    PLACEHOLDER();
    return nullptr;
}
void CollInitEntity(CollisionData*, GameEntity*, bool) { PLACEHOLDER(); }
void CollInitModel(CollisionData*, GameEntity*, QVModel*) { PLACEHOLDER(); }
void CollCall(CollisionData*, int) { PLACEHOLDER(); }
void CollMessage(CollisionData*, QVMessage*) { PLACEHOLDER(); }
void CollSetBool(CollisionData*, bool) { PLACEHOLDER(); }
bool CollNo(CollisionData*) {
    PLACEHOLDER();
    return false;
}
bool CollTransform(CollisionData*, Matrix*) {
    PLACEHOLDER();
    return false;
}
void CollCut(CollisionData*) { PLACEHOLDER(); }
int CollCount(CollisionData*) {
    PLACEHOLDER();
    return 0;
}
QVProp* CollAttached(CollisionData*, int) {
    PLACEHOLDER();
    return nullptr;
}
QVProp* CollParent(CollisionData*, bool* attached) {
    PLACEHOLDER();
    if (attached) *attached = false;
    return nullptr;
}
void CollGround(CollisionData*, const QVVector4&) { PLACEHOLDER(); }
int CollIslands(CollisionData*) {
    PLACEHOLDER();
    return 0;
}
unsigned int CollBuildIsland(CollisionData*, int) {
    PLACEHOLDER();
    return 0;
}
Animator* AnimCreate(GameEntity*, QVAnimScript*) {
    PLACEHOLDER();
    return nullptr;
}
void AnimUpdate(Animator*, float, GameEntity*) { PLACEHOLDER(); }
void AnimDestroy(Animator*) { PLACEHOLDER(); }
// The world's broadcast registry, while a world exists. An entity leaves
// every category, also those it joined after loading, so that no list keeps
// a torn-down entity.
void RegAdd(unsigned int categories, GameEntity* e) {
    if (World* w = World::Get()) w->BroadcastListAdd(e, (int)categories);
}
void RegRemove(GameEntity* e) {
    if (World* w = World::Get()) w->BroadcastListRemove(e, -1);
}
void LightBegin(GameEntity*, const QVVector3&, Cell*, GameLightHint*) { PLACEHOLDER(); }
void LightEnd() { PLACEHOLDER(); }
Cell* UpdateCell(const QVVector3&, Cell* current) {
    PLACEHOLDER();
    return current;
}
void NodeForget(GameEntity*) { PLACEHOLDER(); }
ObstructionObject* ObstCreate(GameEntity*, unsigned int) {
    PLACEHOLDER();
    return nullptr;
}
void ObstUpdate(ObstructionObject*) { PLACEHOLDER(); }
void ObstDestroy(ObstructionObject*) { PLACEHOLDER(); }
void Container(GameEntity*, void*) { PLACEHOLDER(); }
QVVector4 GroundColour() {
    PLACEHOLDER();
    return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
void Settle(QVModel*, QVProp*) { PLACEHOLDER(); }
// ---- the engine's animation scripts, collision, models and materials

// A secondary script with a model of its own; null (and no model) when the
// script is missing.
QVAnimScript* ScriptCreate(const char* name, QVModel** model) {
    QVAnimScript* script = QVAnimScript::Create(name, 0, true);
    if (model) *model = script ? script->pModel : nullptr;
    return script;
}
// Animates the script's own model when an anim plays, with all its events.
void ScriptAnimate(QVAnimScript* script) {
    if (script->currAnim.pQVAnim) script->Animate(QVModel_GetAnimation(script->pModel), -1, nullptr);
}
void ScriptDestroy(QVAnimScript* script) { script->Destroy(); }

// The ground under a point: the hit's colour, or the colour of the model of
// the prop that was hit.
bool GroundRay(const QVVector3& start, const QVVector3& end, QVVector4* colour) {
    QVCollisionResult result;
    result.Init();
    if (!QVCollision_RayCollide(start, end, &result, QVCM_Ground, 0)) return false;
    *colour = result.color;
    const QVProp* owner = result.pInfo ? result.pInfo->pProp : nullptr;
    if (owner && owner->pModel)
        if (const QVVector4* c = QVModel_GetColor(owner->pModel)) *colour = *c;
    return true;
}

// Material kind of the materials lit by the game's lights.
constexpr short kLitMaterialType = 7;

bool ModelHasLitMaterial(QVModel* m) {
    for (int i = 0; i < QVModel_GetNmbrOfMaterials(m); i++) {
        const MatInfo* info = QVMaterial_GetMatInfo(QVModel_GetMaterial(m, i, false));
        if (info && info->materialType == kLitMaterialType) return true;
    }
    return false;
}
bool RefPrefix(QVModel* m, const char* prefix, int* index) {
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
float RefRadius(QVModel* m, int i) { return QVModel_GetRefPointRadius(m, i); }
void EnableCustomMatrices(QVModel* m) {
    if (Animation* a = QVModel_GetAnimation(m)) a->EnableCustomMatrices(true, false);
}
// A mesh sub-object named "C_..." (either case, as the prop's own collision
// sub-objects are matched).
bool HasCollisionSubObject(QVModel* m) {
    for (int i = 0; i < QVModel_GetNmbrOfSubObjects(m, SOT_Mesh); i++) {
        const char* name = QVModel_GetSubObjectName(m, SOT_Mesh, i);
        if (name && strncasecmp(name, "C_", 2) == 0) return true;
    }
    return false;
}
// 1 when every material of the mesh sub-object has no material-ID flags and
// blends: the sub-object is drawn in the alpha pass.
int SubObjectPass(QVModel* m, int i) {
    for (int k = 0; k < QVModel_GetNmbrOfSubObjectMaterials(m, SOT_Mesh, i); k++) {
        QVMaterial* material = QVModel_GetSubObjectMaterial(m, SOT_Mesh, i, k);
        if (QVMaterial_GetMaterialID(material) != 0 || QVMaterial_GetParameter(material, QVMP_BlendMode) == 0)
            return 0;
    }
    return 1;
}
void SetColor(QVModel* m, const QVVector4& c) { QVModel_SetColor(m, c); }
// The model's centre in the world and its bounding radius.
bool Centre(QVModel* m, QVVector3* centre, float* radius) {
    QVModel_CalculateCentre(m, centre);
    const BoundingVolume* v = QVModel_GetBoundingVolume(m, SOT_Mesh, -1);
    *radius = v ? v->v1.w : 0.0f;
    return true;
}
void Fog(bool on) { QVMaterial_EnableFog(on); }

// The game's own flag: a boss fight is on.
bool BossFight() { return gb.bBossFight; }

// Enabled in the working chunk: the scene manager's answer once one runs,
// else the prop's own disabled bit.
bool SceneIsEnabled(const QVProp* prop) {
    if (gQV && QVResource::sWorkingChunkIndex >= 0) return gQV->IsEnabled(prop, QVResource::sWorkingChunkIndex);
    return prop->IsEnabled();
}

// The scene manager's unique-id counter (its module keeps none yet).
int NextUniqueID() {
    PLACEHOLDER();
    static int counter = 0x10000;
    return counter++;
}

}  // namespace

const EntityNeighbours kEntityNeighboursDefault = {
    No, No, TemplateType, No, No, No, AimPoint, AddForceTarget, Warp, TargetYaw, Player, BossFight,
    TeamAdd, TeamRemove,
    PropsCreate, PropsDestroy, PropsCall, PropsMessage, PropsFind,
    CollAdd, CollInitEntity, CollInitModel, CollCall, CollMessage, CollSetBool, CollSetBool, CollNo, CollNo, CollNo,
    CollTransform, CollCut, CollCount, CollAttached, CollParent, CollGround, CollIslands, CollBuildIsland,
    AnimCreate, AnimUpdate, AnimDestroy, ScriptCreate, ScriptAnimate, ScriptDestroy,
    RegAdd, RegRemove, LightBegin, LightEnd, UpdateCell, NodeForget, ObstCreate, ObstUpdate, ObstDestroy, Container,
    GroundRay, GroundColour,
    ModelHasLitMaterial, RefPrefix, RefRadius, EnableCustomMatrices, HasCollisionSubObject, SubObjectPass, Settle,
    SetColor, Centre, Fog,
    SceneIsEnabled, NextUniqueID,
};

EntityNeighbours gEntityNeighbours = kEntityNeighboursDefault;
