/*
 * Builds, loads, resets and tears down a game entity. Init sets defaults and creates the reflected
 * record, LoadLine then offers each text line to one reader after another until one takes it, and
 * LoadDone turns the result into live parts: components, animators, collision data, obstruction
 * record, lighting and team data. Those parts are reached through gEntityNeighbours, so this code
 * holds pointers and decides order but does little of their work. Resolve sends start-up messages
 * and enables the entity, and Reset goes back to the flags LoadDone saved in originalFlags. Deinit
 * undoes the lot and unlinks the entity from the shared alpha draw list.
 */
#include "game/Entities/GameEntity.h"

#include <cstdio>
#include <cstdlib>

#include "game/Props/PropFlags.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

// Head of a singly linked list threaded through pAlphaDrawNext. LoadDone pushes entities on the
// front and Deinit unlinks them; the list owns nothing, so an entity must leave it before its
// memory goes.
GameEntity* GameEntity::pAlphaDrawHead = nullptr;

namespace {
EntityNeighbours& N() { return gEntityNeighbours; }
// Blocks taken with QV_ALLOC go back to the heap holding them, or to the C library.
void FreeBlock(void* p) { Reflect_FreeArray(p); }
}  // namespace

// One routine serves each phase, with m choosing what happens to the fields. A non-zero result
// from a field ends the pass at once, so the fields below it are not visited.
int GameEntityReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (ReflectEnum(line, gameEntityFlags, m, 0, "gameEntityFlags", "GameEntityFlags", GameEntityFlagsTable,
                    GameEntityFlagsFlags))
        return 1;
    if (Reflect(line, pTeamName, m, nullptr, "pTeamName", REFLECT_OWNCOPY)) return 1;
    if (Reflect(line, squadID, m, -1, "squadID", 0)) return 1;
    if (Reflect(line, bCommander, m, (unsigned char)0, "bCommander", 0)) return 1;
    ReflectArrayClassPtr(line, ppProperty, iPropertyCount, m, "ppProperty", "iPropertyCount", "ppProperty",
                         PropertyReflectClassCreateTable);
    return 0;
}

// Expects pReflect to be empty, since it overwrites the pointer. Init ignores the result and tests
// pReflect instead, as do LoadLine, LoadDone and Deinit.
bool GameEntity::CreateReflect() {
    pReflect = QV_NEW GameEntityReflect;
    return pReflect != nullptr;
}

// ---------------------------------------------------------------------------
// Init

void GameEntity::Init() {
    broadcastCategories = 0;
    PortalAwareProp::Init();
    // Must come before CreateReflect; clearing it later would lose the new record.
    pReflect = nullptr;
    pProperties = nullptr;
    pOwnedLocalToWorld = nullptr;
    pAlphaDrawNext = nullptr;

    CreateReflect();
    ReflectAll(nullptr, RM_Init);
    if (pReflect) pReflect->Init();

    m_bPlayersWarped = false;
    pObstObject = nullptr;
    // Only a starting value: LoadDone assigns this field afresh from the template and instance
    // records.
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

    // Stays set until the first LoadLine call, so it marks an entity that has read no lines.
    gamePropFlags = GPF_NoLineRead;
    if (pDescriptor && (Desc()->gamePropDescFlags & GPDF_IgnoreVisZone)) {
        gamePropFlags = GPF_NoLineRead | GPF_NoVisZoneCull;
        flags |= QVPF_KeepZoneMask;
    }
    flags |= QVPF_Entity1 | QVPF_Entity2;
    // Sleeping is the default; a bAutoSleep line can clear the bit.
    gamePropFlags |= GPF_AutoSleep;

    // Spreads the ground colour work over four frames. The counter is shared, so entities made one
    // after another start at 0, 1, 2, 3, 0 and so on, and UpdateGroundColour acts only when an
    // entity's own timer divides by 4.
    groundColourTimer = GameEntityDescriptor::groundColourTimerSet % 4;
    GameEntityDescriptor::groundColourTimerSet++;

    // A static shared by every entity, not a member. Each Init resets it, so a value read by
    // LoadLine lasts only until the next entity is initialised or reads its own CoverSize.
    GameEntityDescriptor::propMaxCoverSize = -1;
    OOT_attractionMultiplier = 0.25f;
}

// ---------------------------------------------------------------------------
// LoadLine

int GameEntity::LoadLine(QVIniLine* line) {
    // Declared before the scope object so that it outlives it. A long name is cut to 95 characters
    // plus the terminator.
    char owner[96];
    snprintf(owner, sizeof owner, "%s (id %d)", pDescriptor && pDescriptor->pName ? pDescriptor->pName : "entity",
             uniqueID);
    ReflectOwnerScope scope(owner);

    gamePropFlags &= ~GPF_NoLineRead;
    // The base class and the flag table get the line first; a result of 1 means the line is used
    // up and no later reader sees it.
    if (TZPropEx::LoadLine(line)) return 1;
    if (PropFlagsLoadLine(flags, line)) return 1;

    if (Reflect(line, GameEntityDescriptor::propMaxCoverSize, RM_LoadLine, 0, "CoverSize", 0)) return 1;
    if (Reflect(line, OOT_attractionMultiplier, RM_LoadLine, 0.0f, "AttractionMultiplier", 0)) return 1;

    // Shape-only types: a "Box" or "Sphere" block gives the instance its own volume.
    if (pDescriptor && (pDescriptor->flags & QVPF_CanHandleMissingFiles) && !pDescriptor->pModel &&
        (line->IsField("Box") || line->IsField("Sphere"))) {
        // Allocated once. A second Box or Sphere block finds the matrix in place and goes on
        // editing it.
        if (!pOwnedLocalToWorld) {
            pOwnedLocalToWorld = (Matrix*)QV_ALLOC(sizeof(Matrix));
            *pOwnedLocalToWorld = Matrix::identity;
            pLocalToWorld = pOwnedLocalToWorld;
            // Written to the descriptor, not to this instance.
            Desc()->type |= GEDT_OwnMatrix;
        }
        QVIni* ini = line->GetIni();
        // Sub-lines edit the same matrix in file order. If there is no QVIni the loop does not
        // run, yet the block still counts as read.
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
                // The radius does not touch the matrix; it travels in the x part of the load
                // scale.
                loadInfo.scale.x = r;
            }
        }
        return 1;
    }

    bool b;
    // There is no return here, so the line goes on to the checks below.
    if (line->LoadBool("bAutoSleep", &b)) {
        if (b)
            gamePropFlags |= GPF_AutoSleep;
        else
            gamePropFlags &= ~GPF_AutoSleep;
    }

    if (line->IsField("GamePropFlags")) {
        // A trailing minus clears the bit instead of setting it. Words apply from left to right,
        // so "NoDetach NoDetach-" ends with the bit clear.
        static const struct {
            const char* word;
            unsigned int bit;
            bool on;
        } words[] = {{"NoDetach", GPF_NoDetach, true},
                     {"NoDetach-", GPF_NoDetach, false},
                     {"NoVisZoneCull", GPF_NoVisZoneCull, true},
                     {"NoVisZoneCull-", GPF_NoVisZoneCull, false}};
        for (int i = 0; i < line->dataCount; i++) {
            const char* s = line->GetString(i);
            for (const auto& w : words) {
                // The whole word is compared without regard to case, so "NoDetach" does not match
                // "NoDetach-". A null string matches nothing.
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
            // A false value uses up the line but leaves the bit as it was.
            if (b) gamePropFlags |= k.bit;
            return 1;
        }
    }

    ReflectAll(line, RM_LoadLine);
    return pReflect ? pReflect->LoadLine(line) : 0;
}

// ---------------------------------------------------------------------------
// LoadDone

void GameEntity::LoadDone() {
    // The steps below depend on their order: flags are merged before components are created,
    // collision data exists before bodies are put to sleep, and the components' own LoadDone runs
    // once all of these are in place.
    GameEntityDescriptor* d = Desc();
    GameEntityTemplateReflect* t = Template();
    GameEntityReflect* inst = Instance();

    // 1-4: records, names and flags.
    ReflectAll(nullptr, RM_LoadDone);
    if (pReflect) pReflect->LoadDone();
    if (t && !t->pName) t->pName = d->pName;
    if (d->pName && QVString_Compare(d->pName, "V_GuildCruiser") == 0) gamePropFlags |= GPF_IgnoreFog;
    // A union, so an instance can add flags but cannot remove those of its template: 0x1 from the
    // template and 0x4 from the instance give 0x5.
    gameEntityFlags = (t ? (unsigned int)t->gameEntityFlags : 0) | (inst ? inst->gameEntityFlags : 0);
    if (t) broadcastCategories |= (unsigned int)t->iBroadcastCategories;
    if (gameEntityFlags & GEFLAG_NoVisZoneCull) gamePropFlags |= GPF_NoVisZoneCull;
    // Kept apart from the merged flags because the static or dynamic obstruction choice below
    // looks at the template alone.
    const unsigned int templateFlags = t ? (unsigned int)t->gameEntityFlags : 0;

    // 5-8: no engine collision while the components and the gameplay prop load.
    const bool hasCollision = d->HasCollision();
    const bool holdNoCollision = hasCollision && !d->bAllowMeshCollision;
    // Remembers whether the bit was already set, so that the temporary hold below does not clear a
    // setting that was there before.
    const bool hadNoCollision = (flags & QVPF_NoCollision) != 0;
    if (holdNoCollision) flags |= QVPF_NoCollision;
    if (d->gamePropDescFlags & GPDF_ExtendTargetedRange) gamePropFlags |= GPF_ExtendTargetedRange;
    pProperties = N().PropertiesCreate(this);
    TZPropEx::LoadDone();
    // Lifted before originalFlags is taken; otherwise each Reset would bring the temporary bit
    // back.
    if (holdNoCollision && !hadNoCollision) flags &= ~QVPF_NoCollision;

    // 9: culling and the reference state of the flags.
    if (d->bFrustumCullOnly && CustomData()) CustomData()->customFlags |= PCCPD_FrustumCullOnly;
    // Reset and Enable rebuild flags from this copy, so a later change to flags lasts only if it
    // is stored here too.
    originalFlags = flags;

    // 10: animators.
    if (pAnimScr) pAnimator = N().AnimatorCreate(this, nullptr);
    if (d->pSecondaryBadfileName) {
        // One call yields both the script and the secondary model, and the next line builds the
        // second animator from that script.
        pSecondaryAnimScript = N().SecondaryScriptCreate(d->pSecondaryBadfileName, &pSecondaryModel);
        pSecondaryAnimator = N().AnimatorCreate(this, pSecondaryAnimScript);
    }

    // 11-12: shadow and custom matrices.
    shadow.Init(pModel, this, d->bUseBlobShadow ? 0.0f : d->shadowDropDist, d->bUseBlobShadow);
    // Only receives output. Whether a matching reference point exists is what counts; the value is
    // not read.
    int refPoint;
    if (pModel && N().ModelHasRefPointPrefix(pModel, "R_R_", &refPoint)) N().ModelEnableCustomMatrices(pModel);

    // 13: collision data.
    if (hasCollision || d->bAllowMeshCollision || d->pPropAttachments) {
        pCollisionData = N().CollisionAdd();
        if (pCollisionData) {
            if ((d->gamePropDescFlags & GPDF_RefPointRadius) && pModel && N().ModelHasRefPointPrefix(pModel, "", &refPoint)) {
                // Both numbers go into the descriptor's own settings before CollisionInitEntity
                // runs. A reference point radius of 2 gives radius 2 and y offset 2.
                d->colObjDesc.radius = N().ModelRefPointRadius(pModel, 0);
                d->colObjDesc.yOffset = d->colObjDesc.radius;
            }
            if (!(d->flags & QVPF_TypeMask)) d->colObjDesc.collisionMode = 4;
            N().CollisionInitEntity(pCollisionData, this, hasCollision);
            d->searchMask |= GESM_Collision;
        }
    } else if (pModel && !(flags & QVPF_NoCollision) && N().ModelHasCollisionSubObject(pModel)) {
        // Reached when the descriptor asks for no collision but the model carries collision
        // sub-objects. The result can be null, which later code treats as an entity without
        // collision.
        pCollisionData = N().CollisionAdd();
        if (pCollisionData) N().CollisionInitModel(pCollisionData, this, pModel);
    }

    // 14: the AI's obstruction record.
    const unsigned int kind = ((templateFlags & GEFLAG_DynamicCollision) ? OOT_Dynamic : OOT_Static) | d->obstructionType;
    const unsigned int shape = kind & OOT_ShapeMask;
    // Only sphere and box shapes with a model get a record, so pObstObject is null for other
    // entities and users must test it.
    if ((shape == OOT_Sphere || shape == OOT_Box) && pModel) pObstObject = N().ObstructionCreate(this, kind);

    // 15: bodies start asleep.
    if (pCollisionData && N().CollisionHasBody(pCollisionData)) N().CollisionCall(pCollisionData, COLL_Sleep);

    // 16: lighting.
    if (!(gamePropFlags & GPF_Lit) && pModel && N().ModelHasLitMaterial(pModel)) {
        gamePropFlags |= GPF_Lit;
        flags &= ~QVPF_Prelit;
        // Saved again because QVPF_Prelit has just been dropped. With the older copy, Reset would
        // restore the bit and GamePropSetColorToGround would return early.
        originalFlags = flags;
    }
    if (gamePropFlags & GPF_Lit) {
        lightHint.Init();
        lightHint.SetSpecular(pModel);
    }

    // 17-21.
    PropFlagsLoadDone(flags, this);
    if (d->gamePropDescFlags & GPDF_DisableClothUpdate) SettleCloth();
    // Built by placement in a QV_ALLOC block, which is why Deinit hands it to FreeBlock rather
    // than to delete.
    if (gameEntityFlags & GEFLAG_TeamData) pTeamData = new (QV_ALLOC(sizeof(TeamData))) TeamData;
    N().PropertiesCall(pProperties, PROPS_LoadDone);
    // Must follow the merge of the template's broadcast categories above, since the categories are
    // passed by their present value.
    N().RegistryAdd(broadcastCategories, this);

    // 22: the alpha pass list.
    pAlphaDrawNext = nullptr;
    // The last call has a side effect as well as a result: it leaves only the meshes outside the
    // alpha pass enabled, ready for Draw, and reports whether the model has alpha meshes at all.
    if (!(flags & 0x5B80) && pModel && PrepareSubobjectForAlphaDraw(false)) {
        pAlphaDrawNext = pAlphaDrawHead;
        pAlphaDrawHead = this;
    }
}

// ---------------------------------------------------------------------------
// Resolve, Reset, Release, Deinit

void GameEntity::Resolve() {
    TZPropEx::Resolve();
    N().PropertiesCall(pProperties, PROPS_Resolve);
    if (pCollisionData) N().CollisionCall(pCollisionData, COLL_InitAllAttachFlags);
    if (flags & QVPF_DisableAtReset) EnableAttachedPropertyProps(false);
    if (gamePropFlags & GPF_ReactAfterForce) {
        // The message lives on the stack, so it is valid only while the attached props handle it.
        QVMessage m = {MSG_EnableReactToCollisionsOnlyAfterForceAffected, nullptr};
        SendMessageToAttachedProps(&m);
    }
    if (gamePropFlags & GPF_DynamicPhysicsOnly) {
        QVMessage m = {MSG_AllowDynamicPhysicsOnly, nullptr};
        SendMessageToAttachedProps(&m);
    }
    // Enable comes after the start-up messages, so attached props already have their physics mode
    // when collision is switched on.
    if (!(gameEntityFlags & GEFLAG_StartDisabled)) Enable();
    GamePropSetColorToGround();
}

void GameEntity::Reset() {
    // Drops run-time flag changes before the base class resets, so that it works from the loaded
    // state.
    flags = originalFlags;
    TZPropEx::Reset();
    // Without this, an entity with no type bits would still count as moved in the ground colour
    // and lighting tests, which look at the same bit.
    if (!(flags & QVPF_TypeMask)) flags &= ~QVPF_CellDirty;
    if (pCollisionData) N().CollisionCall(pCollisionData, COLL_Reset);
    bHasBeenForceAffected = false;
}

void GameEntity::Release() {
    // Names QVProp directly, so an override in a class between the two would not run.
    QVProp::Release();
    if (pCollisionData) N().CollisionCall(pCollisionData, COLL_Release);
}

void GameEntity::Deinit() {
    // Walks the links rather than the entities, so the head needs no special case. In A, B, C,
    // removing B writes C into A's link, while removing A writes B into the head. An entity that
    // was not listed changes nothing.
    for (GameEntity** link = &pAlphaDrawHead; *link; link = &(*link)->pAlphaDrawNext) {
        if (*link == this) {
            *link = pAlphaDrawNext;
            break;
        }
    }
    pAlphaDrawNext = nullptr;
    // Components go first, while the records, collision data and animators still exist.
    N().PropertiesDestroy(this, pProperties);
    pProperties = nullptr;
    ReflectAll(nullptr, RM_Deinit);
    if (pReflect) {
        pReflect->Deinit();
        delete pReflect;
        pReflect = nullptr;
    }
    if (pTeamData) {
        // The entity leaves its team before the block is freed.
        N().TeamRemove(this);
        FreeBlock(pTeamData);
        pTeamData = nullptr;
    }
    N().RegistryRemove(this);
    if (pObstObject) {
        N().ObstructionDestroy(pObstObject);
        pObstObject = nullptr;
    }
    if (pOwnedLocalToWorld) {
        // Clears the pointer only if it refers to the entity's own matrix; left alone, it would
        // point at freed memory when the base class shuts down. A matrix from elsewhere is not
        // touched.
        if (pLocalToWorld == pOwnedLocalToWorld) pLocalToWorld = nullptr;
        FreeBlock(pOwnedLocalToWorld);
        pOwnedLocalToWorld = nullptr;
    }
    shadow.Deinit();
    if (pCollisionData) {
        N().CollisionCall(pCollisionData, COLL_Deinit);
        pCollisionData = nullptr;
    }
    N().AnimatorDestroy(pAnimator);
    // Animators go before the script that the second one was created from. Either pointer may
    // still be null here.
    N().AnimatorDestroy(pSecondaryAnimator);
    pAnimator = pSecondaryAnimator = nullptr;
    if (pSecondaryAnimScript) N().SecondaryScriptDestroy(pSecondaryAnimScript);
    pSecondaryAnimScript = nullptr;
    pSecondaryModel = nullptr;
    N().NodeGraphForget(this);
    N().ChangeContainer(this, nullptr);
    // The base class goes last, the reverse of Init, which runs it near the start.
    PortalAwareProp::Deinit();
}

// ---------------------------------------------------------------------------
// Small operations

Property* GameEntity::FindProperty(const char* name) {
    return pProperties ? N().PropertiesFind(pProperties, name) : nullptr;
}

void GameEntity::AssignUID() {
    // Leaves the resolver under the old id before the id changes. Handles that stored the old id
    // stop being valid, because IsValid compares it with the current one.
    QVSceneManager::PropResolver_Remove(this);
    uniqueID = N().SceneNextUniqueID();
    QVSceneManager::PropResolver_Add(this, pDescriptor ? pDescriptor->pName : nullptr);
}

void GameEntity::SetKinematic(bool on) {
    // In dynamic-only mode requests in both directions are ignored.
    if (gamePropFlags & GPF_DynamicPhysicsOnly) return;
    if (pCollisionData) N().CollisionSetKinematic(pCollisionData, on);
}

void GameEntity::MoveTransform(const Matrix& m) {
    if (pModel) QVModel_SetWorldMatrix(pModel, m);
}

void GameEntity::SetRot(const Matrix& m) {
    if (!pModel) return;
    Matrix w = *QVModel_GetWorldMatrix(pModel);
    // The translation is saved and put back, so the entity turns in place. Of m only the angles
    // are used; its position is dropped.
    const QVVector3 t = w.Translation3();
    w.SetRotationPYR(m.GetRotationPYR());
    w.Translation3() = t;
    QVModel_SetWorldMatrix(pModel, w);
}
