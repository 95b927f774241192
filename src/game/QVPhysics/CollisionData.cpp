// Collision data: the four ways a record is set up, its per-frame update, its
// position and physics forwarding, its messages, and enabling and disabling.
#include "game/QVPhysics/CollisionData.h"

#include <cmath>
#include <cstdio>

#include "game/AI/PortalChunkCustomPropData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "gameplay/TZPropEx.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// The prop engine flags this record reads.
constexpr unsigned int kPropColInfoOff = 0x10;  // the prop's own collision info starts disabled
constexpr unsigned int kPropMoved = 0x80000;    // the prop moved itself this frame

// The three axis lengths of a model's world matrix.
QVVector3 AxisLengths(QVModel* model) {
    if (!model) return QVVector3(1.0f, 1.0f, 1.0f);
    const Matrix* m = QVModel_GetWorldMatrix(model);
    if (!m) return QVVector3(1.0f, 1.0f, 1.0f);
    // The first three rows are the scaled axes, so their lengths are the scale: a row of (0, 2, 0)
    // gives 2. Without a model or matrix the scale is 1 on each axis.
    return QVVector3(m->row[0].Magnitude(), m->row[1].Magnitude(), m->row[2].Magnitude());
}

unsigned int DescMaterial(const TZProp* prop) {
    // The cast is unchecked and relies on a TZProp's descriptor being a TZPropDescriptor.
    const TZPropDescriptor* d = prop ? static_cast<const TZPropDescriptor*>(prop->pDescriptor) : nullptr;
    return d ? (unsigned int)d->materialID : 0u;
}

QVCollisionManager* SceneCollision() { return gQV ? gQV->GetCollisionManager() : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// The character-collision descriptor.

void ColObjDescriptor::Init() {
    radius = 0.0f;
    yOffset = 0.0f;
    capsuleLength = -1.0f;
    collisionMode = QVCM_All;
    resolveType = COR_Slide;
    maxTries = 1;
    bAlwaysFindFloor = false;
    bUseQuickCollision = false;
    bApplyForces = false;
    bCollisionWithDynamicProps = true;
    ignoreMatID = 0;
    floor = {0.707f, -1.0f, COR_Slide, 0, 4};
    wall = {0.0f, -1.0f, COR_Slide, 1, 4};
    roof = {-0.8f, -1.0f, COR_Slide, 0, 4};
    acumulateDist = 0.0f;
}

// Returns 1 when the key belongs to this descriptor, even if the value changes nothing, and 0 for
// other lines.
int ColObjDescriptor::LoadLine(QVIniLine* line) {
    if (!line || !line->GetFieldName()) return 0;
    if (line->IsField("UseCheapCollision")) {
        bUseQuickCollision = line->GetBool(0);
        return 1;
    }
    // Pairs a key with the member it fills, so another plain float key needs just one more row.
    static const struct {
        const char* key;
        float ColObjDescriptor::*field;
    } kFloats[] = {{"ColObjradius", &ColObjDescriptor::radius},
                   {"ColObjLength", &ColObjDescriptor::capsuleLength},
                   {"ColObjYOffset", &ColObjDescriptor::yOffset}};
    for (const auto& k : kFloats)
        if (line->IsField(k.key)) {
            this->*k.field = line->GetFloat(0);
            return 1;
        }
    if (line->IsField("CollisionIgnoreIDs")) {
        static const struct {
            const char* word;
            unsigned int bit;
        } kWords[] = {{"PlayerIgnore", 0x4000}, {"EnemyIgnore", 0x8000}, {"PhysicsCharRagdoll", 0x100000}};
        // A word sets its bit and the same word with a trailing minus clears it, so "PlayerIgnore"
        // then "EnemyIgnore-" adds 0x4000 and removes 0x8000. The compare covers just the first n
        // characters, so the test of w[n] is what turns away a longer word such as
        // "PlayerIgnoreX". Bits not named keep their value.
        for (int i = 0; i < line->dataCount; i++) {
            const char* w = line->GetString(i);
            if (!w) continue;
            for (const auto& k : kWords) {
                const int n = (int)strlen(k.word);
                if (QVString_CompareN(w, k.word, n) != 0) continue;
                if (w[n] == 0) ignoreMatID |= k.bit;
                else if (w[n] == '-' && w[n + 1] == 0) ignoreMatID &= ~k.bit;
            }
        }
        return 1;
    }
    if (line->IsField("GroundCollisionOnly")) {
        // A false value leaves the mode alone; it does not bring back QVCM_All.
        if (line->GetBool(0)) collisionMode = QVCM_Ground;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Creation and the four set-ups.

CollisionData* CollisionData::Create(TZProp* prop, QVModel* model, QVCollisionMode mode) {
    CollisionManager* manager = CollisionManager::Get();
    // The manager hands out the record, and Deinit gives it back with Remove. The result is null
    // without a manager or when Add returns none.
    CollisionData* d = manager ? manager->Add() : nullptr;
    if (d) d->Init(prop, model, mode);
    return d;
}

void CollisionData::Destroy(CollisionData* data) {
    if (!data) return;
    // Disable works through the actor and the prop, so it has to run before Deinit takes the
    // record apart. The pointer must not be used afterwards.
    data->Disable();
    data->Deinit();
}

// The common set-up: the entity and reference-point versions run it first and then adjust the
// result, while the two-argument version fills its fields itself. The model is taken from the
// prop, not passed in, and loadInfo is written to: its scale becomes the model's axis lengths.
void CollisionData::Init(QVVector3 pos, QVVector3 vel, QVCollisionMode mode_, float capsuleLength,
                         CollisionResolveType resolve, TZProp* prop, ColObjDescriptor* desc,
                         QVPhys_AttachedProps* attachments, QVPropLoadInfo& loadInfo,
                         QVPhysicsActor_Descriptor* physics, CollisionShape shape_, CollisionObjectType objectType,
                         bool testFlag0, bool noVisZoneCull, bool createColObj, PhysicsIsland* island,
                         bool autoSleep) {
    pModel = prop ? prop->pModel : nullptr;
    bIsFrozen = false;
    speed = 0.0f;
    vPreviousPos = pos;

    loadInfo.scale = AxisLengths(pModel);
    physInfo.Init(prop, prop ? &prop->colInfo : nullptr, loadInfo.scale, physics);

    engineType = CollisionEngine_QV2;
    vPos = pos;
    vVel = vel;
    // vel is the movement of one frame, so 0.5 at a delta of 0.25 seconds is a velocity of 2. A
    // delta of zero gives zero velocity instead of a division by zero.
    vActualVelocity = gUpdateTimeDelta > 0.0f ? vel / gUpdateTimeDelta : QVVector3();

    mode = mode_;
    resolveType = resolve;
    pProp = prop;
    pIgnoreColInfo = nullptr;
    pCapsule = nullptr;
    pColInfo = prop ? &prop->colInfo : nullptr;
    if (pColInfo) {
        pColInfo->Init(prop);
        if (prop->flags & kPropColInfoOff) pColInfo->bEnabled = false;
    }

    pColObj = nullptr;
    pColObjDesc = desc;
    pForcePhysicsDesc = island;
    pAttachments = attachments;
    vODEBodyOffset = QVVector3();
    pForcePhysicsBodyOffset = nullptr;
    collisionRecord.Reset();
    pCollisionCallBackFunction = nullptr;
    vDeltaVel = QVVector3();
    PhysicsData = nullptr;
    shape = shape_;

    QVCollisionManager* items = SceneCollision();
    const unsigned int itemFlags = DescMaterial(prop) | 0x1001;
    const QVVector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    if (items && desc && shape == CS_Sphere) {
        items->AddSphere(&vPos, desc->radius, desc->yOffset, white, mode, pColInfo, itemFlags, this);
    } else if (shape == CS_Capsule) {
        // Allocated with QV_ALLOC and placement new, so Deinit releases it with QVH_FREE and not
        // with delete. topYOffset must be set before UpdateCapsule, which adds it to the bottom
        // end, and both ends must be filled before AddCapsule is given them.
        pCapsule = new (QV_ALLOC(sizeof(CapsuleData))) CapsuleData;
        pCapsule->topYOffset = capsuleLength;
        UpdateCapsule();
        if (items && desc)
            items->AddCapsule(&pCapsule->vBottomPos, &pCapsule->vTopPos, desc->radius, white, white, mode, pColInfo,
                              itemFlags, this);
    }

    ppAttach = nullptr;
    pLocationChunkName = nullptr;
    // Assigned, not added, so flags left in the record are dropped. Callers therefore add
    // CDF_Entity or CDF_NotUpdated after this set-up returns.
    flags = CDF_CollisionOn | CDF_FirstUpdatePending | CDF_UpdateWhileColInfoOff | CDF_Initialised;
    if (noVisZoneCull) flags |= CDF_NoVisZoneCull;
    if (autoSleep) flags |= CDF_AutoSleep;

    linearDamping = 0.75f;
    angularDamping = 0.99f;
    pParent = nullptr;

    if (createColObj && desc) {
        // An object type other than these two, such as the -1 of the reference-point set-up,
        // creates nothing.
        if (objectType == COT_Normal) pColObj = QV_NEW CollisionObject;
        else if (objectType == COT_Vardan) pColObj = QV_NEW VardanCollisionObject;
        // PhysicsData is still null here, so the object starts without an actor; Enable fills in
        // pPhysActor when there is one.
        if (pColObj) pColObj->Init(desc, vPos, PhysicsData, pColInfo, false, testFlag0, 0, false);
    }
}

void CollisionData::Init(TZProp* prop, QVModel* model, QVCollisionMode mode_) {
    // The common set-up reads the model, and the scale with it, from the prop, so the given model
    // is put there for the duration and the old one restored on the last line. A return added in
    // between would leave the prop with the wrong model. prop must not be null.
    QVModel* const saved = prop->pModel;
    prop->pModel = model;
    GameEntityCollisionSettings s = CollisionEntity::SettingsOf(prop);
    const Matrix* world = model ? QVModel_GetWorldMatrix(model) : nullptr;
    const QVVector3 pos = world ? world->Translation3() : QVVector3();
    // CS_Prop adds neither a sphere nor a capsule, and no collision object is asked for, so the
    // collision items of this record are the model parts added further down.
    Init(pos, QVVector3(), mode_, -1.0f, CollisionResolveType_None, prop, s.colObjDesc, s.attachments, QVProp::loadInfo,
         s.physics, CS_Prop, (CollisionObjectType)s.objectType, s.testFlag0, s.noVisZoneCull, false, nullptr,
         s.autoSleep);
    flags |= CDF_Entity;
    // Overrides the prop flag that may have switched this info off in the common set-up.
    if (s.allowMeshCollision && pColInfo) pColInfo->bEnabled = true;
    if (s.physics) s.physics->physicsBodies.SanityCheck(model);
    InitAllAttachFlags(nullptr);
    colInfo.Init(prop);
    if (model) {
        QVCollisionManager* items = SceneCollision();
        const int n = QVModel_GetNmbrOfSubObjects(model, (SubObjectType)0);
        // Parts whose names start with "C_" serve as collision shapes: they are disabled as parts
        // of the model and registered under the record's own colInfo. That is separate from
        // pColInfo, which belongs to the prop, so the two can be switched independently. A part is
        // disabled even when there is no collision manager to take it.
        for (int i = 0; i < n; i++) {
            const char* name = QVModel_GetSubObjectName(model, (SubObjectType)0, i);
            if (!name || QVString_CompareN(name, "C_", 2) != 0) continue;
            QVModel_EnableSubObject(model, (SubObjectType)0, i, false, 1);
            if (items) items->AddModel(model, i, mode_, &colInfo, DescMaterial(prop), this);
        }
    }
    colInfo.bEnabled = true;
    prop->pModel = saved;
}

// Sets up a record that carries physics information without collision items or a collision object,
// and CDF_NotUpdated makes Update pass it by. The pointers have to be nulled because Deinit frees
// a capsule, object or attachment list that is not null.
void CollisionData::Init(TZProp* prop, QVModel* model) {
    pColInfo = prop ? &prop->colInfo : nullptr;
    PhysicsData = nullptr;
    QVVector3 scale = AxisLengths(model);
    const GameEntityCollisionSettings s = CollisionEntity::SettingsOf(prop);
    physInfo.Init(prop, pColInfo, scale, s.physics);
    pCapsule = nullptr;
    pIgnoreColInfo = nullptr;
    pAttachments = nullptr;
    pColObjDesc = nullptr;
    pColObj = nullptr;
    pParent = nullptr;
    ppAttach = nullptr;
    pLocationChunkName = nullptr;
    pForcePhysicsDesc = nullptr;
    pForcePhysicsBodyOffset = nullptr;
    pCollisionCallBackFunction = nullptr;
    pProp = prop;
    pModel = model;
    bIsFrozen = false;
    flags = CDF_NotUpdated;
}

void CollisionData::Init(TZProp* prop, QVModel* model, int refPoint, QVPhysicsActor_Descriptor* desc) {
    QVPropLoadInfo info;
    info.Init();
    const QVVector3 at = prop ? prop->GetPos() : QVVector3();
    const bool autoSleep = CollisionEntity::SettingsOf(prop).autoSleep;
    Init(at, QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, prop, nullptr, nullptr, info, desc, CS_None,
         (CollisionObjectType)-1, false, false, false, nullptr, autoSleep);
    // The common set-up filled physInfo before desc was rebuilt, so it is undone here and done
    // again below, once the body definition exists. On an early return it stays undone and
    // PhysicsData stays null.
    physInfo.Deinit();
    flags |= CDF_NotUpdated;
    const int type = model ? QVModel_GetRefPointType(model, refPoint) : 0;
    // Reference points of type 1 and 2 get a body; a missing model counts as type 0 and gets none.
    if (!desc || (type != 1 && type != 2)) return;
    desc->Init();
    PhysicsDefinition* def = desc->physicsBodies.AddDefinition();
    PhysicsObject* object = def ? def->AddObject() : nullptr;
    if (!object) return;
    object->Init(model, refPoint);
    // The collision info and the ignored materials come from the prop's own record, not from this
    // one. A prop without such a record gives null and 0.
    CollisionData* own = GetCollisionData(prop);
    const ColObjDescriptor* ownDesc = own ? own->pColObjDesc : nullptr;
    physInfo.Init(prop, own ? own->pColInfo : nullptr, info.scale, desc);
    unsigned int material = DescMaterial(prop);
    // Takes one bit out for type 2: a material of 0x5001 becomes 0x1001.
    if (type == 2) material &= ~0x4000u;
    PhysicsData = QVPhysics_InitCharacter(&physInfo, &desc->physicsBodies, 0.5f, material,
                                          ownDesc ? ownDesc->ignoreMatID : 0u, false);
    // physInfo was initialised before the actor existed, since creating the actor needs it, so the
    // link is filled in afterwards.
    physInfo.pActor = PhysicsData;
}

void CollisionData::Deinit() {
    DeinitLocalPhys();
    if (pCapsule) {
        QVH_FREE(pCapsule, __FILE__, __LINE__);
        pCapsule = nullptr;
    }
    if (pColObj) {
        pColObj->Deinit();
        delete pColObj;
        pColObj = nullptr;
    }
    if (ppAttach) {
        QVH_FREE(ppAttach, __FILE__, __LINE__);
        ppAttach = nullptr;
    }
    physInfo.Deinit();
    // Comes last because it hands the record back to the manager; by then what the record owned
    // has been released.
    if (CollisionManager* manager = CollisionManager::Get()) manager->Remove(this);
}

// ---------------------------------------------------------------------------
// The per-frame update.

bool CollisionData::Update() {
    // Records marked CDF_ManualUpdateOnly get past this test through ManualUpdate, which lifts the
    // flag for its one call. The result tells whether the record was updated.
    if (flags & (CDF_NotUpdated | CDF_ManualUpdateOnly)) return false;
    // With no engine object, having a prop is enough. A null prop gives false either way, so the
    // code below uses pProp without testing it.
    const bool enabled = pProp && gQV ? gQV->IsEnabled(pProp, QVResource::sWorkingChunkID) : pProp != nullptr;
    if (!enabled) return false;
    if (engineType != CollisionEngine_ODE) {
        if (!PhysicsData) {
            ColInfoUpdate();
        } else {
            // The move state decides who leads. Kinematic and reference-point bodies follow the
            // prop's matrix when the prop has moved, a dynamic body leads the record, a ColData
            // body follows vPos, and a free one is left alone.
            switch (QVPhysicsActor_GetMoveState(PhysicsData)) {
                case QVPhys_MoveState_Kinematic:
                case QVPhys_MoveState_RefPoint:
                    ColInfoUpdate();
                    if ((pProp->flags & kPropMoved) && pProp->pLocalToWorld) {
                        Matrix m = *pProp->pLocalToWorld;
                        // Takes the scale out of the axes, so (0, 2, 0) becomes (0, 1, 0). This is
                        // done on a copy, and the prop's matrix keeps its scale.
                        for (int k = 0; k < 3; k++) m.row[k] = Normalise(m.row[k]);
                        SetPosition(m);
                    }
                    break;
                case QVPhys_MoveState_Dynamic:
                    // Brings vPos, the collision object and the capsule up to the simulated body.
                    // GetPosition has already taken off vODEBodyOffset, so vPos holds the record's
                    // position and not the body's.
                    SetPosition(GetPosition(-1));
                    break;
                case QVPhys_MoveState_ColData:
                    ColInfoUpdate();
                    SetKinematicPosition(vPos);
                    break;
                case QVPhys_MoveState_Free:
                    break;
            }
        }
    }
    flags &= ~CDF_FirstUpdatePending;
    return true;
}

void CollisionData::ManualUpdate() {
    // Update returns at once while this flag is set. It is set again afterwards whether or not it
    // was set before, so one call turns an ordinary record into a manual one.
    flags &= ~CDF_ManualUpdateOnly;
    Update();
    flags |= CDF_ManualUpdateOnly;
}

void CollisionData::ColInfoUpdate() {
    if (!pColObj) return;
    // A disabled pColInfo does not stop the movement as long as CDF_UpdateWhileColInfoOff is set.
    if (!(pColInfo && pColInfo->bEnabled) && !(flags & CDF_UpdateWhileColInfoOff)) return;
    // Switches the record's own collision off while its object moves, and the destructor restores
    // it on leaving. It must come after the test above, which reads the bEnabled that this clears,
    // and it needs a name: an unnamed temporary would end with this statement.
    CollisionDataEnabler off(this, false, false);
    // A movement that is not a number would leave the position one for good.
    if (!std::isfinite(vVel.x) || !std::isfinite(vVel.y) || !std::isfinite(vVel.z)) vVel = QVVector3();
    // vDeltaVel is a one-time addition: it goes into vVel and is zeroed, so the next update does
    // not add it again.
    vVel += vDeltaVel;
    vDeltaVel = QVVector3();
    // The object gets the address of vVel and can change it, so the position and vActualVelocity
    // are taken after the call.
    pColObj->Update(&vVel);
    vPos = pColObj->pos;
    vActualVelocity = gUpdateTimeDelta > 0.0f ? vVel / gUpdateTimeDelta : QVVector3();
    UpdateCapsule();
    // Sets the flag but does not clear it on a frame without contact; Enable clears it through
    // Reset. The other fields of the record are filled by MSG_ODECollision.
    if (pColObj->floor.numValid || pColObj->wall.numValid || pColObj->roof.numValid)
        collisionRecord.bHasCollided = true;
}

void CollisionData::UpdateCapsule() {
    if (!pCapsule) return;
    const float y = pColObjDesc ? pColObjDesc->yOffset : 0.0f;
    // The capsule stands upright on vPos: with y at 10, yOffset 1 and topYOffset 2, the bottom is
    // at 11 and the top at 13. Code that changes vPos has to call this again, or the ends stay
    // behind.
    pCapsule->vBottomPos = vPos + QVVector3(0.0f, y, 0.0f);
    pCapsule->vTopPos = pCapsule->vBottomPos + QVVector3(0.0f, pCapsule->topYOffset, 0.0f);
}

void CollisionData::UpdateSweepDistance() {
    QVVector3 dir = vVel;
    const float len = dir.Magnitude();
    dir = Normalise(dir);
    // For a movement shorter than 1 the prop's facing, the negated third row of its matrix,
    // replaces the direction of travel.
    if (len < 1.0f) {
        const Matrix* m = pProp ? pProp->pLocalToWorld : nullptr;
        dir = m ? -m->row[2] : QVVector3(0.0f, 0.0f, -1.0f);
    }
    // Both horizontal axes get the full reach, and the direction gives just their signs: a vVel of
    // (3, 0, -4) has length 5, so speed is 7 and the sweep (7, 0, -7). speed is stored even when
    // there is no actor.
    speed = 2.0f + len;
    if (!PhysicsData) return;
    QVPhysicsActor_SetSweepDistance(PhysicsData, QVVector3(speed * Sgn(dir.x), 0.0f, speed * Sgn(dir.z)));
    if (!QVPhysicsActor_IsKinematic(PhysicsData) && pColObj) pColObj->ResetResults();
}

// ---------------------------------------------------------------------------
// Position and the physics actor.

QVVector3 CollisionData::GetPosition(int index) const {
    if (!PhysicsData) return vPos;
    QVVector3 p;
    QVPhysicsActor_GetPosition(PhysicsData, &p, index);
    // The setters add vODEBodyOffset on the way to the actor, so reading takes it off: a body at y
    // 6 with an offset of 1 gives 5.
    return p - vODEBodyOffset;
}

void CollisionData::SetPosition(const QVVector3& p) {
    // The object keeps its own position, and ColInfoUpdate copies it back into vPos, so setting
    // vPos alone would be undone by the next update.
    if (pColObj) pColObj->pos = p;
    vPos = p;
    UpdateCapsule();
    if (!PhysicsData) return;
    if (QVPhysicsActor_IsKinematic(PhysicsData)) {
        SetKinematicPosition(vPos);
        return;
    }
    Matrix m;
    // The transform call takes a whole matrix, so the body's present rotation is read first and
    // just the translation replaced.
    QVPhysicsActor_GetRotation(PhysicsData, &m, -1);
    m.SetTranslation(p);
    m.Translate(vODEBodyOffset);
    QVPhysicsActor_SetKinematicTransform(PhysicsData, m);
}

void CollisionData::SetPosition(const Matrix& m) {
    const QVVector3 p = m.Translation3();
    if (pColObj) pColObj->pos = p;
    vPos = p;
    UpdateCapsule();
    if (!PhysicsData) return;
    // The axes go to the actor as they come, so a caller with a scaled matrix has to normalise
    // them first, as Update does.
    Matrix moved = m;
    moved.Translate(vODEBodyOffset);
    QVPhysicsActor_SetKinematicTransform(PhysicsData, moved);
}

void CollisionData::SetKinematicPosition(const QVVector3& p) {
    if (PhysicsData) QVPhysicsActor_SetKinematicPosition(PhysicsData, p + vODEBodyOffset);
}

void CollisionData::SetTransform(const Matrix& m) {
    // Unlike SetPosition, this reaches the actor alone: vPos, the collision object and the capsule
    // keep their values, and vODEBodyOffset is not added.
    if (PhysicsData) QVPhysicsActor_SetTransform(PhysicsData, m);
}

void CollisionData::GetTransform(Matrix& m) {
    if (PhysicsData) QVPhysicsActor_GetTransform(PhysicsData, &m, -1);
    else m = Matrix::identity;
}

Matrix CollisionData::GetTransform() {
    Matrix m;
    GetTransform(m);
    return m;
}

void CollisionData::SetLinearVelocity(const QVVector3& v) {
    if (!PhysicsData) return;
    Wake();
    QVVector3 copy = v;
    QVPhysicsActor_SetLinearVelocity(PhysicsData, &copy);
}

void CollisionData::SetAngularVelocity(const QVVector3& v) {
    if (!PhysicsData) return;
    Wake();
    // The actor call takes a pointer that is not const, so it gets a copy and the caller's vector
    // stays as it is.
    QVVector3 copy = v;
    QVPhysicsActor_SetAngularVelocity(PhysicsData, &copy);
}

QVVector3 CollisionData::GetLinearVelocity() {
    QVVector3 v;
    if (PhysicsData) QVPhysicsActor_GetLinearVelocity(PhysicsData, &v, -1);
    return v;
}

void CollisionData::Wake() {
    if (!PhysicsData) return;
    QVPhysicsActor_Wake(PhysicsData);
    // Enable puts a record with this flag to sleep, so a body woken once, or given a velocity,
    // stays awake through later Enable calls.
    flags &= ~CDF_AutoSleep;
}

// A record without an actor counts as kinematic, so callers that need a real body have to test
// PhysicsData as well.
bool CollisionData::IsKinematic() { return !PhysicsData || QVPhysicsActor_IsKinematic(PhysicsData); }

void CollisionData::EnableRagdollCollision() {
    if (PhysicsData) QVPhysicsActor_EnableRagdollCollision(PhysicsData);
}

void CollisionData::DisableRagdollCollision() {
    if (PhysicsData) QVPhysicsActor_DisableRagdollCollision(PhysicsData);
}

ChunkInfo* CollisionData::GetChunkInfo() { return PropChunkInfo(pProp); }

void CollisionData::DumpDetails(int file) {
    const QVVector3 p = GetPosition(-1);
    // The prop's descriptor names the object first, and the actor's name is asked for when there
    // is no prop or descriptor.
    const char* object = pProp && pProp->pDescriptor ? pProp->pDescriptor->pName
                         : PhysicsData                ? QVPhysicsActor_GetName(PhysicsData)
                                                      : nullptr;
    const char* chunk = pLocationChunkName;
    if (!chunk)
        if (ChunkInfo* info = GetChunkInfo()) chunk = info->pName;
    // snprintf stops at 255 characters and the closing zero, so long names cut the line short
    // instead of running past the buffer.
    char line[256];
    if (object && chunk)
        snprintf(line, sizeof line, "          Object: %s, from chunk %s at location %f,%f,%f", object, chunk, p.x, p.y, p.z);
    else if (object)
        snprintf(line, sizeof line, "          Object: %s, from unknown chunk at location %f,%f,%f", object, p.x, p.y, p.z);
    else if (chunk)
        snprintf(line, sizeof line, "          Unknown Object: from chunk %s at location %f,%f,%f", chunk, p.x, p.y, p.z);
    else
        snprintf(line, sizeof line, "          Unknown Object: from unknown chunk at location %f,%f,%f", p.x, p.y, p.z);
    CollisionManager::WriteDumpLine(file, line);
}

// ---------------------------------------------------------------------------
// Lookups.

CollisionEntity* CollisionEntity::Of(QVProp* prop) {
    // The search mask is tested first, so a prop without a descriptor or without one of the entity
    // bits gives null. The cast then checks that the object really has this interface.
    return CollisionData::IsGameEntityProp(prop) ? dynamic_cast<CollisionEntity*>(prop) : nullptr;
}

GameEntityCollisionSettings CollisionEntity::SettingsOf(QVProp* prop) {
    CollisionEntity* e = Of(prop);
    // Other props, and null, get default settings, so the set-ups can ask without knowing what
    // kind of prop they have.
    return e ? e->CollisionSettings() : GameEntityCollisionSettings{};
}

bool CollisionData::IsGameEntityProp(const QVProp* prop) {
    const QVPropDescriptor* d = prop ? prop->pDescriptor : nullptr;
    return d && (d->searchMask & (CDSM_GameEntity | CDSM_PhysicsEntity | CDSM_Actor)) != 0;
}

CollisionData* CollisionData::GetCollisionData(QVProp* prop) {
    CollisionEntity* e = CollisionEntity::Of(prop);
    return e ? e->OwnCollisionData() : nullptr;
}

CollisionData* CollisionData::Get(QVCollisionResult& result) {
    QVProp* prop = result.pInfo ? result.pInfo->pProp : nullptr;
    if (!prop) return nullptr;
    // The record named by the result goes before the prop's own, since a prop can have further
    // records, such as those built from reference points. Without a prop the answer is null even
    // if a record is named.
    if (result.pCollisionData) return result.pCollisionData;
    return GetCollisionData(prop);
}

// ---------------------------------------------------------------------------
// Messages.

namespace {
unsigned int SearchMask(const QVProp* p) { return p && p->pDescriptor ? p->pDescriptor->searchMask : 0u; }
}  // namespace

void CollisionData::Message(QVMessage* msg) {
    if (!msg) return;
    switch (msg->eType) {
        case MSG_ODECollision: {
            ODECollisionMessage* m = static_cast<ODECollisionMessage*>(msg);
            bool record = true;
            // A stored hit with a prop is kept or replaced by its search mask. One with 0x400
            // stays, one with 0x100 gives way just to 0x400, and others give way to a hit that
            // names a prop. So 0x400 replaces a stored 0x100, and a later 0x100 changes nothing. A
            // stored hit without a prop is overwritten.
            if (collisionRecord.bHasCollided && collisionRecord.pCollidedProp) {
                const unsigned int stored = SearchMask(collisionRecord.pCollidedProp);
                if (stored & 0x400) record = false;
                else if (stored & 0x100) record = (SearchMask(m->pCollidedProp) & 0x400) != 0;
                else record = m->pCollidedProp != nullptr;
            }
            if (record) {
                collisionRecord.bHasCollided = true;
                collisionRecord.pCollidedProp = m->pCollidedProp;
                collisionRecord.collidedPropVel = m->impactVel;
                // This is the velocity of the record's own body, while the message's impactVel
                // went into collidedPropVel above. A kinematic body, or none, stores zero.
                collisionRecord.impactVel =
                    PhysicsData && !QVPhysicsActor_IsKinematic(PhysicsData) ? GetLinearVelocity() : QVVector3();
                collisionRecord.materialID = m->cr.matID;
                collisionRecord.collisionPos = m->cr.pos;
            }
            // The collision object gets the message even when the stored hit was kept.
            if (pColObj) pColObj->Message(msg);
            // A character's kinematic body makes no contacts with a body that
            // sleeps, only this message: waking what it touches lets the next
            // frames' contacts push it (an actor's type carries the actor bit,
            // not the others of a game entity).
            if (IsGameEntityProp(pProp) && PhysicsData && QVPhysicsActor_IsKinematic(PhysicsData)) {
                CollisionData* other = GetCollisionData(m->pCollidedProp);
                QVPhysicsActor* a = other ? other->PhysicsData : nullptr;
                if (a && QVPhysicsActor_GetMoveState(a) == QVPhys_MoveState_Dynamic) QVPhysicsActor_Wake(a);
            }
            break;
        }
        case MSG_ODEJointBreak:
            Detach(true);
            break;
        case MSG_ODEChildJointBreak: {
            QVProp* child = static_cast<ODEChildJointBreakMessage*>(msg)->pChildPhysicsProp;
            if (!child || !IsGameEntityProp(pProp) || !pAttachments || !ppAttach) break;
            if (flags & CDF_CreatingChildren) break;
            // The same index serves ppAttach and pAttachments, which is how a broken child finds
            // its script; the two lists must stay in step.
            for (int i = 0; i < NumChildren(); i++) {
                CollisionData* c = ppAttach[i];
                if (c && c->pProp == child && c->PhysicsData) pAttachments->TriggerDetachedChildScript(i, pProp);
            }
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Enabling.

void CollisionData::SetCollisionOnly(bool on) {
    // The two directions are not mirror images: switching off leaves CDF_UpdateWhileColInfoOff as
    // it was, so ColInfoUpdate can still move the record. Switching on enables pColInfo even for a
    // prop whose flag 0x10 makes Enable leave it alone.
    if (on) {
        flags |= CDF_CollisionOn | CDF_UpdateWhileColInfoOff;
        if (pColInfo) pColInfo->bEnabled = true;
    } else {
        flags &= ~CDF_CollisionOn;
        if (pColInfo) pColInfo->bEnabled = false;
    }
    if (PhysicsData) QVPhysicsActor_SetCollisionStatus(PhysicsData, on);
}

void CollisionData::Enable() {
    // The prop carries the record's model while activation runs and gets its own back further
    // down, so a return in between must restore it too.
    QVModel* const saved = pProp ? pProp->pModel : nullptr;
    if (pProp) pProp->pModel = pModel;
    // Activation runs for a record that stands alone or is attached and fixed. One that is
    // attached but not fixed, or has a parent without being attached, skips it.
    if ((!pParent && !IsAttached()) || (IsAttached() && IsFixed())) {
        ActivateAllCollisions();
        if (CollisionEntity* e = CollisionEntity::Of(pProp)) e->PhysicsActivation();
    }
    colInfo.bEnabled = true;
    flags |= CDF_CollisionOn | CDF_UpdateWhileColInfoOff;
    if (pColInfo && pProp && !(pProp->flags & kPropColInfoOff)) pColInfo->bEnabled = true;
    if (PhysicsData) {
        QVPhysicsActor_Enable(PhysicsData);
        // A CDF_NotUpdated record keeps its actor through Disable, so the actor's collision is
        // switched on again here.
        if (flags & CDF_NotUpdated) QVPhysicsActor_SetCollisionStatus(PhysicsData, true);
        if (flags & CDF_AutoSleep) QVPhysicsActor_Sleep(PhysicsData);
        else QVPhysicsActor_Wake(PhysicsData);
        if (pColObj) pColObj->pPhysActor = PhysicsData;
    }
    collisionRecord.Reset();
    if (pProp) pProp->pModel = saved;
    // Puts the body at the record's own model, wherever it stood when it was disabled. Without a
    // model or matrix it stays where it is.
    if (PhysicsData && pModel)
        if (const Matrix* m = QVModel_GetWorldMatrix(pModel)) QVPhysicsActor_SetTransform(PhysicsData, *m);
}

void CollisionData::Disable() {
    colInfo.bEnabled = false;
    SetCollisionOnlyIsland(false, nullptr);
    // A body built from a model's reference point is not one that activation
    // builds again: it is switched off and kept for the next Enable.
    if (flags & CDF_NotUpdated) {
        if (PhysicsData) QVPhysicsActor_Disable(PhysicsData);
        return;
    }
    // A record with a parent, or one attached without being fixed, loses its collision above but
    // leaves the island active.
    if (!pParent && !(IsAttached() && !IsFixed())) DeactivateIsland();
}

// ---------------------------------------------------------------------------
// The scope object.

CollisionDataEnabler::CollisionDataEnabler(CollisionData* data, bool enable, bool island) : pColData(data) {
    if (!data) return;
    bOldIsland = island;
    QVPhysicsActor* a = data->PhysicsData;
    // pColInfo decides what counts as the old state, and the actor is asked when there is none.
    bOldEnabled = data->pColInfo ? data->pColInfo->bEnabled : (a && QVPhysicsActor_IsEnabled(a));
    if (a) {
        bOldDollyBonesEnabled = QVPhysicsActor_IsDollyBoneCollisionEnabled(a);
        bWasSleeping = QVPhysicsActor_IsSleeping(a);
        QVPhysicsActor_GetAutoDisableState(a, &fPrevStepsLeft, &fPrevTimeLeft);
    }
    // Switches just when the state differs, so asking for off on a record that is already off
    // changes nothing.
    const bool wasOn = bOldEnabled || bOldDollyBonesEnabled;
    if (wasOn && !enable) Switch(false);
    else if (!wasOn && enable) Switch(true);
}

CollisionDataEnabler::~CollisionDataEnabler() {
    CollisionData* d = pColData;
    if (!d) return;
    // Compares with the state found now, not with what the constructor did, so a change made
    // inside the scope is undone too. Without pColInfo this reads as off, and a record that was on
    // is switched on again.
    const bool now = d->pColInfo && d->pColInfo->bEnabled;
    if (bOldEnabled && !now) Switch(true);
    else if (!bOldEnabled && now) Switch(false);
    // now still holds the reading from before the Switch above, so both decisions rest on the same
    // state.
    if (bOldDollyBonesEnabled && !now) d->EnableRagdollCollision();
    else if (!bOldDollyBonesEnabled && now) d->DisableRagdollCollision();
    if (QVPhysicsActor* a = d->PhysicsData) {
        // Written after the switches, so the counters and the sleep end up as they were saved.
        QVPhysicsActor_SetAutoDisableState(a, fPrevStepsLeft, fPrevTimeLeft);
        if (bWasSleeping) QVPhysicsActor_Sleep(a);
    }
}

void CollisionDataEnabler::Switch(bool on) {
    // The route was fixed at construction, so what went off through the island call comes back on
    // through it.
    if (bOldIsland) pColData->SetCollisionOnlyIsland(on, nullptr);
    else pColData->SetCollisionOnly(on);
}
