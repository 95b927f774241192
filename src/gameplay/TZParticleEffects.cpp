/*
 * Gives props particle effects through components named in their type's record. The component
 * objects hold what the record says, while the particle system pointer or the emitter itself lives
 * in the current prop's instance memory. LoadLine collects names and settings, Resolve turns the
 * names into component pointers, InitInstance fills the prop's slot and ResolveInstance links
 * emitter to system. After that Update places the emitter at its origin component and runs it, and
 * Command carries out script commands. Resolve has to come before ResolveInstance, which uses the
 * pointers it found.
 */
#include "gameplay/TZParticleEffects.h"

#include <new>
#include <strings.h>

#include "gameplay/TZParticleSystem.h"
#include "gameplay/TZPath.h"
#include "gameplay/TZProp.h"
#include "qv/collision/QVCollision.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

TZPROPERTY_DEFINE_CLASS(TZParticleSystemProperty, "TZParticleSystem", nullptr);
TZPROPERTY_DEFINE_CLASS(TZParticleEmitterProperty, "TZParticleEmitter", nullptr);
TZPROPERTY_DEFINE_CLASS(TZParticleLineEmitterProperty, "TZParticleLineEmitter", &TZParticleEmitterProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZParticleBoxEmitterProperty, "TZParticleBoxEmitter", &TZParticleEmitterProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZParticleSphereEmitterProperty, "TZParticleSphereEmitter",
                        &TZParticleEmitterProperty::classInfo);

void TZParticleEffects_RegisterAll(TZPropertyClassRegistry* registry) {
    if (!registry) return;
    registry->Add(&TZParticleSystemProperty::classInfo);
    registry->Add(&TZParticleEmitterProperty::classInfo);
    registry->Add(&TZParticleLineEmitterProperty::classInfo);
    registry->Add(&TZParticleBoxEmitterProperty::classInfo);
    registry->Add(&TZParticleSphereEmitterProperty::classInfo);
}

namespace {

// A null first string matches nothing, and case is ignored, so script commands may be written in
// either case.
bool Is(const char* a, const char* b) { return a && !strcasecmp(a, b); }

}  // namespace

// ---- the system component -----------------------------------------------------------

TZParticleSystemProperty::TZParticleSystemProperty()
    : pModelPropertyName("defaultModel"), pOriginPropertyName("localToWorld") {}

bool TZParticleSystemProperty::LoadLine(QVIniLine* line) {
    const char* s = nullptr;
    if (line->LoadString("model", &s)) {
        pModelPropertyName = s;
        return true;
    }
    if (line->LoadString("origin", &s)) {
        pOriginPropertyName = s;
        return true;
    }
    return line->LoadBool("localParticles", &bLocalParticles);
}

void TZParticleSystemProperty::Resolve(TZPropertySet* set) {
    // Each name shares its storage with the pointer that replaces it, so a second pass would read
    // a component pointer as a string. For the same reason both names are copied out before either
    // pointer is written.
    if (bResolved) return;
    bResolved = true;
    const char* model = pModelPropertyName;
    const char* origin = pOriginPropertyName;
    pModelProperty = set && model ? property_cast<TZModelProperty>(set->Find(model)) : nullptr;
    pOriginProperty = set && origin ? property_cast<TZMatrixProperty>(set->Find(origin)) : nullptr;
}

int TZParticleSystemProperty::Query(int what) { return what == 1 ? (bLocalParticles ? 1 : 0) : 0; }

// The number returned is what Command later receives; 0 stands for an unknown name and does
// nothing there.
int TZParticleSystemProperty::ResolveCommand(const char* name) const { return Is(name, "DestroyAll") ? 1 : 0; }

void TZParticleSystemProperty::InitInstance() {
    TZParticleSystem** slot = Data<TZParticleSystem*>();
    if (!slot) return;
    // The component's own name tells the scene manager what to create. If nothing is made, or the
    // prop is not a particle system, the cast stores null and the other methods skip this prop.
    QVProp* prop = gQV ? gQV->CreateProp(pName, nullptr, nullptr) : nullptr;
    *slot = dynamic_cast<TZParticleSystem*>(prop);
}

void TZParticleSystemProperty::ResolveInstance() {
    TZParticleSystem* s = GetSystem();
    if (!s) return;
    if (auto* d = const_cast<QVBaseParticleSystemDescriptor*>(
            static_cast<const QVBaseParticleSystemDescriptor*>(s->pDescriptor))) {
        // Until Resolve has run, the union still holds a name, so bResolved is tested before the
        // pointer is used.
        QVModel* model = bResolved && pModelProperty ? pModelProperty->GetModel() : nullptr;
        if (model) {
            const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, -1);
            if (v) {
                // The model's bounds are enlarged by half to leave room for particles around it: a
                // v1 of -10 and a v2 of 20 become -15 and 30. The w of v2 is carried over
                // unscaled. The result is written to the descriptor, so it applies to whatever
                // else uses that descriptor.
                d->volume.v1 = QVVector3(v->v1.x * 1.5f, v->v1.y * 1.5f, v->v1.z * 1.5f, v->v1.w * 1.5f);
                d->volume.v2 = QVVector3(v->v2.x * 1.5f, v->v2.y * 1.5f, v->v2.z * 1.5f, v->v2.w);
            }
        } else {
            // Without a model a fixed volume is used, with v1 at -500 and v2 at 1000 on the three
            // axes.
            d->volume.v1 = QVVector3(-500.0f, -500.0f, -500.0f, 500.0f);
            d->volume.v2 = QVVector3(1000.0f, 1000.0f, 1000.0f, 1.0f);
        }
    }
    if (!bLocalParticles && bResolved && pOriginProperty) {
        // The system is pointed at the origin's own matrix and not given a copy, so it follows
        // later changes without work in Update. That matrix must therefore live as long as the
        // system uses it.
        if (Matrix* m = pOriginProperty->GetMatrixRef()) s->pLocalToWorld = m;
    }
}

void TZParticleSystemProperty::Update() {
    TZParticleSystem* s = GetSystem();
    // With local particles the system keeps its own matrix, which is refreshed here from the
    // origin on each update.
    if (s && bLocalParticles && bResolved && pOriginProperty) pOriginProperty->GetMatrix(&s->localToWorldMatrix);
}

void TZParticleSystemProperty::Command(int command) {
    TZParticleSystem* s = GetSystem();
    if (command == 1 && s) s->DestroyAllParticles();
}

// ---- the emitter components ---------------------------------------------------------

bool TZParticleEmitterProperty::LoadLine(QVIniLine* line) {
    // The first line is remembered so that InitInstance can read the record again for each new
    // prop. The lines must stay in memory for as long as props of this type are made.
    if (!pEmitterLine) pEmitterLine = line;
    const char* s = nullptr;
    if (line->LoadString("particleType", &s)) {
        particleTypeName = s;
        return true;
    }
    if (line->LoadString("origin", &s)) {
        pOriginPropertyName = s;
        return true;
    }
    // Read here as well as by each instance: a choice among fewer than one
    // sub-texture refuses the record at load.
    if (line->LoadInt("maxTextureIndex", &maxTextureIndex)) return false;
    return line->LoadBool("TintToParent", &bTintToParent);
}

void TZParticleEmitterProperty::Resolve(TZPropertySet* set) {
    if (bResolved) return;
    bResolved = true;
    pOriginProperty = set && pOriginPropertyName ? property_cast<TZMatrixProperty>(set->Find(pOriginPropertyName))
                                                 : nullptr;
    pParticleSystemProperty =
        set && particleTypeName ? property_cast<TZParticleSystemProperty>(set->Find(particleTypeName)) : nullptr;
    // A missing system is reported but does not stop the load; the emitter is still built, with no
    // system to feed.
    if (!pParticleSystemProperty)
        OSReport("%s: emitter \"%s\" names no particle system component (\"%s\"); it emits nothing\n",
                 TZProperty_TypeName(), pName ? pName : "", particleTypeName ? particleTypeName : "");
    if (maxTextureIndex < 1)
        OSReport("%s: emitter \"%s\" is refused: \"maxTextureIndex\" is %d (1 or more is needed); it emits nothing\n",
                 TZProperty_TypeName(), pName ? pName : "", maxTextureIndex);
}

// These numbers must match the cases in Command.
int TZParticleEmitterProperty::ResolveCommand(const char* name) const {
    if (Is(name, "Activate")) return 1;
    if (Is(name, "Deactivate")) return 2;
    if (Is(name, "Toggle")) return 3;
    if (Is(name, "Burst")) return 4;
    if (Is(name, "DestroyAll")) return 5;
    return 0;
}

void TZParticleEmitterProperty::ReadEmitterLines() {
    // Goes through the virtual LoadLineInstance, so a derived kind sees its own lines too. The
    // emitter must already stand in the slot, and lines it does not take are passed over.
    for (QVIniLine* l = pEmitterLine; l; l = TZIni_NextLine(l)) LoadLineInstance(l);
}

void TZParticleEmitterProperty::InitInstance() {
    void* slot = InstanceData();
    if (!slot) return;
    // Built in place in the prop's memory, whose size comes from GetInstanceDataSize; a derived
    // kind with a larger emitter has to override both methods. The lines are read after Init so
    // that their values stand.
    TZParticleEmitter* e = new (slot) TZParticleEmitter;
    e->Init();
    ReadEmitterLines();
}

bool TZParticleEmitterProperty::LoadLineInstance(QVIniLine* line) {
    TZParticleEmitter* e = GetEmitter();
    return e && e->LoadLine(line);
}

void TZParticleEmitterProperty::LoadDoneInstance() {
    if (TZParticleEmitter* e = GetEmitter()) e->LoadDone();
}

// Relies on Resolve having found the system component and on that component's InitInstance having
// filled its slot. A refused record gets a null system, which is how it is kept from emitting.
void TZParticleEmitterProperty::ResolveInstance() {
    TZParticleEmitter* e = GetEmitter();
    if (!e) return;
    // The system component's slot lives in the same prop's memory.
    e->pSys = pParticleSystemProperty && maxTextureIndex >= 1 ? pParticleSystemProperty->GetSystem() : nullptr;
}

Matrix TZParticleEmitterProperty::OriginMatrix() const {
    // Identity is the fallback, so an emitter without an origin component sits at the world
    // origin, unrotated.
    Matrix m = Matrix::identity;
    if (pOriginProperty) pOriginProperty->GetMatrix(&m);
    return m;
}

void TZParticleEmitterProperty::Update() {
    TZParticleEmitter* e = GetEmitter();
    if (!e) return;
    // The ground tint is worked out once per emitter, before the active test. The flag is set even
    // if the ray misses or the prop does not use ground colour, so the ray cast is not repeated
    // each frame.
    if (bTintToParent && !e->bGroundColorInitialised) {
        auto* prop = static_cast<TZProp*>((QVProp*)pInstanceMem);
        auto* desc = prop ? static_cast<TZPropDescriptor*>(prop->pDescriptor) : nullptr;
        if (desc && (desc->propFlags & TPD_UseGroundColor)) {
            const Matrix m = OriginMatrix();
            // Starting 0.25 above the origin lets the ray still meet a floor that lies exactly at
            // the origin's height.
            const QVVector3 from = m.row[3] + QVVector3(0.0f, 0.25f, 0.0f);
            QVCollisionResult hit;
            if (QVCollision_RayCollide(from, from - QVVector3(0.0f, 10000.0f, 0.0f), &hit, QVCM_All, 0)) {
                const QVVector4 g = TZProp_GroundColor(&hit), b = prop->baseColor;
                // Ground and prop colour are multiplied per channel, so 0.5 and 0.8 give 0.4. On a
                // miss the emitter keeps the colour it had.
                e->color = QVVector4(g.x * b.x, g.y * b.y, g.z * b.z, g.w * b.w);
            }
        }
        e->bGroundColorInitialised = true;
    }
    if (!e->bActive) return;
    Matrix placement;
    TZParticleSystemProperty* sys = pParticleSystemProperty;
    // Local particles live in the system's frame, so the placement must be relative to it. An
    // emitter sharing the system's origin needs no offset, a reference point supplies its local
    // matrix, and other origins fall back to their full matrix.
    if (sys && sys->bLocalParticles) {
        auto* ref = property_cast<TZRefPointProperty>(pOriginProperty);
        if ((TZProperty*)pOriginProperty == (TZProperty*)sys->pOriginProperty)
            placement = Matrix::identity;
        else if (ref)
            ref->GetLocalMatrix(&placement);
        else
            placement = OriginMatrix();
    } else {
        placement = OriginMatrix();
    }
    e->SetOrientation(&placement);
    e->transform.SetTranslation(placement.row[3]);
    e->Update();
}

void TZParticleEmitterProperty::PlaceForBurst(const Matrix& m) {
    // No null test here: callers must have checked the emitter, as Command and the derived Update
    // methods do.
    TZParticleEmitter* e = GetEmitter();
    e->SetOrientation(&m);
    e->transform.SetTranslation(m.row[3]);
}

void TZParticleEmitterProperty::Command(int command) {
    TZParticleEmitter* e = GetEmitter();
    if (!e) return;
    switch (command) {
        case 1: e->bActive = true; break;
        case 2: e->SetActive(false); break;
        case 3: e->SetActive(!e->bActive); break;
        case 4:
            // Update does not place an inactive emitter, so a burst has to place it first. The
            // call is virtual, which lets each kind use its own placement.
            PlaceForBurst(OriginMatrix());
            e->Burst();
            break;
        case 5:
            // This clears the whole system, including particles from other emitters that feed it.
            // The emitter is then switched off so that it does not fill the system again.
            if (e->pSys) e->pSys->DestroyAllParticles();
            e->SetActive(false);
            break;
        default: break;
    }
}

void TZParticleEmitterProperty::SetColor(QVVector4 c) {
    if (TZParticleEmitter* e = GetEmitter()) e->color = c;
}

QVVector4 TZParticleEmitterProperty::GetColor() {
    TZParticleEmitter* e = GetEmitter();
    return e ? e->color : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}

// Line emitters: along a path component's segment.
bool TZParticleLineEmitterProperty::LoadLine(QVIniLine* line) {
    // Repeated from the base method because a record that begins with the "line" entry returns
    // before the base is reached, and its first line would be lost.
    if (!pEmitterLine) pEmitterLine = line;
    const char* s = nullptr;
    if (line->LoadString("line", &s)) {
        pLinePropertyName = s;
        return true;
    }
    return TZParticleEmitterProperty::LoadLine(line);
}

void TZParticleLineEmitterProperty::Resolve(TZPropertySet* set) {
    // Taken before the base call, which sets bResolved. The path name shares its storage with the
    // path pointer, so it may be read as a name on the first pass alone.
    const bool first = !bResolved;
    TZParticleEmitterProperty::Resolve(set);
    if (!first) return;
    const char* name = pLinePropertyName;
    pPathProperty = set && name ? property_cast<TZPathProperty>(set->Find(name)) : nullptr;
}

void TZParticleLineEmitterProperty::InitInstance() {
    void* slot = InstanceData();
    if (!slot) return;
    TZParticleLineEmitter* e = new (slot) TZParticleLineEmitter;
    e->Init();
    ReadEmitterLines();
}

void TZParticleLineEmitterProperty::ResolveInstance() {
    TZParticleEmitterProperty::ResolveInstance();
    auto* e = static_cast<TZParticleLineEmitter*>(GetEmitter());
    // The cast holds because InitInstance built a line emitter in this slot. The segment is handed
    // over once here, not on each update.
    if (e && bResolved && pPathProperty) e->SetPathSegment(pPathProperty->GetSegment());
}

void TZParticleLineEmitterProperty::PlaceForBurst(const Matrix& m) {
    TZParticleEmitter* e = GetEmitter();
    const QVVector3 zero(0.0f, 0.0f, 0.0f);
    e->SetOrientation(&m);
    // Unlike the box and sphere kinds, the position given is zero and not the origin's
    // translation; the line itself came from SetPathSegment.
    e->SetPosition(&zero);
}

void TZParticleLineEmitterProperty::Update() {
    TZParticleEmitter* e = GetEmitter();
    if (!e || !e->bActive) return;
    // The derived kinds place themselves from the origin's full matrix; the ground tint and the
    // choice of a local frame belong to the base Update.
    PlaceForBurst(OriginMatrix());
    e->Update();
}

// Box emitters: anywhere inside a box in the emitter's frame.
bool TZParticleBoxEmitterProperty::LoadLine(QVIniLine* line) {
    if (!pEmitterLine) pEmitterLine = line;
    // The first vector is a corner and the second a size, as ResolveInstance also writes them: the
    // defaults -50 and 100 span -50 to 50 on each axis.
    if (line->LoadVector3("boxv1", &boxv1) || line->LoadVector3("boxv2", &boxv2)) return true;
    return TZParticleEmitterProperty::LoadLine(line);
}

// The box emitter is built in the slot at once: a plain emitter fed the
// lines first would be taken for a box by this component's instance lines.
void TZParticleBoxEmitterProperty::InitInstance() {
    void* slot = InstanceData();
    if (!slot) return;
    TZParticleBoxEmitter* e = new (slot) TZParticleBoxEmitter;
    e->Init();
    // The record's box goes in before the lines are read, and ResolveInstance may still replace it
    // with a box given for this prop.
    e->boxV1 = boxv1;
    e->boxV2 = boxv2;
    ReadEmitterLines();
}

bool TZParticleBoxEmitterProperty::LoadLineInstance(QVIniLine* line) {
    auto* e = static_cast<TZParticleBoxEmitter*>(GetEmitter());
    if (!e) return false;
    // The component's own line can carry a position and scale for this one prop in its sub-lines.
    // They are only stored here, since the origin needed to convert them is used in
    // ResolveInstance. The line still goes on to the emitter, whose answer is returned.
    if (IsOwnLine(line))
        for (QVIniLine* l = TZIni_FirstSubLine(line); l; l = TZIni_NextLine(l)) {
            l->LoadVector3("pos", &e->instancePos);
            l->LoadVector3("scale", &e->instanceScale);
        }
    return e->LoadLine(line);
}

void TZParticleBoxEmitterProperty::ResolveInstance() {
    TZParticleEmitterProperty::ResolveInstance();
    auto* e = static_cast<TZParticleBoxEmitter*>(GetEmitter());
    if (!e) return;
    const QVVector3 s = e->instanceScale, p = e->instancePos;
    // The sums of squares are 0 only when the vectors are, so this means that no box was given for
    // the prop and the record's box stays.
    if (s.x * s.x + s.y * s.y + s.z * s.z == 0.0f && p.x * p.x + p.y * p.y + p.z * p.z == 0.0f) return;
    Matrix inv;
    const Matrix origin = OriginMatrix();
    // The prop's box is given in the world, while the emitter wants it in its own frame, hence the
    // inverse of the origin.
    inv.Inverse(&origin);
    // The centre is a point and takes the translation row; the size below is an extent and must
    // not. With an unrotated origin at x 10, a position of x 14 and a scale of 4 give a centre of
    // 4 and a box from 2 to 6.
    const QVVector3 c = inv.row[0] * p.x + inv.row[1] * p.y + inv.row[2] * p.z + inv.row[3];
    const QVVector3 size = inv.row[0] * s.x + inv.row[1] * s.y + inv.row[2] * s.z;
    e->boxV1 = c - size * 0.5f;
    e->boxV2 = size;
}

void TZParticleBoxEmitterProperty::PlaceForBurst(const Matrix& m) {
    TZParticleEmitter* e = GetEmitter();
    const QVVector3 t = m.row[3];
    // The box is stored relative to the origin, so moving the emitter to the origin's translation
    // carries the box along.
    e->SetOrientation(&m);
    e->SetPosition(&t);
}

void TZParticleBoxEmitterProperty::Update() {
    TZParticleEmitter* e = GetEmitter();
    if (!e || !e->bActive) return;
    PlaceForBurst(OriginMatrix());
    e->Update();
}

// Sphere emitters: on an ellipsoid round the emitter.
void TZParticleSphereEmitterProperty::InitInstance() {
    TZParticleEmitterProperty::InitInstance();
    void* slot = InstanceData();
    if (!slot) return;
    TZParticleSphereEmitter* e = new (slot) TZParticleSphereEmitter;
    e->Init();
    // The radii and direction setting from the component are copied before the lines are read, so
    // values in the lines have the last word.
    e->bVelToCentre = bVelToCentre;
    e->vMinRadius = vMinRadius;
    e->vMaxRadius = vMaxRadius;
    // The base InitInstance read the lines into the plain emitter that this one replaced, so they
    // are read again for the sphere emitter.
    ReadEmitterLines();
}

void TZParticleSphereEmitterProperty::PlaceForBurst(const Matrix& m) {
    TZParticleEmitter* e = GetEmitter();
    const QVVector3 t = m.row[3];
    e->SetOrientation(&m);
    e->SetPosition(&t);
}

void TZParticleSphereEmitterProperty::Update() {
    TZParticleEmitter* e = GetEmitter();
    // An inactive emitter is left where it last was; a Burst command places it by itself through
    // PlaceForBurst.
    if (!e || !e->bActive) return;
    PlaceForBurst(OriginMatrix());
    e->Update();
}
