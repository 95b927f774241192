/*
 * Fills the table of engine entry points that the gameplay layer calls through. Small adapters
 * turn the table's plain ints into engine enums, its returned values into out-parameters and its
 * null matrix into a reset; engine functions that already fit the table's types go in directly.
 * The default table is constant, and the table in use starts as a copy of it, so replacing an
 * entry there redirects later calls without touching the default. The cloth entries lead to
 * placeholders.
 */
#include "gameplay/GameplayNeighbours.h"

#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"

// The table's plain constants are the animation-script module's own values.
static_assert(GN_ANIM_FINISHED == QVAnimScript_AnimInfo::AF_Finished);
// Event kinds arrive as ints and are cast further down with no check, so a change in the engine's
// numbering has to fail the build here rather than select the wrong events.
static_assert(GN_EventCode == QVAnimScriptedEvent::ET_Code && GN_EventSound == QVAnimScriptedEvent::ET_Sound);

namespace {

// Engine functions that exist, adapted to the table's plain int types.
QVModel* EngModelCreate(const char* name, const char* anim, int flags, QVModelSLW* slw) {
    return QVModel_Create(name, anim, flags, slw);
}
Matrix* EngModelGetWorldMatrix(QVModel* model) { return QVModel_GetWorldMatrix(model); }
// The type is cast unchecked, here and in the other sub-object adapters, so callers must pass a
// valid SubObjectType value.
int EngModelGetNmbrOfSubObjects(const QVModel* model, int type) {
    return QVModel_GetNmbrOfSubObjects(model, (SubObjectType)type);
}
void EngModelEnableScissoring(QVModel* model, bool on) { QVModel_EnableScissoring(model, on); }
void EngModelEnableClothUpdate(QVModel* model, bool on) { QVModel_EnableClothUpdate(model, on); }
Animation* EngModelGetAnimation(const QVModel* model) { return QVModel_GetAnimation(model); }
int EngModelGetNmbrOfMaterials(const QVModel* model) { return QVModel_GetNmbrOfMaterials(model); }
QVMaterial* EngModelGetMaterial(const QVModel* model, int i, bool templateOnly) {
    return QVModel_GetMaterial(model, i, templateOnly);
}
QVMaterial* EngMaterialCreate(const char* name) { return QVMaterial_Create(name); }
void EngMaterialDestroy(QVMaterial* material) { QVMaterial_Destroy(material); }
const char* EngMaterialGetName(QVMaterial* material) { return QVMaterial_GetName(material); }
unsigned int EngMaterialGetMaterialIDMask(const char* name) { return QVMaterial_GetMaterialIDMask(name); }
// QVSetMatrix takes a reference and cannot express "no matrix", so null takes the other route and
// hands the material module a null local-to-world.
void EngSetMatrix(const Matrix* matrix) {
    if (matrix) QVSetMatrix(*matrix);
    else QVMaterial_SetLocalToWorld(nullptr, 1.0f);
}
// Reads the global at the time of the call. Storing the pointer itself in the table would fix
// whatever value it had when the table was built.
QVMaterial* EngWhiteMaterial() { return gpQVWhiteMaterial; }
int EngMaterialGetParameter(QVMaterial* material, int parameter) {
    return QVMaterial_GetParameter(material, (QVMaterialParameter)parameter);
}
void EngMaterialSetParameter(QVMaterial* material, int parameter, int value) {
    QVMaterial_SetParameter(material, (QVMaterialParameter)parameter, value);
}

// Finds the i-th sound event that is active now, counting from 0. An empty frame window (start
// equal to end) reports nothing. On a 0 return the event pointer is left as it was, so callers
// should test the id first.
int EngAnimScriptGetSoundEvent(QVAnimScript* script, int i, QVAnimScriptedEvent** event) {
    QVAnim* anim = script ? script->currAnim.pQVAnim : nullptr;
    if (!anim || script->startEventFrame == script->endEventFrame) return 0;
    QVAnimScriptedEvent* list = anim->GetFirstEvent(QVAnimScriptedEvent::ET_Sound);
    for (int k = 0; k < anim->GetNumberOfEvents(QVAnimScriptedEvent::ET_Sound); k++) {
        // The order of the two tests matters: i drops only for active events. With events 1 and 4
        // active and i = 1, event 1 lowers i to 0 and is skipped, then event 4 is returned.
        if (!script->IsEventActive(&list[k]) || i-- > 0) continue;
        if (event) *event = &list[k];
        return list[k].soundId;
    }
    return 0;
}
// A prop's own script over its type's: shares the type's template by name,
// drives the model's animation and destroys the model with itself. Null when
// the template cannot be had; the model then stays with the caller.
QVAnimScript* EngAnimScriptCreateFor(QVAnimScript* archetype, QVModel* model) {
    // Without a template on the archetype there is no name worth initialising from, so this fails
    // before anything is allocated.
    if (!archetype || !archetype->pTemplate) return nullptr;
    QVAnimScript* script = QV_NEW QVAnimScript();
    script->Init(archetype->GetName(), model);
    // The script does not own the model yet, since bModelAllocated is set further down; that is
    // how the model stays with the caller on this path.
    if (!script->pTemplate) {
        delete script;
        return nullptr;
    }
    // Asks through the table in use rather than the adapter above, so a replaced ModelGetAnimation
    // entry is respected here too. A script without a model gets a null animation.
    script->SetAnimation(model ? gGameplayNeighbours.ModelGetAnimation(model) : nullptr);
    // Ownership of the model passes here, after the last failure exit. From now on the caller must
    // not destroy the model separately.
    script->bModelAllocated = true;
    return script;
}
void EngAnimScriptDestroy(QVAnimScript* script) { script->Destroy(); }
const char* EngAnimScriptGetMeshName(QVAnimScript* script) { return script->GetMeshName(); }
const char* EngAnimScriptGetAnimName(QVAnimScript* script) { return script->GetAnimName(); }
QVAnim* EngAnimScriptGetAnim(QVAnimScript* script, const char* name) { return script->GetAnim(name); }
void EngAnimScriptSetAnim(QVAnimScript* script, QVAnim* anim, float speed, float blend, int flags, int node) {
    script->SetAnim(anim, speed, blend, flags, node);
}
void EngAnimScriptJumpToPos(QVAnimScript* script, float relPos, int node) { script->JumpToPos(relPos, node); }
void EngAnimScriptAnimate(QVAnimScript* script, Animation* animation, int node, QVVector3* travel) {
    script->Animate(animation, node, travel);
}
// This and the next two read the playing anim's state straight from the script, so the script must
// not be null. The anim returned can be null, as the sound event lookup above allows for.
QVAnim* EngAnimScriptGetCurrentAnim(QVAnimScript* script) { return script->currAnim.pQVAnim; }
int EngAnimScriptGetCurrentAnimFlags(QVAnimScript* script) { return script->currAnim.flags; }
float EngAnimScriptGetRelPos(QVAnimScript* script) { return script->currAnim.relPos; }
int EngAnimScriptGetCurrentFrame(QVAnimScript* script) { return script->GetCurrentFrame(); }
// Both out pointers are written unconditionally, so neither may be null; the same holds for
// EngEventGetFrames.
void EngAnimGetRange(const QVAnim* anim, int* from, int* to) {
    *from = anim->from;
    *to = anim->to;
}
const char* EngAnimScriptGetEventByName(QVAnimScript* script, const char* name, int kind) {
    return script->GetEventByName(name, (QVAnimScript::EventType)kind);
}
const char* EngAnimScriptGetEvent(QVAnimScript* script, int i, int kind) {
    return script->GetEvent(i, (QVAnimScript::EventType)kind);
}
void EngEventGetFrames(const QVAnimScriptedEvent* event, int* from, int* to) {
    *from = event->frameNo;
    *to = event->to;
}
int EngAnimationGetLveNodeIdx(Animation* animation) { return animation->lveNodeIdx; }
QVVector3 EngAnimationGetPositionalOffset(Animation* animation, float frame) {
    return animation->GetPositionalOffset(frame);
}

void EngModelSetPosition(QVModel* model, const QVVector3& pos) { QVModel_SetPosition(model, pos); }
// Returns a copy, so changing the result does not recolour the model; that takes ModelSetColor. A
// model that reports no colour counts as opaque white, which leaves a multiplied tint unchanged.
QVVector4 EngModelGetColor(const QVModel* model) {
    const QVVector4* c = QVModel_GetColor(model);
    return c ? *c : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
void EngModelSetColor(QVModel* model, const QVVector4& colour) { QVModel_SetColor(model, colour); }
// The result starts at zero so that it is defined even if the engine call writes nothing.
QVVector3 EngModelCalculateCentre(QVModel* model) {
    QVVector3 c = QVVector3::zero;
    QVModel_CalculateCentre(model, &c);
    return c;
}
const char* EngModelGetSubObjectName(const QVModel* model, int type, int i) {
    return QVModel_GetSubObjectName(model, (SubObjectType)type, i);
}
// Only the low eight bits of the mask reach the engine: 0x1FF arrives as 0xFF, and so does -1.
void EngModelEnableSubObject(QVModel* model, int type, int i, bool on, int mask) {
    QVModel_EnableSubObject(model, (SubObjectType)type, i, on, (unsigned char)mask);
}
bool EngModelSubObjectExists(const QVModel* model, int type, const char* name, int* index) {
    return QVModel_SubObjectExists(model, (SubObjectType)type, name, index);
}
int EngModelGetSubObjectIndex(const QVModel* model, int type, const char* name) {
    return QVModel_GetSubObjectIndex(model, (SubObjectType)type, name);
}
void EngModelSetAlpha(QVModel* model, float alpha) { QVModel_SetAlpha(model, alpha); }
// The table's draw entry has no second argument; callers that need one cannot use this route.
void EngModelDraw(QVModel* model) { QVModel_Draw(model, nullptr); }
void EngModelSetMaterialOverride(QVModel* model, int i, QVMaterial* material) {
    QVModel_SetMaterialOverride(model, i, material);
}
int EngModelGetNmbrOfRefPoints(const QVModel* model) { return QVModel_GetNmbrOfRefPoints(model); }
const char* EngModelGetRefPointName(const QVModel* model, int i) { return QVModel_GetRefPointName(model, i); }
int EngModelGetRefPointIndex(const QVModel* model, const char* name) { return QVModel_GetRefPointIndex(model, name); }
// The point's matrix local to the model, in the instance's current pose.
void EngModelGetRefPointMatrix(QVModel* model, int i, Matrix* out) { QVModel_GetRefPointMatrix(model, i, out, false); }
// Gives the point in world space, while the matrix from EngModelGetRefPointMatrix is relative to
// the model. Mixing the two without the model's world matrix misplaces whatever is attached.
QVVector3 EngModelCalculateRefPointWorldPosition(QVModel* model, int i) {
    QVVector3 p = QVVector3::zero;
    QVModel_CalculateRefPointWorldPosition(model, i, &p);
    return p;
}

// The collision module's queries and registration. A prop of a scene without
// a collision manager registers nothing.
bool EngRayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, int mode,
                   int ignoreMaterial) {
    return QVCollision_RayCollide(start, end, result, (QVCollisionMode)mode, ignoreMaterial);
}
// A null manager makes this a silent no-op, and the caller gets no sign that nothing was
// registered. The material id is converted to unsigned, so -1 is passed on as 0xFFFFFFFF.
void EngCollisionAddModel(QVCollisionManager* manager, QVModel* model, int subObject, int mode, QVCollisionInfo* info,
                          int materialID) {
    if (manager) manager->AddModel(model, subObject, (QVCollisionMode)mode, info, (unsigned int)materialID, nullptr);
}
// Copies the colour out, so a caller can keep the value, set another ambient through
// ViewSetAmbient and put the old one back afterwards.
QVVector4 EngViewGetAmbient() { return *QVView_GetAmbientColor(); }

// Placeholders of the modules still to come (cloth).
void PhClothReset(QVModel*, int) { PLACEHOLDER(); }
// The unnamed parameters keep the signature equal to the table's entry, so a real function can
// take this place without changes to callers.
void PhClothSetForce(QVModel*, int, int, const QVVector3&, int) { PLACEHOLDER(); }
void PhClothSetFriction(QVModel*, int, float) { PLACEHOLDER(); }
void PhClothSetIterations(QVModel*, int, int) { PLACEHOLDER(); }
void PhClothSetLit(QVModel*, int, int) { PLACEHOLDER(); }
}  // namespace

// The initialisers are matched by position, so they must follow the order of the struct's fields
// exactly. Swapping two entries of the same type, such as AnimScriptGetMeshName and
// AnimScriptGetAnimName, would still compile and call the wrong function; an entry left off the
// end would be null. The header's extern declaration is what makes this const object visible to
// other source files.
const GameplayNeighbours kGameplayNeighboursDefault = {
    EngModelCreate,
    EngModelGetWorldMatrix,
    EngModelSetPosition,
    EngModelGetColor,
    EngModelSetColor,
    EngModelCalculateCentre,
    EngModelGetNmbrOfSubObjects,
    EngModelGetSubObjectName,
    EngModelEnableSubObject,
    EngModelSubObjectExists,
    EngModelGetSubObjectIndex,
    EngModelEnableScissoring,
    EngModelEnableClothUpdate,
    EngModelSetAlpha,
    EngModelDraw,
    EngModelGetAnimation,
    EngModelGetNmbrOfMaterials,
    EngModelGetMaterial,
    EngModelSetMaterialOverride,
    EngModelGetNmbrOfRefPoints,
    EngModelGetRefPointName,
    EngModelGetRefPointIndex,
    EngModelGetRefPointMatrix,
    EngModelCalculateRefPointWorldPosition,
    PhClothReset,
    PhClothSetForce,
    PhClothSetFriction,
    PhClothSetIterations,
    PhClothSetLit,
    EngMaterialCreate,
    EngMaterialDestroy,
    EngMaterialGetName,
    QVMat_QV2_GetBaseTexture,
    QVMaterial_GetMatInfo,
    EngMaterialGetMaterialIDMask,
    EngAnimScriptCreateFor,
    EngAnimScriptDestroy,
    EngAnimScriptGetMeshName,
    EngAnimScriptGetAnimName,
    EngAnimScriptGetAnim,
    EngAnimScriptSetAnim,
    EngAnimScriptJumpToPos,
    EngAnimScriptAnimate,
    EngAnimScriptGetCurrentAnim,
    EngAnimScriptGetCurrentAnimFlags,
    EngAnimScriptGetRelPos,
    EngAnimScriptGetCurrentFrame,
    EngAnimGetRange,
    EngAnimScriptGetEventByName,
    EngAnimScriptGetEvent,
    EngEventGetFrames,
    EngAnimScriptGetSoundEvent,
    QVAnimation_GetNmbrOfNodes,
    QVAnimation_GetNodeName,
    EngAnimationGetLveNodeIdx,
    EngAnimationGetPositionalOffset,
    EngRayCollide,
    EngCollisionAddModel,
    EngViewGetAmbient,
    QVView_SetAmbientColor,
    EngSetMatrix,
    EngWhiteMaterial,
    EngMaterialGetParameter,
    EngMaterialSetParameter,
};

// A separate, writable copy. Assigning kGameplayNeighboursDefault to it restores all entries at
// once.
GameplayNeighbours gGameplayNeighbours = kGameplayNeighboursDefault;

// Not part of the table: callers reach it directly by name, so replacing table entries does not
// affect it.
void TZParticleEffects_RegisterAll(TZPropertyClassRegistry*) { PLACEHOLDER(); }
