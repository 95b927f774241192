// Bodies and shapes of physics actors: from the type's body definitions,
// from the model's physics reference points, and single explicit shapes.
// Every shape is a geom inside a transform geom: the inner geom carries the
// shape's offset, the transform the actor's place (and its body).
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "platform/OS.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

namespace {

// Turns shape data into ODE geoms, masses and bodies for an actor. InitModel and
// EnableSingleBodyProp read the model and its physics island, while InitSphere, InitBox and
// InitCapsule share InitExplicit. On these paths a dynamic actor takes a body from the global
// pool, and a shape goes through NewShape, gets its offset, and is then handed to Wrap, in that
// order. Collision flags and the broad phase box come last, once the actor's geom list is
// complete. The state they share is the actor's ODEdata and the pools of
// QVPhysics_Internal_odeGlobal, which can run out, so a build may stop early.
void ToODE(const Matrix& m, dMatrix3 R) { QVODE_MatrixToR(m, R); }

void PYR(const QVVector3& rot, dMatrix3 R) {
    Matrix m = Matrix::identity;
    m.SetRotationPYR(rot);
    ToODE(m, R);
}

// A geom record of the shape, at the head of the actor's list; null when the
// pool is empty or a size is not above 0.
QVPhysics_GeomData* NewShape(QVPhysics_Internal_odeGlobal& g, QVPhysicsActor_Internal* a, QVPhysShape shape,
                             float s0, float s1, float s2) {
    QVPhysics_GeomData* r = g.getNewGeomData(shape);
    if (!r) return nullptr;
    // Any shape other than sphere or box is built as a capsule, so callers must pass only these
    // three kinds.
    bool ok = shape == QVPhys_Sphere ? r->SphereInit(s0)
              : shape == QVPhys_Box  ? r->BoxInit(s0, s1, s2)
                                     : r->CapsuleInit(s0, s1);
    if (!ok) {
        // The record goes back to the pool before it is linked, so the actor's list never holds a
        // geom that failed to build.
        g.removeGeomData(r);
        return nullptr;
    }
    r->pParentClass = a;
    r->pNext = a->ODEdata.pGeoms;
    a->ODEdata.pGeoms = r;
    dGeomSetData(r->geom, r);
    return r;
}

// Wraps the record's geom in a transform at (p, R) on the body; false when no
// transform is left.
bool Wrap(QVPhysics_Internal_odeGlobal& g, QVPhysicsActor_Internal* a, QVPhysics_GeomData* r, const QVVector3& p,
          const dMatrix3 R) {
    // The transform comes from a pool as well, so running out is an ordinary result that callers
    // must test for.
    dGeomID t = g.getNewTransformGeom();
    if (!t) return false;
    QVODE_TransformSetGeom(t, r->geom);
    // From here r->geom is the transform, no longer the inner geom. A shape's own offset must
    // therefore be set before Wrap; set afterwards it would move the whole actor's place instead.
    r->geom = t;
    // The near callback is handed the transform and finds the record, and through it the actor and
    // material, from this pointer.
    dGeomSetData(t, r);
    // A geom on a body takes its place from the body, and setting its position would move that
    // body. So p and R are applied to the geom only when there is none.
    if (a->ODEdata.body) {
        dGeomSetBody(t, a->ODEdata.body);
    } else {
        dGeomSetPosition(t, p.x, p.y, p.z);
        dGeomSetRotation(t, R);
    }
    // UpdateBroadPhaseSPAABB skips geoms that are not enabled, so a transform left disabled would
    // not count towards the actor's box.
    dGeomEnable(t);
    r->worldPos = p;
    // Only x, y and z of the quaternion are kept in worldRot; w is dropped.
    const QVVector4 q = QVPhys_QuatOfR(R);
    r->worldRot = QVVector3(q.x, q.y, q.z);
    return true;
}

// Every size the shape uses is above 0: sphere radius; box lengths; capsule
// radius and length.
bool HasVolume(QVPhysShape shape, float s0, float s1, float s2) {
    // Written as a negated comparison so that NaN fails too.
    if (!(s0 > 0)) return false;
    if (shape == QVPhys_Box) return s1 > 0 && s2 > 0;
    if (shape == QVPhys_Capsule) return s1 > 0;
    return shape == QVPhys_Sphere;
}

// A shape without volume can be neither collided with nor weighed: it is left
// out of the body, and the model is named once so that its data can be mended.
bool KeepShape(const QVModel* model, QVPhysShape shape, float s0, float s1, float s2) {
    if (HasVolume(shape, s0, s1, s2)) return true;
    static std::set<std::string> named;
    const char* name = model ? QVModel_GetName(model) : nullptr;
    // The insert succeeds only the first time a name is seen, which limits the report to one line
    // per name. Models without a name share one entry.
    if (named.insert(name ? name : "").second)
        OSReport("Physics: %s has a shape without volume; it is left out of the body\n", name ? name : "a model");
    return false;
}

// Sizes follow HasVolume's order. The 3 passed for a capsule is ODE's z axis, the axis its capsule
// geoms lie along, so mass and geom agree.
void ShapeMass(dMass* m, QVPhysShape shape, float density, float s0, float s1, float s2) {
    dMassSetZero(m);
    // A shape without volume weighs nothing (ODE would complain of its mass).
    if (!(density > 0) || !HasVolume(shape, s0, s1, s2)) return;
    if (shape == QVPhys_Sphere)
        dMassSetSphere(m, density, s0);
    else if (shape == QVPhys_Box)
        dMassSetBox(m, density, s0, s1, s2);
    else if (shape == QVPhys_Capsule)
        dMassSetCapsule(m, density, 3, s0, s1);
}

// Sizes the type does not use stay 0. A box gives width, height and length as x, y and z; a
// capsule gives radius, then length.
void Sizes(const PhysicsObject* o, float s[3]) {
    s[0] = s[1] = s[2] = 0.0f;
    if (o->type == QVPhys_Sphere)
        s[0] = o->Sphere.radius;
    else if (o->type == QVPhys_Box) {
        s[0] = o->Box.width;
        s[1] = o->Box.height;
        s[2] = o->Box.length;
    } else if (o->type == QVPhys_Capsule) {
        s[0] = o->Capsule.radius;
        s[1] = o->Capsule.length;
    }
}

// Sizes and places ODE can work with: data beyond them builds no shape.
constexpr float kMaxExtent = 1e6f;
// The limit itself is allowed: 1e6 and -1e6 pass, 1.5e6, infinity and NaN do not.
bool Sane(float v) { return std::isfinite(v) && fabsf(v) <= kMaxExtent; }
bool SaneV(const QVVector3& v) { return Sane(v.x) && Sane(v.y) && Sane(v.z); }

// Filters out unknown types, which NewShape would otherwise build as capsules. Zero and negative
// sizes still pass here; KeepShape turns those away and reports them.
bool Buildable(const PhysicsObject* o) {
    if (o->type != QVPhys_Sphere && o->type != QVPhys_Box && o->type != QVPhys_Capsule) return false;
    float s[3];
    Sizes(o, s);
    return Sane(s[0]) && Sane(s[1]) && Sane(s[2]) && SaneV(o->xform.pos) && SaneV(o->xform.rot) &&
           std::isfinite(o->density);
}

void CommonStart(QVPhysicsActor_Internal* a, const char* name, QVPhys_MovementState state) {
    a->ODEdata.pName = name;
    a->bApplyFrameForce = false;
    a->vFrameForce = QVVector3();
    a->moveState = a->oldKinematicMoveState = state;
}

bool IsKinematicState(QVPhys_MovementState s) {
    return s == QVPhys_MoveState_Kinematic || s == QVPhys_MoveState_ColData || s == QVPhys_MoveState_RefPoint;
}

dBodyID TakeBody(QVPhysics_Internal_odeGlobal& g, QVPhysicsActor_Internal* a, const QVVector3& p, const dMatrix3 R) {
    dBodyID b = g.getNewBody();
    if (!b) return nullptr;
    dBodySetPosition(b, p.x, p.y, p.z);
    dBodySetRotation(b, R);
    // QVPhysics_WakeTouchedSleepers gets from a sleeping body to its actor through this pointer,
    // and checks that the actor's ODEdata.body is that same body.
    dBodySetData(b, a);
    a->ODEdata.body = b;
    return b;
}

}  // namespace

void PhysRefPoint_GetSizes(const QVModel* model, int i, float s[3]) {
    const RefPoint* r = QVModel_GetRefPointData(model, i);
    // The sizes sit in the w components of the orientation's first three rows. A point of type 0
    // gives zeros.
    for (int k = 0; k < 3; k++) s[k] = r->type ? r->orientation.row[k].w : 0.0f;
}

// Builds the actor from the first local definition of its physics island. The model argument
// supplies only the name; place, rotation and shapes come from originalModel and the island.
void QVPhysicsActor_Internal::InitModel(QVPhysics_Internal_odeGlobal& g, const QVModel* model,
                                        QVPhys_MovementState state, unsigned long collide, unsigned long category,
                                        unsigned int materialID) {
    CommonStart(this, model ? QVModel_GetName(model) : nullptr, state);
    if (!originalModel) return;
    const QVVector3 p = *QVModel_GetPosition(originalModel);
    const Matrix& world = *QVModel_GetWorldMatrix((const QVModel*)originalModel);
    dMatrix3 R;
    ToODE(world, R);
    if (IsKinematicState(state)) {
        ODEdata.flags &= ~ODEF_ModelFollows;
    } else if (state == QVPhys_MoveState_Dynamic) {
        if (!TakeBody(g, this, p, R)) return;
        ODEdata.flags |= ODEF_ModelFollows;
    } else {
        // A state that is neither kinematic nor dynamic gets no shapes, and its collision flags
        // and broad phase box are not touched.
        return;
    }
    bHasRagdollData = QVPhysics_HasRagdollData(originalModel);
    bHasBehemothData = (ODEdata.flags & ODEF_Behemoth) != 0;
    if (bHasBehemothData) InitBehemothData(g, materialID);
    for (PhysicsDefinition* d = pPhysicsIsland ? pPhysicsIsland->bodies : nullptr; d; d = d->next) {
        if (d->State != QVPhys_StateLocalDef) continue;
        // If the actor has shapes by this point, the definition adds none, but the flags and the
        // box below are still set.
        if (ODEdata.pGeoms) break;
        for (PhysicsObject* o = d->objects; o; o = o->next) {
            if (!Buildable(o)) continue;
            // An object without a density of its own takes the island's. The island cannot be null
            // here, since the loop got its definitions from it.
            const float density = o->density == kPhysDensityUnset ? pPhysicsIsland->density : o->density;
            float s[3];
            Sizes(o, s);
            if (!KeepShape(originalModel, o->type, s[0], s[1], s[2])) continue;
            QVPhysics_GeomData* r = NewShape(g, this, o->type, s[0], s[1], s[2]);
            if (!r) return;
            if (ODEdata.body) {
                dMass m;
                ShapeMass(&m, o->type, density, s[0], s[1], s[2]);
                QVODE_SetBodyMass(ODEdata.body, &m);
            }
            // r->geom is still the inner geom, so this is the shape's offset from the actor.
            dGeomSetPosition(r->geom, o->xform.pos.x, o->xform.pos.y, o->xform.pos.z);
            if (o->type == QVPhys_Capsule) {
                dMatrix3 CR;
                PYR(o->xform.rot, CR);
                dGeomSetRotation(r->geom, CR);
            }
            r->density = density;
            r->matId = materialID;
            if (!Wrap(g, this, r, p, R)) return;
        }
        // Only one local definition is used; later ones are ignored.
        break;
    }
    SetCollisionFlags(collide, category);
    // Must follow the shapes: the box is gathered from the geoms in the actor's list, and is
    // disabled when there are none.
    UpdateBroadPhaseSPAABB();
}

// Builds shapes only for QVPhys_Compound; with any other shape value the actor gets at most a
// body, its flags and its box. The island's definitions come first and the model's reference
// points are the fallback.
void QVPhysicsActor_Internal::EnableSingleBodyProp(QVPhysics_Internal_odeGlobal& g, unsigned char shape,
                                                   unsigned long collide, unsigned long category,
                                                   QVPhys_MovementState state, unsigned int materialID, bool,
                                                   bool perPointMaterials) {
    CommonStart(this, originalModel ? QVModel_GetName(originalModel) : nullptr, state);
    if (!originalModel) return;
    const QVVector3 p = *QVModel_GetPosition(originalModel);
    const QVVector3 s = Info() ? Info()->vScale : QVVector3(1, 1, 1);
    if (!SaneV(s)) return;
    bHasRagdollData = QVPhysics_HasRagdollData(originalModel);
    bHasBehemothData = (ODEdata.flags & ODEF_Behemoth) != 0;
    Matrix world = *QVModel_GetWorldMatrix((const QVModel*)originalModel);
    // ODE needs a pure rotation, so each row is brought to unit length: (0, 2, 0) becomes (0, 1,
    // 0). A zero row is left alone to avoid dividing by zero. Scale is applied to the shapes'
    // sizes and offsets instead.
    for (int k = 0; k < 3; k++) {
        const float len = sqrtf(world.row[k].Dot());
        if (len > 0) world.row[k] /= len;
    }
    dMatrix3 R;
    ToODE(world, R);
    if (state == QVPhys_MoveState_Dynamic && !TakeBody(g, this, p, R)) return;
    if (shape == QVPhys_Compound) {
        // Unlike InitModel, this goes through every local definition, not just the first.
        for (PhysicsDefinition* d = pPhysicsIsland ? pPhysicsIsland->bodies : nullptr; d; d = d->next) {
            if (d->State != QVPhys_StateLocalDef) continue;
            dMass total;
            dMassSetZero(&total);
            for (PhysicsObject* o = d->objects; o; o = o->next) {
                if (!Buildable(o)) continue;
                const float density = o->density == kPhysDensityUnset ? pPhysicsIsland->density : o->density;
                float z[3];
                Sizes(o, z);
                // Each size is scaled on its own axis, but a capsule's second size is its length
                // along z and so takes s.z. With scale (2, 1, 3), a capsule of radius 0.5 and
                // length 4 gets radius 1 and, after the correction below, length 12 rather than 4.
                float sz[3] = {z[0] * s.x, z[1] * s.y, z[2] * s.z};
                if (o->type == QVPhys_Sphere) sz[0] = z[0] * s.x;
                if (o->type == QVPhys_Capsule) sz[1] = z[1] * s.z;
                if (!KeepShape(originalModel, o->type, sz[0], sz[1], sz[2])) continue;
                const QVVector3 pos = o->xform.pos * s;
                dMatrix3 OR;
                PYR(o->xform.rot, OR);
                dMass piece;
                ShapeMass(&piece, o->type, density, sz[0], sz[1], sz[2]);
                dMassTranslate(&piece, pos.x, pos.y, pos.z);
                dMassRotate(&piece, OR);
                dMassAdd(&total, &piece);
                QVPhysics_GeomData* r = NewShape(g, this, o->type, sz[0], sz[1], sz[2]);
                if (!r) return;
                r->density = density;
                dGeomSetPosition(r->geom, pos.x, pos.y, pos.z);
                dGeomSetRotation(r->geom, OR);
                r->matId = materialID;
                if (!Wrap(g, this, r, p, R)) return;
            }
            // A definition without objects leaves the body's mass alone, as its total would be
            // zero.
            if (ODEdata.body && d->objects) QVODE_SetBodyMass(ODEdata.body, &total);
        }
        const int points = QVModel_GetNmbrOfRefPoints(originalModel);
        // Reference points are used only when the definitions left the actor without a single
        // geom.
        if (!ODEdata.pGeoms && points > 0) {
            const float density = pPhysicsIsland ? pPhysicsIsland->density : kPhysDensityUnset;
            dMass total;
            dMassSetZero(&total);
            for (int i = 0; i < points; i++) {
                const char* name = QVModel_GetRefPointName(originalModel, i);
                if (!QVPhys_NameStartsWith(name, "PX_") && !QVPhys_NameStartsWith(name, "R_PX")) continue;
                const unsigned int material = perPointMaterials ? GetMaterialIDFromName(name, materialID) : materialID;
                const int type = QVModel_GetRefPointType(originalModel, i);
                float v[3];
                PhysRefPoint_GetSizes(originalModel, i, v);
                Matrix frame;
                QVModel_GetRefPointMatrix(originalModel, i, &frame, false);
                // Negative sizes pass, since some kinds below take their absolute value. Only size
                // and position are checked, not the rotation rows.
                if (!Sane(v[0]) || !Sane(v[1]) || !Sane(v[2]) || !SaneV(frame.row[3])) continue;
                QVPhysShape kind;
                float sz[3] = {0, 0, 0};
                float massSize0;
                if (type == 3) {
                    kind = QVPhys_Capsule;
                    // A capsule point holds its length first and its radius second, the reverse of
                    // the order NewShape takes. At scale 1, v = (4, 0.5) gives radius 0.5 and
                    // length 4.
                    sz[0] = fabsf(v[1]) * s.x;
                    sz[1] = fabsf(v[0]) * s.z;
                    massSize0 = sz[0];
                    Matrix pitch = Matrix::identity;
                    // About a quarter turn, in radians, so that the capsule's z axis in ODE falls
                    // on the axis the point was laid out along.
                    pitch.SetRotationPitch(-1.57f);
                    Matrix turned;
                    turned.Multiply(&pitch, &frame);
                    frame = turned;
                } else if (type == 1) {
                    kind = QVPhys_Sphere;
                    massSize0 = fabsf(v[0]) * s.x;
                    sz[0] = v[0] * s.x;
                } else if (type == 2) {
                    kind = QVPhys_Box;
                    sz[0] = fabsf(v[0]) * s.x;
                    sz[1] = fabsf(v[1]) * s.y;
                    sz[2] = fabsf(v[2]) * s.z;
                    massSize0 = sz[0];
                } else {
                    continue;
                }
                // Tested before the mass is added, so a shape left out adds nothing to the total.
                if (!KeepShape(originalModel, kind, sz[0], sz[1], sz[2])) continue;
                QVVector3 pos = frame.row[3] * s;
                dMatrix3 FR;
                ToODE(frame, FR);
                dMass piece;
                ShapeMass(&piece, kind, density, massSize0, sz[1], sz[2]);
                dMassTranslate(&piece, pos.x, pos.y, pos.z);
                dMassRotate(&piece, FR);
                dMassAdd(&total, &piece);
                if (kind == QVPhys_Capsule) {
                    // The point marks one end of the capsule.
                    dVector3 off = {0, 0, -sz[1] * 0.5f, 0}, d;
                    // ODE places a capsule by its middle, so the centre moves back half a length
                    // along the turned z axis. With length 4 and no rotation, a point at the
                    // origin puts the centre at (0, 0, -2).
                    dMultiply0_331(d, FR, off);
                    pos += QVVector3((float)d[0], (float)d[1], (float)d[2]);
                }
                QVPhysics_GeomData* r = NewShape(g, this, kind, sz[0], sz[1], sz[2]);
                // A point that gets no record is passed over and the later points are still tried,
                // whereas a missing record in the definitions above ends the build.
                if (!r) continue;
                r->density = density;
                dGeomSetPosition(r->geom, pos.x, pos.y, pos.z);
                dGeomSetRotation(r->geom, FR);
                r->matId = material;
                if (!Wrap(g, this, r, p, R)) return;
            }
            if (ODEdata.body) QVODE_SetBodyMass(ODEdata.body, &total);
        }
    }
    SetCollisionFlags(collide, category);
    // Only the Kinematic state stops the model from following. ColData and RefPoint, which
    // InitModel treats as kinematic too, set the flag here.
    if (state == QVPhys_MoveState_Kinematic) {
        UpdateModelXform();
        ODEdata.flags &= ~ODEF_ModelFollows;
    } else {
        ODEdata.flags |= ODEF_ModelFollows;
    }
    UpdateBroadPhaseSPAABB();
}

namespace {

// Sizes do not go through Buildable or KeepShape. If one is not above 0, NewShape fails and the
// actor keeps its name and state but has no shape, body or collision flags from this call.
void InitExplicit(QVPhysicsActor_Internal* a, QVPhysics_Internal_odeGlobal& g, Matrix& xform, QVPhysShape shape,
                  float s0, float s1, float s2, QVPhys_MovementState state, const char* name, unsigned long collide,
                  unsigned long category, QVVector3& offset, unsigned int materialID, float density) {
    a->ODEdata.Init();
    CommonStart(a, name, state);
    QVPhysics_GeomData* r = NewShape(g, a, shape, s0, s1, s2);
    if (!r) return;
    r->matId = materialID;
    r->density = density;
    dGeomSetPosition(r->geom, offset.x, offset.y, offset.z);
    const QVVector3 p = xform.row[3];
    Matrix rot = xform;
    // Works on a copy, so the caller's xform is unchanged. Its rows go to ODE as they are, without
    // the scaling to unit length done in EnableSingleBodyProp, so xform must hold a plain
    // rotation.
    rot.SetTranslationToNone();
    dMatrix3 R;
    ToODE(rot, R);
    if (state == QVPhys_MoveState_Dynamic) {
        if (!TakeBody(g, a, p, R)) return;
        dMass m;
        ShapeMass(&m, shape, density, s0, s1, s2);
        QVODE_SetBodyMass(a->ODEdata.body, &m);
    }
    if (!Wrap(g, a, r, p, R)) return;
    if (a->ODEdata.body) a->moveState = a->oldKinematicMoveState = QVPhys_MoveState_Dynamic;
    a->SetCollisionFlags(collide, category);
    a->UpdateBroadPhaseSPAABB();
}

}  // namespace

void QVPhysicsActor_Internal::InitSphere(QVPhysics_Internal_odeGlobal& g, Matrix& xform, float radius,
                                         QVPhys_MovementState state, const char* name, unsigned long collide,
                                         unsigned long category, QVVector3& offset, unsigned int materialID,
                                         float density) {
    InitExplicit(this, g, xform, QVPhys_Sphere, radius, 0, 0, state, name, collide, category, offset, materialID,
                 density);
}

// The lengths are full edge lengths, as ODE takes them, not half extents.
void QVPhysicsActor_Internal::InitBox(QVPhysics_Internal_odeGlobal& g, Matrix& xform, const QVVector3& lengths,
                                      QVPhys_MovementState state, const char* name, unsigned long collide,
                                      unsigned long category, QVVector3& offset, unsigned int materialID,
                                      float density) {
    InitExplicit(this, g, xform, QVPhys_Box, lengths.x, lengths.y, lengths.z, state, name, collide, category, offset,
                 materialID, density);
}

// By ODE's measure the length leaves out the round caps: radius 1 and length 4 make a capsule 6
// long from end to end.
void QVPhysicsActor_Internal::InitCapsule(QVPhysics_Internal_odeGlobal& g, Matrix& xform, float radius, float length,
                                          QVPhys_MovementState state, const char* name, unsigned long collide,
                                          unsigned long category, QVVector3& offset, unsigned int materialID,
                                          float density) {
    InitExplicit(this, g, xform, QVPhys_Capsule, radius, length, 0, state, name, collide, category, offset,
                 materialID, density);
}

// Skips the prefix and the characters up to a fixed position, and looks up the rest as a material.
// "PX_01_wood" skips 6 and "R_PX01_wood" skips 7, and both give "CM_wood". Whatever cannot be
// resolved yields the fallback.
unsigned int GetMaterialIDFromName(const char* name, unsigned int fallback) {
    if (!name || strlen(name) < 3) return fallback;
    size_t from;
    if (QVPhys_NameStartsWith(name, "PX_"))
        from = 6;
    else if (QVPhys_NameStartsWith(name, "R_PX"))
        from = 7;
    else
        return fallback;
    // A name too short to hold a material after its prefix names none.
    if (strlen(name) <= from) return fallback;
    char material[96];
    // A long name is cut to fit: at most 92 characters follow the CM_ prefix.
    snprintf(material, sizeof material, "CM_%s", name + from);
    QVMaterial* m = QVMaterial_Create(material);
    if (!m) return fallback;
    // A material with a referenceCount below 2 counts as not found and gives the fallback. The ID
    // is read before Destroy, because m must not be used after it.
    const unsigned int id = m->referenceCount >= 2 ? QVMaterial_GetMaterialID(m) : fallback;
    QVMaterial_Destroy(m);
    return id;
}

// Gives a matrix placed at point a and looking towards point b, both in world space. If either
// index is out of range, out is the identity, which the caller cannot tell from a result by any
// return value.
void GetCapsuleMatrixFrom2RefPoints(QVPhysicsActor_Internal* actor, Matrix& out, int a, int b) {
    out = Matrix::identity;
    const QVModel* model = actor->originalModel;
    const int n = QVModel_GetNmbrOfRefPoints(model);
    if (a < 0 || a >= n || b < 0 || b >= n) return;
    QVVector3 A, B;
    QVModel_CalculateRefPointWorldPosition(model, a, &A);
    QVModel_CalculateRefPointWorldPosition(model, b, &B);
    out.SetLookAt(A, B);
    // Set after SetLookAt so that the final position is A, whatever the look-at call left there.
    out.SetTranslation(A);
}
