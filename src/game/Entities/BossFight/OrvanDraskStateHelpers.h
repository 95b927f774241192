// Small helpers shared by the hover boss's state files: flat and unit
// vectors, its active arm item and turret, and its collision body's stop.
#pragma once

#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "game/Properties/Property.h"
#include "game/QVPhysics/CollisionData.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace orvan_states {

constexpr unsigned long long kFlag20000 = 0x20000, kFlag40000 = 0x40000;

inline QVVector3 Flat(QVVector3 v) {
    v.y = 0.0f;
    return v;
}
inline QVVector3 Dir(const QVVector3& v) {
    QVVector3 d = v;
    d.Normalize();
    return d;
}
inline QVVector3 AxisX(const Actor* a) {
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? QVVector3(m->m[0][0], m->m[0][1], m->m[0][2]) : QVVector3(1.0f, 0.0f, 0.0f);
}
inline RangedMeleeWeapon* Arm(Actor* a) {
    AttachedItem* i = a->GetActiveItem();
    return i ? dynamic_cast<RangedMeleeWeapon*>(i) : nullptr;
}
inline void SetItemOn(Actor* a, bool on) {
    AttachedItem* i = a->GetActiveItem();
    if (!i) return;
    if (on) i->Enable();
    else i->Disable();
    i->Reset();
}
inline void Turret(Actor* a, bool on, unsigned int mode) {
    if (!a->pTurretAbility) return;
    a->pTurretAbility->SetControlStatus(on);
    a->pTurretAbility->SetTargetMode(mode);
}
// Entry i of one of the descriptor's animation sets; null before it has one.
inline QVAnim* Slot(QVAnim* const* set, int i) { return set ? set[i] : nullptr; }
inline void SendTo(Property* p, int id) {
    if (!p) return;
    QVMessage m{id, nullptr};
    p->Message(&m);
}
inline void Still(CollisionData* cd) {
    cd->SetLinearVelocity(QVVector3::zero);
    cd->SetAngularVelocity(QVVector3::zero);
}
inline void TurretAim(Actor* a, const QVVector3& p) {
    if (!a->pTurretAbility) return;
    a->pTurretAbility->m_targetPos = p;
}

}  // namespace orvan_states
