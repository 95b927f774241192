/*
 * Tracks the riders of a moving platform by handle, passes them its motion as messages, and works
 * out the platform's tilt and landing bounce. The tilt takes two steps that share vCentreOfMass:
 * CalculateCentreOfMass writes it from the riders' positions and UpdateTilt reads it, so the first
 * has to run again whenever riders move. Attach starts the bounce and GetBounceOffset plays it
 * out, both through the timer and angle in the tilt block. That block belongs to the caller and
 * has to outlive its use here; without one, riders are still carried but nothing tilts or bounces.
 */
#include "game/Entities/LevelProps/PlatformObject.h"

#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVTrig.h"

const EnumReflect PlatformTiltTypeTable[] = {
    {"PTT_AxisXZ", PTT_AxisXZ},     {"PTT_AxisX", PTT_AxisX},       {"PTT_AxisZ", PTT_AxisZ},
    {"PTT_AxisPosX", PTT_AxisPosX}, {"PTT_AxisPosZ", PTT_AxisPosZ}, {"PTT_AxisNegX", PTT_AxisNegX},
    {"PTT_AxisNegZ", PTT_AxisNegZ}, {nullptr, 0},
};
const int PlatformTiltTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(PlatformTiltData, PLATFORMTILTDATA_FIELDS)

void FastList::Alloc(int capacity) {
    Free();
    if (capacity > 0) pItems = new GameEntityHandle[capacity];
    // A zero or negative capacity leaves pItems null with maxItems 0, so the count test in Attach
    // keeps anything from being written.
    maxItems = capacity > 0 ? capacity : 0;
    count = 0;
}

void FastList::Free() {
    // Nulling the pointer lets Free run again without harm, as it does when Deinit is followed by
    // the destructor.
    delete[] pItems;
    pItems = nullptr;
    maxItems = count = 0;
}

void FastList::Remove(int i) {
    if (i < 0 || i >= count) return;
    // With four entries, Remove(1) copies slot 3 into slot 1, empties slot 3 and leaves a count of
    // 3.
    if (count > 1) pItems[i] = pItems[count - 1];
    pItems[count - 1] = GameEntityHandle();
    count--;
}

void PlatformObject::Init(PlatformTiltData* tilt, int maxItems) {
    m_attachList.Alloc(maxItems);
    m_pTiltData = tilt;
    if (tilt) tilt->vCentreOfMass = QVVector3::zero;
    m_lastDetachFrameCount = -1;
}

void PlatformObject::Deinit() { m_attachList.Free(); }

void PlatformObject::Attach(GameEntity* e, bool notListed) {
    // Duplicates are not filtered: an entity attached twice takes two slots, and Detach gives back
    // one.
    if (!notListed && m_attachList.count < m_attachList.maxItems) m_attachList.pItems[m_attachList.count++] = e;
    if (m_lastDetachFrameCount != gFrameCounter) StartBounce();
}

void PlatformObject::Detach(GameEntity* e) {
    for (int i = 0; i < m_attachList.count; i++) {
        if (m_attachList.pItems[i].pEntity != e) continue;
        m_attachList.Remove(i);
        // Remove has just put another entry into slot i, so the scan stops here.
        break;
    }
    // Stamped even if the entity was not listed, so a rider that leaves and lands again within one
    // frame does not restart the bounce.
    m_lastDetachFrameCount = gFrameCounter;
}

void PlatformObject::LaunchAttached() {
    for (int i = 0; i < m_attachList.count; i++) {
        const GameEntityHandle& h = m_attachList.pItems[i];
        if (!h.IsValid()) continue;
        QVMessage launch{MSG_Launch, nullptr};
        h.Message(&launch);
    }
}

void PlatformObject::MoveAttached(const Matrix& oldM, const Matrix& newM) {
    if (m_attachList.count == 0) return;
    Matrix inv;
    inv.Inverse(&oldM);
    Matrix R;
    // Undoing the old pose and then applying the new one maps a rider's world position to the same
    // spot on the moved platform. A move from x = 10 to x = 12 without a turn gives a plain shift
    // of 2.
    R.Multiply(&inv, &newM);
    // The flat transform keeps only the turn about the vertical.
    Matrix F = FlatTurn(R, R.Translation3());
    for (int i = 0; i < m_attachList.count; i++) {
        const GameEntityHandle& h = m_attachList.pItems[i];
        if (!h.IsValid()) continue;
        MsgPlatformTransform msg;
        msg.eType = MSG_PlatformTransform;
        msg.pSender = nullptr;
        // Both matrices are locals of this method, so a receiver may use the pointers only while
        // it handles the message.
        msg.pmTransformXYZ = &R;
        msg.pmTransformXZ = &F;
        h.Message(&msg);
    }
}

Matrix PlatformObject::FlatTurn(const Matrix& relative, const QVVector3& translation) {
    const QVVector3 up(0.0f, 1.0f, 0.0f);
    const QVVector3 c = relative.row[0].Cross(up);
    Matrix F = Matrix::identity;
    // The two cross products drop the height of the x axis: (0.8, 0.6, 0) gives a z axis of (0, 0,
    // 0.8) and an x axis of (0.8, 0, 0).
    F.SetXAxis(up.Cross(c));
    F.SetYAxis(up);
    F.SetZAxis(c);
    F.SetTranslation(translation);
    return F;
}

bool PlatformObject::CanTilt() const {
    // The radius has to be positive because UpdateTilt divides by it.
    return m_pTiltData && m_pTiltData->fMaxTiltAngle > 0.0f && m_pTiltData->fMaxRadius > 0.0f;
}

void PlatformObject::CalculateCentreOfMass(const Matrix& platformM) {
    if (!CanTilt()) return;
    Matrix inv;
    inv.Inverse(&platformM);
    QVVector3 sum = QVVector3::zero;
    int n = 0;
    for (int i = 0; i < m_attachList.count; i++) {
        const GameEntityHandle& h = m_attachList.pItems[i];
        if (!h.IsValid()) continue;
        const QVVector3 p = h.pEntity->pLocalToWorld ? h.pEntity->pLocalToWorld->Translation3() : QVVector3::zero;
        sum += QVMath_ApplyMatrix(p, inv);
        n++;
    }
    // Height is dropped so that the dead radius in UpdateTilt measures horizontal distance alone.
    sum.y = 0.0f;
    // Every rider weighs the same. With none, the sum stays zero and UpdateTilt aims for level.
    if (n > 0) sum = sum * (1.0f / (float)n);
    m_pTiltData->vCentreOfMass = sum;
}

QVVector3 PlatformObject::UpdateTilt(const QVVector3& pyr) {
    if (!CanTilt()) return pyr;
    const PlatformTiltData& d = *m_pTiltData;
    QVVector3 t = QVVector3::zero;
    const QVVector3& c = d.vCentreOfMass;
    if (c.MagSquared() > d.fDeadRadius * d.fDeadRadius) {
        t = QVVector3(c.x, 0.0f, c.z);
        const float len = t.Magnitude();
        // The clamp comes before the axis choice below. With a maximum radius of 2.5, an offset of
        // (3, 0, 4) shrinks to (1.5, 0, 2), and PTT_AxisX then keeps 1.5.
        if (len > d.fMaxRadius) t = t * (d.fMaxRadius / len);
        // Turns distance into radians: with 10 degrees at a radius of 2, an offset of 1 asks for 5
        // degrees, about 0.087.
        t = t * (0.017453292f * d.fMaxTiltAngle / d.fMaxRadius);
    }
    switch (d.type) {
        case PTT_AxisX: t.z = 0.0f; break;
        case PTT_AxisZ: t.x = 0.0f; break;
        case PTT_AxisPosX: t.x = t.x > 0.0f ? t.x : 0.0f; t.z = 0.0f; break;
        case PTT_AxisNegX: t.x = t.x < 0.0f ? t.x : 0.0f; t.z = 0.0f; break;
        case PTT_AxisPosZ: t.x = 0.0f; t.z = t.z > 0.0f ? t.z : 0.0f; break;
        case PTT_AxisNegZ: t.x = 0.0f; t.z = t.z < 0.0f ? t.z : 0.0f; break;
        default: break;
    }
    const float step = 10.0f * d.fRotSpeedFactor * gUpdateTimeDelta;
    const float roll = TZMath_TurnToAngle(pyr.z, t.x, step);
    const float pitch = TZMath_TurnToAngle(pyr.x, -t.z, step);
    return QVVector3(pitch, pyr.y, roll);
}

void PlatformObject::StartBounce() {
    PlatformTiltData* d = m_pTiltData;
    if (!d || !(d->fImpactBounceTime > 0.0f) || !(d->fImpactBounceAmplitude > 0.0f)) return;
    // A landing during a running bounce keeps the angle and only refills the time, so the wave
    // carries on from its present phase.
    if (d->fCurrentBounceTime == 0.0f) d->fCurrentBounceAngle = 0.0f;
    d->fCurrentBounceTime = d->fImpactBounceTime;
}

float PlatformObject::GetBounceOffset() {
    PlatformTiltData* d = m_pTiltData;
    if (!d || d->fCurrentBounceTime <= 0.0f) return 0.0f;
    // Each call uses up one frame of time, so a second call in the same frame would run the bounce
    // at double speed.
    d->fCurrentBounceTime -= gUpdateTimeDelta;
    // Ends on exactly zero, the value StartBounce compares with to tell a finished bounce from a
    // running one.
    if (d->fCurrentBounceTime < 0.0f) d->fCurrentBounceTime = 0.0f;
    d->fCurrentBounceAngle -= d->fImpactBounceRate * gUpdateTimeDelta;
    // A sine that fades linearly. With time 1, amplitude 10, rate 3 and a first frame of 0.1, the
    // time left is 0.9, the angle -0.3 and the offset about -2.7.
    return d->fImpactBounceAmplitude * (d->fCurrentBounceTime / d->fImpactBounceTime) * _table_sinf(d->fCurrentBounceAngle);
}
