#pragma once
// What the gameplay layer needs of engine modules (models, materials,
// animation scripts, cloth, ray collision, the view's ambient colour), one
// of them (cloth) not built yet. Every call goes
// through one table of entry points, `gGameplayNeighbours`: the entries of
// modules that exist point at the engine's own functions, the others at
// placeholders that do the least. When a module lands, its entries point at
// its real functions (named beside each entry) and the placeholders go.
#include "platform/Types.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Animation;
class QVAnimScript;
class QVCollisionManager;
class QVProp;
struct QVAnim;
struct QVAnimScriptedEvent;
struct QVMaterial;
struct MatInfo;
struct QVModel;
struct QVModelSLW;

#include "qv/collision/QVCollisionTypes.h"

// Keeps a collision registration disabled for its scope (a query that must
// not hit the asking prop itself).
class QVCollisionTempDisableHelper {
public:
    explicit QVCollisionTempDisableHelper(QVCollisionInfo* info) : pInfo(info), bWasEnabled(info->bEnabled) {
        info->bEnabled = false;
    }
    ~QVCollisionTempDisableHelper() { pInfo->bEnabled = bWasEnabled; }

private:
    QVCollisionInfo* pInfo;
    bool bWasEnabled;
};

// Sub-object sets of a model.
enum : int {
    GN_SubObjectMesh = 0,
    GN_SubObjectCloth = 2,
};
// Event kinds of an animation script.
enum : int {
    GN_EventCode = 0,
    GN_EventSound = 1,
};
// Flags of the anim now playing: it has reached its end.
#define GN_ANIM_FINISHED 0x1

struct GameplayNeighbours {
    // --- models
    QVModel* (*ModelCreate)(const char* name, const char* anim, int flags, QVModelSLW* slw);  // QVModel_Create
    Matrix* (*ModelGetWorldMatrix)(QVModel* model);                                       // QVModel_GetWorldMatrix
    void (*ModelSetPosition)(QVModel* model, const QVVector3& pos);                       // QVModel_SetPosition
    QVVector4 (*ModelGetColor)(const QVModel* model);                                     // QVModel_GetColor
    void (*ModelSetColor)(QVModel* model, const QVVector4& colour);                       // QVModel_SetColor
    QVVector3 (*ModelCalculateCentre)(QVModel* model);                                    // QVModel_CalculateCentre
    int (*ModelGetNmbrOfSubObjects)(const QVModel* model, int type);                      // QVModel_GetNmbrOfSubObjects
    const char* (*ModelGetSubObjectName)(const QVModel* model, int type, int i);          // QVModel_GetSubObjectName
    void (*ModelEnableSubObject)(QVModel* model, int type, int i, bool on, int mask);     // QVModel_EnableSubObject
    bool (*ModelSubObjectExists)(const QVModel* model, int type, const char* name, int* index);  // QVModel_SubObjectExists
    int (*ModelGetSubObjectIndex)(const QVModel* model, int type, const char* name);      // QVModel_GetSubObjectIndex
    void (*ModelEnableScissoring)(QVModel* model, bool on);                               // QVModel_EnableScissoring
    void (*ModelEnableClothUpdate)(QVModel* model, bool on);                              // QVModel_EnableClothUpdate
    void (*ModelSetAlpha)(QVModel* model, float alpha);                                   // QVModel_SetAlpha
    void (*ModelDraw)(QVModel* model);                                                    // QVModel_Draw(model, null)
    Animation* (*ModelGetAnimation)(const QVModel* model);                                // QVModel_GetAnimation
    int (*ModelGetNmbrOfMaterials)(const QVModel* model);                                 // QVModel_GetNmbrOfMaterials
    QVMaterial* (*ModelGetMaterial)(const QVModel* model, int i, bool templateOnly);      // QVModel_GetMaterial
    void (*ModelSetMaterialOverride)(QVModel* model, int i, QVMaterial* material);        // QVModel_SetMaterialOverride
    int (*ModelGetNmbrOfRefPoints)(const QVModel* model);                                 // QVModel_GetNmbrOfRefPoints
    const char* (*ModelGetRefPointName)(const QVModel* model, int i);                     // QVModel_GetRefPointName
    int (*ModelGetRefPointIndex)(const QVModel* model, const char* name);                 // QVModel_GetRefPointIndex
    void (*ModelGetRefPointMatrix)(QVModel* model, int i, Matrix* out);                   // QVModel_GetRefPointMatrix
    QVVector3 (*ModelCalculateRefPointWorldPosition)(QVModel* model, int i);             // QVModel_CalculateRefPointWorldPosition
    // --- cloth sub-objects of a model instance (QVCloth of sub-object i)
    void (*ClothReset)(QVModel* model, int i);                                            // QVCloth::Reset
    void (*ClothSetForce)(QVModel* model, int i, int slot, const QVVector3& force, int mode);  // QVCloth::SetForce
    void (*ClothSetFriction)(QVModel* model, int i, float friction);                      // QVCloth::SetFriction
    void (*ClothSetIterations)(QVModel* model, int i, int iterations);                    // QVCloth::SetIterations
    void (*ClothSetLit)(QVModel* model, int i, int lit);                                  // QVCloth lighting override
    // --- materials
    QVMaterial* (*MaterialCreate)(const char* name);                                      // QVMaterial_Create
    void (*MaterialDestroy)(QVMaterial* material);                                        // QVMaterial_Destroy
    const char* (*MaterialGetName)(QVMaterial* material);                                 // QVMaterial_GetName
    const char* (*MaterialGetBaseTexture)(QVMaterial* material);                          // QVMat_QV2_GetBaseTexture
    MatInfo* (*MaterialGetMatInfo)(QVMaterial* material);                                 // QVMaterial_GetMatInfo
    unsigned int (*MaterialGetMaterialIDMask)(const char* name);                          // QVMaterial_GetMaterialIDMask
    // --- animation scripts
    QVAnimScript* (*AnimScriptCreateFor)(QVAnimScript* archetype, QVModel* model);  // new QVAnimScript, Init(name, model), SetAnimation, owns the model
    void (*AnimScriptDestroy)(QVAnimScript* script);                                      // QVAnimScript::Destroy
    const char* (*AnimScriptGetMeshName)(QVAnimScript* script);                           // QVAnimScript::GetMeshName
    const char* (*AnimScriptGetAnimName)(QVAnimScript* script);                           // QVAnimScript::GetAnimName
    QVAnim* (*AnimScriptGetAnim)(QVAnimScript* script, const char* name);                 // QVAnimScript::GetAnim
    void (*AnimScriptSetAnim)(QVAnimScript* script, QVAnim* anim, float speed, float blend, int flags, int node);  // QVAnimScript::SetAnim
    void (*AnimScriptJumpToPos)(QVAnimScript* script, float relPos, int node);            // QVAnimScript::JumpToPos
    void (*AnimScriptAnimate)(QVAnimScript* script, Animation* animation, int node, QVVector3* travel);  // QVAnimScript::Animate
    QVAnim* (*AnimScriptGetCurrentAnim)(QVAnimScript* script);                            // currAnim.pQVAnim
    int (*AnimScriptGetCurrentAnimFlags)(QVAnimScript* script);                           // currAnim.flags
    float (*AnimScriptGetRelPos)(QVAnimScript* script);                                   // currAnim.relPos
    int (*AnimScriptGetCurrentFrame)(QVAnimScript* script);                               // QVAnimScript::GetCurrentFrame
    void (*AnimGetRange)(const QVAnim* anim, int* from, int* to);                         // QVAnim from, to
    const char* (*AnimScriptGetEventByName)(QVAnimScript* script, const char* name, int kind);  // QVAnimScript::GetEventByName
    const char* (*AnimScriptGetEvent)(QVAnimScript* script, int i, int kind);             // QVAnimScript::GetEvent
    void (*EventGetFrames)(const QVAnimScriptedEvent* event, int* from, int* to);         // QVAnimScriptedEvent frameNo, to
    // The sound event id of the i-th sound event the script reports this frame (0 past the last), and its record.
    int (*AnimScriptGetSoundEvent)(QVAnimScript* script, int i, QVAnimScriptedEvent** event);  // QVAnimScript::GetEvent(i, sound)
    // --- animation nodes
    int (*AnimationGetNmbrOfNodes)(Animation* animation);                                 // Animation::GetNmbrOfNodes
    const char* (*AnimationGetNodeName)(Animation* animation, int i);                     // Animation::GetNodeName
    int (*AnimationGetLveNodeIdx)(Animation* animation);                                  // Animation::lveNodeIdx
    QVVector3 (*AnimationGetPositionalOffset)(Animation* animation, float frame);         // Animation::GetPositionalOffset
    // --- collision
    bool (*RayCollide)(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, int mode, int ignoreMaterial);  // QVCollision_RayCollide
    void (*CollisionAddModel)(QVCollisionManager* manager, QVModel* model, int subObject, int mode, QVCollisionInfo* info, int materialID);  // QVCollisionManager::AddModel
    // --- the view and immediate drawing
    QVVector4 (*ViewGetAmbient)();                                                        // the view's ambient colour
    void (*ViewSetAmbient)(const QVVector4& colour);
    void (*SetMatrix)(const Matrix* matrix);                                              // QVSetMatrix
    QVMaterial* (*WhiteMaterial)();                                                       // gpQVWhiteMaterial
    int (*MaterialGetParameter)(QVMaterial* material, int parameter);                     // QVMaterial_GetParameter
    void (*MaterialSetParameter)(QVMaterial* material, int parameter, int value);         // QVMaterial_SetParameter
};

extern GameplayNeighbours gGameplayNeighbours;
// The table as the program starts with it (tests put it back after a stand-in).
extern const GameplayNeighbours kGameplayNeighboursDefault;

class TZPropertyClassRegistry;
// The particle component classes' registration (the particle-effects module):
// TZParticleEffects_RegisterAll. Placeholder until that module lands.
void TZParticleEffects_RegisterAll(TZPropertyClassRegistry* registry);
