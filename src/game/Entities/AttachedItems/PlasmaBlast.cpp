/*
 * Keeps a weapon's shots in one entity: Fire takes a free bolt from a fixed pool, Update ages and
 * moves the bolts and tests the stretch each has crossed, and OnHit deals the damage and decides
 * whether a bolt stops, turns or goes on. A shot enables the entity, and Update disables it again
 * once the pool is empty. The pool is made in LoadDone and given back in Deinit, while the
 * descriptor holds the material that the bolts of one type share.
 */
#include "game/Entities/AttachedItems/PlasmaBlast.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Props/Lights/GameLight.h"
#include "gameplay/QVSound.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

REFLECT_RECORD_REFLECTALL_BASE(PlasmaBlastTemplateReflect, PLASMABLASTTEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

namespace {

constexpr int kVerticesPerBolt = 12;  // two crossed quads of two triangles

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool PlasmaBlastDescriptor::CreateReflect() {
    pReflect = QV_NEW PlasmaBlastTemplateReflect;
    return pReflect != nullptr;
}

void PlasmaBlastDescriptor::LoadDone() {
    ProjectileDescriptor::LoadDone();
    const PlasmaBlastTemplateReflect* t = static_cast<const PlasmaBlastTemplateReflect*>(pReflect);
    pMat = t && t->pMaterialName ? QVMaterial_Create(t->pMaterialName) : nullptr;
}

// The material goes before the base teardown, and pMat ends up null, so a repeated call finds
// nothing to destroy.
void PlasmaBlastDescriptor::Deinit() {
    if (pMat) QVMaterial_Destroy(&pMat);
    pMat = nullptr;
    ProjectileDescriptor::Deinit();
}

// ---------------------------------------------------------------------------
// The blast

bool PlasmaBlast::CreateReflect() {
    pReflect = QV_NEW PlasmaBlastReflect;
    return pReflect != nullptr;
}

PlasmaBlastTemplateReflect* PlasmaBlast::GetTemplateReflect() const {
    return pDescriptor ? static_cast<PlasmaBlastTemplateReflect*>(Desc()->pReflect) : nullptr;
}

void PlasmaBlast::LoadDone() {
    Projectile::LoadDone();
    const PlasmaBlastTemplateReflect* t = GetTemplateReflect();
    BulletPool_Create(&bullets, t ? t->numOfBulletsActiveAtOnetime : 0, "PlasmaBlast");
    m_pPlasmaBlastHitSound = nullptr;
    if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_pPlasmaBlastHitSound, "RWLKBlasterHit");
}

void PlasmaBlast::Setup(GameEntity* owner, ProjectileWeapon* weapon) {
    Projectile::Setup(owner, weapon);
    BulletPool_ForgetLights(&bullets);
}

void PlasmaBlast::Deinit() {
    BulletPool_Destroy(&bullets);
    Projectile::Deinit();
}

// A pool without storage reports no room, which makes ReadyToFire in the weapon answer no.
bool PlasmaBlast::IsProjectileAvailable() { return bullets.pBlock && !bullets.IsFull(); }

void PlasmaBlast::SetOverrideDamager(GameEntity* d) { BulletPool_SetOverrideDamager(&bullets, d); }

bool PlasmaBlast::Fire(const QVVector3& pos, const QVVector3& dir) {
    // Enabled before the bolt is taken, even if the pool then turns out to be full; Update
    // switches the entity off again when no bolt is left.
    Enable();
    Bullet* b = bullets.Take();
    if (!b) return false;
    Bullet_Launch(b, this, pos, dir);
    const PlasmaBlastTemplateReflect* t = GetTemplateReflect();
    if (b->pLight && t) Bullet_LightUp(b->pLight, pos, t->lightColour, t->lightRadius);
    // A muzzle pushed into a wall strikes the wall at once.
    QVCollisionResult hit;
    if (Bullet_MuzzleHit(this, pos, false, &hit)) OnHit(b, hit);
    return true;
}

void PlasmaBlast::Update() {
    const float dt = gUpdateTimeDelta;
    const PlasmaBlastTemplateReflect* t = GetTemplateReflect();
    const float stretch = t ? t->lengthMultiplier : 1.0f;
    for (Bullet* b = bullets.Begin(); b && b < bullets.end(); b++) {
        // Life is spent before the step, so a bolt whose time runs out in this frame neither moves
        // nor strikes: 0.02 left and a frame of 0.033 end it here.
        b->fLife -= dt;
        if (b->fLife <= 0.0f) {
            BulletPool_End(&bullets, b);
            continue;
        }
        const QVVector3 old = Bullet_Step(b, dt, stretch);
        // The light rides in the middle of the drawn bolt.
        if (b->pLight) {
            b->pLight->bEnabled = true;
            // The head is the matrix's translation, and the bolt trails behind it. With fLength 60
            // and a stretch of 2 the bolt is drawn 120 long and the light sits 60 behind the head.
            b->pLight->SetPos(b->mLocalToWorld.Translation3() - b->vDir * (0.5f * b->fLength * stretch));
        }
        QVCollisionResult hit;
        if (Bullet_FlightHit(this, b, old, &hit)) OnHit(b, hit);
    }
    // Disable also ends the whole pool, so it has to wait until the last bolt is gone.
    if (bullets.IsEmpty()) Disable();
}

// The struck entity answers inside the message it was sent, so the response is read after Message
// returns. A bolt that passes through leaves early and skips both the sound and the common impact.
void PlasmaBlast::OnHit(Bullet* b, QVCollisionResult& hit) {
    GameEntity* e = Bullet_HitEntity(hit);
    if (e) {
        const ProjectileWeaponTemplateReflect* wt = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
        const PlasmaBlastTemplateReflect* t = GetTemplateReflect();
        float amount = 0.0f;
        MsgDamage msg = Bullet_Damage(this, b, &hit, t ? t->iAttackFlags : 0u, &amount);
        msg.SetDamageAmount(amount);
        GameEntity* sender = msg.pSender;
        // A player's shot from a driven weaver counts as its damage.
        if (!Bullet_OwnerIsComputer(this) && sender && sender->IsActor())
            if (Actor* mount = static_cast<Actor*>(sender)->GetMount())
                if (const ActorTemplateReflect* mt = mount->GetTemplateReflect())
                    if (mt->eGameActorType == GAT_WeaverMekkan) msg.bDATDamage = true;
        // The heavy attack is added to the flags that Bullet_Damage has set, and this must happen
        // before the message goes out.
        if (wt && wt->bHeavyAttack) {
            msg.eFlinchReaction = FR_LargeBack;
            msg.iAttackFlags |= AttackActionFlags_HeavyAttack;
        }
        e->Message(&msg);
        if (msg.responseType == DR_Reflected) {
            Bullet_Turn(b, this, e, msg.vReflectVel, hit.pos);
        } else if (msg.responseType == DR_None || (msg.iTeamFlags & 1)) {
            Bullet_StopAt(b, hit.pos);
        } else {
            return;  // it took the hit: the bolt flies on through it
        }
    } else {
        Bullet_StopAt(b, hit.pos);
    }
    if (m_pPlasmaBlastHitSound) m_pPlasmaBlastHitSound->Play(&hit.pos);
    Projectile::OnHit(hit);
}

// Bolts still in flight end with the entity, so switching the weapon off removes its shots too.
void PlasmaBlast::Disable() {
    Projectile::Disable();
    BulletPool_EndAll(&bullets);
}

void PlasmaBlast::DrawAlpha() {
    if (bullets.IsEmpty()) return;
    const PlasmaBlastTemplateReflect* t = GetTemplateReflect();
    const PlasmaBlastDescriptor* d = static_cast<const PlasmaBlastDescriptor*>(pDescriptor);
    const float radius = t ? t->bulletRadius : 0.0f;
    const float stretch = t ? t->lengthMultiplier : 1.0f;
    if (d && d->pMat) QVMaterial_SetMaterial(d->pMat);
    QVPrimitive(3, 0);
    // The count is announced before the loop and must match what the loop sends: 3 bolts make 36
    // vertices.
    QVBegin(kVerticesPerBolt * bullets.Count());
    // Two crossed quads, each two triangles, trailing back from the head (local z grows backward).
    static const int corner[kVerticesPerBolt] = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
    static const float uv[kVerticesPerBolt][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1},
                                                  {0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
    for (const Bullet* b = bullets.Begin(); b && b < bullets.end(); b++) {
        // The radius is half the drawn width. At a radius of 12.5 a full bolt is 25 wide, and one
        // with damagePercent 0.2 is 5 wide.
        const float r = radius * b->damagePercent;
        const float len = b->fLength * stretch;
        // Corners 0 to 3 form the quad standing along y, 4 to 7 the one lying along x; z runs from
        // 0 at the head to len at the tail.
        const QVVector3 local[8] = {{0, r, 0}, {0, r, len}, {0, -r, 0}, {0, -r, len},
                                    {r, 0, 0}, {r, 0, len}, {-r, 0, 0}, {-r, 0, len}};
        for (int i = 0; i < kVerticesPerBolt; i++) {
            QVSetColorF(1.0f, 1.0f, 1.0f, 1.0f);
            QVSetTexCoord1F(uv[i][0], uv[i][1]);
            QVSetPositionV(QVMath_ApplyMatrix(local[corner[i]], b->mLocalToWorld));
        }
    }
    QVEnd();
    QVEndPrimitive();
}
