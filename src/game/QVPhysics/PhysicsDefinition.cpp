/*
 * Builds the shapes, bodies and attachments that describe a physics actor, mostly from ini blocks.
 * LoadLine turns a PhysicsShape block into one body and a PhysicsBodies block into one body per
 * sub-line, and both replace the bodies held before. An island owns a linked list of bodies, and
 * each body owns a linked list of shapes and its copied names. Init only overwrites fields, so
 * whatever still owns memory has to go through Deinit first. Attached props are kept apart, as
 * parallel arrays under one index.
 */
#include "game/QVPhysics/PhysicsDefinition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZPropEx.h"
#include "gameplay/TZProperty.h"
#include "qv/ini/QVIni.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVModel.h"

namespace {

// The copy comes from malloc and must be released with free, not delete. Null stays null, so
// callers can pass a missing name.
char* Copy(const char* s) {
    if (!s) return nullptr;
    const size_t n = strlen(s) + 1;
    char* c = (char*)malloc(n);
    memcpy(c, s, n);
    return c;
}

bool Is(QVIniLine* line, const char* key) {
    const char* f = line->GetFieldName();
    return f && strcasecmp(f, key) == 0;
}

// Walks the sub-lines until f returns false; a line without an ini has none. False only ends the
// walk: a caller that needs to report an error carries it out in a captured variable.
template <typename F>
void ForSubLines(QVIniLine* line, F f) {
    QVIni* ini = line->GetIni();
    for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub))
        if (!f(sub)) return;
}

constexpr float kDegToRad = 0.0174533f;

}  // namespace

// ---------------------------------------------------------------------------
// Shapes.

void PhysicsObject::Deinit() {
    type = QVPhys_Undef;
    xform.Init();
    density = kPhysDensityUnset;
    matID = 0;
    refPointIdx = -1;
    next = nullptr;
    Box.width = 10.0f;
    Box.height = Box.length = 0.0f;
}

// Takes the shape from a reference point of the model: types 1, 2 and 3 are sphere, box and
// capsule. Another type gives a sphere of radius 10, and neither sizes nor matrix are read.
void PhysicsObject::Init(QVModel* model, int refPoint) {
    density = kPhysDensityUnset;
    matID = 0;
    refPointIdx = refPoint;
    next = nullptr;
    const int t = QVModel_GetRefPointType(model, refPoint);
    if (t < 1 || t > 3) {
        type = QVPhys_Sphere;
        Sphere.radius = 10.0f;
        xform.pos = xform.rot = xform.scale = QVVector3();
        return;
    }
    float s[3];
    PhysRefPoint_GetSizes(model, refPoint, s);
    if (t == 1) {
        type = QVPhys_Sphere;
        Sphere.radius = s[0];
    } else if (t == 2) {
        type = QVPhys_Box;
        Box.width = s[0];
        Box.height = s[1];
        Box.length = s[2];
    } else {
        type = QVPhys_Capsule;
        // A capsule's sizes come length first: s = {8, 2} gives radius 2 and length 8, whereas a
        // sphere takes its radius from s[0].
        Capsule.radius = s[1];
        Capsule.length = s[0];
    }
    Matrix m;
    QVModel_GetRefPointMatrix(model, refPoint, &m, false);
    xform.pos = QVVector3(m.row[3].x, m.row[3].y, m.row[3].z);
    xform.rot = m.GetRotationPYR();
    xform.scale = QVVector3(1, 1, 1);
}

// Returns false for a line that names no shape. Transform, density and material are reset even
// then, but GetPhysicsShape offers the same object to the next line, which resets them again.
bool PhysicsObject::GetPhysicsObject(QVIniLine* line) {
    xform.Init();
    density = kPhysDensityUnset;
    matID = 0x20000;
    if (Is(line, "Sphere")) {
        type = QVPhys_Sphere;
        Sphere.radius = 1.0f;
    } else if (Is(line, "Box")) {
        type = QVPhys_Box;
        Box.width = Box.height = Box.length = 1.0f;
    } else if (Is(line, "Capsule")) {
        type = QVPhys_Capsule;
        Capsule.radius = Capsule.length = 1.0f;
    } else {
        return false;
    }
    // The first loader that accepts the sub-line ends the chain. Size keys are tied to the type
    // chosen above, so "length" reaches a box or a capsule but not a sphere, and a size that is
    // not given stays at 1.
    ForSubLines(line, [&](QVIniLine* sub) {
        QVVector3 v;
        float f;
        int id;
        if (sub->LoadVector3("pos", &v))
            xform.pos = v;
        else if (sub->LoadVector3("rot", &v))
            xform.rot = v;
        else if (sub->LoadFloat("density", &f))
            density = f;
        else if (type == QVPhys_Sphere && sub->LoadFloat("radius", &f))
            Sphere.radius = f;
        else if (type == QVPhys_Box && sub->LoadFloat("length", &f))
            Box.length = f;
        else if (type == QVPhys_Box && sub->LoadFloat("height", &f))
            Box.height = f;
        else if (type == QVPhys_Box && sub->LoadFloat("width", &f))
            Box.width = f;
        else if (type == QVPhys_Capsule && sub->LoadFloat("length", &f))
            Capsule.length = f;
        else if (type == QVPhys_Capsule && sub->LoadFloat("radius", &f))
            Capsule.radius = f;
        else if (TZProp_LoadMaterialID(sub, "materialID", &id))
            matID = (unsigned int)id;
        return true;
    });
    return true;
}

// ---------------------------------------------------------------------------
// Bodies.

void PhysicsDefinition::Init() {
    State = QVPhys_StateLocalDef;
    numberObjects = 0;
    objects = nullptr;
    mass = 1.0f;
    pBoneName = nullptr;
    joint = QVPhys_JointFree;
    constraint_min = constraint_max = anchorPoint = QVVector3();
    numberSubObjectsInfluenced = 0;
    ppsubObjectNames = nullptr;
    flags = 0;
    refPointIdx = -1;
    jointHealth = 1.0f;
    jointStrength = 0.0f;
    breakForceDivisor = 15.0f;
    next = nullptr;
}

namespace {

void FreeSubObjects(PhysicsDefinition* d) {
    for (int i = 0; i < d->numberSubObjectsInfluenced; i++) free(d->ppsubObjectNames[i]);
    free(d->ppsubObjectNames);
    d->ppsubObjectNames = nullptr;
    d->numberSubObjectsInfluenced = 0;
}

}  // namespace

void PhysicsDefinition::Deinit() {
    while (objects) RemoveObject(objects);
    free(pBoneName);
    FreeSubObjects(this);
    // The link survives, so a body can be emptied while it sits in an island's list. Without this,
    // InitFromGlobalModel would lose the bodies after its cursor.
    PhysicsDefinition* keep = next;
    Init();
    next = keep;
}

// New shapes go to the front: adding A and then B gives the list B, A. The body owns them until
// RemoveObject deletes them.
PhysicsObject* PhysicsDefinition::AddObject() {
    PhysicsObject* o = new PhysicsObject;
    o->next = objects;
    objects = o;
    numberObjects++;
    return o;
}

void PhysicsDefinition::RemoveObject(PhysicsObject* object) {
    for (PhysicsObject** link = &objects; *link; link = &(*link)->next)
        if (*link == object) {
            *link = object->next;
            delete object;
            numberObjects--;
            return;
        }
}

void PhysicsDefinition::InitObjects(int n) {
    if (objects) return;
    for (int i = 0; i < n; i++) AddObject();
}

// The names are the keys of the sub-lines, not their values. Earlier names are freed first, so a
// new block replaces the list.
bool PhysicsDefinition::GetSubObjectsAffected(QVIniLine* line) {
    FreeSubObjects(this);
    int n = line->GetNmbrOfSubLines();
    numberSubObjectsInfluenced = n;
    ppsubObjectNames = n > 0 ? (char**)calloc(n, sizeof(char*)) : nullptr;
    int i = 0;
    ForSubLines(line, [&](QVIniLine* sub) {
        if (i < n) ppsubObjectNames[i++] = Copy(sub->GetFieldName());
        return true;
    });
    return true;
}

// Works in two passes: the first counts the shape lines so that InitObjects can create them, the
// second fills them in. A block without shapes still returns true.
bool PhysicsDefinition::GetPhysicsShape(QVIniLine* line) {
    int count = 0;
    ForSubLines(line, [&](QVIniLine* sub) {
        if (Is(sub, "Sphere") || Is(sub, "Box") || Is(sub, "Capsule")) count++;
        return true;
    });
    if (count > 0) {
        InitObjects(count);
        if (!objects) {
            numberObjects = 0;
            return false;
        }
    }
    PhysicsObject* o = objects;
    ForSubLines(line, [&](QVIniLine* sub) {
        if (!o) return false;
        // Moves on only after a real shape: with the lines Sphere, an unknown key and Box, the
        // first object becomes the sphere and the second the box. Filling from the head keeps the
        // file's order.
        if (o->GetPhysicsObject(sub)) o = o->next;
        return true;
    });
    return true;
}

// Reads one body's block over its present values, so a key left out keeps what Init set. Severable
// and Kinematic can only switch a flag on; writing false leaves it as it was. The result is false
// only when the shape block fails.
bool PhysicsDefinition::GetPhysicsDefinition(QVIniLine* line) {
    FreeSubObjects(this);
    bool ok = true;
    ForSubLines(line, [&](QVIniLine* sub) {
        QVVector3 v;
        float f;
        bool b;
        const char* s;
        if (sub->LoadFloat("Mass", &f)) {
            mass = f;
        } else if (sub->LoadVector3("MinAxesConstraints", &v)) {
            constraint_min = v * kDegToRad;
        } else if (sub->LoadVector3("MaxAxesConstraints", &v)) {
            constraint_max = v * kDegToRad;
        } else if (sub->LoadVector3("AnchorPoint", &v)) {
            anchorPoint = v;
        } else if (sub->LoadBool("Severable", &b)) {
            if (b) flags |= PDF_Severable;
        } else if (sub->LoadBool("Kinematic", &b)) {
            if (b) flags |= PDF_Kinematic;
        } else if (Is(sub, "SubObjectsAffected")) {
            GetSubObjectsAffected(sub);
            return false;  // the body's reading ends with this block
        } else if (sub->LoadFloat("jointHealth", &f)) {
            jointHealth = f;
        } else if (sub->LoadFloat("jointStrength", &f)) {
            jointStrength = f;
        } else if (sub->LoadFloat("BreakForceDivisor", &f)) {
            breakForceDivisor = f;
        } else if (sub->LoadString("Type", &s)) {
            State = s && strcasecmp(s, "RagDoll") == 0 ? QVPhys_StateRagdollDef : QVPhys_StateLocalDef;
        } else if (Is(sub, "PhysicsShape")) {
            if (!GetPhysicsShape(sub)) {
                ok = false;
                return false;
            }
        }
        return true;
    });
    return ok;
}

// ---------------------------------------------------------------------------
// Islands.

void PhysicsIsland::Init() {
    numberOfBodies = 0;
    bodies = nullptr;
    ignoreMatID = 0;
    density = kPhysDensityUnset;
}

PhysicsDefinition* PhysicsIsland::AddDefinition() {
    PhysicsDefinition* d = new PhysicsDefinition;
    d->next = bodies;
    bodies = d;
    numberOfBodies++;
    return d;
}

void PhysicsIsland::RemoveDefinition(PhysicsDefinition* def) {
    for (PhysicsDefinition** link = &bodies; *link; link = &(*link)->next)
        if (*link == def) {
            *link = def->next;
            def->Deinit();
            delete def;
            numberOfBodies--;
            return;
        }
}

void PhysicsIsland::Deinit() {
    while (bodies) RemoveDefinition(bodies);
    numberOfBodies = 0;
}

void PhysicsIsland::InitBodies(int n) {
    if (bodies) return;
    for (int i = 0; i < n; i++) AddDefinition();
}

// Creates one body per sub-line before knowing which of them name a joint. With five lines, one of
// them unknown, four bodies are filled and the fifth stays at the end as AddDefinition made it. A
// block without sub-lines returns false, and a body that fails to read ends the loop.
bool PhysicsIsland::InitFromGlobalModel(QVIniLine* line) {
    if (bodies) Deinit();
    InitBodies(line->GetNmbrOfSubLines());
    if (!bodies) {
        numberOfBodies = 0;
        return false;
    }
    // The position in this table is cast to QVPhys_JointType, so the order must match the enum:
    // "Hinge" gives 2.
    static const char* const kJoints[] = {"Free", "Ball", "Hinge", "Universal", "Fixed"};
    PhysicsDefinition* cursor = bodies;
    bool ok = true;
    ForSubLines(line, [&](QVIniLine* sub) {
        int type = -1;
        for (int k = 0; k < 5; k++)
            if (Is(sub, kJoints[k])) type = k;
        if (type < 0 || !cursor) return true;
        free(cursor->pBoneName);
        cursor->pBoneName = nullptr;
        // Must come before the joint and bone name are set, because it ends in Init, which puts
        // the joint back to free and the name to null.
        cursor->Deinit();
        cursor->joint = (QVPhys_JointType)type;
        cursor->pBoneName = Copy(sub->GetString(0));
        if (!cursor->GetPhysicsDefinition(sub)) {
            ok = false;
            return false;
        }
        cursor = cursor->next;
        return true;
    });
    return ok;
}

// Adds a body with a single shape; other shape types add nothing. A sphere reads only dims.x, a
// box reads x, y and z as width, height and length. A capsule takes its radius from x and its
// length from y, the reverse of the order in PhysicsObject::Init.
void PhysicsIsland::AddColDescShapeToPhysicsDef(QVPhysShape shape, QVVector3& dims, QVVector3& pos, QVVector3& rot,
                                                bool kinematic) {
    if (shape != QVPhys_Sphere && shape != QVPhys_Box && shape != QVPhys_Capsule) return;
    PhysicsDefinition* d = AddDefinition();
    if (kinematic) d->flags |= PDF_Kinematic;
    PhysicsObject* o = d->AddObject();
    o->type = shape;
    o->refPointIdx = -1;
    o->xform.pos = pos;
    o->xform.rot = rot;
    if (shape == QVPhys_Sphere) {
        o->Sphere.radius = dims.x;
    } else if (shape == QVPhys_Box) {
        o->Box.width = dims.x;
        o->Box.height = dims.y;
        o->Box.length = dims.z;
    } else {
        o->Capsule.radius = dims.x;
        o->Capsule.length = dims.y;
    }
}

void PhysicsIsland::SanityCheck(QVModel*) {
    for (PhysicsDefinition* d = bodies; d; d = d->next)
        for (PhysicsObject* o = d->objects; o; o = o->next) {
        }
}

// ---------------------------------------------------------------------------
// The descriptor.

QVPhysicsActor_Descriptor::~QVPhysicsActor_Descriptor() {
    flags = 0;
    physicsBodies.Deinit();
}

void QVPhysicsActor_Descriptor::Init() {
    physicsBodies.Init();
    flags = 0;
}

void QVPhysicsActor_Descriptor::Deinit() {
    physicsBodies.Deinit();
    flags = 0;
}

// False covers both an unknown key and a block that could not be read, so the caller cannot tell
// them apart.
bool QVPhysicsActor_Descriptor::LoadLine(QVIniLine* line) {
    static const struct {
        const char* key;
        unsigned int bit;
    } kFlags[] = {{"IgnoreEntityKick", PADF_IgnoreEntityKick},
                  {"CollideWithForceFields", PADF_CollideWithForceFields},
                  {"AttachToWorld", PADF_AttachToWorld}};
    for (const auto& k : kFlags) {
        bool b;
        // A flag whose value does not parse falls through to the checks below and ends in false. A
        // value of false counts as read but clears nothing.
        if (Is(line, k.key) && line->AsBool(0, &b)) {
            if (b) flags |= k.bit;
            return true;
        }
    }
    if (Is(line, "PhysicsShape")) {
        physicsBodies.Deinit();
        physicsBodies.InitBodies(1);
        if (!physicsBodies.bodies) {
            physicsBodies.numberOfBodies = 1;
            return false;
        }
        // Init without Deinit is enough here, since the body was just created and owns nothing
        // yet.
        physicsBodies.bodies->Init();
        return physicsBodies.bodies->GetPhysicsShape(line);
    }
    if (Is(line, "PhysicsBodies")) return physicsBodies.InitFromGlobalModel(line);
    return false;
}

// ---------------------------------------------------------------------------
// Attached props.

void QVPhys_AttachedProps::Init(int n) {
    if (numAttachments >= 1 || n <= 0) return;
    ppPropAttachNames = (char**)calloc(n, sizeof(char*));
    ppPropAttachRefNames = (char**)calloc(n, sizeof(char*));
    ppDetachedChildScripts = (TZScriptProperty**)calloc(n, sizeof(TZScriptProperty*));
    numAttachments = n;
}

// The names are copies and get freed. The scripts are pointers found in a descriptor's properties,
// so they are only nulled.
void QVPhys_AttachedProps::Deinit() {
    for (int i = 0; i < numAttachments; i++) {
        if (ppPropAttachNames) free(ppPropAttachNames[i]);
        if (ppPropAttachRefNames) free(ppPropAttachRefNames[i]);
        if (ppDetachedChildScripts) ppDetachedChildScripts[i] = nullptr;
    }
    free(ppPropAttachNames);
    free(ppPropAttachRefNames);
    free(ppDetachedChildScripts);
    ppPropAttachNames = ppPropAttachRefNames = nullptr;
    ppDetachedChildScripts = nullptr;
    numAttachments = 0;
}

// Each sub-line gives a prop name and a reference point name, stored under the same index. The
// result is 1 whatever was read.
int QVPhys_AttachedProps::ReadAttachments(QVIniLine* line) {
    Init(line->GetNmbrOfSubLines());
    int i = 0;
    ForSubLines(line, [&](QVIniLine* sub) {
        if (i >= numAttachments) return false;
        ppPropAttachNames[i] = Copy(sub->GetString(0));
        ppPropAttachRefNames[i] = Copy(sub->GetString(1));
        i++;
        return true;
    });
    return 1;
}

void QVPhys_AttachedProps::LoadDetachedChildScripts(TZPropExDescriptor* desc) {
    for (int i = 0; i < numAttachments; i++) {
        ppDetachedChildScripts[i] = nullptr;
        if (!ppPropAttachNames[i] || !desc) continue;
        // Child names are at most 40 characters: a longer one gets no script.
        if (strlen(ppPropAttachNames[i]) > 40) continue;
        // A name of 40 characters, the 11 of "_OnDetached" and the terminator take 52 bytes, so
        // the buffer never cuts a name short.
        char name[64];
        snprintf(name, sizeof name, "%s_OnDetached", ppPropAttachNames[i]);
        ppDetachedChildScripts[i] = property_cast<TZScriptProperty>(desc->properties.Find(name));
    }
}

// An index out of range, or an attachment for which no script was found, is silently ignored.
void QVPhys_AttachedProps::TriggerDetachedChildScript(int index, QVProp* prop) {
    if (index < 0 || index >= numAttachments || !ppDetachedChildScripts[index]) return;
    PropertyContextHelper context(prop);
    ppDetachedChildScripts[index]->Trigger();
}

// The string still belongs to this object and is gone after Deinit; an index out of range gives
// null.
const char* QVPhys_AttachedProps::GetPropName(int i) {
    return i >= 0 && i < numAttachments ? ppPropAttachNames[i] : nullptr;
}

const char* QVPhys_AttachedProps::GetRefPointName(int i) {
    return i >= 0 && i < numAttachments ? ppPropAttachRefNames[i] : nullptr;
}
