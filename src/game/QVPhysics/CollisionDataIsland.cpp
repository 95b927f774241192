// Islands: child props created with a record and attached to reference
// points of its model, physics built when the island is activated (root
// first) and freed when it is deactivated (children first), collision and
// zone masks spread through the island, and the kinematic switch.
#include "game/AI/PortalChunkCustomPropData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZProp.h"
#include "qv/core/QVResource.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {

constexpr unsigned int kGroupHiddenFromZone = 0x40000000;  // prop groupMask: hidden with its island
constexpr unsigned int kGroupZoneOff = 0x80000000;         // prop groupMask: its zone is switched off
constexpr unsigned int kPropAttachedActive = 0x20000000;   // prop engine flag: attached and active
constexpr unsigned int kSlipperyBodyFlag = 0x10;           // the actor's body flag for slippery friction

// Reads the descriptor, not the record's flags, so it already answers true before any attach has
// run.
bool HasAttachToWorld(const CollisionData* d) {
    return d->physInfo.pDesc && (d->physInfo.pDesc->flags & PADF_AttachToWorld);
}

// Bodies can come from two sources: the physics descriptor's list or local reference points in the
// model. With neither, InitPhys(TZProp*) builds no actor.
bool HasBodies(const CollisionData* d) {
    return (d->physInfo.pDesc && d->physInfo.pDesc->physicsBodies.numberOfBodies > 0) ||
           (d->pModel && QVPhysics_hasLocalRefPoints(d->pModel));
}

// Null for a null record as well as for one without a prop, so the island walks can compare the
// result with `from` directly.
QVProp* PropOf(const CollisionData* d) { return d ? d->pProp : nullptr; }

}  // namespace

// Clamps the descriptor's count to 0..kMaxCollisionAttachments: 11 gives 8, -1 gives 0. It is 0
// until the entry array exists, but not while CDF_CreatingChildren is set; in that state Child()
// returns null, and loops that go through it skip the entries.
int CollisionData::NumChildren() const {
    if (!pAttachments || !ppAttach) return 0;
    const int n = pAttachments->numAttachments;
    return n < kMaxCollisionAttachments ? (n < 0 ? 0 : n) : kMaxCollisionAttachments;
}

// ---------------------------------------------------------------------------
// Creating and linking the children.

void PropCreateCallback(QVProp* prop, void* data) {
    // The record that CreateAttachedPhysicsProps passed along as `this`. Scale, position and
    // colour go into the static load info shared by props, so they hold only until something else
    // overwrites them.
    CollisionData* parent = static_cast<CollisionData*>(data);
    if (!parent) return;
    QVProp::loadInfo.scale = parent->physInfo.vScale;
    QVProp::loadInfo.pos = parent->vPos;
    if (parent->pModel)
        if (const QVVector4* c = QVModel_GetColor(parent->pModel)) TZProp_SetLoadInfoGroundColor(*c);
    // Copies the whole mask, so a child starts with the parent's hidden and zone-off bits too.
    if (prop && parent->pProp) prop->groupMask = parent->pProp->groupMask;
}

// Requests the child props once; an existing ppAttach makes later calls return. The array has
// exactly the clamped number of slots, and this clamp must agree with the one in NumChildren, or
// loops over the children would run past its end.
void CollisionData::CreateAttachedPhysicsProps() {
    if (!pAttachments || ppAttach) return;
    int n = pAttachments->numAttachments;
    if (n > kMaxCollisionAttachments) n = kMaxCollisionAttachments;
    if (n <= 0) return;
    ppAttach = static_cast<CollisionData**>(QV_ALLOC(sizeof(CollisionData*) * n));
    for (int i = 0; i < n; i++) {
        // A null slot is how PhysicsPropsCreated recognises a child that has not arrived yet.
        ppAttach[i] = nullptr;
        // The creation receives the address of the slot itself, so the array must stay in place
        // until the slot is filled. What lands there is a QVProp*, despite the array's type.
        if (gQV)
            gQV->CreatePropDeferred(pAttachments->GetPropName(i), reinterpret_cast<QVProp**>(&ppAttach[i]),
                                    PropCreateCallback, this);
    }
    flags |= CDF_CreatingChildren;
}

// Checks the whole subtree: one empty slot at any depth makes the answer false. Having no
// attachments counts as done, having attachments without an array as not started.
bool CollisionData::PhysicsPropsCreated() {
    if (!pAttachments || pAttachments->numAttachments <= 0) return true;
    if (!ppAttach) return false;
    for (int i = 0; i < NumChildren(); i++) {
        if (!ppAttach[i]) return false;
        // The entry's real type depends on the flag. A created prop without a collision record
        // gives null here and doesn't hold the island back.
        CollisionData* child = (flags & CDF_CreatingChildren)
                                   ? GetCollisionData(reinterpret_cast<QVProp*>(ppAttach[i]))
                                   : ppAttach[i];
        if (child && !child->PhysicsPropsCreated()) return false;
    }
    return true;
}

// Turns the entries from props into their collision records, in place. It must run only while
// CDF_CreatingChildren is set, since a second run would read records as props; the callers test
// the flag first.
void CollisionData::AttachDataActivate() {
    if (ppAttach)
        for (int i = 0; i < NumChildren(); i++) {
            CollisionData* child = GetCollisionData(reinterpret_cast<QVProp*>(ppAttach[i]));
            ppAttach[i] = child;
            if (child) child->flags |= CDF_Attached;
        }
    flags &= ~CDF_CreatingChildren;
}

// Records the link in pParent and the flags without touching physics. Without a parent, only a
// record whose descriptor asks for the world gets marked. Bits that are already set are not
// cleared here.
void CollisionData::InitAttachFlag(CollisionData* parent) {
    if (!parent) {
        if (HasAttachToWorld(this)) {
            pParent = nullptr;
            flags |= CDF_AttachedToWorld | CDF_Attached;
        }
        return;
    }
    if (!parent->pProp || !parent->pModel || !parent->pAttachments) return;
    // Must precede the name lookup, which searches the entries of pParent.
    pParent = parent;
    const char* name = GetNameOfRefPointToAttachTo();
    int index;
    if (name && QVModel_RefPointExists(parent->pModel, name, &index)) flags |= CDF_Attached;
}

void CollisionData::InitAllAttachFlags(CollisionData* parent) {
    InitAttachFlag(parent);
    if (!pAttachments || !ppAttach) return;
    // Has to come before the loop: the entries must be records by then, and
    // GetNameOfRefPointToAttachTo returns null as long as the parent's creating flag is set.
    if (flags & CDF_CreatingChildren) AttachDataActivate();
    for (int i = 0; i < NumChildren(); i++)
        if (ppAttach[i]) ppAttach[i]->InitAllAttachFlags(this);
}

// Finds this record's slot in the parent and uses the same index for the name: a record in
// ppAttach[2] attaches to GetRefPointName(2).
const char* CollisionData::GetNameOfRefPointToAttachTo() const {
    const CollisionData* p = pParent;
    if (!p || !p->pAttachments || !p->ppAttach || (p->flags & CDF_CreatingChildren)) return nullptr;
    for (int i = 0; i < p->NumChildren(); i++)
        if (p->ppAttach[i] == this) return p->pAttachments->GetRefPointName(i);
    return nullptr;
}

bool CollisionData::IsAttached() { return (flags & CDF_Attached) && pProp; }

// Being attached is a precondition: a descriptor that asks for the world doesn't make the record
// fixed until CDF_Attached is set.
bool CollisionData::IsFixed() {
    return IsAttached() &&
           ((flags & CDF_AttachedToWorld) || HasAttachToWorld(this) || (PhysicsData && QVPhysicsActor_IsFixed(PhysicsData)));
}

// ---------------------------------------------------------------------------
// Attaching.

void CollisionData::Attach(CollisionData* parent, const char* refPoint) {
    // Attachment to the world takes precedence over the parent passed in.
    if (HasAttachToWorld(this)) {
        AttachToWorld();
        return;
    }
    if (!parent || !parent->pProp || !parent->pModel || !refPoint) return;
    int index;
    if (!QVModel_RefPointExists(parent->pModel, refPoint, &index)) return;
    // An actor that is already attached keeps its link, and pParent stays as it was. Moving to
    // another parent needs a Detach first.
    if (PhysicsData && QVPhysicsActor_IsAttached(PhysicsData)) return;
    QVPhysics_AttachToRefPoint(parent->PhysicsData, &parent->physInfo, PhysicsData, index);
    if (pProp && pProp->pDescriptor && (pProp->pDescriptor->searchMask & CDSM_GameEntity)) {
        CollisionEntity* child = CollisionEntity::Of(pProp);
        CollisionEntity* parentEntity = CollisionEntity::Of(parent->pProp);
        if (child && parentEntity) child->FollowParentCell(parentEntity);
    }
    pParent = parent;
    flags |= CDF_Attached;
}

// Sets the flags even without an actor. With pParent null, walks through the island don't go up
// from here.
void CollisionData::AttachToWorld() {
    if (PhysicsData && !QVPhysicsActor_IsAttached(PhysicsData)) QVPhysicsActor_AttachToWorld(PhysicsData);
    pParent = nullptr;
    flags |= CDF_AttachedToWorld | CDF_Attached;
}

// With `clear` false only the physics link is released. pParent and CDF_Attached survive, so the
// next activation can attach the new actor to the same place.
void CollisionData::Detach(bool clear) {
    if (PhysicsData && QVPhysicsActor_IsAttached(PhysicsData)) QVPhysics_DetachProp(PhysicsData);
    if (clear) {
        pParent = nullptr;
        flags &= ~CDF_Attached;
    }
}

// Covers direct children only; deeper levels keep their links.
void CollisionData::DeInitPropAttachments(bool clear) {
    for (int i = 0; i < NumChildren(); i++)
        if (CollisionData* c = Child(i))
            if (c->IsAttached()) c->Detach(clear);
}

// ---------------------------------------------------------------------------
// Building and freeing physics.

namespace {
// The fallback of 0.5 is the normal's y on a 60 degree slope, so steeper surfaces don't count as
// floor. The ratio comes from the collision object's descriptor, while the ignore mask passed
// beside it comes from pColObjDesc.
float FloorRatio(const CollisionData* d) {
    return d->pColObj && d->pColObj->pDesc ? d->pColObj->pDesc->floor.ratio : 0.5f;
}
unsigned int PropMaterial(const TZProp* p) {
    const TZPropDescriptor* d = p ? static_cast<const TZPropDescriptor*>(p->pDescriptor) : nullptr;
    return d ? (unsigned int)d->materialID : 0u;
}
}  // namespace

void CollisionData::InitPhys(TZProp* prop) {
    if (!HasBodies(this) || PhysicsData) return;
    PhysicsIsland* bodies = physInfo.pDesc ? &physInfo.pDesc->physicsBodies : nullptr;
    PhysicsData = QVPhysics_CreateCompound(physInfo, bodies, FloorRatio(this), PropMaterial(prop),
                                           pColObjDesc ? pColObjDesc->ignoreMatID : 0u);
    // Second copy of the actor pointer; it must change together with PhysicsData.
    physInfo.pActor = PhysicsData;
    flags &= ~CDF_NoLocalPhysics;
    // The new actor starts at the model's current world transform.
    if (PhysicsData && prop && prop->pModel)
        if (const Matrix* m = QVModel_GetWorldMatrix(prop->pModel)) QVPhysicsActor_SetTransform(PhysicsData, *m);
    // The friction bit lives on the actor and went away with the previous one, so the choice kept
    // in the record's flags is applied again.
    EnableSlipperyFriction((flags & CDF_SlipperyFriction) != 0);
}

// The parameter only selects the overload and is not read. Unlike the prop form, this one doesn't
// test for an existing actor, so PhysicsData must be null on entry or the old actor would be lost.
void CollisionData::InitPhys(Actor*) {
    PhysicsIsland* bodies = physInfo.pDesc ? &physInfo.pDesc->physicsBodies : nullptr;
    const bool behemoth = pProp && pProp->pDescriptor && (pProp->pDescriptor->flags & 0x8);
    PhysicsData = QVPhysics_InitCharacter(&physInfo, bodies, FloorRatio(this), PropMaterial(pProp),
                                          pColObjDesc ? pColObjDesc->ignoreMatID : 0u, behemoth);
    physInfo.pActor = PhysicsData;
    flags &= ~CDF_NoLocalPhysics;
    EnableSlipperyFriction((flags & CDF_SlipperyFriction) != 0);
}

// The actor is referenced from three places: PhysicsData, physInfo and the collision object. All
// three are cleared here, or one would be left pointing at a removed actor. The flag is set even
// when there was no actor.
void CollisionData::DeinitLocalPhys() {
    if (PhysicsData) {
        QVPhysics_Remove(PhysicsData);
        PhysicsData = nullptr;
        physInfo.pActor = nullptr;
        if (pColObj) pColObj->pPhysActor = nullptr;
    }
    flags |= CDF_NoLocalPhysics;
}

void CollisionData::Release() {
    // Ragdoll and attachment are undone first because both need the actor that DeinitLocalPhys
    // removes.
    if (PhysicsData && QVPhysicsActor_IsRagdolling(PhysicsData)) QVPhysics_FreeRagDoll(PhysicsData);
    Detach(true);
    DeinitLocalPhys();
    DeInitPropAttachments(true);
}

// ---------------------------------------------------------------------------
// Activation and deactivation of an island.

void CollisionData::ActivateAndAttachCollision(CollisionData* parent, const char* refPoint) {
    // Creation is skipped when an actor exists. Otherwise the prop gets the activation message and
    // its stored collision state even if no actor could be built, for instance for an entity
    // without bodies.
    if (!PhysicsData && pProp) {
        if (pProp->pDescriptor && (pProp->pDescriptor->searchMask & CDSM_GameEntity)) {
            if (HasBodies(this)) InitPhys(pProp);
        } else {
            InitPhys((Actor*)nullptr);
        }
        // Needs the flag set earlier by the linking step; a parent argument alone doesn't attach
        // the actor.
        if (PhysicsData && (flags & CDF_Attached)) Attach(parent, refPoint);
        QVMessage activated = {MSG_ODEActivated, nullptr};
        pProp->Message(&activated);
        SetCollisionOnly((flags & CDF_CollisionOn) != 0);
    }
    // Applies a choice made while there was no actor. SetKinematic(true) before activation only
    // sets the two bits, and the actor becomes kinematic here. Without a decision the actor's own
    // state stands.
    if ((flags & CDF_KinematicDecided) && PhysicsData) {
        const bool kinematic = QVPhysicsActor_IsKinematic(PhysicsData);
        if ((flags & CDF_KinematicWanted) && !kinematic) QVPhysics_EnableKinematic(PhysicsData, pProp);
        else if (!(flags & CDF_KinematicWanted) && kinematic) QVPhysics_DisableKinematic(PhysicsData, pProp);
    }
    if (PhysicsData) {
        if (flags & CDF_AutoSleep) QVPhysicsActor_Sleep(PhysicsData);
        else QVPhysicsActor_Wake(PhysicsData);
        // DeinitLocalPhys cleared this pointer, so it is set again on activation.
        if (pColObj) pColObj->pPhysActor = PhysicsData;
    }
    collisionRecord.Reset();
    if (pAttachments && (flags & CDF_CreatingChildren)) AttachDataActivate();
}

// Builds this record's actor at once, but leaves the children alone until the props of the whole
// subtree exist. A call made too early therefore has to be repeated to complete the island.
void CollisionData::ActivateAllCollisions() {
    if (flags & CDF_NotUpdated) return;
    if (!PhysicsData) ActivateAndAttachCollision(nullptr, nullptr);
    if (!pAttachments || !PhysicsPropsCreated()) return;
    // Two passes: the direct children are built and attached to this record first, and only then
    // does the recursion go down, so a grandchild finds its parent's actor in place.
    for (int i = 0; i < NumChildren(); i++)
        if (CollisionData* c = Child(i)) c->ActivateAndAttachCollision(this, pAttachments->GetRefPointName(i));
    for (int i = 0; i < NumChildren(); i++)
        if (CollisionData* c = Child(i)) c->ActivateAllCollisions();
}

// Children go first, so they are detached while the parent's actor still exists. Detach(false)
// keeps the links for the next activation.
void CollisionData::DeactivateIsland() {
    for (int i = 0; i < NumChildren(); i++)
        if (CollisionData* c = Child(i))
            if (c->IsAttached()) c->DeactivateIsland();
    if (!pProp) return;
    if (IsAttached()) Detach(false);
    DeinitLocalPhys();
}

void CollisionData::EnableIsland() {
    EnableVisZone();
    EnableAttachedKidsProps();
}

void CollisionData::DisableIsland() { DisableAttachedKidsProps(); }

void CollisionData::EnableAttachedKidsProps() {
    for (int i = 0; i < NumChildren(); i++) {
        CollisionData* c = Child(i);
        if (!c || !c->IsAttached() || !c->pProp) continue;
        const bool enabled = gQV && gQV->IsEnabled(c->pProp, QVResource::sWorkingChunkID);
        // An enabled child without an actor is enabled again; only one that has both is skipped.
        // Grandchildren are not visited here, unlike in the disabling walk.
        if (!(enabled && c->PhysicsData)) c->pProp->Enable();
    }
}

void CollisionData::DisableAttachedKidsProps() {
    for (int i = 0; i < NumChildren(); i++) {
        CollisionData* c = Child(i);
        if (!c || !c->IsAttached()) continue;
        // Goes down before disabling the child itself, so the deepest props are disabled first.
        c->DisableAttachedKidsProps();
        if (!c->pProp) continue;
        const bool disabled = !gQV || !gQV->IsEnabled(c->pProp, QVResource::sWorkingChunkID);
        if (!(disabled && !c->PhysicsData)) c->pProp->Disable();
    }
}

void CollisionData::EnableVisZone() {
    if (pProp) pProp->groupMask &= ~kGroupHiddenFromZone;
}

// ---------------------------------------------------------------------------
// Spreading through an island.

void CollisionData::SetCollisionOnlyIsland(bool on, QVProp* from) {
    // Reaches the attached island from any member by going to the parent and the children, except
    // the neighbour it came from. Starting at B, a child of A with sibling C: B calls A, A skips B
    // and calls C, C skips A. Without `from`, parent and child would call each other endlessly.
    SetCollisionOnly(on);
    if (IsAttached() && pParent && PropOf(pParent) != from) pParent->SetCollisionOnlyIsland(on, pProp);
    for (int i = 0; i < NumChildren(); i++) {
        CollisionData* c = Child(i);
        if (c && c->IsAttached() && PropOf(c) != from) c->SetCollisionOnlyIsland(on, pProp);
    }
}

void CollisionData::SetActivateFlagAllProps(QVProp* from) {
    // Stops UpdateZoneMask from deciding again for this record.
    flags |= CDF_ZoneMaskDecided;
    if (pProp) {
        pProp->groupMask &= ~kGroupHiddenFromZone;
        if (IsAttached() && !IsFixed()) pProp->flags |= kPropAttachedActive;
    }
    if (IsAttached() && pParent && PropOf(pParent) != from) pParent->SetActivateFlagAllProps(pProp);
    for (int i = 0; i < NumChildren(); i++) {
        CollisionData* c = Child(i);
        if (c && c->IsAttached() && PropOf(c) != from) c->SetActivateFlagAllProps(pProp);
    }
}

// With `all`, children that are not attached are hidden too. The step up to the parent needs an
// attachment either way.
void CollisionData::SetDeactivateFlagAllProps(QVProp* from, bool all) {
    flags |= CDF_ZoneMaskDecided;
    if (pProp) {
        pProp->groupMask |= kGroupHiddenFromZone;
        if (IsAttached() && !IsFixed()) pProp->flags &= ~kPropAttachedActive;
    }
    if (IsAttached() && pParent && PropOf(pParent) != from) pParent->SetDeactivateFlagAllProps(pProp, all);
    for (int i = 0; i < NumChildren(); i++) {
        CollisionData* c = Child(i);
        if (c && PropOf(c) != from && (all || c->IsAttached())) c->SetDeactivateFlagAllProps(pProp, all);
    }
}

// Decides once for the island: both outcomes set CDF_ZoneMaskDecided on the records they reach,
// and later calls return at once while it stays set. During creation it waits, since the children
// can't be asked yet. A zone that is switched off outranks validity; otherwise one valid member is
// enough to show the island.
void CollisionData::UpdateZoneMask() {
    if (flags & (CDF_ZoneMaskDecided | CDF_CreatingChildren)) return;
    if (pProp && (pProp->groupMask & kGroupZoneOff)) SetDeactivateFlagAllProps(nullptr, false);
    else if (HasAnyValidProps(nullptr)) SetActivateFlagAllProps(nullptr);
    else SetDeactivateFlagAllProps(nullptr, false);
}

bool CollisionData::ValidPropVisZone() {
    if (!pProp) return false;
    // Tested before the zone, so a record awaiting its first update counts as valid even without a
    // chunk.
    if (flags & CDF_FirstUpdatePending) return true;
    const ViZoneData* zone = PropViZone(pProp);
    if (!zone || !zone->pChunkInfo) return false;
    if (!zone->pChunkInfo->pSlot) return false;  // its chunk has no streaming slot
    if (zone->flags & VZF_NotValid) return false;
    return (zone->flags & VZF_AlwaysValid) || zone->drawData.bDrawing;
}

// An awake actor keeps the prop valid even when its zone is not being drawn.
bool CollisionData::ValidProp() {
    return ValidPropVisZone() || (PhysicsData && !QVPhysicsActor_IsSleeping(PhysicsData));
}

// Stops at the first valid member. Children are asked even when they are not attached, but the
// parent only through an attachment.
bool CollisionData::HasAnyValidProps(QVProp* from) {
    if (ValidProp()) return true;
    if (IsAttached() && pParent && PropOf(pParent) != from && pParent->HasAnyValidProps(pProp)) return true;
    for (int i = 0; i < NumChildren(); i++) {
        CollisionData* c = Child(i);
        if (c && PropOf(c) != from && c->HasAnyValidProps(pProp)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Colour, reset, kinematic switch and friction.

void CollisionData::SetGroundColor(QVVector4* colour) {
    if (!colour) return;
    if (pModel && pProp) {
        const QVVector4& b = pProp->baseColor;
        // Multiplied per component with the prop's own colour: 0.5 on a base of 0.8 gives 0.4. The
        // children below receive the original colour, not this product, so tints don't build up
        // with depth.
        QVModel_SetColor(pModel, QVVector4(colour->x * b.x, colour->y * b.y, colour->z * b.z, colour->w * b.w));
    }
    if (PhysicsData) QVPhysicsActor_SetGroundColour(PhysicsData, colour);
    for (int i = 0; i < NumChildren(); i++)
        if (CollisionData* c = Child(i)) c->SetGroundColor(colour);
}

void CollisionData::Reset() {
    // Marks the link again from the parent already stored; with none, only a record meant for the
    // world is affected.
    InitAttachFlag(pParent);
    collisionRecord.Reset();
    for (int i = 0; i < NumChildren(); i++)
        if (CollisionData* c = Child(i))
            if (c->pProp) c->pProp->Reset();
}

// The choice is kept in the flags, so it also works before an actor exists;
// ActivateAndAttachCollision applies it then.
void CollisionData::SetKinematic(bool on) {
    if (on) {
        flags |= CDF_KinematicDecided | CDF_KinematicWanted;
        if (PhysicsData && !QVPhysicsActor_IsKinematic(PhysicsData)) QVPhysics_EnableKinematic(PhysicsData, pProp);
        return;
    }
    flags = (flags | CDF_KinematicDecided) & ~CDF_KinematicWanted;
    if (PhysicsData && QVPhysicsActor_IsKinematic(PhysicsData)) {
        QVPhysics_DisableKinematic(PhysicsData, pProp);
        // Back under simulation, the actor is attached again if it lost its link; Attach returns
        // early if it is still attached.
        if (flags & CDF_Attached) Attach(pParent, GetNameOfRefPointToAttachTo());
    }
}

void CollisionData::EnableSlipperyFriction(bool on) {
    // Stored before the actor test, so that a later InitPhys can pass it to a new actor.
    if (on) flags |= CDF_SlipperyFriction;
    else flags &= ~CDF_SlipperyFriction;
    if (!PhysicsData) return;
    if (on) QVPhysicsActor_SetODEDataFlag(PhysicsData, kSlipperyBodyFlag);
    else QVPhysicsActor_ClearODEDataFlag(PhysicsData, kSlipperyBodyFlag);
}
