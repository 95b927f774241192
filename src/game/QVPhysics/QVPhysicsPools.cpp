// The pools of ODE objects: built once at start-up, handed out and taken
// back while the game runs, destroyed at shut-down; and the report written
// when a pool runs dry.
#include <algorithm>
#include <cstdarg>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/GameInfo/WorldInfo.h"
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "game/QVPhysics/QVPhysicsReport.h"
#include "platform/Host.h"
#include "qv/file/File.h"

// ---------------------------------------------------------------------------
// Geom records.

void QVPhysics_GeomData::Init() {
    // Clears only what belongs to one use of the record. The slots are left alone, because
    // CreatePools builds those three geoms once and they stay with the record until DestroyPools.
    geom = nullptr;
    worldPos = worldRot = QVVector3();
    density = 0.0f;
    matId = 0;
    pParentClass = nullptr;
    pNext = nullptr;
}

namespace {

// A pool list's block comes from the C library, as ODE's own memory does.
void CreateList(PhysicsPtrList& l, int capacity, const char* name) {
    // A capacity of 0 still asks for one element, as calloc may give null for an empty request.
    l.Attach((void**)calloc(capacity > 0 ? capacity : 1, sizeof(void*)), capacity, name);
}
// Frees only the array of pointers. Whatever the list still names must be destroyed first, since
// the handles are lost with the block.
void DestroyList(PhysicsPtrList& l) {
    free(l.pBlock);
    l.Detach();
}

}  // namespace

namespace {

// Puts a slot geom into a neutral state before each use. The body is detached first because ODE
// moves the body along when the position of an attached geom is set.
dGeomID Ready(dGeomID g) {
    dGeomSetBody(g, nullptr);
    dGeomEnable(g);
    dGeomSetPosition(g, 0, 0, 0);
    dMatrix3 R;
    dRSetIdentity(R);
    dGeomSetRotation(g, R);
    return g;
}

}  // namespace

namespace {

// ODE takes sizes above 0 that stay finite through its arithmetic.
bool Size(float v) { return v > 0 && v <= 1e7f; }

}  // namespace

bool QVPhysics_GeomData::SphereInit(float radius) {
    // Size also turns away NaN, which fails v > 0. On false neither the slot nor geom has been
    // touched, so the record keeps the shape it had.
    if (!Size(radius)) return false;
    dGeomSphereSetRadius(slots[0], radius);
    geom = Ready(slots[0]);
    return true;
}

bool QVPhysics_GeomData::BoxInit(float x, float y, float z) {
    // The three sides are tested together before ODE sees one, so a bad z can't leave the box half
    // changed.
    if (!Size(x) || !Size(y) || !Size(z)) return false;
    dGeomBoxSetLengths(slots[1], x, y, z);
    geom = Ready(slots[1]);
    return true;
}

bool QVPhysics_GeomData::CapsuleInit(float radius, float length) {
    if (!Size(radius) || !Size(length)) return false;
    // ODE measures the length without the round caps: radius 10 and length 10 make a capsule 30
    // long from tip to tip.
    dGeomCapsuleSetParams(slots[2], radius, length);
    geom = Ready(slots[2]);
    return true;
}

// Switches off all three slots, whichever was in use, so the caller need not know the shape. It
// leaves the geom pointer set; Init clears that.
void QVPhysics_GeomData::GeomDeinit() {
    for (dGeomID g : slots) {
        dGeomDisable(g);
        dGeomSetBody(g, nullptr);
    }
}

// Follows transforms held in transforms down to the real shape. The result is null for a null
// argument or when the innermost transform holds nothing.
dGeomID QVPhys_HeldGeom(dGeomID g) {
    while (g && dGeomGetClass(g) == dGeomTransformClass) g = QVODE_TransformGetGeom(g);
    return g;
}

QVVector4 QVPhys_QuatOfR(const dReal* R) {
    dQuaternion q;
    dQfromR(q, R);
    // ODE stores a quaternion with its scalar part first, so x of the returned vector holds w, and
    // y, z and w hold the x, y and z parts.
    return QVVector4((float)q[0], (float)q[1], (float)q[2], (float)q[3]);
}

// Joins the transform's pose with that of the geom inside it. A transform at (1,0,0) turned 90
// degrees about z, with the inner geom at (2,0,0), gives (1,2,0). For a geom that is no transform
// the two fields keep their old values.
void QVPhysics_GeomData::UpdateGeomWorldPos() {
    if (!geom || dGeomGetClass(geom) != dGeomTransformClass) return;
    dGeomID inner = QVODE_TransformGetGeom(geom);
    const dReal* T = dGeomGetPosition(geom);
    const dReal* TR = dGeomGetRotation(geom);
    dVector3 p = {0, 0, 0, 0};
    if (inner) {
        const dReal* ip = dGeomGetPosition(inner);
        dMultiply0_331(p, TR, ip);
    }
    worldPos = QVVector3((float)(T[0] + p[0]), (float)(T[1] + p[1]), (float)(T[2] + p[2]));
    dMatrix3 R;
    if (inner)
        dMultiply0_333(R, TR, dGeomGetRotation(inner));
    else
        memcpy(R, TR, sizeof R);
    // This is the first row of the rotation matrix, not a set of angles, so the full rotation
    // can't be read back from it.
    worldRot = QVVector3((float)R[0], (float)R[1], (float)R[2]);
}

// ---------------------------------------------------------------------------
// Building and destroying the pools.

void QVPhysics_Internal_odeGlobal::CreatePools() {
    // Taken before the first ODE object is made, because the last line subtracts it to get
    // mainMemorySize.
    const size_t before = QVODE_BytesInUse();
    CreateList(freeSpaceList, kPhysSpaces, "ODE dSpaceID free list");
    CreateList(usedSpaceList, kPhysSpaces, "ODE dSpaceID used list");
    // The free and the used list both have room for the whole pool, so either can hold every
    // object at once, whatever is handed out.
    CreateList(freeBodyList, kPhysBodies, "ODE dBodyID free list");
    CreateList(usedBodyList, kPhysBodies, "ODE dBodyID used list");
    for (int i = 0; i < kPhysBodies; i++) {
        dBodyID b = dBodyCreate(world);
        // The same reset as in removeBody, so a fresh body and a returned one start alike.
        QVODE_ResetBody(b);
        freeBodyList.Push(b);
    }

    // Room for four contacts under every body of the pool, times the host's memory factor.
    contactCapacity = kPhysBodies * 4 * std::clamp(gHostOptions.memFactor, 1, 8);
    // The records sit in one block and the pointer arrays refer into it. The block must therefore
    // stay where it is until DestroyPools has walked contactPool.
    contactMemStart = new QVContactJoint[contactCapacity]();
    contactPool = new QVContactJoint*[contactCapacity];
    contactFreeList = new QVContactJoint*[contactCapacity];
    contactUsedList = new QVContactJoint*[contactCapacity];
    for (int i = 0; i < contactCapacity; i++) contactPool[i] = &contactMemStart[i];
    contactFrameCounter = 0;
    freeAllContacts();
    maxContactJoints = 0;
    jointGroup = dJointGroupCreate(0);

    CreateList(freeUniversalJointList, kPhysUniversalJoints, "ODE dJointID (Universal) free list");
    CreateList(usedUniversalJointList, kPhysUniversalJoints, "ODE dJointID (Universal)used list");
    for (int i = 0; i < kPhysUniversalJoints; i++) {
        // Made without a joint group, so each must be destroyed by itself. The array keeps the
        // order of creation, which getNewUniversalJoint needs to find the joint's row in
        // universalLambda.
        universalJointMemory[i] = dJointCreateUniversal(world, nullptr);
        freeUniversalJointList.Push(universalJointMemory[i]);
    }

    char freeName[64], usedName[64];
    snprintf(freeName, sizeof freeName, "%s : Freelist", "ODE Geom data list");
    snprintf(usedName, sizeof usedName, "%s : Usedlist", "ODE Geom data list");
    // Static storage keeps the two names valid after this function returns, which the local
    // buffers would not.
    static char sFreeName[64], sUsedName[64];
    memcpy(sFreeName, freeName, sizeof freeName);
    memcpy(sUsedName, usedName, sizeof usedName);
    CreateList(freeGeomList, kPhysGeoms, sFreeName);
    CreateList(usedGeomList, kPhysGeoms, sUsedName);
    PhysicsGeomsMemory = new QVPhysics_GeomData[kPhysGeoms]();
    for (int i = kPhysGeoms - 1; i >= 0; i--) {
        QVPhysics_GeomData& r = PhysicsGeomsMemory[i];
        r.Init();
        // The slots are created in no space, so no space destroys them and DestroyPools has to do
        // it one by one. The sizes are placeholders that the Init functions replace.
        r.slots[0] = dCreateSphere(nullptr, 10);
        r.slots[1] = dCreateBox(nullptr, 10, 10, 10);
        r.slots[2] = dCreateCapsule(nullptr, 10, 10);
        r.GeomDeinit();
        freeGeomList.Push(&r);
    }
    numFreePhysicsGeoms = kPhysGeoms;
    numUsedPhysicsGeoms = 0;

    CreateList(freeTransformGeomList, kPhysTransforms, "ODE dGeomID (Transform) free list");
    CreateList(usedTransformGeomList, kPhysTransforms, "ODE dGeomID (Transform)used list");
    for (int i = 0; i < kPhysTransforms; i++) {
        // Spare transforms wait switched off in poolSpace, apart from the geoms in use;
        // getNewTransformGeom moves them to space.
        dGeomID t = QVODE_CreateTransform(poolSpace);
        dGeomDisable(t);
        freeTransformGeomList.Push(t);
    }
    currNumGeomTransforms = 0;

    CreateList(freeJointFeedbackList, kPhysFeedback, "ODE Joint feedback free list");
    CreateList(usedJointFeedbackList, kPhysFeedback, "ODE Joint feedback used list");
    memJointFeedbackStructStart = new dJointFeedback[kPhysFeedback]();
    for (int i = 0; i < kPhysFeedback; i++) freeJointFeedbackList.Push(&memJointFeedbackStructStart[i]);
    currNumJointFeedbackStructs = 0;
    // What ODE took for the pooled objects; it is not taken again while the game runs.
    mainMemorySize = (int)(QVODE_BytesInUse() - before);
}

// Needs a finished CreatePools before it, as the geom loop reads PhysicsGeomsMemory without a
// test. Free and used lists are both walked, so objects still handed out are destroyed too and any
// handle kept elsewhere is dead afterwards.
void QVPhysics_Internal_odeGlobal::DestroyPools() {
    DestroyList(freeSpaceList);
    DestroyList(usedSpaceList);
    for (PhysicsPtrList* l : {&freeBodyList, &usedBodyList}) {
        // Bodies may go before the joints: ODE detaches the joints of a destroyed body but doesn't
        // delete them, so they are still valid when destroyed below.
        for (void* p : *l) dBodyDestroy((dBodyID)p);
        DestroyList(*l);
    }
    // Has to come before the deletes, since the joint handles are kept inside contactMemStart.
    for (int i = 0; i < contactCapacity; i++)
        if (contactPool[i] && contactPool[i]->joint) dJointDestroy(contactPool[i]->joint);
    delete[] contactMemStart;
    delete[] contactPool;
    delete[] contactFreeList;
    delete[] contactUsedList;
    contactMemStart = nullptr;
    contactPool = contactFreeList = contactUsedList = nullptr;
    contactCapacity = 0;
    contactFreeCount = contactUsedCount = 0;
    contactsOn.Clear();
    for (PhysicsPtrList* l : {&freeUniversalJointList, &usedUniversalJointList}) {
        for (void* p : *l) dJointDestroy((dJointID)p);
        DestroyList(*l);
    }
    for (dJointID& j : universalJointMemory) j = nullptr;
    dJointGroupDestroy(jointGroup);
    jointGroup = nullptr;
    for (PhysicsPtrList* l : {&freeTransformGeomList, &usedTransformGeomList}) {
        for (void* p : *l) {
            dGeomID t = (dGeomID)p;
            // Emptied first, so the transform is destroyed without a geom in it; the slot geoms
            // are destroyed on their own further down. dGeomDestroy takes the transform out of its
            // space itself, so poolSpace and space must still exist here.
            QVODE_TransformSetGeom(t, nullptr);
            dGeomSetBody(t, nullptr);
            dGeomDestroy(t);
        }
        DestroyList(*l);
    }
    currNumGeomTransforms = 0;
    for (int i = 0; i < kPhysGeoms; i++)
        for (dGeomID g : PhysicsGeomsMemory[i].slots) dGeomDestroy(g);
    delete[] PhysicsGeomsMemory;
    PhysicsGeomsMemory = nullptr;
    DestroyList(freeGeomList);
    DestroyList(usedGeomList);
    numUsedPhysicsGeoms = numFreePhysicsGeoms = 0;
    delete[] memJointFeedbackStructStart;
    memJointFeedbackStructStart = nullptr;
    DestroyList(freeJointFeedbackList);
    DestroyList(usedJointFeedbackList);
    currNumJointFeedbackStructs = 0;
    mainMemorySize = 0;
    QVODE_AdisForgetAll();
}

// ---------------------------------------------------------------------------
// Hand-out and return.

dBodyID QVPhysics_Internal_odeGlobal::getNewBody() {
    // Null means the pool is empty. No report is written for that, unlike for geom records and
    // universal joints, so the caller must test the result.
    dBodyID b = (dBodyID)freeBodyList.Pop();
    if (!b) return nullptr;
    usedBodyList.Push(b);
    QVODE_BodyEnable(b);
    return b;
}

void QVPhysics_Internal_odeGlobal::removeBody(dBodyID body) {
    if (!body) return;
    // The contacts are dropped before the reset and before the body is free again, so the next
    // owner doesn't inherit contacts of the last one.
    QVPhysics_ForgetContactsOn(body);
    QVODE_ResetBody(body);
    freeBodyList.Push(body);
    usedBodyList.Remove(body);
}

dGeomID QVPhysics_Internal_odeGlobal::getNewTransformGeom() {
    dGeomID t = (dGeomID)freeTransformGeomList.Pop();
    if (!t) return nullptr;
    usedTransformGeomList.Push(t);
    // An ODE geom can be in one space at a time, so it must leave poolSpace before it joins space.
    dSpaceRemove(poolSpace, t);
    dSpaceAdd(space, t);
    dGeomEnable(t);
    dGeomSetBody(t, nullptr);
    currNumGeomTransforms++;
    return t;
}

// Undoes getNewTransformGeom. The geom it held is only let go, not freed; that one goes back
// through its own record. The argument must not be null.
void QVPhysics_Internal_odeGlobal::returnTransformGeom(dGeomID t) {
    dGeomDisable(t);
    freeTransformGeomList.Push(t);
    usedTransformGeomList.Remove(t);
    QVODE_TransformSetGeom(t, nullptr);
    dSpaceRemove(space, t);
    dSpaceAdd(poolSpace, t);
    dGeomSetBody(t, nullptr);
    // The queries read a geom's data as a pointer to its record, so an old value here would lead
    // them to the wrong owner.
    dGeomSetData(t, nullptr);
    currNumGeomTransforms--;
}

// Gives a record with a shape of size 10 that the caller sizes afterwards; any shape other than
// sphere or box becomes a capsule. When the pool is dry it writes the report and returns null.
QVPhysics_GeomData* QVPhysics_Internal_odeGlobal::getNewGeomData(QVPhysShape shape) {
    QVPhysics_GeomData* r = (QVPhysics_GeomData*)freeGeomList.Pop();
    if (!r) {
        DumpUsedPhysicsActors();
        return nullptr;
    }
    usedGeomList.Push(r);
    r->Init();
    if (shape == QVPhys_Sphere)
        r->SphereInit(10);
    else if (shape == QVPhys_Box)
        r->BoxInit(10, 10, 10);
    else
        r->CapsuleInit(10, 10);
    numUsedPhysicsGeoms++;
    numFreePhysicsGeoms--;
    return r;
}

void QVPhysics_Internal_odeGlobal::removeGeomData(QVPhysics_GeomData* record) {
    if (!record) return;
    freeGeomList.Push(record);
    usedGeomList.Remove(record);
    record->GeomDeinit();
    // Init also clears pNext, so a caller that walks an actor's chain must read the next record
    // before it returns this one.
    record->Init();
    numUsedPhysicsGeoms--;
    numFreePhysicsGeoms++;
}

dJointID QVPhysics_Internal_odeGlobal::getNewUniversalJoint() {
    dJointID j = (dJointID)freeUniversalJointList.Pop();
    if (!j) {
        DumpUsedPhysicsActors();
        return nullptr;
    }
    usedUniversalJointList.Push(j);
    // The joint's index in universalJointMemory is also its row in universalLambda. The row is
    // zeroed so that values from the joint's last use don't carry over.
    for (int i = 0; i < kPhysUniversalJoints; i++)
        if (universalJointMemory[i] == j)
            for (float& l : universalLambda[i]) l = 0.0f;
    return j;
}

void QVPhysics_Internal_odeGlobal::removeUniversalJoint(dJointID joint) {
    if (!joint) return;
    // With no body on either side ODE leaves the joint out of the simulation, so it can stay in
    // the world while it waits in the free list.
    dJointAttach(joint, nullptr, nullptr);
    freeUniversalJointList.Push(joint);
    usedUniversalJointList.Remove(joint);
}

dJointID QVPhysics_Internal_odeGlobal::getNewBallJoint() {
    dJointID j = (dJointID)freeBallJointList.Pop();
    if (j) usedBallJointList.Push(j);
    return j;
}

dJointID QVPhysics_Internal_odeGlobal::getNewFixedJoint() {
    dJointID j = (dJointID)freeFixedJointList.Pop();
    if (j) usedFixedJointList.Push(j);
    return j;
}

// ---------------------------------------------------------------------------
// The report.

namespace {

std::string sLastReport;


}  // namespace

// The pointer is good only until the next report line or dump, as either may move or clear the
// string.
const char* QVPhysics_GetLastReport() { return sLastReport.c_str(); }

// Text and file are written independently: a negative handle still fills the string. A line longer
// than 255 characters is cut off there.
void QVPhysicsReportWriter::Line(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (text) {
        *text += buf;
        *text += '\n';
    }
    if (file >= 0) {
        File_Write(file, buf, (int)strlen(buf));
        File_Write(file, "\n", 1);
    }
}

void QVPhysics_ReportLine(int file, const char* text) {
    QVPhysicsReportWriter r{file, &sLastReport};
    // The text goes through "%s" so that a percent sign in it isn't taken for a format. The line
    // is added to the last report, which only DumpUsedPhysicsActors clears.
    r.Line("%s", text);
}

void QVPhysics_Internal_odeGlobal::DumpUsedPhysicsActors() {
    sLastReport.clear();
    QVPhysicsReportWriter r{File_Open(File_FileServerOutputFilename("physicsUsedActorsOutput.txt"), FILE_MODE_WRITE),
                            &sLastReport};
    r.Repeat(' ', 50);
    r.Repeat('=', 50);
    r.Line("DumpUsedPhysicsActorsCalled: %d used actors", numUsedPhysicsActors);
    r.Repeat('=', 50);
    r.Repeat(' ', 50);
    struct Chunk {
        const ChunkInfo* info;
        int actors, geoms;
        const char* Name() const { return info && info->pName ? info->pName : "NULL"; }
    };
    // Actors are grouped by their chunk info in order of first appearance. Actors in chunks A, B,
    // A with 1, 2 and 1 geoms give A 2 actors and 2 geoms, B 1 actor and 2 geoms. Actors without
    // info share one entry, printed as NULL.
    Chunk chunks[256];
    int nChunks = 0, totalActors = 0, totalGeoms = 0;
    for (QVPhysicsActor_Internal* a = usedActors; a; a = a->next) {
        const ChunkInfo* info = a->GetChunkInfo();
        int c = 0;
        while (c < nChunks && chunks[c].info != info) c++;
        if (c == nChunks) {
            // Once the table is full, actors of a further chunk are left out of the totals as
            // well, so the total can be below the count in the heading.
            if (nChunks == 256) continue;
            chunks[nChunks++] = {info, 0, 0};
        }
        chunks[c].actors++;
        chunks[c].geoms += a->GetNumberOfGeoms();
        totalActors++;
        totalGeoms += a->GetNumberOfGeoms();
    }
    r.Line("Total actors: %d", totalActors);
    r.Line("Total geom shapes: %d", totalGeoms);
    r.Repeat(' ', 50);
    r.Line("Chunk Physics Actor Count Summary");
    r.Repeat('=', 33);
    r.Repeat(' ', 33);
    r.Line("     Number of chunks with physics actors: %d", nChunks);
    r.Repeat(' ', 21);
    for (int c = 0; c < nChunks; c++)
        r.Line("     chunk #%d: %s has %d physics actors, and %d geom shapes", c, chunks[c].Name(), chunks[c].actors,
               chunks[c].geoms);
    r.Repeat('=', 33);
    r.Repeat(' ', 33);
    r.Line("Chunk Physics Actor Count Details");
    r.Repeat('=', 33);
    r.Repeat(' ', 33);
    for (int c = 0; c < nChunks; c++) {
        r.Line("     Chunk #%d: %s has %d physics actors, and %d geom shapes", c, chunks[c].Name(), chunks[c].actors,
               chunks[c].geoms);
        r.Line("     =================================");
        // Walks the whole actor list again for each chunk, which keeps the details grouped without
        // storing lists of actors.
        for (QVPhysicsActor_Internal* a = usedActors; a; a = a->next)
            if (a->GetChunkInfo() == chunks[c].info) a->DumpDetails(r.file);
        r.Line("     =================================");
        r.Repeat(' ', 33);
    }
    if (r.file >= 0) File_Close(r.file);
}
