// The physics module and its world: start and stop, the frame's collision
// pass and step, the pool of actors, the creation paths and the dolly slots.
#include <cfloat>
#include <initializer_list>
#include <cstring>
#include <new>
#include <strings.h>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/render/QVModel.h"
#include "qv/physics/QVSweptCapsule.h"

// Runs the physics module around one ODE world and a fixed pool of actors. QVPhysics_InitModule
// builds both, and the creation functions then take an actor from the free list, fill it in and
// hand out a handle, until QVPhysics_Remove puts it back. UpdateCollisions refreshes the actors'
// boxes and tests pairs; UpdatePositions steps the world and then updates each used actor. The
// world, lists and pools live in the static globalPhysics, while the QVPhysics_Internal object
// holds the dolly slots and a few settings, so Deinit has to clear the static part by hand.
QVPhysics_Internal* pPhysics = nullptr;
QVPhysics_Internal_odeGlobal QVPhysics_Internal::globalPhysics = {};
bool g_ODE_useNewQuickStep = false;

namespace {
QVPhysics_Internal_odeGlobal& G() { return QVPhysics_Internal::globalPhysics; }
}  // namespace

// Only empties lists and counters; the ODE world and the pools come from Init, which has to
// follow.
QVPhysics_Internal::QVPhysics_Internal() {
    G().numUsedPhysicsActors = G().numFreePhysicsActors = G().numAwakePhysicsActors = 0;
    G().freeActors = G().usedActors = nullptr;
    ragdollUsed = behemothUsed = 0;
    for (QVPhysicsRagdoll& d : dollyList) d.init();
    worldERP = worldCFM = 0.0f;
    maxODETimeStep = FLT_MAX;
}

// Builds from the bottom up: ODE is started before the world and spaces, and these exist before
// CreatePools runs. Deinit undoes it roughly in reverse.
void QVPhysics_Internal::Init() {
    QVPhysics_Internal_odeGlobal& g = G();
    QVPhysics_BroadPhaseSPManager::Startup(1000, 600);
    // Chains the pool in array order through pNext, with null at the last entry, and the free list
    // starts at entry 0.
    for (int i = 0; i < kPhysSpaabbPool; i++) {
        g.spaabbPool[i].box.Initialise(nullptr);
        g.spaabbPool[i].pNext = i + 1 < kPhysSpaabbPool ? &g.spaabbPool[i + 1] : nullptr;
    }
    g.spaabbFreeList = &g.spaabbPool[0];

    g.spaceType = QVPhysics_SpaceType_Hash;
    QVODE_Start();

    // The only allocation of actors: Add and Remove just move them between lists, so an actor's
    // address holds until Deinit.
    g.PhysicsActorsMemory = new QVPhysicsActor_Internal[kPhysActors]();
    g.freeActors = g.pStartActor = g.PhysicsActorsMemory;
    g.usedActors = nullptr;
    g.numUsedPhysicsActors = g.numFreePhysicsActors = g.numAwakePhysicsActors = 0;
    for (QVPhysicsRagdoll& d : dollyList) d.init();
    ragdollUsed = behemothUsed = 0;
    for (int i = 0; i < kPhysActors; i++) {
        QVPhysicsActor_Internal& a = g.PhysicsActorsMemory[i];
        a.Init();
        a.oldKinematicMoveState = QVPhys_MoveState_Free;
        a.next = i + 1 < kPhysActors ? &g.PhysicsActorsMemory[i + 1] : nullptr;
        g.numFreePhysicsActors++;
    }

    g.world = dWorldCreate();
    g.space = g.spaceType == QVPhysics_SpaceType_Hash ? dHashSpaceCreate(nullptr) : dSimpleSpaceCreate(nullptr);
    g.poolSpace = dSimpleSpaceCreate(nullptr);
    g.contactgroup = dJointGroupCreate(0);
    // Y is up; gravity is in game units per second squared.
    dWorldSetGravity(g.world, 0, -950, 0);
    g.planeSpace = dSimpleSpaceCreate(nullptr);
    QVODE_UseTempMemoryForSteps(g.world);

    worldCFM = (float)dWorldGetCFM(g.world);
    // The share of a joint's error put right in one step: with 0.2, an error of 10 units is
    // corrected by 2.
    worldERP = 0.2f;
    dWorldSetCFM(g.world, worldCFM);
    dWorldSetERP(g.world, worldERP);
    // Resting contacts are let sink a tenth of a unit before they push back.
    // With no such layer a body at rest sits at depth 0, where the least tilt
    // takes corners out of contact: a face held by one corner for a step drops
    // and rocks, and a pile of crates never sleeps.
    dWorldSetContactSurfaceLayer(g.world, kPhysContactLayer);
    // The engine counts auto-disable itself (20, 0.8); ODE's own stays off.
    dWorldSetAutoDisableFlag(g.world, 0);
    dWorldSetQuickStepNumIterations(g.world, 20);
    QVODE_AdisSetDefaults(20.0f, 0.8f, dWorldGetAutoDisableSteps(g.world), (float)dWorldGetAutoDisableTime(g.world));

    // The probes are created outside any space and with no category bits, so no other geom's
    // collide bits can match them. They find shapes through their own collide bits alone.
    auto probe = [](dGeomID geom) {
        dGeomDisable(geom);
        dGeomSetCategoryBits(geom, 0);
        dGeomSetCollideBits(geom, QV_RAYCAST_SHAPES);
        return geom;
    };
    g.sweptSphere = probe(dCreateCapsule(nullptr, 50, 100));
    g.sweptSphereTemp = probe(dCreateSphere(nullptr, 50));
    g.sweptRay = probe(dCreateRay(nullptr, 50));
    g.sweptRay2 = probe(dCreateRay(nullptr, 50));
    g.sweptODERay = nullptr;
    g.sCapsule = probe(dCreateSweptCapsule(nullptr, 50, 10));
    g.numResults = 0;
    g.bFixPosition = false;
    g.sBox = probe(dCreateBox(nullptr, 50, 50, 50));

    // Set once here: attachContactsFromContactArray writes the geom part and the Approx1 bit but
    // no friction value of its own.
    for (dContact& c : g.contact) {
        c = dContact{};
        c.surface.mode = 0;
        c.surface.mu = 100;
    }
    g.maxLinearVel = 2000.0f;
    g.maxAngularVel = 20.0f;
    g.CreatePools();
    // Comes after CreatePools because it walks the pooled body lists.
    SetAutoDisable(true);
}

// Covers free bodies too, so one taken from the pool later already has the setting.
void QVPhysics_Internal::SetAutoDisable(bool on) {
    QVPhysics_Internal_odeGlobal& g = G();
    for (PhysicsPtrList* l : {&g.freeBodyList, &g.usedBodyList})
        for (void* p : *l) QVODE_AdisSetEnabled((dBodyID)p, on);
}

// Actors give up their bodies and geoms first, while the pools and the world still exist; then
// come probes, pools, spaces and world, and ODE itself is stopped after everything built on it is
// gone.
void QVPhysics_Internal::Deinit() {
    QVPhysics_Internal_odeGlobal& g = G();
    for (QVPhysicsRagdoll& d : dollyList) d.init();
    ragdollUsed = behemothUsed = 0;
    while (QVPhysicsActor_Internal* a = g.usedActors) {
        // The head moves on before the actor's Deinit, so the loop doesn't depend on what that
        // does to `next`.
        g.usedActors = a->next;
        a->Deinit(g);
    }
    g.freeActors = g.usedActors = nullptr;
    // No space holds the probes, so destroying the spaces wouldn't free them.
    for (dGeomID* probe : {&g.sweptSphere, &g.sweptSphereTemp, &g.sweptRay, &g.sweptRay2, &g.sCapsule, &g.sBox}) {
        if (*probe) {
            dGeomSetBody(*probe, nullptr);
            dGeomDestroy(*probe);
        }
        *probe = nullptr;
    }
    // Has to precede the spaces: by default ODE destroys the geoms a space still holds along with
    // it, and the pools would be left with dead ids.
    g.DestroyPools();
    dSpaceDestroy(g.planeSpace);
    dJointGroupDestroy(g.contactgroup);
    dSpaceDestroy(g.space);
    dSpaceDestroy(g.poolSpace);
    dWorldDestroy(g.world);
    g.planeSpace = g.space = g.poolSpace = nullptr;
    g.contactgroup = nullptr;
    g.world = nullptr;
    delete[] g.PhysicsActorsMemory;
    g.PhysicsActorsMemory = g.pStartActor = nullptr;
    g.numUsedPhysicsActors = g.numFreePhysicsActors = 0;
    QVODE_Stop();
    QVPhysics_BroadPhaseSPManager::Shutdown();
}

// The boxes are refreshed before the pairs are tested, or the test would run on the places of the
// last pass. Sleepers are woken last, once the callback has seen the pairs.
void QVPhysics_Internal::UpdateBroadPhase() {
    QVPhysics_Internal_odeGlobal& g = G();
    g.contactFrameCounter++;
    for (QVPhysicsActor_Internal* a = g.usedActors; a; a = a->next) a->UpdateBroadPhaseSPAABB();
    QVPhysics_BroadPhaseSPManager::Update();
    QVPhysics_BroadPhaseSPManager::Test(QVPhysics_SnPCallback);
    QVPhysics_WakeTouchedSleepers();
}

void QVPhysics_Internal::Update() {
    QVPhysics_Internal_odeGlobal& g = G();
    // The first step after program start is ODE's own quick step; every later
    // one, across restarts of the module, the row solver's.
    if (g_ODE_useNewQuickStep)
        QVPhysics_RowQuickStep(gUpdateTimeDelta);
    else
        QVODE_QuickStep(g.world, gUpdateTimeDelta);
    QVODE_AdisStep(g.world, gUpdateTimeDelta);
    for (QVPhysicsActor_Internal* a = g.usedActors; a;) {
        // Saved before the call, because an actor removed during its own update has its `next`
        // relinked into the free list and the walk would stray there.
        QVPhysicsActor_Internal* next = a->next;
        a->Update();
        a = next;
    }
    g.freeStaleContacts();
    g_ODE_useNewQuickStep = true;
}

// Returns null once all kPhysActors are in use. The actor goes to the front of the used list, so
// one added while Update walks that list is first updated in the next frame.
QVPhysicsActor_Internal* QVPhysics_Internal::Add() {
    QVPhysics_Internal_odeGlobal& g = G();
    QVPhysicsActor_Internal* a = g.freeActors;
    if (!a) return nullptr;
    g.freeActors = a->next;
    a->next = g.usedActors;
    g.usedActors = a;
    g.numUsedPhysicsActors++;
    g.numFreePhysicsActors--;
    // Runs after the actor is linked, so QVPhysicsActor_Internal::Init must leave `next` alone, or
    // the rest of the used list would be lost.
    a->Init();
    return a;
}

void QVPhysics_Internal::Remove(QVPhysicsActor_Internal* actor) {
    if (!actor) return;
    QVPhysics_Internal_odeGlobal& g = G();
    actor->Deinit(g);
    // Walking the links rather than the actors lets the head and a middle entry be unhooked the
    // same way.
    for (QVPhysicsActor_Internal** link = &g.usedActors; *link; link = &(*link)->next) {
        if (*link != actor) continue;
        *link = actor->next;
        actor->moveState = actor->oldKinematicMoveState = QVPhys_MoveState_Free;
        // Goes to the front of the free list, so the next Add hands out this same actor; handles
        // to it must be dropped on removal.
        actor->next = g.freeActors;
        g.freeActors = actor;
        g.numUsedPhysicsActors--;
        g.numFreePhysicsActors++;
        return;
    }
}

void QVPhysics_Internal::SetKinematic(QVPhysicsActor_Internal* actor, TZProp* prop, bool kinematic) {
    actor->SetKinematic(G(), prop, kinematic);
}

// ---------------------------------------------------------------------------
// Creation paths.

void QVPhysics_Internal::CreateGeometry(QVPhysicsActor_Internal* actor, unsigned int materialID, unsigned int) {
    // Builds an actor's geometry once. Entities go by their local definitions, then ragdoll data,
    // then their prop; other actors go by the prop's descriptor and first definition.
    if (actor->bGeometryCreated) return;
    QVPhysics_Internal_odeGlobal& g = G();
    // A starting value, zero without a model colour; getGroundColour replaces it when the body
    // meets a floor.
    const QVVector4* colour = actor->originalModel ? QVModel_GetColor(actor->originalModel) : nullptr;
    actor->groundColour = colour ? *colour : QVVector4(0, 0, 0, 0);
    unsigned long bits = 0;
    if (materialID & 0x400000) bits |= QV_FORCEFIELD_SHAPE;
    if (actor->ODEdata.flags & ODEF_Behemoth) bits |= QV_BEHEMOTH_SHAPES;
    TZProp* prop = actor->Prop();
    PhysicsIsland* island = actor->pPhysicsIsland;
    if (actor->bIsEntity) {
        bits |= QV_ENTITY_SHAPES;
        bool local = false, colData = false;
        // One kinematic local definition decides for the whole entity and ends the search: a plain
        // local one followed by a kinematic one gives ColData, not Dynamic.
        for (PhysicsDefinition* d = island ? island->bodies : nullptr; d; d = d->next) {
            if (d->State != QVPhys_StateLocalDef) continue;
            local = true;
            if (d->flags & PDF_Kinematic) {
                colData = true;
                break;
            }
        }
        if (local) {
            if (colData)
                actor->InitModel(g, actor->originalModel, QVPhys_MoveState_ColData, 0, bits | QV_STATIC_SHAPES,
                                 materialID);
            else
                actor->InitModel(g, actor->originalModel, QVPhys_MoveState_Dynamic, 0x7, bits | QV_DYNAMIC_SHAPES,
                                 materialID);
        } else if (actor->bHasRagdollData) {
            actor->InitModel(g, actor->originalModel, QVPhys_MoveState_Kinematic, 0, bits | QV_STATIC_SHAPES,
                             materialID);
        } else if (prop) {
            actor->EnableSingleBodyProp(g, QVPhys_Compound, 0x7, bits | QV_DYNAMIC_SHAPES, QVPhys_MoveState_Dynamic,
                                        prop->Desc()->materialID | 0x1001, false, false);
        }
    } else if (prop) {
        // For a prop the material comes from its descriptor; of the materialID argument only the
        // force field bit has been used, above.
        const unsigned int descFlags = prop->Desc()->flags;
        const PhysicsDefinition* first = island ? island->bodies : nullptr;
        // Either of the two low flags makes the prop dynamic, unless its first definition is
        // kinematic. No definition at all still counts as dynamic, and later definitions aren't
        // looked at.
        if ((descFlags & 0x3) && (!first || !(first->flags & PDF_Kinematic)))
            actor->EnableSingleBodyProp(g, QVPhys_Compound, 0x17, bits | QV_DYNAMIC_SHAPES, QVPhys_MoveState_Dynamic,
                                        prop->Desc()->materialID | 0x1000, false, false);
        else
            actor->EnableSingleBodyProp(g, QVPhys_Compound, 0, bits | QV_STATIC_SHAPES, QVPhys_MoveState_Kinematic,
                                        prop->Desc()->materialID | 0x1000, false, false);
    }
    // Set whichever branch ran, even when none built anything, so a second call returns at once.
    actor->bGeometryCreated = true;
}

void QVPhysics_Internal::InitActorProp(QVPhysicsActor_Internal* actor, QVPhysicsActor_Info* info,
                                       unsigned int materialID, unsigned int ignored) {
    // The model has to be known first: the ragdoll test and CreateGeometry both read it.
    actor->originalModel = info && info->pProp ? info->pProp->pModel : nullptr;
    // Comes before the joint is built, since the joint is part of ODEdata.
    actor->ODEdata.Init();
    actor->pUserData = info;
    if (actor->pPhysicsIsland)
        for (PhysicsDefinition* d = actor->pPhysicsIsland->bodies; d; d = d->next)
            if (d->State == QVPhys_StateLocalDef) {
                actor->ODEdata.joint.Build(d);
                // The first local definition alone makes the joint.
                break;
            }
    if (!QVPhysics_HasRagdollData(actor->originalModel)) {
        CreateGeometry(actor, materialID | 0x1001, ignored);
    } else {
        // The model's "R_R_" points are the ragdoll's: the build reads them.
        actor->bHasRagdollData = true;
        actor->EnableRagDoll(G(), 0, QV_ALL_SHAPES, QV_ALL_SHAPES);
        // Set after the build, so the actor starts kinematic whatever state EnableRagDoll left.
        actor->moveState = QVPhys_MoveState_Kinematic;
    }
}

// ---------------------------------------------------------------------------
// The module interface.

void QVPhysics_InitModule() {
    // A second start is ignored and keeps the running world with its actors.
    if (pPhysics) return;
    pPhysics = new QVPhysics_Internal;
    pPhysics->Init();
}

void QVPhysics_DeinitModule() {
    if (!pPhysics) return;
    pPhysics->Deinit();
    delete pPhysics;
    // The functions of the interface that need the module test this pointer, so once it is null
    // they do nothing or return null.
    pPhysics = nullptr;
}

void QVPhysics_SetMaxODETimeStep(float step) {
    if (pPhysics) pPhysics->maxODETimeStep = step;
}

void QVPhysics_UpdateCollisions() {
    if (pPhysics) pPhysics->UpdateBroadPhase();
}

void QVPhysics_UpdatePositions() {
    if (pPhysics) pPhysics->Update();
}

QVPhysicsActor* QVPhysics_InitCharacter(QVPhysicsActor_Info* info, PhysicsIsland* island, float floorRatio,
                                        unsigned int materialID, unsigned int ignored, bool behemoth) {
    if (!pPhysics || !info || !info->pProp || !island) return nullptr;
    QVModel* model = info->pProp->pModel;
    // A character needs something to build from: a body in its island, ragdoll points, local
    // points or the behemoth flag. This is tested before Add, so a refused one takes no actor from
    // the pool.
    if (island->numberOfBodies < 1 && !QVPhysics_HasRagdollData(model) && !behemoth &&
        !QVPhysics_hasLocalRefPoints(model))
        return nullptr;
    QVPhysicsActor_Internal* a = pPhysics->Add();
    if (!a) return nullptr;
    a->Init();
    a->SetUserData(info);
    a->bIsEntity = true;
    a->originalModel = model;
    a->pPhysicsIsland = island;
    a->moveState = a->oldKinematicMoveState = QVPhys_MoveState_Kinematic;
    a->InitEntity();
    // This and the behemoth flag below have to be set before CreateGeometry, which reads both to
    // choose the shapes and category bits.
    a->bHasRagdollData = QVPhysics_HasRagdollData(model);
    a->floorRatio = floorRatio;
    if (behemoth) a->ODEdata.flags |= ODEF_Behemoth;
    pPhysics->CreateGeometry(a, materialID, ignored);
    return Handle(a);
}

// The address of `info` is kept as the actor's user data, so it has to outlive the actor. The
// island may be null, which simply means no definitions.
QVPhysicsActor* QVPhysics_CreateCompound(QVPhysicsActor_Info& info, PhysicsIsland* island, float floorRatio,
                                         unsigned int materialID, unsigned int ignored) {
    if (!pPhysics) return nullptr;
    QVPhysicsActor_Internal* a = pPhysics->Add();
    if (!a) return nullptr;
    a->Init();
    a->bIsEntity = false;
    a->pPhysicsIsland = island;
    a->floorRatio = floorRatio;
    pPhysics->InitActorProp(a, &info, materialID, ignored);
    return Handle(a);
}

QVPhysicsActor* QVPhysics_CreateCompoundFromModel(QVModel* model, bool dropModel) {
    if (!pPhysics || !model) return nullptr;
    QVPhysicsActor_Internal* a = pPhysics->Add();
    if (!a) return nullptr;
    a->bIsEntity = false;
    a->originalModel = model;
    // With no island and no prop, the shapes come from the model alone.
    a->pPhysicsIsland = nullptr;
    a->EnableSingleBodyProp(QVPhysics_Internal::globalPhysics, QVPhys_Compound, 0, QV_MESH_SHAPES,
                            QVPhys_MoveState_Kinematic, 1, false, true);
    a->SeperateGeomsForBroadPhase();
    // The model was needed for the build only. Its pointer is dropped together with ModelFollows,
    // or Update would go on trying to move a model that is no longer there.
    if (dropModel) {
        a->originalModel = nullptr;
        a->ODEdata.flags &= ~ODEF_ModelFollows;
    }
    a->ODEdata.flags |= ODEF_LevelGeometry;
    return Handle(a);
}

QVPhysicsActor* QVPhysics_CreateShapeExplicit(unsigned char shape, Matrix& xform, QVVector3& dims,
                                              QVPhys_MovementState state, const char* name, unsigned int materialID,
                                              QVVector3& vector, float massValue, QVVector4* colour,
                                              unsigned long collide, unsigned long category) {
    // Bad input is turned down before Add, so it costs no actor.
    if (!ValidateMatrix(xform) || !pPhysics || !colour) return nullptr;
    QVPhysicsActor_Internal* a = pPhysics->Add();
    if (!a) return nullptr;
    QVPhysics_Internal_odeGlobal& g = QVPhysics_Internal::globalPhysics;
    // The use of dims depends on the shape: a sphere reads x, a capsule x and y, a box all three.
    switch (shape) {
    case QVPhys_Sphere:
        a->InitSphere(g, xform, dims.x, state, name, collide, category, vector, materialID, massValue);
        break;
    case QVPhys_Box:
        a->InitBox(g, xform, dims, state, name, collide, category, vector, materialID, massValue);
        break;
    case QVPhys_Capsule:
        a->InitCapsule(g, xform, dims.x, dims.y, state, name, collide, category, vector, materialID, massValue);
        break;
    default:
        break;
    }
    // Written last, so the caller's colour stands whatever the shape's setup stored.
    a->groundColour = *colour;
    return Handle(a);
}

void QVPhysics_Remove(QVPhysicsActor* actor) {
    if (pPhysics && actor) pPhysics->Remove(Internal(actor));
}

// Reads the category before the switch and writes it afterwards, so changes SetKinematic makes to
// the flags don't last. A category of 0x16 becomes 0x05. The collide bits go to 0, leaving pairs
// to be found through the other shape's bits.
void QVPhysics_EnableKinematic(QVPhysicsActor* actor, TZProp* prop) {
    if (!actor || !pPhysics) return;
    unsigned long collide, category;
    Internal(actor)->GetCollisionFlags(&collide, &category);
    category = (category & ~0x12ul) | 0x1ul;
    pPhysics->SetKinematic(Internal(actor), prop, true);
    Internal(actor)->SetCollisionFlags(0, category);
}

// The counterpart: 0x05 becomes 0x02, and the collide bits get the fixed value 0x57 rather than
// the ones read.
void QVPhysics_DisableKinematic(QVPhysicsActor* actor, TZProp* prop) {
    if (!actor || !pPhysics) return;
    unsigned long collide, category;
    Internal(actor)->GetCollisionFlags(&collide, &category);
    pPhysics->SetKinematic(Internal(actor), prop, false);
    category = (category & ~0x5ul) | 0x2ul;
    Internal(actor)->SetCollisionFlags(0x57, category);
}

namespace {

// The second prefix is optional, and a null model has no points and so no match.
bool AnyRefPointStarts(const QVModel* model, const char* a, const char* b) {
    const int n = model ? QVModel_GetNmbrOfRefPoints(model) : 0;
    for (int i = 0; i < n; i++) {
        const char* name = QVModel_GetRefPointName(model, i);
        if (QVPhys_NameStartsWith(name, a) || (b && QVPhys_NameStartsWith(name, b))) return true;
    }
    return false;
}

}  // namespace

// Ignores case, so "r_r_hip" starts with "R_R_". A null name matches nothing, but the prefix must
// not be null.
bool QVPhys_NameStartsWith(const char* name, const char* prefix) {
    if (!name) return false;
    const size_t n = strlen(prefix);
    return strlen(name) >= n && strncasecmp(name, prefix, n) == 0;
}

bool QVPhysics_hasRagdollData(const QVModel* model) { return AnyRefPointStarts(model, "R_R_", nullptr); }
// Differs from the function above by one capital letter and gives the same result, as a null model
// is already answered with false there.
bool QVPhysics_HasRagdollData(const QVModel* model) { return model && QVPhysics_hasRagdollData(model); }
bool QVPhysics_hasLocalRefPoints(const QVModel* model) { return AnyRefPointStarts(model, "PX_", "R_PX"); }

// ---------------------------------------------------------------------------
// Dolly slots.

void QVPhysicsRagdoll::init() {
    // Forgets the actor without touching it; disable is the one that also clears the actor's
    // pointer.
    pRagdoll = nullptr;
    inUse = false;
}
void QVPhysicsRagdoll::enable(QVPhysicsActor_Internal* actor) {
    pRagdoll = actor;
    inUse = true;
    // The actor points into the slot itself, which is part of the module object, so the pointer
    // holds only until the slot is released or the module is deleted.
    actor->ODEdata.pDolly = &dolly;
    dolly.Reset();
}
void QVPhysicsRagdoll::disable() {
    // Cleared only while it still points to this slot, so a dolly set since then is kept.
    if (pRagdoll && pRagdoll->ODEdata.pDolly == &dolly) pRagdoll->ODEdata.pDolly = nullptr;
    init();
}

void QVPhysics_AttachDollyToActor(QVPhysicsActor* actor) {
    if (!pPhysics || !actor) return;
    const bool big = (Internal(actor)->ODEdata.flags & ODEF_Behemoth) != 0;
    int& used = big ? pPhysics->behemothUsed : pPhysics->ragdollUsed;
    // Behemoths and other actors share the slots but have limits of their own, 8 and 4: a fifth
    // ordinary actor is refused even with slots free. The actor then simply goes without a dolly.
    if (used >= (big ? 8 : 4)) return;
    for (QVPhysicsRagdoll& d : pPhysics->dollyList)
        if (!d.inUse) {
            d.enable(Internal(actor));
            used++;
            return;
        }
}

void QVPhysics_RemoveDollyFromActor(QVPhysicsActor* actor) {
    if (!pPhysics || !actor) return;
    // The flag picks the counter to lower, so it must be the same as when the dolly was attached,
    // or the two counts drift apart.
    const bool big = (Internal(actor)->ODEdata.flags & ODEF_Behemoth) != 0;
    for (QVPhysicsRagdoll& d : pPhysics->dollyList)
        if (d.inUse && d.pRagdoll == Internal(actor)) {
            d.disable();
            (big ? pPhysics->behemothUsed : pPhysics->ragdollUsed)--;
            return;
        }
}
