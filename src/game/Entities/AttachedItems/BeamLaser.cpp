/*
 * Runs a sustained laser beam carried by an actor, from loading its materials and sound to drawing
 * it. Fire takes an aim point and a target from the owner and calls Start, which picks a scorch
 * trail, enables the item and sets the charge time. From then on Update counts the charge down,
 * slides the aim point toward the target and has the rays find where the beam stops. That result
 * is shared state: the damage test and the drawing both take the beam's end from it, so the rays
 * have to run first. End stops the beam, while its trails stay in their slots until a later Start
 * or Deinit frees them.
 */
#include "game/Entities/AttachedItems/BeamLaser.h"

#include <cmath>

#include "game/AI/TeamManager.h"
#include "game/Effects/ScorchTrailPool.h"
#include "game/Effects/VISFXManager.h"
#include "game/Reflection/VISFXReflect.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/AttachedItems/BeamLaserMark.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Properties/Property.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

// The field list in the header is expanded here a second time, so a key added there reaches both
// the members and this function. The base class handles its own keys afterwards.
int BeamLaserTemplateReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    BEAMLASERTEMPLATEREFLECT_FIELDS(REFLECT_CALL)
    return AttachedItemTemplateReflect::ReflectAll(line, m);
}

namespace {

constexpr float kSegmentLength = 10000.0f;  // rays are at most about this long
constexpr float kMinBeam = 100.0f;          // shorter beams cast no ray
constexpr int kStaticRayMask = 0x4000;
constexpr float kProbeRadius = 50.0f;       // a member's body about its probe points
// Heights above a member's position at which its body is tested against the beam.
constexpr float kProbeLow = 25.0f, kProbeHigh = 100.0f;
constexpr float kHalfWidth = 20.0f;         // of each of the beam's two strips
constexpr float kTextureRepeat = 300.0f;
constexpr float kFlareLength = 8.0f, kFlareWidth = 3.0f;  // in half widths
constexpr int kSparks = 3;
constexpr float kSparkSpeed = 750.0f;
constexpr float kSmokeRise = 300.0f;
constexpr float kAimAhead = 4000.0f, kAimStart = 300.0f, kAimDrop = 500.0f;

QVPhysicsActor* OwnBody(const GameEntity* owner) {
    return owner && owner->pCollisionData ? owner->pCollisionData->PhysicsData : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool BeamLaserDescriptor::CreateReflect() {
    // LoadDone and Deinit cast pReflect to this type without a check, so what is made here has to
    // be a BeamLaserTemplateReflect or derive from it.
    pReflect = QV_NEW BeamLaserTemplateReflect;
    return pReflect != nullptr;
}

// Turns the material names read from the data into materials. A name that is absent leaves its
// pointer null, and DrawLaser then leaves out the flare.
void BeamLaserDescriptor::LoadDone() {
    AttachedItemDescriptor::LoadDone();
    BeamLaserTemplateReflect* t = static_cast<BeamLaserTemplateReflect*>(pReflect);
    if (!t) return;
    if (t->pMaterialName) t->pMaterial = QVMaterial_Create(t->pMaterialName);
    if (t->pFlareMaterialName) t->pFlareMaterial = QVMaterial_Create(t->pFlareMaterialName);
}

// The materials go before the base Deinit runs, while the template is still at hand. Clearing the
// pointers keeps a second call from destroying them again.
void BeamLaserDescriptor::Deinit() {
    if (BeamLaserTemplateReflect* t = static_cast<BeamLaserTemplateReflect*>(pReflect)) {
        if (t->pMaterial) QVMaterial_Destroy(&t->pMaterial);
        if (t->pFlareMaterial) QVMaterial_Destroy(&t->pFlareMaterial);
        t->pMaterial = t->pFlareMaterial = nullptr;
    }
    GameEntityDescriptor::Deinit();
}

bool BeamLaserMarkDescriptor::CreateReflect() {
    pReflect = QV_NEW BeamLaserMarkTemplateReflect;
    return pReflect != nullptr;
}

bool BeamLaserMark::CreateReflect() {
    pReflect = QV_NEW BeamLaserMarkReflect;
    return pReflect != nullptr;
}

// ---------------------------------------------------------------------------
// The beam

bool BeamLaser::CreateReflect() {
    pReflect = QV_NEW BeamLaserReflect;
    return pReflect != nullptr;
}

// Null when the item's template is of another type, so callers test the result or fall back to a
// default.
BeamLaserTemplateReflect* BeamLaser::GetBeamTemplate() const {
    return dynamic_cast<BeamLaserTemplateReflect*>(const_cast<AttachedItemTemplateReflect*>(GetTemplateReflect()));
}

// Adding 0.99 before the cut to int rounds up, except for a very short beam: 50 gives 0.995 and so
// 0 rays, 200 gives 1, 25,000 gives 3.49 and so 3. Callers treat 0 as "no beam", which also keeps
// them from dividing by a zero length.
int BeamLaser::RaySegments(float length) { return (int)(length / kSegmentLength + 0.99f); }

// An item without a property of this name has no light to switch, and the call does nothing.
void BeamLaser::SwitchLight(int message) {
    if (Property* light = FindProperty("LaserLight")) {
        QVMessage msg = {message, nullptr};
        light->Message(&msg);
    }
}

void BeamLaser::LoadDone() {
    AttachedItem::LoadDone();
    m_pTargetPosPtr = nullptr;
    m_bCollisionDetected = false;
    m_collisionPos = QVVector3::zero;
    m_rayCollideLimitRatio = 0.0f;
    m_bLaserActive = false;
    m_currentTrail = 0;
    // The handles must be cleared before the first Start, which looks each one up in the pool and
    // frees it before reuse.
    for (ScorchTrailHandle& t : m_hTrail) t.Clear();
    gameEntityFlags |= GEFLAG_StartDisabled;
    Disable();
    // Stays null when the template names no sound or there is no tracker; Start and End test for
    // that.
    m_pFireSound = nullptr;
    const BeamLaserTemplateReflect* t = GetBeamTemplate();
    if (t && t->pFireSound && GetResourceTracker()) GetResourceTracker()->CreateSound(&m_pFireSound, t->pFireSound);
    fChargeTime = 0.0f;
}

void BeamLaser::Deinit() {
    AttachedItem::Deinit();
    m_pFireSound = nullptr;
    for (ScorchTrailHandle& t : m_hTrail) {
        ScorchTrailPool::FreeTrail(t);
        t.Clear();
    }
}

// With the running flag down, Update and Draw do no beam work until the next Start.
void BeamLaser::Reset() {
    m_bCollisionDetected = false;
    m_collisionPos = QVVector3::zero;
    m_bLaserActive = false;
}

void BeamLaser::Resolve() {
    AttachedItem::Resolve();
    SwitchLight(MSG_Off);
}

// End and LoadDone both come through here, so the light goes out with the item. The running flag
// is not touched; End lowers it itself.
void BeamLaser::Disable() {
    AttachedItem::Disable();
    SwitchLight(MSG_Off);
}

// The arguments are ignored: the aim comes from the owner's own position and facing. For an owner
// at the origin facing +z, the aim point starts at (0, -500, 300) and the target is (0, -500,
// 4000), so the beam sweeps 3700 forward. An owner without the ability fires nothing, yet the
// result is still true.
bool BeamLaser::Fire(const QVVector3&, GameEntity*, GameEntity*, bool) {
    Actor* owner = pOwner && pOwner->IsActor() ? static_cast<Actor*>(pOwner) : nullptr;
    SabotageMekkanAbility* ability = owner ? owner->pSabotageMekkanAbility : nullptr;
    if (!ability) return true;
    const QVVector3 f = owner->GetFacing();
    const QVVector3 p = owner->GetPos();
    const QVVector3 drop(0.0f, kAimDrop, 0.0f);
    ability->m_vLaserBeamTargetPosition = p + f * kAimAhead - drop;
    Start();
    // The target lives in the ability, so whoever changes it there steers the running beam. The
    // pointer is valid only as long as the ability exists.
    m_pTargetPosPtr = &ability->m_vLaserBeamTargetPosition;
    m_currentPos = p + f * kAimStart - drop;
    ability->m_bFiringLaserBeam = true;
    ability->m_bLaserTargetSet = false;
    return true;
}

void BeamLaser::Start() {
    QVVector3 at = GetPos();
    if (m_pFireSound) m_pFireSound->Play(&at);
    m_bLaserActive = true;
    const BeamLaserTemplateReflect* t = GetBeamTemplate();
    // When all three trails are still active no slot is taken, and m_currentTrail keeps its value,
    // so the beam goes on adding to the trail it used last. Without a trail, strikes also give no
    // sparks or smoke, since UpdateCollisionAndScale returns before them.
    if (t && t->bLeaveMarkOnHit) {
        // The first slot that is empty or whose trail has faded out.
        for (int i = 0; i < kTrails; i++) {
            const ScorchTrail* held = ScorchTrailPool::GetTrail(m_hTrail[i]);
            if (held && held->bActive) continue;
            ScorchTrailPool::FreeTrail(m_hTrail[i]);
            m_currentTrail = i;
            m_hTrail[i] = ScorchTrailPool::AllocTrailHandle();
            break;
        }
    }
    Enable();
    fChargeTime = t ? t->fChargeTime : 0.0f;
    SwitchLight(MSG_On);
}

void BeamLaser::End() {
    m_bLaserActive = false;
    if (m_pFireSound) m_pFireSound->Stop();
    SwitchLight(MSG_Off);
    Disable();
}

void BeamLaser::Update() {
    AttachedItem::Update();
    if (!m_bLaserActive) return;
    const float dt = gUpdateTimeDelta;
    // The frame that uses up the charge still returns here. With 0.05 to wait and frames of 0.02,
    // the third update leaves -0.01 and the fourth is the first to move the beam.
    if (fChargeTime > 0.0f) {
        fChargeTime -= dt;
        return;
    }
    if (m_pTargetPosPtr) {
        const BeamLaserTemplateReflect* t = GetBeamTemplate();
        const QVVector3 target = *m_pTargetPosPtr;
        // moveSpeed counts hundreds of units per second: 10 gives 1000 a second, or 20 in a frame
        // of 0.02.
        const float step = 100.0f * (t ? t->moveSpeed : 0.0f) * dt;
        const QVVector3 to = target - m_currentPos;
        // Landing on the target when it is within one step prevents overshooting, and keeps the
        // division below from meeting a zero distance.
        if (to.MagSquared() <= step * step) m_currentPos = target;
        else m_currentPos = m_currentPos + to * (step / to.Magnitude());
    }
    QVCollisionResult local;
    local.Init();
    UpdateCollisionAndScale(false, &local);
}

void BeamLaser::UpdateCollisionAndScale(bool, QVCollisionResult* result) {
    if (!m_pTargetPosPtr) return;
    QVCollisionResult own;
    if (!result) {
        own.Init();
        result = &own;
    }
    const QVVector3 s = GetPos();
    const QVVector3 a = m_currentPos;
    // At a ratio of 0, as LoadDone sets it, the rays start at the item itself; a larger one would
    // move their start toward the aim point.
    const QVVector3 p0 = s + (a - s) * m_rayCollideLimitRatio;
    const float length = (a - p0).Magnitude();
    const int n = RaySegments(length);
    // A beam too short to cast a ray strikes nothing: no hit stays from before.
    m_bCollisionDetected = false;
    m_collisionPos = QVVector3::zero;
    QVVector3 effectAt = a;
    QVPhysicsActor* body = OwnBody(pOwner);
    if (n > 0) {
        const QVVector3 d = (a - p0) * (1.0f / length);
        // Equal shares of the whole length: 25,000 makes three rays of about 8333.
        const float segment = length / (float)n;
        QVVector3 q = p0;
        // The segments in order from the origin; the first that strikes ends the beam.
        for (int i = 0; i < n; i++) {
            const QVVector3 end = q + d * segment;
            result->Init();
            if (QVPhysics_RayCollide(q, end, result, body, QVCM_Static, kStaticRayMask)) {
                m_bCollisionDetected = true;
                m_collisionPos = result->pos;
                effectAt = result->pos;
                QVCollisionResult second;
                second.Init();
                // The second ray also meets dynamic bodies, over the same segment. It moves only
                // the sparks and smoke, so they appear on a body standing before the wall, while
                // the beam's end and the scorch mark stay on the static surface.
                if (QVPhysics_RayCollide(q, end, &second, body, QVCM_Static | QVCM_Dynamic, 0)) effectAt = second.pos;
                break;
            }
            q = end;
        }
    }
    // Has to follow the rays, because BeamEnd reads their hit, and to precede the returns below,
    // because members are damaged whether or not a surface was struck.
    TestActorCollision();

    ScorchTrail* trail =
        m_currentTrail >= 0 && m_currentTrail < kTrails ? ScorchTrailPool::GetTrail(m_hTrail[m_currentTrail]) : nullptr;
    if (!trail || !m_bCollisionDetected) return;
    const BeamLaserTemplateReflect* t = GetBeamTemplate();
    if (!t) return;
    // The node is raised by 1 along the normal to lie just off the surface. After the break,
    // result still holds the ray that struck.
    trail->AddNode(result->pos + result->normal * 1.0f, result->normal, 2.0f * t->sideWidth, t->trailLife);
    VISFXManager* fx = VISFXManager::Get();
    if (!fx) return;
    const QVVector4 colour =
        fx->pVISFXReflect ? fx->pVISFXReflect->bladeSparkData.defaultColour : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; fx->pGenericSparks && i < kSparks; i++) {
        TrailParticle* p = fx->pGenericSparks->CreateParticle();
        if (!p) break;
        const QVVector3 r = AttachedItem_SparkDirection();  // then the speed
        const float k = QVRand_Float(&gViewSeed, 0.0f, 1.0f);
        p->vel = r * (kSparkSpeed * k);
        p->pos = effectAt;
        p->colour = colour;
        p->scale = QVRand_Float(&gViewSeed, 3.0f, 6.0f);
    }
    const int smoke = fx->ResolveVISFXParticleSystemID("BlasterSmokeSlow");
    if (smoke < 0) return;
    fx->BeginParticleEmission(smoke);
    fx->EmitParticle(effectAt, QVVector3(0.0f, QVRand_Float(&gViewSeed, 0.0f, kSmokeRise), 0.0f),
                     QVVector4(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f);
    fx->EndParticleEmission();
}

// Treats the beam as a line from the item to its end and each member as two probe points, one
// above the other. A probe is hit when its nearest point on the line lies between the ends and is
// no farther away than reach.
void BeamLaser::TestActorCollision() {
    TeamManager* teams = TeamManager::Get();
    const BeamLaserTemplateReflect* t = GetBeamTemplate();
    if (!teams || !t) return;
    const QVVector3 s = GetPos();
    const QVVector3 d = BeamEnd() - s;
    const float dd = d.Dot(d);
    if (dd <= 0.0f) return;
    const float reach = kProbeRadius + t->sideWidth;
    const Team* own = pOwner && pOwner->pTeamData ? pOwner->pTeamData->pTeam : nullptr;
    for (int id = 0; id < teams->GetNumTeams(); id++) {
        const Team* team = teams->GetTeam(id);
        if (!team) continue;
        // Teams marked 1 in the owner's alliance row are spared. An owner without a team, or whose
        // team has no such row, spares none.
        if (own && own->pAlliance && own->pAlliance[team->uniqueID] == 1) continue;
        for (int i = 0; i < team->numActivteMembers; i++) {
            GameEntity* member = team->pList[i].pProp;
            if (!member) continue;
            const QVVector3 m = member->GetPos();
            for (float rise : {kProbeLow, kProbeHigh}) {
                const QVVector3 probe = m + QVVector3(0.0f, rise, 0.0f);
                // The fraction of the beam at which the probe is nearest. For a beam from the
                // origin to (0, 0, 1000) and a member at (30, -50, 400), the low probe is (30,
                // -25, 400): along is 0.4 and the squared distance 1525, within 52 squared (2704)
                // for a sideWidth of 2, so it is hit.
                const float along = d.Dot(probe - s) / dd;
                const QVVector3 c = s + d * along;
                if ((probe - c).MagSquared() > reach * reach || along < 0.0f || along > 1.0f) continue;
                GameEntity* driver = pOwner ? pOwner->GetDriver() : nullptr;
                GameEntity* sender = driver ? driver : pOwner;
                MsgDamage msg(DamageType_Blaster, sender, nullptr, pOwner ? pOwner : sender);
                msg.m_damageVel = probe - s;
                // The item's damage is a rate per second: 60 at a frame time of 0.05 deals 3.
                msg.SetDamageAmount(GetDamageAmount() * gUpdateTimeDelta);
                member->Message(&msg);
                // One hit is enough; without this a member with both probes in the beam would be
                // damaged twice in a frame.
                break;
            }
        }
    }
}

void BeamLaser::Draw() {
    const BeamLaserTemplateReflect* t = GetBeamTemplate();
    if (m_bLaserActive && fChargeTime <= 0.0f) DrawLaser(t ? t->pMaterial : nullptr);
}

void BeamLaser::DrawLaser(QVMaterial* material) {
    if (!m_pTargetPosPtr) return;
    const QVVector3 s = GetPos();
    // A beam too short to cast a ray is not drawn either (it has no length to draw along).
    if (RaySegments((m_currentPos - s).Magnitude()) == 0) return;
    const QVVector3 e = BeamEnd();
    const float length = (e - s).Magnitude();
    if (length <= 0.0f) return;
    QVMaterial_SetMaterial(material);
    const QVVector3 d = (e - s) * (1.0f / length);
    // r is level and square to the beam, and u is square to both, so the two strips cross at right
    // angles along the beam and show some width from different sides.
    QVVector3 r = d.Cross(QVVector3(0.0f, 1.0f, 0.0f));
    r.Normalise();
    QVVector3 u = r.Cross(d);
    u.Normalise();
    const QVVector3 b = d * length;
    // The texture repeats by length instead of stretching: a beam of 1500 shows it five times.
    const float uEnd = length / kTextureRepeat;
    // Draws two crossed quads from a start point. The first texture coordinate runs along the beam
    // up to uFar, the second across it.
    auto strips = [](const QVVector3& from, const QVVector3& along, const QVVector3& side1, const QVVector3& side2,
                     float uFar) {
        QVPrimitive(4, 0);
        for (const QVVector3& side : {side1, side2}) {
            QVBegin(4);
            const QVVector3 pos[4] = {from + side, from - side, from + side + along, from - side + along};
            const float uv[4][2] = {{0, 0}, {0, 1}, {uFar, 0}, {uFar, 1}};
            for (int i = 0; i < 4; i++) {
                QVSetColorF(1.0f, 1.0f, 1.0f, 1.0f);
                QVSetTexCoord1F(uv[i][0], uv[i][1]);
                QVSetPositionV(pos[i]);
            }
            QVEnd();
        }
        QVEndPrimitive();
    };
    strips(s, b, u * kHalfWidth, r * kHalfWidth, uEnd);
    const BeamLaserTemplateReflect* t = GetBeamTemplate();
    if (!t || !t->pFlareMaterial) return;
    QVMaterial_SetMaterial(t->pFlareMaterial);
    // The flare starts at the item with a fixed size, 160 long and 120 wide, whatever the beam's
    // length, and shows its texture once.
    strips(s, d * (kFlareLength * kHalfWidth), u * (kFlareWidth * kHalfWidth), r * (kFlareWidth * kHalfWidth), 1.0f);
}
