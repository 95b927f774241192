/*
 * Carries a game entity from level data to teardown. Init sets defaults and creates the
 * per-instance reflected record, LoadLine offers a line to one reader after another until one
 * takes it, and LoadDone builds the runtime parts from the merged type and instance data. Resolve
 * then passes settings to attached props and enables the entity, Reset goes back to the flags
 * saved at load, and Deinit takes the entity out of the shared lists before freeing what it owns.
 * Much is read from the descriptor, which entities of one type share, and a few steps write to it
 * as well.
 */
#include "game/Entities/Core/GameEntity.h"

#include <cstdio>
#include <cstdlib>

#include "game/AI/NodeGraphManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Entities/Core/World.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Properties/Properties.h"
#include "game/Props/PropFlags.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

// Head of an intrusive list linked through pAlphaDrawNext and shared by all game entities.
// JoinAlphaDrawList adds at the front and Deinit unlinks.
GameEntity* GameEntity::pAlphaDrawHead = nullptr;

// An actor handle given an entity that is no actor (a line prop owning a
// rail, say) holds no actor.
Actor* GameEntity::HandleActor() { return IsActor() ? static_cast<Actor*>(this) : nullptr; }

namespace {
// Blocks taken with QV_ALLOC go back to the heap holding them, or to the C library.
void FreeBlock(void* p) { Reflect_FreeArray(p); }

// The block comes from QV_ALLOC with placement new, so it has to be given back through
// FreeAnimator and not with a plain delete.
Animator* NewAnimator(TZProp* owner, QVAnimScript* script) {
    Animator* a = new (QV_ALLOC(sizeof(Animator))) Animator;
    a->Init(owner, script);
    return a;
}
// Takes null, so Deinit can pass animators that were not created. The layers go first because they
// are reached through the block freed after them.
void FreeAnimator(Animator* a) {
    if (!a) return;
    a->DestroyLayers();
    FreeBlock(a);
}
}  // namespace

// Uses the same field list that declares the record in the header, so a field is added or removed
// in that one list.
REFLECT_RECORD_REFLECTALL(GameEntityReflect, GAMEENTITYREFLECT_FIELDS)

bool GameEntity::CreateReflect() {
    // CreateReflect is virtual, so a derived entity may supply its own record. Instance() casts
    // pReflect to GameEntityReflect without a check, so any replacement must derive from that
    // class. Deinit deletes it.
    pReflect = QV_NEW GameEntityReflect;
    return pReflect != nullptr;
}

// ---------------------------------------------------------------------------
// Init

void GameEntity::Init() {
    // Cleared ahead of the base Init and not again afterwards, so categories added while
    // initialising or loading are kept until LoadDone registers them with the world.
    broadcastCategories = 0;
    PortalAwareProp::Init();
    pReflect = nullptr;
    pProperties = nullptr;
    pOwnedLocalToWorld = nullptr;
    pAlphaDrawNext = nullptr;

    // The pointers above are nulled before this call. The entity's own reflected fields then get
    // their defaults before the record gets its own, and a record that could not be made is
    // skipped here and in the later steps.
    CreateReflect();
    ReflectAll(nullptr, RM_Init);
    if (pReflect) pReflect->Init();

    m_bPlayersWarped = false;
    pObstObject = nullptr;
    // Stays zero until FinishRecordsAndFlags merges the template's and the instance's flags.
    gameEntityFlags = 0;
    originalFlags = 0;
    bHasBeenForceAffected = false;
    bActivated = false;
    pAnimator = pSecondaryAnimator = nullptr;
    pSecondaryModel = nullptr;
    pSecondaryAnimScript = nullptr;
    pTeamData = nullptr;
    pCollisionData = nullptr;
    m_bPauseActor = false;
    shadow = Shadow();
    lightHint = GameLightHint();

    // A plain assignment, so flags from an earlier use of the object are dropped. A type that
    // ignores vis zones ends Init with NoLineRead, NoVisZoneCull and AutoSleep; other types end
    // with NoLineRead and AutoSleep.
    gamePropFlags = GPF_NoLineRead;
    if (pDescriptor && (Desc()->gamePropDescFlags & GPDF_IgnoreVisZone)) {
        gamePropFlags = GPF_NoLineRead | GPF_NoVisZoneCull;
        flags |= QVPF_KeepZoneMask;
    }
    flags |= QVPF_Entity1 | QVPF_Entity2;
    gamePropFlags |= GPF_AutoSleep;

    // Successive entities start at 0, 1, 2, 3 and then 0 again, because the shared counter goes up
    // by one with each Init.
    groundColourTimer = GameEntityDescriptor::groundColourTimerSet % 4;
    GameEntityDescriptor::groundColourTimerSet++;

    // This and the attraction multiplier are globals, not members. Resetting them here keeps a
    // value loaded for one entity from carrying over to the next one initialised.
    GameEntityDescriptor::propMaxCoverSize = -1;
    OOT_attractionMultiplier = 0.25f;
}

// ---------------------------------------------------------------------------
// LoadLine

int GameEntity::LoadLine(QVIniLine* line) {
    // The label names the entity in the reflect readers' messages. A long type name is cut to fit
    // the buffer, which has to stay alive as long as the scope object below.
    char owner[96];
    snprintf(owner, sizeof owner, "%s (id %d)", pDescriptor && pDescriptor->pName ? pDescriptor->pName : "entity",
             uniqueID);
    ReflectOwnerScope scope(owner);

    // Any line at all clears the mark, whether or not a reader accepts it, so the flag remains
    // only on entities that were given no lines.
    gamePropFlags &= ~GPF_NoLineRead;
    if (TZPropEx::LoadLine(line)) return 1;
    if (PropFlagsLoadLine(flags, line)) return 1;

    if (Reflect(line, GameEntityDescriptor::propMaxCoverSize, RM_LoadLine, 0, "CoverSize", 0)) return 1;
    if (Reflect(line, OOT_attractionMultiplier, RM_LoadLine, 0.0f, "AttractionMultiplier", 0)) return 1;

    // Shape-only types: a "Box" or "Sphere" block gives the instance its own volume.
    if (pDescriptor && (pDescriptor->flags & QVPF_CanHandleMissingFiles) && !pDescriptor->pModel &&
        (line->IsField("Box") || line->IsField("Sphere"))) {
        // The matrix is made at the first block and reused, so a second Box or Sphere block
        // changes the same matrix instead of leaking the first.
        if (!pOwnedLocalToWorld) {
            pOwnedLocalToWorld = (Matrix*)QV_ALLOC(sizeof(Matrix));
            *pOwnedLocalToWorld = Matrix::identity;
            pLocalToWorld = pOwnedLocalToWorld;
            // Written to the descriptor, so the mark applies to the whole type and not just to
            // this instance.
            Desc()->type |= GEDT_OwnMatrix;
        }
        QVIni* ini = line->GetIni();
        // Sub-lines take effect in the order they are written, each on the matrix as the previous
        // one left it.
        for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
            QVVector3 v;
            float r;
            if (sub->LoadVector3("pos", &v)) {
                pOwnedLocalToWorld->Translation3() = QVVector3(v.x, v.y, v.z, 1.0f);
            } else if (sub->LoadVector3("rot", &v)) {
                pOwnedLocalToWorld->SetRotationPYR(v);
            } else if (sub->LoadVector3("scale", &v)) {
                pOwnedLocalToWorld->Scale3x3(pOwnedLocalToWorld, v);
            } else if (sub->LoadFloat("radius", &r)) {
                // The radius does not touch the matrix. It travels in loadInfo, which
                // CreateCollisionData hands to the collision data.
                loadInfo.scale.x = r;
            }
        }
        return 1;
    }

    bool b;
    if (line->LoadBool("bAutoSleep", &b)) {
        if (b)
            gamePropFlags |= GPF_AutoSleep;
        else
            gamePropFlags &= ~GPF_AutoSleep;
    }

    if (line->IsField("GamePropFlags")) {
        static const struct {
            const char* word;
            unsigned int bit;
            bool on;
        } words[] = {{"NoDetach", GPF_NoDetach, true},
                     {"NoDetach-", GPF_NoDetach, false},
                     {"NoVisZoneCull", GPF_NoVisZoneCull, true},
                     {"NoVisZoneCull-", GPF_NoVisZoneCull, false}};
        // Words are applied from left to right, so the last one wins: "NoDetach NoDetach-" leaves
        // the bit clear. Unknown words are skipped and the line still counts as read.
        for (int i = 0; i < line->dataCount; i++) {
            const char* s = line->GetString(i);
            for (const auto& w : words) {
                if (!s || QVString_CaseCompare(s, w.word) != 0) continue;
                if (w.on)
                    gamePropFlags |= w.bit;
                else
                    gamePropFlags &= ~w.bit;
            }
        }
        return 1;
    }

    static const struct {
        const char* key;
        unsigned int bit;
    } bits[] = {{"bIgnoreFog", GPF_IgnoreFog},
                {"bTargetOnlyWhileUnleashed", GPF_TargetOnlyWhileUnleashed},
                {"bReactToCollisionsOnlyAfterForceAffected", GPF_ReactAfterForce},
                {"bDynamicPhysicsOnly", GPF_DynamicPhysicsOnly}};
    for (const auto& k : bits) {
        if (line->LoadBool(k.key, &b)) {
            // These keys can only turn a bit on. A false value is accepted as read but leaves the
            // bit as it was.
            if (b) gamePropFlags |= k.bit;
            return 1;
        }
    }

    // The entity's own fields see the line first, but the return value comes from the record
    // alone.
    ReflectAll(line, RM_LoadLine);
    return pReflect ? pReflect->LoadLine(line) : 0;
}

// ---------------------------------------------------------------------------
// LoadDone

void GameEntity::LoadDone() {
    GameEntityDescriptor* d = Desc();
    // Has to come first: the steps below read the merged game flags for vis zone culling, team
    // data and the obstruction record, and the merged broadcast categories for the world's
    // registry.
    FinishRecordsAndFlags();
    LoadComponentsAndProp();

    // Culling, the reference flags, animators, shadow and custom matrices.
    if (d->bFrustumCullOnly && CustomData()) CustomData()->customFlags |= PCCPD_FrustumCullOnly;
    // Saved after LoadComponentsAndProp has put the collision flag back, since Reset restores
    // exactly this value. SetUpLighting saves it again if it changes the flags.
    originalFlags = flags;
    CreateAnimators();
    // A blob shadow gets a drop distance of 0; other shadows use the type's, which is 500 unless
    // the data sets it.
    shadow.Init(pModel, this, d->bUseBlobShadow ? 0.0f : d->shadowDropDist, nullptr, d->bUseBlobShadow);
    int refPoint;
    if (pModel && EntityModel_FindRefPointPrefix(pModel, "R_R_", &refPoint))
        if (Animation* a = QVModel_GetAnimation(pModel)) a->EnableCustomMatrices(true, false);

    // Collision, the AI's record, sleeping bodies and lighting.
    CreateCollisionData();
    CreateObstruction();
    // Runs after CreateCollisionData because the body belongs to the collision data. Entities
    // without a body skip it.
    if (pCollisionData && pCollisionData->PhysicsData) QVPhysicsActor_Sleep(pCollisionData->PhysicsData);
    SetUpLighting();

    // The flag table, cloth, team data, the components' own load and the world's registry.
    PropFlagsLoadDone(flags, this);
    if (d->gamePropDescFlags & GPDF_DisableClothUpdate) SettleCloth();
    if (gameEntityFlags & GEFLAG_TeamData) pTeamData = new (QV_ALLOC(sizeof(TeamData))) TeamData;
    if (pProperties) pProperties->LoadDone();
    // Uses the categories merged from the template in FinishRecordsAndFlags, together with any
    // that were added before.
    if (World* w = World::Get()) w->BroadcastListAdd(this, (int)broadcastCategories);
    JoinAlphaDrawList();
}

// The property components and the gameplay prop load with the engine's
// collision held off for types whose collision is their own.
void GameEntity::LoadComponentsAndProp() {
    GameEntityDescriptor* d = Desc();
    const bool holdNoCollision = d->HasCollision() && !d->bAllowMeshCollision;
    // Remembers whether the flag was set beforehand. An entity that had it clear gets it set for
    // the load and cleared again, while one whose data asked for no collision keeps it.
    const bool hadNoCollision = (flags & QVPF_NoCollision) != 0;
    if (holdNoCollision) flags |= QVPF_NoCollision;
    pProperties = PropertySystem::Create(this);
    TZPropEx::LoadDone();
    if (holdNoCollision && !hadNoCollision) flags &= ~QVPF_NoCollision;
}

// The records' load, the template's name and the game flags both records give.
void GameEntity::FinishRecordsAndFlags() {
    GameEntityDescriptor* d = Desc();
    GameEntityTemplateReflect* t = Template();
    GameEntityReflect* inst = Instance();
    ReflectAll(nullptr, RM_LoadDone);
    if (pReflect) pReflect->LoadDone();
    if (t && !t->pName) t->pName = d->pName;
    if (d->pName && QVString_Compare(d->pName, "V_GuildCruiser") == 0) gamePropFlags |= GPF_IgnoreFog;
    // A union of both records: an instance can add a flag to those of its template but cannot take
    // one away.
    gameEntityFlags = (t ? (unsigned int)t->gameEntityFlags : 0) | (inst ? inst->gameEntityFlags : 0);
    if (t) broadcastCategories |= (unsigned int)t->iBroadcastCategories;
    if (gameEntityFlags & GEFLAG_NoVisZoneCull) gamePropFlags |= GPF_NoVisZoneCull;
    if (d->gamePropDescFlags & GPDF_ExtendTargetedRange) gamePropFlags |= GPF_ExtendTargetedRange;
}

// The main animator on the prop's own script; a second one on the type's
// secondary script, with that script's own model.
void GameEntity::CreateAnimators() {
    // The main animator is initialised with a null script, while the secondary one is handed its
    // script explicitly.
    if (pAnimScr) pAnimator = NewAnimator(this, nullptr);
    const char* secondary = Desc()->pSecondaryBadfileName;
    if (!secondary) return;
    pSecondaryAnimScript = QVAnimScript::Create(secondary, 0, true);
    // Borrowed from the script, so Deinit nulls this pointer and destroys the script instead of
    // freeing the model.
    pSecondaryModel = pSecondaryAnimScript ? pSecondaryAnimScript->pModel : nullptr;
    pSecondaryAnimator = NewAnimator(this, pSecondaryAnimScript);
}

// Collision data for types with collision, mesh collision or attachments;
// else for a model with a collision sub-object of its own.
void GameEntity::CreateCollisionData() {
    GameEntityDescriptor* d = Desc();
    CollisionManager* manager = CollisionManager::Get();
    const bool hasCollision = d->HasCollision();
    // With none of the three, a collision sub-object in the model is enough, unless the prop is
    // flagged for no collision. That path leaves the type's search mask alone.
    if (!hasCollision && !d->bAllowMeshCollision && !d->pPropAttachments) {
        if (pModel && !(flags & QVPF_NoCollision) && EntityModel_HasCollisionSubObject(pModel)) {
            pCollisionData = manager ? manager->Add() : nullptr;
            if (pCollisionData) pCollisionData->Init(this, pModel);
        }
        return;
    }
    pCollisionData = manager ? manager->Add() : nullptr;
    if (!pCollisionData) return;
    int refPoint;
    // The empty prefix matches any name, so this asks whether the model has a reference point at
    // all. If it does, point 0 sets the size: a radius of 30 there gives radius 30 and yOffset 30,
    // replacing the loaded values for the whole type.
    if ((d->gamePropDescFlags & GPDF_RefPointRadius) && pModel && EntityModel_FindRefPointPrefix(pModel, "", &refPoint)) {
        d->colObjDesc.radius = QVModel_GetRefPointRadius(pModel, 0);
        d->colObjDesc.yOffset = d->colObjDesc.radius;
    }
    if (!(d->flags & QVPF_TypeMask)) d->colObjDesc.collisionMode = QVCM_Ground;
    const QVVector3 position = pModel ? *QVModel_GetPosition(pModel) : QVVector3::zero;
    if (hasCollision) {
        // Types with bodies or physics reference points get a dynamic object whose shape, object
        // type and auto-sleep come from the loaded data.
        pCollisionData->Init(position, QVVector3::zero, QVCM_Dynamic, d->colObjDesc.capsuleLength,
                             CollisionResolveType_None, this, &d->colObjDesc, d->pPropAttachments, loadInfo,
                             &d->physicsDescriptor, (CollisionShape)d->collisionShape,
                             (CollisionObjectType)d->collisionObjectType, (d->gamePropDescFlags & GPDF_Collision80) != 0,
                             (gamePropFlags & GPF_NoVisZoneCull) != 0, (d->gamePropDescFlags & GPDF_Collision8) != 0,
                             nullptr, (gamePropFlags & GPF_AutoSleep) != 0);
        pCollisionData->flags |= CDF_Entity;
        if (d->bAllowMeshCollision && pCollisionData->pColInfo) pCollisionData->pColInfo->bEnabled = true;
        d->physicsDescriptor.physicsBodies.SanityCheck(pModel);
    } else {
        // Mesh collision or attachments alone give a static object with fixed shape and type, no
        // capsule length and auto-sleep on, whatever bAutoSleep said.
        pCollisionData->Init(position, QVVector3::zero, QVCM_Static, 0.0f, CollisionResolveType_None, this,
                             &d->colObjDesc, d->pPropAttachments, loadInfo, &d->physicsDescriptor, CS_Prop, COT_Normal,
                             false, (gamePropFlags & GPF_NoVisZoneCull) != 0,
                             (d->gamePropDescFlags & GPDF_Collision8) != 0, nullptr, true);
    }
    d->searchMask |= GESM_Collision;
    // Must follow Init, which has given the collision data its attachment list.
    pCollisionData->CreateAttachedPhysicsProps();
}

// The AI's obstruction record of a sphere or box kind with a model.
void GameEntity::CreateObstruction() {
    const GameEntityTemplateReflect* t = Template();
    const unsigned int templateFlags = t ? (unsigned int)t->gameEntityFlags : 0;
    // Static or dynamic comes from the template's flags and the shape from the descriptor. A
    // template with DynamicCollision and a sphere type gives OOT_Dynamic combined with the sphere
    // bits.
    const unsigned int kind =
        ((templateFlags & GEFLAG_DynamicCollision) ? OOT_Dynamic : OOT_Static) | Desc()->obstructionType;
    const unsigned int shape = kind & OOT_ShapeMask;
    if ((shape == OOT_Sphere || shape == OOT_Box) && pModel) pObstObject = ObstructionObject::Create(this, this, &gameEntityFlags, kind, 0);
}

// A model material of the lit kind makes the entity lit by the game's lights.
void GameEntity::SetUpLighting() {
    if (!(gamePropFlags & GPF_Lit) && pModel && EntityModel_HasLitMaterial(pModel)) {
        gamePropFlags |= GPF_Lit;
        flags &= ~QVPF_Prelit;
        // Saved again because LoadDone stored the flags earlier; otherwise Reset would bring the
        // Prelit bit back on an entity that is now lit.
        originalFlags = flags;
    }
    if (gamePropFlags & GPF_Lit) {
        lightHint.Init();
        lightHint.SetSpecular(pModel);
    }
}

// Entities with sub-objects drawn only in the alpha pass join the list the
// last draw pass walks.
void GameEntity::JoinAlphaDrawList() {
    pAlphaDrawNext = nullptr;
    // Any one of these flag bits keeps the entity off the list. The order on the list is last
    // loaded, first walked.
    if (!(flags & 0x5B80) && pModel && PrepareSubobjectForAlphaDraw(false)) {
        pAlphaDrawNext = pAlphaDrawHead;
        pAlphaDrawHead = this;
    }
}

// ---------------------------------------------------------------------------
// Resolve, Reset, Release, Deinit

void GameEntity::Resolve() {
    // The base, the components and the attachment flags are settled before messages go out and
    // before Enable runs.
    TZPropEx::Resolve();
    if (pProperties) pProperties->Resolve();
    if (pCollisionData) pCollisionData->InitAllAttachFlags(nullptr);
    if (flags & QVPF_DisableAtReset) EnableAttachedPropertyProps(false);
    if (gamePropFlags & GPF_ReactAfterForce) {
        // These two flags live on this entity alone, so attached props learn of them by message.
        QVMessage m = {MSG_EnableReactToCollisionsOnlyAfterForceAffected, nullptr};
        SendMessageToAttachedProps(&m);
    }
    if (gamePropFlags & GPF_DynamicPhysicsOnly) {
        QVMessage m = {MSG_AllowDynamicPhysicsOnly, nullptr};
        SendMessageToAttachedProps(&m);
    }
    if (!(gameEntityFlags & GEFLAG_StartDisabled)) Enable();
    GamePropSetColorToGround();
}

void GameEntity::Reset() {
    // Restored before the base Reset, so the base works with the flags as loaded and any change it
    // makes is kept.
    flags = originalFlags;
    TZPropEx::Reset();
    if (!(flags & QVPF_TypeMask)) flags &= ~QVPF_CellDirty;
    if (pCollisionData) pCollisionData->Reset();
    bHasBeenForceAffected = false;
}

void GameEntity::Release() {
    QVProp::Release();
    if (pCollisionData) pCollisionData->Release();
}

void GameEntity::Deinit() {
    // Walks the links rather than the entities, so the head needs no special case, and an entity
    // that never joined leaves the list untouched.
    for (GameEntity** link = &pAlphaDrawHead; *link; link = &(*link)->pAlphaDrawNext) {
        if (*link == this) {
            *link = pAlphaDrawNext;
            break;
        }
    }
    pAlphaDrawNext = nullptr;
    // The components go while the records, collision data and animators they may refer to still
    // exist.
    PropertySystem::Destroy(this);
    pProperties = nullptr;
    ReflectAll(nullptr, RM_Deinit);
    if (pReflect) {
        pReflect->Deinit();
        delete pReflect;
        pReflect = nullptr;
    }
    if (pTeamData) {
        // Leaves the team while the team data is still there; the block is freed straight after.
        if (TeamManager* teams = TeamManager::Get()) teams->RemoveFromTeam(this);
        FreeBlock(pTeamData);
        pTeamData = nullptr;
    }
    // Out of every category, also those joined after loading, so that no list keeps a torn-down entity.
    if (World* w = World::Get()) w->BroadcastListRemove(this, -1);
    if (pObstObject) {
        pObstObject->Destroy();
        pObstObject = nullptr;
    }
    if (pOwnedLocalToWorld) {
        // Drops the prop's pointer only if it refers to the matrix about to be freed. A matrix
        // from elsewhere is left in place.
        if (pLocalToWorld == pOwnedLocalToWorld) pLocalToWorld = nullptr;
        FreeBlock(pOwnedLocalToWorld);
        pOwnedLocalToWorld = nullptr;
    }
    shadow.Deinit();
    if (pCollisionData) {
        pCollisionData->Deinit();
        pCollisionData = nullptr;
    }
    // The animators go before the secondary script that one of them was initialised with.
    FreeAnimator(pAnimator);
    FreeAnimator(pSecondaryAnimator);
    pAnimator = pSecondaryAnimator = nullptr;
    if (pSecondaryAnimScript) pSecondaryAnimScript->Destroy();
    pSecondaryAnimScript = nullptr;
    pSecondaryModel = nullptr;
    if (NodeGraphManager* graphs = NodeGraphManager::Get()) graphs->RemoveEntity(this);
    ChangeContainer(nullptr);
    PortalAwareProp::Deinit();
}

// ---------------------------------------------------------------------------
// Small operations

Property* GameEntity::FindProperty(const char* name) {
    return pProperties ? pProperties->Find(name) : nullptr;
}

void GameEntity::AssignUID() {
    // The old registration is removed while the entity still has its old id, and the new one is
    // made once the id has changed. Swapping these steps would call the remover with an id that
    // was not registered.
    QVSceneManager::PropResolver_Remove(this);
    uniqueID = gb.uniqueID++;
    QVSceneManager::PropResolver_Add(this, pDescriptor ? pDescriptor->pName : nullptr);
}

void GameEntity::SetKinematic(bool on) {
    // A dynamic-only entity ignores requests in both directions, so its body stays as it was set
    // up.
    if (gamePropFlags & GPF_DynamicPhysicsOnly) return;
    if (pCollisionData) pCollisionData->SetKinematic(on);
}

void GameEntity::MoveTransform(const Matrix& m) {
    if (pModel) QVModel_SetWorldMatrix(pModel, m);
}

void GameEntity::SetRot(const Matrix& m) {
    if (!pModel) return;
    Matrix w = *QVModel_GetWorldMatrix(pModel);
    // A copy, not a reference, because the matrix is changed before the position is put back. Only
    // the rotation of m is used, so the entity turns in place.
    const QVVector3 t = w.Translation3();
    w.SetRotationPYR(m.GetRotationPYR());
    w.Translation3() = t;
    QVModel_SetWorldMatrix(pModel, w);
}
