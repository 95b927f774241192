/*
 * Puts instances for updating and drawing in front of the particle systems that an entity holds as
 * properties. LoadDone makes one update instance for each particle system property and hangs the
 * emitters on the instance whose system they feed. A caller makes a draw instance, moves it with
 * UpdateSystem and requests a draw, which the entity's own Draw then carries out. The entity owns
 * the update instances and their emitter wrappers, while draw instances belong to whoever created
 * them and may outlive it.
 */
#include "gameplay/CQVParticleSystem.h"

#include <cstring>

#include "gameplay/TZParticleEffects.h"
#include "gameplay/TZParticleEmitter.h"
#include "gameplay/TZParticleSystem.h"

// ---- explorer ---------------------------------------------------------------------------

int CQVParticleExplorer::CreateParticle() {
    TZParticleSystem* s = pUpdateInstance ? pUpdateInstance->pTZParticleSystem : nullptr;
    QVParticle* p = s ? s->CreateParticle() : nullptr;
    if (!p) return 0;
    pParticle = p;
    // The particle's user data is overwritten whole, so nothing is left from earlier use. Its
    // start is noted in the system's own age, not as zero.
    auto* r = static_cast<QVParticleSystem::ParticleData*>(p->pUserData);
    *r = QVParticleSystem::ParticleData{};
    r->vel.w = 1.0f;
    r->startAge = s->age;
    return 1;
}

// ---- update instances -------------------------------------------------------------------

void CQVParticleUpdateInstance::Init() {
    groupMatrix = Matrix::identity;
    pEmitters = nullptr;
    pNextInSystem = nullptr;
    flags = 3;
    pExplorer = new CQVParticleExplorer;
    pExplorer->Init(this);
    pTZParticleSystem = nullptr;
    // No emitter hangs here yet, so this only stores the value. AddEmitter doesn't apply the flags
    // to what it adds.
    SetFlags(3);
}

// Frees only the explorer; the entity's Deinit removes and deletes the emitters before it calls
// this.
void CQVParticleUpdateInstance::Deinit() {
    delete pExplorer;
    pExplorer = nullptr;
}

void CQVParticleUpdateInstance::AddEmitter(CQVEmitter* e, bool) {
    if (!e) return;
    // The emitter must not be in another list, since the rest of that list would be cut off here.
    e->pNext = nullptr;
    CQVEmitter** link = &pEmitters;
    while (*link) link = &(*link)->pNext;
    *link = e;
}

void CQVParticleUpdateInstance::RemoveEmitter(CQVEmitter* e) {
    for (CQVEmitter** link = &pEmitters; *link; link = &(*link)->pNext)
        if (*link == e) {
            *link = e->pNext;
            // Only unlinks; deleting the emitter is left to the caller.
            e->pNext = nullptr;
            return;
        }
}

void CQVParticleUpdateInstance::SetFlags(unsigned int f) {
    for (CQVEmitter* e = pEmitters; e; e = e->pNext) {
        TZParticleEmitter* t = e->pTZEmitter;
        if (!t) continue;
        // Bit 2 alone switches the emitters: 3 runs them, 1 stops them. The timer is set to 1 on
        // every call, even when the flags don't change.
        t->bActive = (f & 2) != 0;
        if (!(f & 2)) t->lastPos.w = 0.0f;
        t->timer = 1.0f;
    }
    flags = f;
}

void CQVParticleUpdateInstance::SetGroupMatrix(const Matrix& m) {
    groupMatrix = m;
    // The stored matrix has its third axis reversed, so (0, 0, 1) becomes (0, 0, -1). The same
    // reversed matrix goes to the entity's localToWorld property, if it has one.
    groupMatrix.row[2] = QVVector3(-m.m[2][0], -m.m[2][1], -m.m[2][2], 0.0f);
    CQVParticleSystem* s = pCQVParticleSystem;
    if (!s || !s->pDescriptor) return;
    // The context is set to this entity before the property is asked for its matrix.
    PropertyContextHelper ctx(s);
    auto* ltw = property_cast<TZMatrixProperty>(s->DescEx()->properties.Find("localToWorld"));
    if (Matrix* ref = ltw ? ltw->GetMatrixRef() : nullptr) *ref = groupMatrix;
}

void CQVParticleUpdateInstance::KillAll() {
    if (pTZParticleSystem) pTZParticleSystem->DestroyAllParticles();
}

void QVEmitter_Burst(CQVParticleUpdateInstance* ui, CQVEmitter* e, int multiplier, int unused,
                     const QVVector3& velocity, bool b) {
    if (!ui) return;
    if (!e) {
        // A null emitter stands for all emitters of the instance.
        for (CQVEmitter* x = ui->pEmitters; x; x = x->pNext) QVEmitter_Burst(ui, x, multiplier, unused, velocity, b);
        return;
    }
    TZParticleEmitter* t = e->pTZEmitter;
    if (!t) return;
    // The rate is cut to a whole number before multiplying: 12.7 with multiplier 3 gives 36, not
    // 38. Multipliers below 1 count as 1, and a rate below 1 gives 0.
    const int n = (int)t->rate * (multiplier > 1 ? multiplier : 1);
    const QVVector3 pos = ui->groupMatrix.row[3];
    t->SetPosition(&pos);
    t->SetOrientation(&ui->groupMatrix);
    // Emit takes a pointer, so it gets a copy and can't alter the caller's velocity.
    QVVector3 v = velocity;
    t->Emit(n, &v);
}

void QVEmitter_Destroy(CQVParticleUpdateInstance*, CQVEmitter**) {}

// ---- draw instances ---------------------------------------------------------------------

void CQVParticleDrawInstance::BaseInit() {
    localToWorld = Matrix::identity;
    pNext = nullptr;
    color = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    flags = 0;
}

void CQVParticleDrawInstance::InitForSystem(CQVParticleSystem* s) {
    BaseInit();
    flags = CQVDI_Visible | CQVDI_Linked;
    pSystem = s;
    if (s) {
        // Goes in at the front, so the newest instance draws first.
        pNext = s->pDrawInstance;
        s->pDrawInstance = this;
    }
}

void CQVParticleDrawInstance::Deinit() {
    // Once the entity is gone pSystem is null and there is no list left to unlink from.
    if ((flags & CQVDI_Single) || !(flags & CQVDI_Linked) || !pSystem) return;
    for (CQVParticleDrawInstance** link = &pSystem->pDrawInstance; *link; link = &(*link)->pNext)
        if (*link == this) {
            *link = pNext;
            break;
        }
    pNext = nullptr;
    pSystem = nullptr;
}

namespace {

void DrawWith(TZParticleSystem* s, const Matrix& m, const QVVector4& c) {
    if (!s) return;
    // Several draw instances can share one particle system, so matrix and colour must be set again
    // right before each draw.
    s->localToWorldMatrix = m;
    s->pLocalToWorld = &s->localToWorldMatrix;
    s->color = c;
    s->Draw();
}

}  // namespace

void CQVParticleDrawInstance::Draw() {
    if (!(flags & CQVDI_Requested)) return;
    // A request lasts for one draw. It is cleared before the visibility test, so one made while
    // hidden is dropped and doesn't appear later.
    flags &= ~CQVDI_Requested;
    if (!(flags & CQVDI_Visible)) return;
    if (flags & CQVDI_Single) {
        if (pUpdateInstance) DrawWith(pUpdateInstance->pTZParticleSystem, localToWorld, color);
        return;
    }
    if (!pSystem) return;
    for (CQVParticleUpdateInstance* u = pSystem->pUpdateInstance; u; u = u->pNextInSystem)
        DrawWith(u->pTZParticleSystem, localToWorld, color);
}

void CQVParticleDrawInstance::UpdateSystem(const Matrix& group) {
    if ((flags & CQVDI_Single) || !pSystem) return;
    for (CQVParticleUpdateInstance* u = pSystem->pUpdateInstance; u; u = u->pNextInSystem) u->SetGroupMatrix(group);
    // The placement travels in the group matrices, so the draw matrix returns to identity and
    // doesn't add it again. Both are set before the properties update and read them.
    localToWorld = Matrix::identity;
    pSystem->UpdateSystem();
}

void CQVParticleDrawInstance::SetUpdateFlags(unsigned int f, bool on) {
    if ((flags & CQVDI_Single) || !pSystem) return;
    // Each instance keeps its other bits: flags 3 with f 2 switched off become 1, which stops its
    // emitters.
    for (CQVParticleUpdateInstance* u = pSystem->pUpdateInstance; u; u = u->pNextInSystem)
        u->SetFlags(on ? (u->flags | f) : (u->flags & ~f));
}

CQVParticleDrawInstance* QVParticleDrawInstance_CreateForSystem(CQVParticleSystem* s) {
    CQVParticleDrawInstance* d = new CQVParticleDrawInstance;
    d->InitForSystem(s);
    // The caller owns the result and frees it with QVParticleDrawInstance_Destroy.
    return d;
}

void QVParticleDrawInstance_Draw(CQVParticleDrawInstance* d) {
    // Only marks the instance; repeated calls before the entity's next Draw still give one draw.
    if (d) d->flags |= CQVDI_Requested;
}

void QVParticleDrawInstance_Destroy(CQVParticleDrawInstance** d) {
    if (!d || !*d) return;
    (*d)->Deinit();
    delete *d;
    *d = nullptr;
}

// ---- the entity -------------------------------------------------------------------------

void CQVParticleSystem::Init() {
    TZPropEx::Init();
    pUpdateInstance = nullptr;
    pDrawInstance = nullptr;
    cqvFlags = 3;
}

void CQVParticleSystem::LoadDone() {
    TZPropEx::LoadDone();
    PropertyContextHelper ctx(this);
    TZPropExDescriptor* d = DescEx();
    // Two passes are needed: every update instance must exist before the emitters look for theirs,
    // whatever the order of the properties.
    for (TZProperty* p = d ? d->properties.pPropertyList : nullptr; p; p = p->pNext) {
        auto* sp = property_cast<TZParticleSystemProperty>(p);
        if (!sp) continue;
        auto* ui = new CQVParticleUpdateInstance;
        ui->Init();
        ui->pTZParticleSystem = sp->GetSystem();
        ui->pCQVParticleSystem = this;
        if (ui->pTZParticleSystem) {
            QVMessage live{QVMSG_JoinedUpdate, nullptr};
            ui->pTZParticleSystem->Message(&live);
        }
        // Added at the front, so the list runs in reverse property order.
        ui->pNextInSystem = pUpdateInstance;
        pUpdateInstance = ui;
    }
    for (TZProperty* p = d ? d->properties.pPropertyList : nullptr; p; p = p->pNext) {
        auto* ep = property_cast<TZParticleEmitterProperty>(p);
        if (!ep) continue;
        ep->ResolveInstance();
        TZParticleEmitter* e = ep->GetEmitter();
        // An emitter whose system matches no instance gets no wrapper, so bursts and flags don't
        // reach it.
        for (CQVParticleUpdateInstance* ui = pUpdateInstance; ui && e; ui = ui->pNextInSystem)
            if (ui->pTZParticleSystem && ui->pTZParticleSystem == e->pSys) {
                auto* ce = new CQVEmitter;
                ce->Init();
                ce->flags = 1 | 0x10000;
                ce->pTZEmitter = e;
                ui->AddEmitter(ce, false);
                break;
            }
    }
    Enable();
}

void CQVParticleSystem::Deinit() {
    TZPropEx::Deinit();
    while (CQVParticleUpdateInstance* ui = pUpdateInstance) {
        pUpdateInstance = ui->pNextInSystem;
        while (CQVEmitter* e = ui->pEmitters) {
            ui->RemoveEmitter(e);
            delete e;
        }
        ui->Deinit();
        delete ui;
    }
    for (CQVParticleDrawInstance* d = pDrawInstance; d;) {
        CQVParticleDrawInstance* next = d->pNext;
        // The creators still hold these, so they are detached, not deleted. A null pSystem makes
        // their later Deinit and Draw do nothing.
        d->pSystem = nullptr;
        d->pNext = nullptr;
        d = next;
    }
    pDrawInstance = nullptr;
}

// Goes straight to QVProp, past TZPropEx; the update properties are run by UpdateSystem, which a
// draw instance calls.
void CQVParticleSystem::Update() { QVProp::Update(); }

void CQVParticleSystem::Draw() {
    QVProp::Draw();
    for (CQVParticleDrawInstance* d = pDrawInstance; d; d = d->pNext) d->Draw();
}

void CQVParticleSystem::Message(QVMessage* msg) {
    // The type is checked before the cast, as only this message has a reply field here. It still
    // goes on to the base class.
    if (msg && msg->eType == CQVPS_MSG_IsCQVParticleSystem) static_cast<MsgIsCQVParticleSystem*>(msg)->reply = 1;
    TZPropEx::Message(msg);
}

void CQVParticleSystem::UpdateSystem() {
    TZPropExDescriptor* d = DescEx();
    if (!d) return;
    PropertyContextHelper ctx(this);
    for (TZProperty* p = d->properties.pUpdatePropertyList; p; p = p->pNext) p->Update();
}
