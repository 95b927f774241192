/*
 * Spreads a requested turn over frames. The message handler only stores an amount and a speed;
 * Update then takes a step off the amount each frame, writes the new yaw to the entity and plays
 * the sounds as the turn begins and ends. A nonzero m_rotateAmount is what marks a turn in
 * progress.
 */
#include "game/Entities/PropertyKinds/Property_Rotate.h"

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_Sound.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"

namespace {

void Play(QVSound* sound, QVVector3* at) {
    if (sound) sound->Play(at);
}

}  // namespace

bool Property_Rotate::CreateReflect() { return MakeReflect<PropertyReflect_Rotate>(); }

void Property_Rotate::Init() {
    m_rotateAmount = 0.0f;
    m_startSound = m_rotateSound = m_stopSound = nullptr;
    m_hasStarted = m_rotateIsNegative = false;
    ResourceTracker* tracker = GameEntity::GetResourceTracker();
    // Without a tracker the three sounds stay null, and the turn runs silently.
    if (!tracker) return;
    const PropertyReflect_Rotate* r = Record();
    if (r->pStartSound) tracker->CreateSound(&m_startSound, r->pStartSound);
    if (r->pRotateSound) tracker->CreateSound(&m_rotateSound, r->pRotateSound);
    if (r->pStopSound) tracker->CreateSound(&m_stopSound, r->pStopSound);
}

void Property_Rotate::Message(QVMessage* msg) {
    if (msg->eType == MSG_ObjectRotate) MessageHandler_ObjectRotate(static_cast<MsgObjectRotate*>(msg));
    Property::Message(msg);
}

void Property_Rotate::MessageHandler_ObjectRotate(MsgObjectRotate* msg) {
    m_rotateAmount = msg->m_rotateAmount;
    m_rotateSpeed = msg->m_rotateSpeed;
}

void Property_Rotate::Update() {
    if (m_rotateAmount == 0.0f || !pEntity) return;
    QVVector3 p = Property_EntityPosition(pEntity);
    if (!m_hasStarted) {
        m_rotateIsNegative = m_rotateAmount < 0.0f;
        Play(m_startSound, &p);
        Play(m_rotateSound, &p);
        m_hasStarted = true;
    }
    float step = gUpdateTimeDelta * m_rotateSpeed;
    if (m_rotateIsNegative) step = -step;
    // The last step is cut to what is left, so the turn ends exactly: with 0.05 left and 0.08 due,
    // the step is 0.05 and the remainder 0. The next line does the same for negative turns.
    if (!m_rotateIsNegative && step > m_rotateAmount) step = m_rotateAmount;
    if (m_rotateIsNegative && step < m_rotateAmount) step = m_rotateAmount;

    const Matrix old = pEntity->pLocalToWorld ? *pEntity->pLocalToWorld : Matrix::identity;
    const QVVector3 pyr = old.GetRotationPYR();
    // The new matrix is built from yaw and translation alone; pitch, roll and scale in the old one
    // are not carried over.
    Matrix m = Matrix::identity;
    m.SetRotationYaw(pyr.y + step);
    m.SetTranslation(old.Translation3());
    pEntity->TeleportTransform(m);

    m_rotateAmount -= step;
    const bool over = m_rotateIsNegative ? m_rotateAmount >= 0.0f : m_rotateAmount <= 0.0f;
    if (!over) return;
    m_rotateAmount = 0.0f;
    m_rotateSpeed = 1.0f;
    m_hasStarted = m_rotateIsNegative = false;
    if (m_rotateSound) m_rotateSound->Stop();
    // The turn leaves the translation as it was, so the position read before the step still
    // serves.
    Play(m_stopSound, &p);
}
