// What a loaded GameEntity does at run time: message dispatch, enabling and
// disabling, the per-frame update, drawing and the alpha pass, cell tracking,
// ground colour and the hooks of scene containers.
#include <cfloat>

#include "game/Entities/GameEntity.h"
#include "game/Props/PropFlags.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {
EntityNeighbours& N() { return gEntityNeighbours; }

// The QVProp flags that say the prop moved into new lighting or a new cell.
const unsigned int kMovedFlags = QVPF_CellDirty | QVPF_CellDirty2;
}  // namespace

void GameEntity::TriggerScript(TZScriptProperty* script) {
    if (!script) return;
    // Sets this entity as the property context until the function returns, so it has to be created
    // before the trigger.
    PropertyContextHelper ctx(this);
    script->Trigger();
}

// ---------------------------------------------------------------------------
// Messages

void GameEntity::Message(QVMessage* msg) {
    if (!msg) return;
    // Stage 1: before the components.
    switch (msg->eType) {
        // Enable and Disable run here and again in stage 3, so the entity has changed state before
        // its components see the message, and the call is made again after them.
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
            // Disabled entities do not answer.
            if (N().SceneIsEnabled(this)) static_cast<MsgFindSlicePropTarget*>(msg)->Respond(this, GetPos(), 50.0f);
            break;
        case MSG_Teleport:
            MessageHandler_Teleport(static_cast<MsgTeleport*>(msg));
            break;
        case MSG_LightningBallTarget:
            static_cast<MsgLightningBallTarget*>(msg)->Process(this, false);
            break;
        case MSG_OrvanThrowTarget:
            static_cast<MsgOrvanThrowTarget*>(msg)->Process(this);
            break;
        case MSG_GetCameraTargetPos:
            // The answer is written into the message itself, so components and the gameplay prop,
            // which get the same message later, can still change it.
            static_cast<MsgGetPos*>(msg)->vPos = GetPos();
            break;
        default:
            break;
    }

    // Stage 2: the components, then the flag table.
    N().PropertiesMessage(pProperties, msg);
    PropFlagsMessage(flags, msg);

    // Stage 3: after the components; some ids end here.
    switch (msg->eType) {
        case QVMSG_LeftUpdate:
            // Entities exempt from zone culling keep their collision active while out of the
            // update set.
            if (pCollisionData && !(gamePropFlags & GPF_NoVisZoneCull)) N().CollisionCall(pCollisionData, COLL_Disable);
            break;
        case QVMSG_JoinedUpdate:
            if (Desc()->gamePropDescFlags & GPDF_DisableClothUpdate) SettleCloth();
            if (pCollisionData && !(gamePropFlags & GPF_NoVisZoneCull)) N().CollisionCall(pCollisionData, COLL_Enable);
            break;
        case MSG_Enable:
            // Once the scene counts the entity as enabled, this call skips the main block of
            // Enable and only repeats the collision and component steps.
            Enable();
            break;
        case MSG_Disable:
            Disable();
            break;
        case MSG_Damage:
            if (AllowCollisionDamage(msg, false) && pCollisionData && N().CollisionHasBody(pCollisionData))
                N().CollisionCutUpRagDoll(pCollisionData);
            break;
        case MSG_Attach:
            // The gameplay prop in stage 4 therefore sees this entity as the sender.
            msg->pSender = this;
            break;
        case MSG_ODEJointBreak:
            if (!pCollisionData || !AllowCollisionDamage(msg, true)) return;
            N().CollisionMessage(pCollisionData, msg);
            TriggerScript(Desc()->pOnDetachedScript);
            // A joint break ends here even when it was handled, so the gameplay prop does not
            // receive it. A child joint break does go on to stage 4.
            return;
        case MSG_ODEChildJointBreak:
            if (!pCollisionData || !AllowCollisionDamage(msg, true)) return;
            N().CollisionMessage(pCollisionData, msg);
            break;
        case MSG_ODECollision:
            // A refused collision stops here. An accepted one reaches stage 4 even if there is no
            // collision data.
            if (!AllowCollisionDamage(msg, true)) return;
            if (pCollisionData) N().CollisionMessage(pCollisionData, msg);
            break;
        case MSG_AllowDynamicPhysicsOnly:
            // From now on SetKinematic ignores requests for this entity.
            gamePropFlags |= GPF_DynamicPhysicsOnly;
            SendMessageToAttachedProps(msg);
            break;
        case MSG_EnableReactToCollisionsOnlyAfterForceAffected:
            gamePropFlags |= GPF_ReactAfterForce;
            // Has no effect if GPF_DynamicPhysicsOnly is already set.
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
}

void GameEntity::MessageHandler_Warp() {
    // Without a matrix the players are warped to the identity transform.
    const Matrix& m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    for (int slot = 0; slot < 2; slot++) {
        GameEntity* actor = N().PlayerActor(slot);
        if (!actor) {
            if (slot == 1) m_bPlayersWarped = false;
            continue;
        }
        N().ActorWarp(actor, m);
        // GetFacing reads the model's matrix, so an entity without a model leaves the actor's yaw
        // alone.
        if (pModel) N().ActorSetTargetYaw(actor, GetFacing());
        m_bPlayersWarped = true;
    }
}

void GameEntity::MessageHandler_FindAttackTarget(MsgFindAttackTarget* msg) {
    QVVector3 aim = GetPos();
    if (IsActor() && msg->bForceTarget) {
        // A Mekkan with a driver gives no answer to a forced target search.
        if ((gameEntityFlags & GEFLAG_Mekkan) && GetDriver()) return;
        N().ActorGetAimPoint(this, &aim);
    }
    const unsigned int both = GEFLAG_ValidAttackTarget | GEFLAG_ValidForceTarget;
    // Both bits must be set, hence the comparison with the full mask; a plain non-zero test would
    // accept either one alone.
    if (!N().SceneIsEnabled(this) || (gameEntityFlags & both) != both) return;
    // The two test options come from the template alone, not from the merged instance flags.
    const unsigned int t = Template() ? (unsigned int)Template()->gameEntityFlags : 0;
    msg->Respond(this, aim, 100.0f, (t & GEFLAG_2DTargetTest) != 0, (t & GEFLAG_IgnoreTargetDistTest) != 0);
}

void GameEntity::MessageHandler_FindInteractTarget(MsgFindInteractTarget* msg) {
    const float d = (GetPos() - msg->vPos).Magnitude();
    // Each entity that receives the message may replace the best so far, so the nearest one wins
    // in any order. With a best of 150, a distance of 120 takes over; a second entity at 120 does
    // not, because the test is strict. Beyond 200 units nothing is offered.
    if (d < 200.0f && d < msg->fBestWeight) {
        msg->pBestTarget = this;
        msg->fBestWeight = d;
    }
}

void GameEntity::MessageHandler_Teleport(MsgTeleport* msg) { TeleportTransform(msg->m_localToWorld); }

void GameEntity::GenerateEvent(const char* name) {
    if (!name) return;
    // The event lives on the stack and borrows the name, so both are good only during this call.
    // It passes through all the stages of Message.
    MsgEvent e;
    e.eType = MSG_Event;
    e.pSender = nullptr;
    e.pName = name;
    Message(&e);
}

// This bit and the one set by SetForceTargetStatus must both be on for
// MessageHandler_FindAttackTarget to answer.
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

// Reaches props joined through collision data. Props named in the descriptor's property list are
// handled by EnableAttachedPropertyProps instead.
void GameEntity::SendMessageToAttachedProps(QVMessage* msg) {
    if (!pCollisionData) return;
    const int n = N().CollisionAttachmentCount(pCollisionData);
    for (int i = 0; i < n; i++) {
        QVProp* p = N().CollisionAttachmentProp(pCollisionData, i);
        if (!p) continue;
        p->Message(msg);
        // The search mask bit is what permits the cast. The call then carries the message on to
        // that entity's own attachments.
        if (p->pDescriptor && (p->pDescriptor->searchMask & GESM_GameEntity))
            static_cast<GameEntity*>(p)->SendMessageToAttachedProps(msg);
    }
}

void GameEntity::EnableAttachedPropertyProps(bool on) {
    PropertyContextHelper ctx(this);
    for (TZProperty* p = Desc()->properties.pPropertyList; p; p = p->pNext) {
        // The cast gives null for properties of other kinds, which are skipped along with
        // attachments that have no prop.
        TZPropIDAttachmentProperty* a = property_cast<TZPropIDAttachmentProperty>(p);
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
    if (pCollisionData) {
        N().CollisionCall(pCollisionData, COLL_Enable);
        // Frozen is applied after the enable call, and on each Enable, not just the first.
        if (gameEntityFlags & GEFLAG_Frozen) N().CollisionSetFrozen(pCollisionData, true);
    }
    // The rest is done only on the change from disabled to enabled; calling Enable again does not
    // rejoin the team or trigger the script a second time.
    if (!N().SceneIsEnabled(this)) {
        GameEntityReflect* inst = Instance();
        if (pTeamData && inst && inst->pTeamName) N().TeamAdd(inst->pTeamName, this);
        TZPropEx::Enable();
        // Rebuilt from the loaded flags, so run-time changes, including those made by the base
        // class just above, are dropped. The three disabling bits are masked out because they may
        // be part of the saved copy.
        flags = originalFlags & ~(QVPF_DisabledAtLoad | QVPF_NoDraw | QVPF_NoUpdate);
        if (pModel) shadow.Show(true);
        gamePropFlags &= ~GPF_EnabledClear;
        if (pCollisionData) N().CollisionCall(pCollisionData, COLL_EnableIsland);
        EnableAttachedPropertyProps(true);
        TriggerScript(Desc()->pOnEnableScript);
        if (pObstObject) pObstObject->kind |= OOT_Linked;
        if (Desc()->gamePropDescFlags & GPDF_DisableClothUpdate) SettleCloth();
    }
    // Runs on each call, whether or not the entity was already enabled.
    N().PropertiesCall(pProperties, PROPS_Enable);
}

void GameEntity::Disable() {
    if (pTeamData) N().TeamRemove(this);
    TZPropEx::Disable();
    shadow.Show(false);
    // The island is disabled before the attached props and the script, but the collision data
    // itself stays enabled until the script and the components have run.
    if (pCollisionData) N().CollisionCall(pCollisionData, COLL_DisableIsland);
    EnableAttachedPropertyProps(false);
    TriggerScript(Desc()->pOnDisableScript);
    N().PropertiesCall(pProperties, PROPS_Disable);
    if (pCollisionData) N().CollisionCall(pCollisionData, COLL_Disable);
}

// ---------------------------------------------------------------------------
// Update

void GameEntity::Update() {
    const bool show = !(gameEntityFlags & GEFLAG_DisableDraw);
    // Show is called only on a change, not every frame.
    if (shadow.IsVisible() != show) shadow.Show(show);
    // Runs before the base update, which therefore sees the new cell.
    UpdateCell();
    PortalAwareProp::Update();

    if (pAnimator) N().AnimatorUpdateLayers(pAnimator, gUpdateTimeDelta, this);
    if (pSecondaryAnimator) {
        if (pSecondaryAnimScript) N().SecondaryScriptAnimate(pSecondaryAnimScript);
        N().AnimatorUpdateLayers(pSecondaryAnimator, gUpdateTimeDelta, nullptr);
    }

    // A body that is not kinematic drives the entity: physics moves it and the transform is copied
    // here. A kinematic body is left out.
    if (pCollisionData && N().CollisionHasBody(pCollisionData) && !N().CollisionBodyKinematic(pCollisionData)) {
        Matrix m;
        if (N().CollisionGetTransform(pCollisionData, &m)) TeleportTransform(m);
    }

    // The context covers the script and the components' update below.
    PropertyContextHelper ctx(this);
    if (Desc()->pOnDisturbedScript && pCollisionData && N().CollisionHasBody(pCollisionData) &&
        N().CollisionBodyStraining(pCollisionData))
        TriggerScript(Desc()->pOnDisturbedScript);
    // Counts up before the test, so an entity that started at 2 gets its turn on its second
    // update.
    groundColourTimer++;
    UpdateGroundColour();
    N().PropertiesCall(pProperties, PROPS_Update);
    // Movement makes the old light sample out of date.
    if ((gamePropFlags & GPF_Lit) && (flags & kMovedFlags)) lightHint.bResample = true;
}

void GameEntity::UpdateCell() {
    PortalChunkCustomPropData* cd = CustomData();
    // Tracking needs a cell to start from, so nothing happens until SetCurrentCell has supplied
    // one.
    if (!cd || !cd->pCell) return;
    cd->customFlags |= PCCPD_HasCell;
    if (pObstObject) N().ObstructionUpdate(pObstObject);
    // The obstruction record above is updated every time; only the cell search depends on the prop
    // having type bits and being marked dirty.
    if (!(flags & QVPF_TypeMask) || !(flags & QVPF_CellDirty)) return;
    QVVector3 point = GetPos();
    const GameEntityDescriptor* d = Desc();
    // A negative multiplier means the entity's position is used as it is.
    if (d->offsetMultiplier >= 0.0f && d->pVolume) {
        const BoundingVolume* v = d->pVolume;
        // With v1 (0,1,0), v2 (0,2,0) and a multiplier of 0.5 the offset is (0,2,0).
        QVVector3 off = v->v1 + v->v2 * d->offsetMultiplier;
        if (pLocalToWorld) {
            const Matrix& m = *pLocalToWorld;
            // Turns the offset by the entity's axes only; the translation is left out because
            // point already holds the position.
            off = m.XAxis3() * off.x + m.YAxis3() * off.y + m.ZAxis3() * off.z;
        }
        point += off;
    }
    Cell* now = N().PathMapUpdateCell(point, cd->pCell);
    if (now != cd->pCell) SetCurrentCell(now);
}

// A null cell is stored as it is, and UpdateCell then returns early until another one is set.
void GameEntity::SetCurrentCell(Cell* cell) {
    PortalChunkCustomPropData* cd = CustomData();
    if (!cd) return;
    cd->customFlags |= PCCPD_HasCell;
    cd->pCell = cell;
}

void GameEntity::PhysicsActivation() {
    if (!pCollisionData) return;
    bool attached = false;
    QVProp* parent = N().CollisionParentProp(pCollisionData, &attached);
    // A detached entity keeps its present shadow state. An attached one shows a shadow only if its
    // parent's search mask has the bit tested below.
    if (!attached) return;
    shadow.Show(parent && parent->pDescriptor && (parent->pDescriptor->searchMask & 0x100));
}

void GameEntity::UpdateGroundColour() {
    // The moved test is cheap but the colour needs a ray, so a move is acted on only in the
    // entity's turn, one frame in four.
    if ((flags & kMovedFlags) && groundColourTimer % 4 == 0) GamePropSetColorToGround();
}

void GameEntity::GamePropSetColorToGround() {
    if (!(Desc()->propFlags & TPD_UseGroundColor) || (flags & QVPF_Prelit)) return;
    if (pCollisionData) {
        bool attached = false;
        N().CollisionParentProp(pCollisionData, &attached);
        // Attached entities keep their colour; no ray is cast for them.
        if (attached) return;
    }
    QVVector4 colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (!pModel) return;
    QVVector3 start = GetPos();
    float radius = 0.0f;
    N().ModelCentre(pModel, &start, &radius);
    // Starts the ray at the top of the model's sphere. A centre at height 3 with radius 1 gives a
    // ray from 4 down to -9996.
    start.y += radius;
    QVVector3 end = start - QVVector3(0.0f, 10000.0f, 0.0f);
    // Actors look along their own down axis, so the ray follows a tilted actor.
    if (IsActor() && pLocalToWorld) end = start - pLocalToWorld->YAxis3() * 10000.0f;
    const bool hadCollision = pCollisionData != nullptr;
    // Takes the entity's own collision out of the way so that the ray does not hit it.
    if (hadCollision) N().CollisionCall(pCollisionData, COLL_Disable);
    QVVector4 hit;
    if (N().GroundRay(start, end, &hit)) colour = hit;
    if (hadCollision) N().CollisionCall(pCollisionData, COLL_Enable);
    // Pure white doubles as the mark for no hit, so ground that really is white also gets the
    // world's colour.
    if (colour.x == 1.0f && colour.y == 1.0f && colour.z == 1.0f && colour.w == 1.0f)
        colour = N().WorldGroundColour();
    if (!pCollisionData) {
        // Without collision data the base colour is multiplied in here; otherwise the plain ground
        // colour is handed over.
        N().ModelSetColor(pModel, QVVector4(colour.x * baseColor.x, colour.y * baseColor.y, colour.z * baseColor.z,
                                            colour.w * baseColor.w));
    } else {
        N().CollisionSetGroundColor(pCollisionData, colour);
    }
}

// Called at load, on enabling and on rejoining the update set, each time only for types with
// GPDF_DisableClothUpdate.
void GameEntity::SettleCloth() {
    if (pModel) N().ModelSettleCloth(pModel, this);
}

// ---------------------------------------------------------------------------
// Drawing

void GameEntity::Draw() {
    if (gameEntityFlags & GEFLAG_DisableDraw) return;
    const bool noFog = (gamePropFlags & GPF_IgnoreFog) != 0;
    // Fog is switched for the whole renderer, so each path after this point must reach the
    // matching call at the end.
    if (noFog) N().EnableFog(false);
    const bool lit = (gamePropFlags & GPF_Lit) != 0;
    if (lit) {
        QVVector3 centre = GetPos();
        if (Desc()->pVolume) {
            QVVector3 c;
            Desc()->pVolume->GetCentre(&c);
            centre += c;
        }
        N().LightBegin(this, centre, CustomData() ? CustomData()->pCell : nullptr, &lightHint);
    }
    // Zero means there is no body or no separate pieces, and the model is then drawn once as a
    // whole.
    const int islands = pCollisionData && N().CollisionHasBody(pCollisionData)
                            ? N().CollisionRagdollIslands(pCollisionData)
                            : 0;
    if (islands > 0 && pModel) {
        shadow.Show(false);
        const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Mesh);
        for (int i = 0; i < islands; i++) {
            // Bit s of the mask stands for mesh s, so a mask of 5 draws meshes 0 and 2 for this
            // island. The limit of 32 keeps the shift within the width of the mask; higher meshes
            // are hidden.
            const unsigned int mask = N().CollisionBuildIsland(pCollisionData, i);
            for (int s = 0; s < n; s++) QVModel_EnableSubObject(pModel, SOT_Mesh, s, s < 32 && (mask >> s) & 1, 4);
            // Drawn once per island, since each has its own set of visible meshes.
            TZPropEx::Draw();
        }
    } else {
        TZPropEx::Draw();
    }
    if (lit) N().LightEnd();
    N().PropertiesCall(pProperties, PROPS_Draw);
    DrawAlpha();
    if (noFog) N().EnableFog(true);
}

// Draws the alpha meshes alone, then hides them again so that the next Draw starts from the other
// meshes, as LoadDone left them.
void GameEntity::Draw2() {
    if (gameEntityFlags & GEFLAG_DisableDraw) return;
    const bool noFog = (gamePropFlags & GPF_IgnoreFog) != 0;
    if (noFog) N().EnableFog(false);
    PrepareSubobjectForAlphaDraw(true);
    TZPropEx::Draw();
    PrepareSubobjectForAlphaDraw(false);
    if (noFog) N().EnableFog(true);
}

// Enables the meshes whose kind matches the pass and hides the rest. With passes 0, 1, 0, true
// leaves only mesh 1 on and false leaves 0 and 2. The result tells whether any alpha mesh exists,
// whichever pass was asked for.
bool GameEntity::PrepareSubobjectForAlphaDraw(bool alphaPass) {
    if (!pModel) return false;
    bool any = false;
    const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Mesh);
    for (int i = 0; i < n; i++) {
        const bool alpha = N().ModelSubObjectPass(pModel, i) == 1;
        any |= alpha;
        QVModel_EnableSubObject(pModel, SOT_Mesh, i, alpha == alphaPass, 4);
    }
    return any;
}

// ---------------------------------------------------------------------------
// Scene containers

void* GameEntity::AddCustomData(void* head) {
    // Without an obstruction record the head is returned unchanged; otherwise the caller must keep
    // the returned record as the new head.
    ObstructionObject* o = pObstObject;
    if (!o) return head;
    ObstructionObject* h = static_cast<ObstructionObject*>(head);
    o->pNext = h;
    o->pPrev = h ? h->pPrev : nullptr;
    if (h) h->pPrev = o;
    // A record linked to itself is alone in its pLink ring.
    if (o->pLink == o) o->kind |= OOT_Linked;
    return o;
}

void* GameEntity::RemoveCustomData(void* head) {
    ObstructionObject* o = pObstObject;
    if (!o) return head;
    ObstructionObject* h = static_cast<ObstructionObject*>(head);
    // Removing the head makes its successor the new head; otherwise the head stays.
    ObstructionObject* newHead = o == h ? o->pNext : h;
    // The pLink chain is a ring, so the record before o is found by walking round. In A, B, C,
    // removing B starts at C, reaches A and points A at C. A record alone in its ring skips the
    // loop.
    for (ObstructionObject* m = o->pLink; m && m != o; m = m->pLink) {
        if (m->pLink == o) {
            m->pLink = o->pLink;
            break;
        }
    }
    o->pLink = o;
    if ((o->kind & OOT_ShapeMask) == OOT_Sphere) {
        // Drops the stored blocked point so that no old result survives the move out of this list.
        o->blockedPoint = o->pos + QVVector3(0.0f, 0.0f, 100000.0f);
        o->blockedDist = -FLT_MAX;
    }
    if (o->pPrev) {
        o->pPrev->pNext = o->pNext;
        // Both neighbours are marked as changed because the record beside them is gone.
        o->pPrev->kind |= OOT_Changed;
    }
    if (o->pNext) {
        o->pNext->pPrev = o->pPrev;
        o->pNext->kind |= OOT_Changed;
    }
    o->pPrev = o->pNext = nullptr;
    return newHead;
}

// ---------------------------------------------------------------------------
// Geometry

QVVector3 GameEntity::GetFacing() const {
    // The model's world matrix takes precedence over pLocalToWorld.
    const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
    // Forward is minus Z. The fallback is what an identity matrix would give, and GetRight follows
    // the same rule.
    return m ? -m->ZAxis3() : QVVector3(0.0f, 0.0f, -1.0f);
}

QVVector3 GameEntity::GetRight() const {
    const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
    return m ? m->XAxis3() : QVVector3(1.0f, 0.0f, 0.0f);
}

BoundingVolume GameEntity::GetVolume() {
    BoundingVolume out = {QVVector3::zero, QVVector3::zero};
    const BoundingVolume* v = pModel ? QVModel_GetBoundingVolume(pModel, SOT_Mesh, -1) : nullptr;
    // Without a model or a volume the result is all zeros, so callers cannot tell it from an empty
    // volume.
    if (!v) return out;
    QVVector3 c;
    v->GetCentre(&c);
    out.v1 = QVVector3(c.x, c.y, c.z, v->v1.w);
    // Turns the volume into centre and offset from v1 to the centre. With v1 at the origin and a
    // centre of (1,2,3), both vectors hold (1,2,3); the w of v1 is carried over.
    out.v2 = c - v->v1;
    return out;
}
