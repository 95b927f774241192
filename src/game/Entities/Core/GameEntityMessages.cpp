// What a loaded GameEntity does at run time: message dispatch, enabling and
// disabling, the per-frame update, drawing and the alpha pass, cell tracking,
// ground colour and the hooks of scene containers.
#include <cfloat>

#include "game/AI/PathMap.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Properties/Properties.h"
#include "game/Props/PropFlags.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

namespace {

// The QVProp flags that say the prop moved into new lighting or a new cell.
const unsigned int kMovedFlags = QVPF_CellDirty | QVPF_CellDirty2;
}  // namespace

// Null is accepted, so callers can pass a descriptor's script pointer unchecked. The context
// helper for this entity is alive until the function returns, and so covers the whole trigger.
void GameEntity::TriggerScript(TZScriptProperty* script) {
    if (!script) return;
    PropertyContextHelper ctx(this);
    script->Trigger();
}

// ---------------------------------------------------------------------------
// Messages

void GameEntity::Message(QVMessage* msg) {
    // A message handled in stage 1 still goes on through the components, the flag table and the
    // gameplay prop. Only the returns in stage 3 keep it from stage 4.
    if (!msg) return;
    // Stage 1: before the components.
    switch (msg->eType) {
        // Enable() and Disable() are called here and again in stage 3, once the components have
        // had the message. Whatever is added to them must bear being run twice for one message.
        case MSG_Enable:
            Enable();
            break;
        case MSG_Disable:
            Disable();
            break;
        case MSG_Warp:
            MessageHandler_Warp();
            break;
        case MSG_FindAttackTarget:
            MessageHandler_FindAttackTarget(static_cast<MsgFindAttackTarget*>(msg));
            break;
        case MSG_FindInteractTarget:
            MessageHandler_FindInteractTarget(static_cast<MsgFindInteractTarget*>(msg));
            break;
        case MSG_FindSlicePropTarget:
            // The 50 is a target radius that Respond() takes off the query's range: with fMaxDist
            // 500, a prop must be nearer than 450.
            if (Entity_IsEnabledInWorkingChunk(this)) static_cast<MsgFindSlicePropTarget*>(msg)->Respond(this, GetPos(), 50.0f);
            break;
        case MSG_Teleport:
            MessageHandler_Teleport(static_cast<MsgTeleport*>(msg));
            break;
        case MSG_LightningBallTarget:
            // False asks for the ordinary distance and angle test; true would make this entity the
            // target outright.
            static_cast<MsgLightningBallTarget*>(msg)->Process(this, false);
            break;
        case MSG_OrvanThrowTarget:
            static_cast<MsgOrvanThrowTarget*>(msg)->Process(this);
            break;
        case MSG_GetCameraTargetPos:
            static_cast<MsgGetPos*>(msg)->vPos = GetPos();
            break;
        default:
            break;
    }

    // Stage 2: the components, then the flag table.
    if (pProperties) pProperties->Message(msg);
    PropFlagsMessage(flags, msg);

    // Stage 3: after the components; some ids end here.
    switch (msg->eType) {
        case QVMSG_LeftUpdate:
            // Leaving and joining test the same flag, so an entity that keeps its collision on
            // leaving is not enabled again on joining. Setting the flag between the two messages
            // would leave the collision disabled.
            if (pCollisionData && !(gamePropFlags & GPF_NoVisZoneCull)) pCollisionData->Disable();
            break;
        case QVMSG_JoinedUpdate:
            if (Desc()->gamePropDescFlags & GPDF_DisableClothUpdate) SettleCloth();
            if (pCollisionData && !(gamePropFlags & GPF_NoVisZoneCull)) pCollisionData->Enable();
            break;
        case MSG_Enable:
            Enable();
            break;
        case MSG_Disable:
            Disable();
            break;
        case MSG_Damage:
            // The ragdoll is cut only if the damage is allowed and a physics body exists. Either
            // way the message goes on to the gameplay prop.
            if (AllowCollisionDamage(msg, false) && pCollisionData && pCollisionData->PhysicsData)
                QVPhysics_CutUpRagDoll(pCollisionData->PhysicsData);
            break;
        case MSG_Attach:
            // The gameplay prop in stage 4, and whoever reads the message after this call, finds
            // this entity as the sender.
            msg->pSender = this;
            break;
        case MSG_ODEJointBreak:
            // A joint break ends here in every case and never reaches the gameplay prop. The
            // collision data handles it before the detached script runs, so the script sees the
            // state after the break.
            if (!pCollisionData || !AllowCollisionDamage(msg, true)) return;
            pCollisionData->Message(msg);
            TriggerScript(Desc()->pOnDetachedScript);
            return;
        case MSG_ODEChildJointBreak:
            // Unlike the entity's own joint break, an accepted child break runs no detached script
            // and goes on to stage 4.
            if (!pCollisionData || !AllowCollisionDamage(msg, true)) return;
            pCollisionData->Message(msg);
            break;
        case MSG_ODECollision:
            // A refused collision stops here. An accepted one reaches the gameplay prop even if
            // the entity has no collision data.
            if (!AllowCollisionDamage(msg, true)) return;
            if (pCollisionData) pCollisionData->Message(msg);
            break;
        case MSG_AllowDynamicPhysicsOnly:
            gamePropFlags |= GPF_DynamicPhysicsOnly;
            SendMessageToAttachedProps(msg);
            break;
        case MSG_EnableReactToCollisionsOnlyAfterForceAffected:
            // The flag and the kinematic state are switched together, here and in the disabling
            // case below, and the attached props are told so that the whole assembly changes
            // alike.
            gamePropFlags |= GPF_ReactAfterForce;
            SetKinematic(true);
            SendMessageToAttachedProps(msg);
            break;
        case MSG_DisableReactToCollisionsOnlyAfterForceAffected:
            gamePropFlags &= ~GPF_ReactAfterForce;
            SetKinematic(false);
            SendMessageToAttachedProps(msg);
            break;
        default:
            break;
    }

    // Stage 4: the gameplay prop.
    TZPropEx::Message(msg);
    // The prop switches its cloth's updating back on as the chunk comes on; a
    // settled cloth stays settled (its type updates it no more).
    if (msg->eType == QVMSG_JoinedUpdate && (Desc()->gamePropDescFlags & GPDF_DisableClothUpdate) && pModel)
        QVModel_EnableClothUpdate(pModel, false);
}

// Brings the players in slots 0 and 1 to this entity's transform, or to the identity transform if
// it has none. A missing player manager is treated like two empty slots.
void GameEntity::MessageHandler_Warp() {
    const Matrix& m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    PlayerManager* players = PlayerManager::Get();
    for (int slot = 0; slot < 2; slot++) {
        PlayerInfo* info = players ? players->GetPlayerBySlot(slot) : nullptr;
        Actor* actor = info ? info->hEntity.pActor : nullptr;
        if (!actor) {
            if (slot == 1) m_bPlayersWarped = false;
            continue;
        }
        // The movement object holds a position of its own, so it is moved along with the actor's
        // transform; moving just one would leave the two apart.
        if (actor->pMovementObject) actor->pMovementObject->Teleport(m.Translation3(), 0x1FF);
        actor->TeleportTransform(m, true);
        actor->SetState_IdleWalkRunJumpAttackFall();
        // Without a model the actor's target yaw is left as it was, although GetFacing() could
        // still answer from the entity's own matrix.
        if (pModel) actor->SetTargetYaw(GetFacing());
        m_bPlayersWarped = true;
    }
}

// Offers this entity to an attack query. Respond() makes the choice; this handler settles the aim
// point and whether the entity may be offered at all.
void GameEntity::MessageHandler_FindAttackTarget(MsgFindAttackTarget* msg) {
    QVVector3 aim = GetPos();
    if (IsActor() && msg->bForceTarget) {
        // For force queries, a Mekkan with a driver does not offer itself.
        if ((gameEntityFlags & GEFLAG_Mekkan) && GetDriver()) return;
        const ActorTemplateReflect* t = static_cast<Actor*>(this)->GetTemplateReflect();
        // For force queries the type can move the aim point from the entity's position to a
        // reference point on its model. Only the first override in the list is used.
        if (t && t->iForceTargetPositionOverrideCount > 0 && t->pForceTargetPositionOverride && pModel)
            QVModel_CalculateRefPointWorldPosition(pModel, t->pForceTargetPositionOverride[0].iRefPointIndex, &aim);
    }
    // Both bits are required, whichever kind of query this is. With only ValidAttackTarget set,
    // 0x400 & 0x4400 gives 0x400, which is not 0x4400, so the entity stays out.
    const unsigned int both = GEFLAG_ValidAttackTarget | GEFLAG_ValidForceTarget;
    if (!Entity_IsEnabledInWorkingChunk(this) || (gameEntityFlags & both) != both) return;
    // These two test options come from the type's template, not the instance, so changing the
    // instance's gameEntityFlags does not affect them.
    const unsigned int t = Template() ? (unsigned int)Template()->gameEntityFlags : 0;
    msg->Respond(this, aim, 100.0f, (t & GEFLAG_2DTargetTest) != 0, (t & GEFLAG_IgnoreTargetDistTest) != 0);
}

// The nearest entity within 200 units wins, with fBestWeight holding the best distance so far. If
// it stands at 150, an entity at 120 takes over and one at 160 does not; a tie keeps the earlier
// one. The sender must start the weight high enough for a first answer to get in.
void GameEntity::MessageHandler_FindInteractTarget(MsgFindInteractTarget* msg) {
    const float d = (GetPos() - msg->vPos).Magnitude();
    if (d < 200.0f && d < msg->fBestWeight) {
        msg->pBestTarget = this;
        msg->fBestWeight = d;
    }
}

void GameEntity::MessageHandler_Teleport(MsgTeleport* msg) { TeleportTransform(msg->m_localToWorld); }

// The event lives on the stack and is handled before this returns, so receivers must not keep a
// pointer to it. Its name is the caller's pointer, not a copy. A null name sends nothing.
void GameEntity::GenerateEvent(const char* name) {
    if (!name) return;
    MsgEvent e;
    e.eType = MSG_Event;
    e.pSender = nullptr;
    e.pName = name;
    Message(&e);
}

// MessageHandler_FindAttackTarget() needs this bit and the force-target bit together, so clearing
// either one hides the entity from attack queries.
void GameEntity::SetAttackTargetStatus(bool on) {
    if (on)
        gameEntityFlags |= GEFLAG_ValidAttackTarget;
    else
        gameEntityFlags &= ~GEFLAG_ValidAttackTarget;
}

void GameEntity::SetForceTargetStatus(bool on) {
    if (on)
        gameEntityFlags |= GEFLAG_ValidForceTarget;
    else
        gameEntityFlags &= ~GEFLAG_ValidForceTarget;
}

// Passes the message down the tree of physics attachments. A GameEntity that forwards the message
// from its own Message() is also recursed into below, so deeper props can get it more than once:
// if A holds B and B holds C, C gets such a message twice. Forwarded messages must therefore be
// harmless when repeated. No visited props are recorded, so the attachments must not form a loop.
void GameEntity::SendMessageToAttachedProps(QVMessage* msg) {
    if (!pCollisionData || !pCollisionData->pAttachments || !pCollisionData->ppAttach) return;
    const int n = pCollisionData->pAttachments->numAttachments;
    for (int i = 0; i < n; i++) {
        CollisionData* attached = pCollisionData->ppAttach[i];
        QVProp* p = attached ? attached->pProp : nullptr;
        if (!p) continue;
        p->Message(msg);
        // The cast on the next line is valid only for game entities; other props get the message
        // but are not searched for attachments.
        if (p->pDescriptor && (p->pDescriptor->searchMask & GESM_GameEntity))
            static_cast<GameEntity*>(p)->SendMessageToAttachedProps(msg);
    }
}

void GameEntity::EnableAttachedPropertyProps(bool on) {
    // The property list belongs to the descriptor, which all instances of the type share, so the
    // context for this entity is set up before each attachment is asked for its prop.
    PropertyContextHelper ctx(this);
    for (TZProperty* p = Desc()->properties.pPropertyList; p; p = p->pNext) {
        TZPropIDAttachmentProperty* a = property_cast<TZPropIDAttachmentProperty>(p);
        // Properties of other kinds, and attachments that have no prop at the moment, come out
        // null and are skipped.
        QVProp* attached = a ? a->GetProp() : nullptr;
        if (!attached) continue;
        if (on)
            attached->Enable();
        else
            attached->Disable();
    }
}

// ---------------------------------------------------------------------------
// Enabling

void GameEntity::Enable() {
    // Collision, team membership and components are handled on each call. The block further down
    // runs only if the entity is not yet enabled, which keeps its script and flag reset from
    // running again for an enabled one.
    if (pCollisionData) {
        pCollisionData->Enable();
        // Set after the collision data is enabled, so an entity flagged as frozen comes back
        // frozen.
        if (gameEntityFlags & GEFLAG_Frozen) pCollisionData->bIsFrozen = true;
    }
    // An entity that is in no team joins its own, also when the scene manager
    // already counts it enabled (placed entities are, as their chunk loads).
    GameEntityReflect* inst = Instance();
    TeamManager* teams = TeamManager::Get();
    if (pTeamData && !pTeamData->pTeam && inst && inst->pTeamName && teams) teams->AddToTeam(inst->pTeamName, this);
    if (!Entity_IsEnabledInWorkingChunk(this)) {
        TZPropEx::Enable();
        // The flags are rebuilt from originalFlags without the bits that hold an entity back, so
        // other changes made to them while running are lost here. It follows the base class call,
        // so this value is the one that stays.
        flags = originalFlags & ~(QVPF_DisabledAtLoad | QVPF_NoDraw | QVPF_NoUpdate);
        if (pModel) shadow.Show(true);
        gamePropFlags &= ~GPF_EnabledClear;
        if (pCollisionData) pCollisionData->EnableIsland();
        EnableAttachedPropertyProps(true);
        // Triggered after the flags, shadow, physics island and attached props are on, so the
        // script's own changes to them are not overwritten by those steps.
        TriggerScript(Desc()->pOnEnableScript);
        if (pObstObject) pObstObject->m_type |= OOT_Linked;
        if (Desc()->gamePropDescFlags & GPDF_DisableClothUpdate) SettleCloth();
    }
    if (pProperties) pProperties->Enable();
}

// Does not test whether the entity is already disabled: each call runs the whole sequence, the
// disable script included. The entity leaves its team first, and its collision data is disabled
// last, after the script and the components have run.
void GameEntity::Disable() {
    if (pTeamData)
        if (TeamManager* teams = TeamManager::Get()) teams->RemoveFromTeam(this);
    TZPropEx::Disable();
    shadow.Show(false);
    if (pCollisionData) pCollisionData->DisableIsland();
    EnableAttachedPropertyProps(false);
    TriggerScript(Desc()->pOnDisableScript);
    if (pProperties) pProperties->Disable();
    if (pCollisionData) pCollisionData->Disable();
}

// ---------------------------------------------------------------------------
// Update

void GameEntity::Update() {
    const bool show = !(gameEntityFlags & GEFLAG_DisableDraw);
    // Compared first, so Show() is called only when the state differs. It also brings back a
    // shadow that Draw() hid for a ragdoll, unless drawing is disabled.
    if (shadow.IsVisible() != show) shadow.Show(show);
    UpdateCell();
    PortalAwareProp::Update();

    if (pAnimator) pAnimator->UpdateLayers(gUpdateTimeDelta, this);
    if (pSecondaryAnimator) {
        QVAnimScript* script = pSecondaryAnimScript;
        // The secondary script is advanced only while it has a current animation; the secondary
        // animator's layers are updated either way.
        if (script && script->currAnim.pQVAnim)
            script->Animate(QVModel_GetAnimation(script->pModel), -1, pSecondaryAnimator->pLVE);
        pSecondaryAnimator->UpdateLayers(gUpdateTimeDelta, nullptr);
    }

    QVPhysicsActor* body = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    // A body that is not kinematic is moved by the simulation, so the entity takes over the body's
    // transform. This comes after the animators, and so the physics result is the one that stays.
    if (body && !QVPhysicsActor_IsKinematic(body)) TeleportTransform(pCollisionData->GetTransform());

    PropertyContextHelper ctx(this);
    // Runs on every update in which the body is straining, not just on the first.
    if (Desc()->pOnDisturbedScript && body && QVPhysicsActor_IsStraining(body)) TriggerScript(Desc()->pOnDisturbedScript);
    groundColourTimer++;
    UpdateGroundColour();
    if (pProperties) pProperties->Update();
    // A lit entity's light is sampled again only after it has moved, which spares resting ones the
    // work.
    if ((gamePropFlags & GPF_Lit) && (flags & kMovedFlags)) lightHint.bResample = true;
}

void GameEntity::UpdateCell() {
    PortalChunkCustomPropData* cd = CustomData();
    // A first cell must come from elsewhere, such as SetCurrentCell(): the search below starts
    // from the current cell and cannot start from none.
    if (!cd || !cd->pCell) return;
    cd->customFlags |= PCCPD_HasCell;
    // Done before the dirty test, so the obstruction object is updated even when the cell needs no
    // new search.
    if (pObstObject) pObstObject->Update();
    if (!(flags & QVPF_TypeMask) || !(flags & QVPF_CellDirty)) return;
    QVVector3 point = GetPos();
    const GameEntityDescriptor* d = Desc();
    // The cell is looked up for a point inside the volume, found as corner plus size times the
    // multiplier. With corner -1, size 2 and the default 0.5, that is -1 + 2 * 0.5 = 0 on each
    // axis, the centre. A negative multiplier uses the entity's position itself.
    if (d->offsetMultiplier >= 0.0f && d->pVolume) {
        const BoundingVolume* v = d->pVolume;
        QVVector3 off = v->v1 + v->v2 * d->offsetMultiplier;
        if (pLocalToWorld) {
            const Matrix& m = *pLocalToWorld;
            // Only the axes are applied, not the translation, since the offset is added to a point
            // that is already the world position.
            off = m.XAxis3() * off.x + m.YAxis3() * off.y + m.ZAxis3() * off.z;
        }
        point += off;
    }
    Cell* now = PathMap::UpdateCell(point, cd->pCell);
    if (now != cd->pCell) SetCurrentCell(now);
}

void GameEntity::SetCurrentCell(Cell* cell) {
    PortalChunkCustomPropData* cd = CustomData();
    if (!cd) return;
    // Set whatever is passed, even a null cell, so the bit alone does not prove that pCell can be
    // used.
    cd->customFlags |= PCCPD_HasCell;
    cd->pCell = cell;
}

void GameEntity::PhysicsActivation() {
    if (!pCollisionData || !pCollisionData->IsAttached()) return;
    const CollisionData* parentData = pCollisionData->pParent;
    const QVProp* parent = parentData ? parentData->pProp : nullptr;
    // An attached entity shows a shadow only if its parent's type has this search-mask bit;
    // without a parent prop the shadow is hidden. Entities that are not attached returned above
    // with their shadow untouched.
    shadow.Show(parent && parent->pDescriptor && (parent->pDescriptor->searchMask & 0x100));
}

void GameEntity::UpdateGroundColour() {
    // Both conditions must hold in the same update. Update() advances the timer by one each time,
    // so the ray test is possible on counts such as 8 and 12 and skipped on 9, 10 and 11.
    if ((flags & kMovedFlags) && groundColourTimer % 4 == 0) GamePropSetColorToGround();
}

// Tints the model with the colour of the ground below it, found by a ray cast downwards. Types
// that do not ask for it, prelit props and attached entities are left alone.
void GameEntity::GamePropSetColorToGround() {
    if (!(Desc()->propFlags & TPD_UseGroundColor) || (flags & QVPF_Prelit)) return;
    if (pCollisionData && pCollisionData->IsAttached()) return;
    QVVector4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (!pModel) return;
    QVVector3 start;
    QVModel_CalculateCentre(pModel, &start);
    const BoundingVolume* v = QVModel_GetBoundingVolume(pModel, SOT_Mesh, -1);
    // Starts the ray above the centre by the volume's v1.w. With the centre at y 50 and v1.w at
    // 30, it runs from 80 down to -9920.
    start.y += v ? v->v1.w : 0.0f;
    QVVector3 end = start - QVVector3(0.0f, 10000.0f, 0.0f);
    // An actor's ray follows its own down axis, so a tilted actor samples the surface under its
    // feet.
    if (IsActor() && pLocalToWorld) end = start - pLocalToWorld->YAxis3() * 10000.0f;
    {
        // Keeps the entity's own collision out of the ray's way. The inner braces end the helper's
        // life right after the test, so it must stay inside them.
        CollisionDataEnabler off(pCollisionData, false, true);
        QVCollisionResult result;
        result.Init();
        if (QVPhysics_RayCollide(start, end, &result, QVCM_Ground, 0)) {
            colour = result.color;
            const QVProp* owner = result.pInfo ? result.pInfo->pProp : nullptr;
            // The colour of the model that was hit, if it has one, takes precedence over the
            // colour in the collision result.
            if (owner && owner->pModel)
                if (const QVVector4* c = QVModel_GetColor(owner->pModel)) colour = *c;
        }
    }
    // Exact white stands for no colour found, so ground that really is white gets the world's
    // default too. Without a world the colour stays white.
    if (colour.x == 1.0f && colour.y == 1.0f && colour.z == 1.0f && colour.w == 1.0f)
        if (World* w = World::Get()) colour = w->defaultGroundColour;
    // Without collision data the ground colour is multiplied by baseColor channel by channel, for
    // example 0.5 * 0.8 = 0.4. With it, the plain ground colour is handed over instead.
    if (!pCollisionData) {
        QVModel_SetColor(pModel, QVVector4(colour.x * baseColor.x, colour.y * baseColor.y, colour.z * baseColor.z,
                                           colour.w * baseColor.w));
    } else {
        pCollisionData->SetGroundColor(&colour);
    }
}

// Freezes the cloth in a settled pose. The model is posed by its animation before the cloths are
// moved and reset, so they settle against that pose; the script is stopped only after that.
void GameEntity::SettleCloth() {
    if (!pModel) return;
    QVModel_EnableClothUpdate(pModel, false);
    if (pAnimScr) pAnimScr->Animate(QVModel_GetAnimation(pModel), -1, nullptr);
    // Each cloth is brought to the model's place and laid out in its rest pose.
    const int cloths = QVModel_GetNmbrOfSubObjects(pModel, SOT_Cloth);
    for (int i = 0; i < cloths; i++)
        if (QVCloth* cloth = QVModel_GetClothSubObject(pModel, i)) {
            cloth->Teleport(*QVModel_GetWorldMatrix(pModel));
            cloth->Reset();
        }
    if (pAnimScr) pAnimScr->Stop();
}

// ---------------------------------------------------------------------------
// Drawing

void GameEntity::Draw() {
    if (gameEntityFlags & GEFLAG_DisableDraw) return;
    const bool noFog = (gamePropFlags & GPF_IgnoreFog) != 0;
    // Fog is switched back on at the end rather than restored to an earlier state, so a return
    // added in between would leave it off for whatever is drawn next.
    if (noFog) QVMaterial_EnableFog(false);
    const bool lit = (gamePropFlags & GPF_Lit) != 0;
    if (lit) {
        QVVector3 centre = GetPos();
        if (Desc()->pVolume) {
            QVVector3 c;
            Desc()->pVolume->GetCentre(&c);
            centre += c;
        }
        // Must be matched by the LightEnd() call below, under the same condition.
        GameLightManager::LightBegin(this, centre, CustomData() ? CustomData()->pCell : nullptr, &lightHint, false);
    }
    QVPhysicsActor* body = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    const bool ragdolling = body && QVPhysicsActor_HasRagdoll(body) && QVPhysicsActor_IsRagdolling(body);
    const int islands = ragdolling ? QVPhysicsActor_GetNumberOfIslands(body) : 0;
    // A ragdoll in pieces is drawn once per physics island, each time with that island's matrices
    // and just its meshes enabled. With no islands the normal single draw is used.
    if (islands > 0 && pModel) {
        shadow.Show(false);
        const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Mesh);
        for (int i = 0; i < islands; i++) {
            QVPhysicsActor_BuildMatricesForIsland(body, i);
            const unsigned int mask = QVPhysicsActor_GetIslandSubObjMask(body, i);
            // Bit s of the mask stands for mesh s: mask 0x5 enables meshes 0 and 2. Shifting by 32
            // or more is undefined, so the s < 32 test comes first, and meshes from 32 on are
            // disabled in these draws.
            for (int s = 0; s < n; s++) QVModel_EnableSubObject(pModel, SOT_Mesh, s, s < 32 && (mask >> s) & 1, 4);
            TZPropEx::Draw();
        }
    } else {
        TZPropEx::Draw();
    }
    if (lit) GameLightManager::LightEnd();
    if (pProperties) pProperties->Draw();
    DrawAlpha();
    if (noFog) QVMaterial_EnableFog(true);
}

void GameEntity::Draw2() {
    if (gameEntityFlags & GEFLAG_DisableDraw) return;
    const bool noFog = (gamePropFlags & GPF_IgnoreFog) != 0;
    if (noFog) QVMaterial_EnableFog(false);
    // Leaves only the alpha meshes enabled for this draw. The second call swaps the sets back, so
    // the opaque meshes are the enabled ones afterwards.
    PrepareSubobjectForAlphaDraw(true);
    TZPropEx::Draw();
    PrepareSubobjectForAlphaDraw(false);
    if (noFog) QVMaterial_EnableFog(true);
}

bool GameEntity::PrepareSubobjectForAlphaDraw(bool alphaPass) {
    if (!pModel) return false;
    bool any = false;
    const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Mesh);
    for (int i = 0; i < n; i++) {
        const bool alpha = EntityModel_IsAlphaSubObject(pModel, i);
        any |= alpha;
        // Enables the meshes whose kind matches the pass: alpha ones when alphaPass is true,
        // opaque ones when it is false. The return value tells whether the model has alpha meshes,
        // whichever pass was asked for.
        QVModel_EnableSubObject(pModel, SOT_Mesh, i, alpha == alphaPass, 4);
    }
    return any;
}

// ---------------------------------------------------------------------------
// Scene containers

void* GameEntity::AddCustomData(void* head) {
    // Puts the obstruction object at the front of the container's list and returns the new head,
    // which the caller must store. An object already in a list must be removed first, since its
    // links are overwritten. An entity without one returns the head unchanged.
    ObstructionObject* o = pObstObject;
    if (!o) return head;
    ObstructionObject* h = static_cast<ObstructionObject*>(head);
    o->m_pNext = h;
    o->m_pPrev = h ? h->m_pPrev : nullptr;
    if (h) h->m_pPrev = o;
    if (o->m_pLink == o) o->m_type |= OOT_Linked;
    return o;
}

void* GameEntity::RemoveCustomData(void* head) {
    ObstructionObject* o = pObstObject;
    if (!o) return head;
    ObstructionObject* h = static_cast<ObstructionObject*>(head);
    // Worked out before the links are cleared below. In a list A, B, C, removing A returns B;
    // removing B returns A, with A and C joined to each other.
    ObstructionObject* newHead = o == h ? o->m_pNext : h;
    o->RemoveLink();
    if (o->m_pPrev) {
        o->m_pPrev->m_pNext = o->m_pNext;
        o->m_pPrev->m_type |= OOT_Changed;
    }
    if (o->m_pNext) {
        o->m_pNext->m_pPrev = o->m_pPrev;
        o->m_pNext->m_type |= OOT_Changed;
    }
    o->m_pPrev = o->m_pNext = nullptr;
    return newHead;
}

// ---------------------------------------------------------------------------
// Geometry

QVVector3 GameEntity::GetFacing() const {
    // The model's matrix is preferred to the entity's own. Forward is the negative Z axis, so the
    // fallback (0, 0, -1) is what an identity matrix would give.
    const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
    return m ? -m->ZAxis3() : QVVector3(0.0f, 0.0f, -1.0f);
}

TeamMemberSettings GameEntity::TeamSettings() const {
    TeamMemberSettings s;
    if (const GameEntityReflect* inst = Instance()) {
        s.squadID = inst->squadID;
        s.bCommander = inst->bCommander != 0;
    }
    if (const GameEntityTemplateReflect* t = Template()) {
        // Taken from the type's reflected record, not from the descriptor's own losOffset field.
        // Without an instance or template, the matching settings keep their defaults.
        s.losOffset = t->losOffset;
        s.targetingFOV = t->targetingFOV;
    }
    return s;
}

bool GameEntity::IsTeamPlayer() {
    PlayerManager* players = PlayerManager::Get();
    return players && players->GetPlayerByEntity(this);
}

QVVector3 GameEntity::GetRight() const {
    // Picks its matrix as GetFacing() does, so both directions come from the same frame.
    const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
    return m ? m->XAxis3() : QVVector3(1.0f, 0.0f, 0.0f);
}

// Returns another layout than the model's volume: v1 holds the centre and the model's v1.w, v2 the
// half size. Corner (-1, -1, -1) with size (2, 2, 2) becomes centre (0, 0, 0) and half size (1, 1,
// 1). No world transform is applied, and without a model volume the result is all zero.
BoundingVolume GameEntity::GetVolume() {
    BoundingVolume out = {QVVector3::zero, QVVector3::zero};
    const BoundingVolume* v = pModel ? QVModel_GetBoundingVolume(pModel, SOT_Mesh, -1) : nullptr;
    if (!v) return out;
    QVVector3 c;
    v->GetCentre(&c);
    out.v1 = QVVector3(c.x, c.y, c.z, v->v1.w);
    out.v2 = c - v->v1;
    return out;
}
