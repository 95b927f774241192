/*
 * Runs a timed beam attack as a small state machine hung on another entity, the gantry. Resolve
 * finds the gantry and its beam point, MSG_On starts the charge, and Update counts fStateTimer
 * down and steps the state until Fire deals the damage. The arcs are properties of the gantry,
 * switched by messages. Without a gantry the beam never leaves idle.
 */
#include "game/Entities/LevelProps/TS3_09Beam.h"

#include "game/Effects/VISFXManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "game/Properties/Properties.h"
#include "game/Properties/Property.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {

const char* const kArcs[4] = {"ElecArcsStep1", "ElecArcsStep2", "ElecArcsStep3", "ElecArcsStep4"};
// The beam's effect shows this far below the gantry's beam point.
constexpr float kBeamEffectDrop = 300.0f;

}  // namespace

REFLECT_RECORD_REFLECTALL_BASE(TS3_09BeamTemplateReflect, TS3_09BEAMTEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

bool TS3_09BeamDescriptor::CreateReflect() {
    pReflect = QV_NEW TS3_09BeamTemplateReflect;
    return pReflect != nullptr;
}

bool TS3_09Beam::CreateReflect() {
    pReflect = QV_NEW TS3_09BeamReflect;
    return pReflect != nullptr;
}

int TS3_09Beam::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

const TS3_09BeamTemplateReflect* TS3_09Beam::GetTemplateReflect() const {
    // Checks the descriptor's real type first, since the static cast of the record would not
    // notice a wrong one. Callers must expect null.
    return dynamic_cast<TS3_09BeamDescriptor*>(pDescriptor) ? static_cast<const TS3_09BeamTemplateReflect*>(Template())
                                                            : nullptr;
}

void TS3_09Beam::Init() {
    GameEntity::Init();
    state = KBS_Idle;
    fStateTimer = 0.0f;
    pGantry = nullptr;
    iBeamRefPtIdx = -1;
    m_pBeamOnSound = nullptr;
    if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_pBeamOnSound, "VarkosBeamOn");
    m_bPlayingSound = false;
}

void TS3_09Beam::Resolve() {
    GameEntity::Resolve();
    // Looked up once and kept as a plain pointer, which the later methods use without searching
    // again.
    pGantry = World::Find(kBeamGantryId);
    iBeamRefPtIdx = pGantry && pGantry->pModel ? QVModel_GetRefPointIndex(pGantry->pModel, "R_ElecCentreTop") : -1;
}

void TS3_09Beam::Message(QVMessage* msg) {
    if (msg->eType == MSG_On) {
        // MSG_On is used up here and does not reach GameEntity.
        MessageHandler_On();
        return;
    }
    GameEntity::Message(msg);
}

void TS3_09Beam::MessageHandler_On() {
    // A second MSG_On during a charge or a shot is ignored, so it cannot restart the sequence.
    if (state != KBS_Idle || !pGantry) return;
    state = KBS_Charging1;
    fStateTimer = kBeamChargeStep;
    OSReport("TS3_09Beam: %d charging\n", uniqueID);
    SendToGantryProperty(kArcs[0], MSG_On);
}

void TS3_09Beam::SendToGantryProperty(const char* name, int type) {
    Property* p = pGantry ? pGantry->FindProperty(name) : nullptr;
    if (!p) return;
    QVMessage m{(GameMessageType)type, this};
    p->Message(&m);
}

void TS3_09Beam::Fire() {
    // Without the beam point there is no effect and no damage, yet the state still runs through
    // its firing time. Update has already checked pGantry.
    if (iBeamRefPtIdx == -1 || !pGantry->pModel) return;
    QVVector3 p;
    QVModel_CalculateRefPointWorldPosition(pGantry->pModel, iBeamRefPtIdx, &p);
    if (VISFXManager* fx = VISFXManager::Get()) {
        EffectData data;
        data.mLTW = Matrix::identity;
        // The drop moves the visible effect alone; the damage below is centred on the beam point
        // itself.
        data.mLTW.SetTranslation(p + QVVector3(0.0f, -kBeamEffectDrop, 0.0f));
        data.fTime = 1.0f;
        fx->DoEffect(fx->ResolveEffectID("VarkosBossBeamEffect"), data);
    }
    MsgDamage hit(DamageType_VarkosBeam, this, nullptr, this);
    hit.m_damageVel = QVVector3(0.0f, 1.0f, 0.0f);
    hit.fExplosionForce = -1.0f;
    hit.iMekkanType = -1;
    const TS3_09BeamTemplateReflect* t = GetTemplateReflect();
    hit.SetDamageAmount(t ? t->damage : 1.0f);
    OSReport("TS3_09Beam: %d fires at (%g, %g, %g)\n", uniqueID, p.x, p.y, p.z);
    // The vector's fourth component carries the radius of the sphere.
    if (World* w = World::Get()) w->BroadcastMessage(&hit, QVVector4(p.x, p.y, p.z, kBeamRadius), MLT_Actors, nullptr);
}

void TS3_09Beam::Update() {
    GameEntity::Update();
    if (!pGantry) return;
    fStateTimer -= gUpdateTimeDelta;
    switch (state) {
        case KBS_Charging1:
        case KBS_Charging2:
        case KBS_Charging3:
            // Each step lights the next arc; the third one's end fires.
            if (fStateTimer <= 0.0f) {
                // Relies on the enum values being consecutive. Going from KBS_Charging1 to
                // KBS_Charging2 switches on kArcs[1], and the last step, to KBS_Firing, switches
                // on kArcs[3]. With kArcs[0] lit by MSG_On, the shot comes after three steps, 4.5
                // seconds.
                state = (VarkosBeamStates)(state + 1);
                fStateTimer = state == KBS_Firing ? kBeamFireTime : kBeamChargeStep;
                SendToGantryProperty(kArcs[state - 1], MSG_On);
                if (state == KBS_Firing) Fire();
            }
            break;
        case KBS_Firing:
            // Tried again on each firing frame until Play returns something other than -1; after
            // that the flag keeps the sound from being started twice in one shot.
            if (!m_bPlayingSound && m_pBeamOnSound) {
                QVVector3 at = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
                m_bPlayingSound = m_pBeamOnSound->Play(&at) != -1;
            }
            if (fStateTimer <= 0.0f) {
                state = KBS_Idle;
                fStateTimer = 0.0f;
                for (const char* arc : kArcs) SendToGantryProperty(arc, MSG_Off);
            }
            break;
        default: break;
    }
    // Rearms the sound for the next shot.
    if (state != KBS_Firing) m_bPlayingSound = false;
}
