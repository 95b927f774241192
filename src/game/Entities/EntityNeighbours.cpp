#include "game/Entities/EntityNeighbours.h"

#include "game/Entities/GameEntity.h"
#include "game/GameSystems/GameFlow.h"
#include "qv/core/Debug.h"
#include "qv/core/QVResource.h"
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
bool NoBossFight() {
    PLACEHOLDER();
    return false;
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
QVAnimScript* ScriptCreate(const char*, QVModel** model) {
    PLACEHOLDER();
    if (model) *model = nullptr;
    return nullptr;
}
void ScriptAnimate(QVAnimScript*) { PLACEHOLDER(); }
void ScriptDestroy(QVAnimScript*) { PLACEHOLDER(); }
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
bool GroundRay(const QVVector3&, const QVVector3&, QVVector4*) {
    PLACEHOLDER();
    return false;
}
QVVector4 GroundColour() {
    PLACEHOLDER();
    return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
bool ModelNo(QVModel*) {
    PLACEHOLDER();
    return false;
}
bool RefPrefix(QVModel*, const char*, int*) {
    PLACEHOLDER();
    return false;
}
float RefRadius(QVModel*, int) {
    PLACEHOLDER();
    return 0.0f;
}
void ModelNothing(QVModel*) { PLACEHOLDER(); }
int SubObjectPass(QVModel*, int) {
    PLACEHOLDER();
    return 0;
}
void Settle(QVModel*, QVProp*) { PLACEHOLDER(); }
void Fog(bool) { PLACEHOLDER(); }
void SetColor(QVModel*, const QVVector4&) { PLACEHOLDER(); }
bool Centre(QVModel*, QVVector3*, float*) {
    PLACEHOLDER();
    return false;
}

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
    No, No, TemplateType, No, No, No, AimPoint, AddForceTarget, Warp, TargetYaw, Player, NoBossFight,
    TeamAdd, TeamRemove,
    PropsCreate, PropsDestroy, PropsCall, PropsMessage, PropsFind,
    CollAdd, CollInitEntity, CollInitModel, CollCall, CollMessage, CollSetBool, CollSetBool, CollNo, CollNo, CollNo,
    CollTransform, CollCut, CollCount, CollAttached, CollParent, CollGround, CollIslands, CollBuildIsland,
    AnimCreate, AnimUpdate, AnimDestroy, ScriptCreate, ScriptAnimate, ScriptDestroy,
    RegAdd, RegRemove, LightBegin, LightEnd, UpdateCell, NodeForget, ObstCreate, ObstUpdate, ObstDestroy, Container,
    GroundRay, GroundColour,
    ModelNo, RefPrefix, RefRadius, ModelNothing, ModelNo, SubObjectPass, Settle, SetColor, Centre, Fog,
    SceneIsEnabled, NextUniqueID,
};

EntityNeighbours gEntityNeighbours = kEntityNeighboursDefault;
