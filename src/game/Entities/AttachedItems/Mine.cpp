/*
 * Runs a mine as a state machine stepped once per update: off, idle, opening, open, with the end
 * of an animation moving it on. What happens while it opens, lies open or is activated is left to
 * virtual hooks. A force throw gives the body a velocity without touching the state; the world
 * collision that follows freezes the body and sends the mine through settling back to opening.
 * Explode broadcasts the blast and ends in Disable. Enable puts the mine in the global active
 * list, and Disable and Deinit take it out again.
 */
#include "game/Entities/AttachedItems/Mine.h"

#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/CollisionData.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL(MineAnimNames, MINEANIMNAMES_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(MineTemplateReflect, MINETEMPLATEREFLECT_FIELDS, AttachedItemTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(MineReflect, MINEREFLECT_FIELDS, AttachedItemReflect)

namespace {

constexpr int kMineAttackFlags = 0x8009;
constexpr unsigned int kObstructionDanger = 0x4000;
constexpr float kSettleRate = 4.0f;       // of the way to the surface per second
// The cosine of the angle between the two: 0.99 accepts a tilt of about 8 degrees. Settling steps
// shrink as the goal nears, so waiting for exact alignment could take very long.
constexpr float kSettledDot = 0.99f;      // up axis against the surface normal
constexpr float kForceLead = 2.0f;        // throw toward the thrower's force target
constexpr float kForceLift = 0.55f;
constexpr float kForcePush = 20.0f;       // throw away from the thrower
constexpr float kForcePushLift = 200.0f;

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool MineDescriptor::CreateReflect() {
    pReflect = QV_NEW MineTemplateReflect;
    return pReflect != nullptr;
}

void MineDescriptor::LoadDone() {
    AttachedItemDescriptor::LoadDone();
    MineTemplateReflect* t = static_cast<MineTemplateReflect*>(pReflect);
    const MineAnimNames* names = t && t->animNameCount > 0 ? &t->pAnimNames[0] : nullptr;
    const char* const animNames[3] = {names ? names->pIdle : nullptr, names ? names->pOpening : nullptr,
                                      names ? names->pOpen : nullptr};
    // A missing script, record or name leaves a null slot, which PlayAnim skips; the states then
    // go by whatever the animator reports.
    for (int i = 0; i < 3; i++)
        m_anims[i] = pAnimScr && animNames[i] ? QVAnimDataSet_FindAnim(pAnimScr, animNames[i]) : nullptr;
    VISFXManager* fx = VISFXManager::Get();
    // Resolved once here so that Explode needs no lookup by name; -1 makes it skip the effect,
    // while the blast itself still goes out.
    if (t) t->iExplosionEffectID = fx && t->pExplosionEffect ? fx->ResolveEffectID(t->pExplosionEffect) : -1;
    // The active list is left as it is: mines of types loaded earlier may
    // still lie in it, and emptying the head would strand them.
}

// ---------------------------------------------------------------------------
// The mine

bool Mine::CreateReflect() {
    pReflect = QV_NEW MineReflect;
    return pReflect != nullptr;
}

MineTemplateReflect* Mine::GetMineTemplate() const {
    // The cast gives null when the type's record is not a mine's, so callers test the result;
    // Explode does nothing at all without it.
    return dynamic_cast<MineTemplateReflect*>(const_cast<AttachedItemTemplateReflect*>(GetTemplateReflect()));
}

void Mine::PlayAnim(int which) {
    const MineDescriptor* d = dynamic_cast<const MineDescriptor*>(pDescriptor);
    QVAnim* anim = d ? d->m_anims[which] : nullptr;
    if (anim && pAnimator) pAnimator->PlayAnim(anim, 0.0f, 1.0f, 0.0f, -1.0f);
}

bool Mine::AnimDone() const { return !pAnimator || pAnimator->IsFinished(); }

QVVector3 Mine::BodyPosition() const {
    if (pCollisionData) return pCollisionData->GetPosition(0);
    return pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
}

void Mine::Unlink() {
    // Walks the links rather than the mines, so the head and a later link are rewritten the same
    // way. With A, B, C in the list and B leaving, "at" ends on A's pNextActive, which becomes C.
    // A mine that is not in the list changes no link but its own.
    for (Mine** at = &MineDescriptor::pActive; *at; at = &(*at)->pNextActive)
        if (*at == this) {
            *at = pNextActive;
            break;
        }
    pNextActive = nullptr;
}

void Mine::LoadDone() {
    AttachedItem::LoadDone();
    m_placed = false;
    pNextActive = nullptr;
    m_pushed = 0.0f;
    m_state = MS_Idle;
    const MineReflect* r = static_cast<const MineReflect*>(pReflect);
    if (r && r->bEnabled) PlayAnim(0);
    m_hIgnoreProp = nullptr;
    m_hMountedActor = nullptr;
    m_targetNormal = QVVector3(0.0f, 1.0f, 0.0f);
    m_targetPos = QVVector3::zero;
    m_pHitSound = nullptr;
    const MineTemplateReflect* t = GetMineTemplate();
    if (t && t->pHitSoundName && GetResourceTracker()) GetResourceTracker()->CreateSound(&m_pHitSound, t->pHitSoundName);
    if (pObstObject) pObstObject->m_type |= kObstructionDanger;
    // Has to follow the resets above: it turns the MS_Idle set there into MS_Off, so a loaded mine
    // waits to be switched on before it starts to open.
    Disable();
    m_bDATMine = false;
    fDynamicTime = -1.0f;
}

void Mine::Deinit() {
    Unlink();
    AttachedItem::Deinit();
}

void Mine::Resolve() {
    AttachedItem::Resolve();
    Disable();
}

void Mine::Enable() {
    // Read before the base call, which may change the answer. Only a real change from disabled
    // restarts the states; enabling an enabled mine keeps its state and its place in the list, but
    // still clears m_pushed and the thrower.
    const bool wasEnabled = Entity_IsEnabledInWorkingChunk(this);
    AttachedItem::Enable();
    if (pCollisionData) pCollisionData->SetKinematic(true);
    if (!wasEnabled) {
        m_state = MS_Idle;
        PlayAnim(0);
        // Once in the list, however often it is enabled.
        Unlink();
        pNextActive = MineDescriptor::pActive;
        MineDescriptor::pActive = this;
    }
    m_pushed = 0.0f;
    m_hIgnoreProp = nullptr;
}

void Mine::Disable() {
    AttachedItem::Disable();
    Unlink();
    m_state = MS_Off;
    m_hIgnoreProp = nullptr;
    m_hMountedActor = nullptr;
    m_bDATMine = false;
}

void Mine::Update() {
    AttachedItem::Update();
    // Set to 0 by a throw. The velocity is given a second time here, then -1 stops the repeat so
    // that the body is left to the physics.
    if (fDynamicTime > -1.0f) {
        if (pCollisionData) pCollisionData->SetLinearVelocity(vVelocity);
        fDynamicTime = -1.0f;
    }
    switch (m_state) {
        case MS_Idle:
            if (AnimDone()) {
                m_state = MS_Opening;
                PlayAnim(1);
            }
            break;
        case MS_Opening:
            if (AnimDone()) {
                m_state = MS_Open;
                PlayAnim(2);
                Report("lies open");
            } else {
                OpeningState();
            }
            break;
        case MS_Open:
            OpenState();
            break;
        case MS_Activated:
            ActivatedState();
            break;
        case MS_Settling: {
            if (!pCollisionData || !pLocalToWorld) break;
            m_pushed = 0.0f;
            // The share of the remaining way covered in this update: at 60 updates a second 4 /
            // 60, about 0.067, so a mine 30 units from its contact point moves 2 units now and
            // less each time after.
            const float k = kSettleRate * gUpdateTimeDelta;
            const QVVector3 up = pLocalToWorld->YAxis3();
            const QVVector3 newUp = up + (m_targetNormal - up) * k;
            const QVVector3 forward = -pLocalToWorld->ZAxis3();
            Matrix m = *pLocalToWorld;
            TZMath_BuildMatrixFromUp(&m, newUp, forward);
            const QVVector3 at = BodyPosition();
            m.SetTranslation(at + (m_targetPos - at) * k);
            // Entity and body both get the matrix: the next update reads the axes from
            // pLocalToWorld but the position from the body, so leaving one out would split the
            // two.
            TeleportTransform(m);
            pCollisionData->SetTransform(m);
            // Only the turning decides the end, not the distance left.
            if (m.YAxis3().Dot(m_targetNormal) > kSettledDot) {
                // A landed mine passes through opening again before it counts as open, even if it
                // was open when thrown.
                m_state = MS_Opening;
                Report("has settled");
            }
            break;
        }
        default:
            break;
    }
}

void Mine::Message(QVMessage* msg) {
    if (msg) switch (msg->eType) {
            case MSG_On:
                // Only a mine that is off starts here; one that is opening or open is not sent
                // back to idle.
                if (m_state == MS_Off) {
                    m_state = MS_Idle;
                    PlayAnim(0);
                }
                break;
            case MSG_ForceApplied:
                MessageHandler_ForceApplied(static_cast<MsgForceApplied*>(msg));
                break;
            case MSG_Damage:
                MessageHandler_Damage(static_cast<MsgDamage*>(msg));
                break;
            case MSG_Destroy:
                // Explode returns early when the type has no mine record, so Disable is called
                // here as well to turn the mine off in that case too.
                Explode();
                Disable();
                break;
            default:
                break;
        }
    AttachedItem::Message(msg);
}

void Mine::MessageHandler_ForceApplied(MsgForceApplied* msg) {
    CollisionData* body = pCollisionData;
    if (!body) return;
    // Explode names the last thrower as the sender of the blast for as long as this handle is
    // valid.
    m_hIgnoreProp = msg->pSender;
    // Undoes the kinematic mode that Enable gives the body and the freeze left by an earlier
    // landing, so that the velocity set below can carry it.
    body->Enable();
    body->bIsFrozen = false;
    body->SetKinematic(false);
    fDynamicTime = 0.0f;
    m_targetNormal = QVVector3(0.0f, 1.0f, 0.0f);
    // Zero means not thrown, so the count starts just above it.
    m_pushed = 0.01f;
    const QVVector3 at = BodyPosition();
    QVVector3 v;
    GameEntity* sender = msg->pSender;
    Actor* thrower = sender && sender->IsActor() ? static_cast<Actor*>(sender) : nullptr;
    const GameEntityHandle* target = thrower && thrower->pTargetting ? &thrower->pTargetting->targetDataAttack.hCurrentForceTarget : nullptr;
    if (target && target->IsValid() && target->pEntity->pLocalToWorld) {
        // A target 300 units ahead on the level gives (600, 0, 0); its length, taken before the
        // lift goes in, adds 0.55 * 600 = 330 upward. A farther target thus gets a faster and a
        // higher throw.
        v = (target->pEntity->pLocalToWorld->Translation3() - at) * kForceLead;
        v.y += kForceLift * v.Magnitude();
    } else {
        const QVVector3 from = sender && sender->pLocalToWorld ? sender->pLocalToWorld->Translation3() : QVVector3::zero;
        // The push grows with the distance: a mine 50 units from the sender leaves at 1000 units a
        // second along that line, plus 200 upward.
        v = (at - from) * kForcePush + QVVector3(0.0f, kForcePushLift, 0.0f);
    }
    body->SetLinearVelocity(v);
    vVelocity = v;
    m_bDATMine = true;
    OSReport("Mine: %s %d thrown by %s %d at (%.0f, %.0f, %.0f) a second\n", QVProp_TypeName(this), (int)uniqueID,
             sender ? QVProp_TypeName(sender) : "nothing", sender ? (int)sender->uniqueID : 0, v.x, v.y, v.z);
}

void Mine::MessageHandler_Damage(MsgDamage* msg) {
    // Only landing counts (mines have no health); without a body there is
    // nothing to freeze or to settle.
    if (msg->type != DamageType_WorldCollision || !pCollisionData) return;
    // Freezing comes before the state test: a triggered mine also stops where it hits but stays
    // MS_Activated, so landing does not undo the trigger. A hit without contact data stops the
    // mine too, but gives no surface to settle onto.
    pCollisionData->bIsFrozen = true;
    if (m_state == MS_Activated || !msg->m_pContact) return;
    m_state = MS_Settling;
    m_targetNormal = msg->m_pContact->normal;
    m_targetPos = msg->m_pContact->pos;
    Report("is struck and settles");
}

void Mine::Explode() {
    const MineTemplateReflect* t = GetMineTemplate();
    if (!t) return;
    const QVVector3 at = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
    VISFXManager* fx = VISFXManager::Get();
    if (fx && t->iExplosionEffectID != -1) {
        EffectData e;
        e.mLTW = Matrix::identity;
        e.mLTW.SetTranslation(at);
        e.vVelocity = QVVector3::zero;
        e.vColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
        e.vScale = QVVector3(1.0f, 1.0f, 1.0f);
        e.vRot = QVVector3::zero;
        fx->DoEffect(t->iExplosionEffectID, e);
    }
    GameEntity* sender = m_hIgnoreProp.IsValid() ? m_hIgnoreProp.pEntity : this;
    MsgDamage msg(t->damageType, sender, nullptr, this);
    // The driver of the actor that laid the mine travels apart from the sender, which may be
    // someone who threw it later.
    msg.pMineOwner = m_hMountedActor.IsValid() ? m_hMountedActor.pEntity : nullptr;
    msg.SetDamageAmount(t->damageAmount);
    msg.eFlinchReaction = FR_LargeBack;
    msg.iAttackFlags = kMineAttackFlags;
    msg.fExplosionForce = t->damageForce;
    msg.bDATDamage = m_bDATMine;
    // Blast and sound are centred on the model's world matrix where there is one, while the effect
    // was placed at the entity's own position.
    QVVector3 centre = at;
    if (pModel)
        if (const Matrix* w = QVModel_GetWorldMatrix(pModel)) centre = w->Translation3();
    if (World* world = World::Get())
        world->BroadcastMessage(&msg, QVVector4(centre.x, centre.y, centre.z, t->explosionRadius), MLT_Explosion, nullptr);
    if (m_pHitSound) m_pHitSound->Play(&centre);
    OSReport("Mine: %s %d goes off at (%.0f, %.0f, %.0f)%s\n", QVProp_TypeName(this), (int)uniqueID, centre.x, centre.y,
             centre.z, m_bDATMine ? ", thrown by the force" : "");
    // Comes last because it clears the thrower, the driver and m_bDATMine, which the message and
    // the log line above still read.
    Disable();
}

void Mine::Report(const char* what) const {
    const QVVector3 at = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
    OSReport("Mine: %s %d %s at (%.0f, %.0f, %.0f)\n", QVProp_TypeName(this), (int)uniqueID, what, at.x, at.y, at.z);
}
