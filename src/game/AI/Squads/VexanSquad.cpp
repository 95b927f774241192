/*
 * Gives members random slots in a box stretched between the commander and the 2IC, or set around
 * the commander alone. A slot is kept as a direction and scale in the box's own axes and becomes a
 * world position only when m_bResetPositions is set. Update rebuilds the box and places slots
 * first, then checks which leaders moved, because that check measures against the fresh box and
 * sets the flag for the next Update.
 */
#include "game/AI/Squads/VexanSquad.h"

#include <algorithm>
#include <cmath>

#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/math/QVRand.h"

namespace {

VexanSquadData* SlotOf(TeamMember* e) { return static_cast<VexanSquadData*>(Squad::DataOf(e).pData); }

void ScaleRows(Matrix& m, float s0, float s1, float s2) {
    m.row[0] *= s0;
    m.row[1] *= s1;
    m.row[2] *= s2;
}

// A missing leader counts as moved.
bool HasMoved(TeamMember* e) {
    if (!e) return true;
    MsgHasMoved msg{};
    msg.eType = MSG_HasMoved;
    // A member that leaves the message unanswered counts as standing still.
    msg.m_bMoved = false;
    e->Message(&msg);
    return msg.m_bMoved;
}

}  // namespace

VexanSquad::VexanSquad() { m_bounds = Matrix::identity; }

void VexanSquad::AddMember(TeamMember* e) {
    Squad::AddMember(e);
    VexanSquadData* d = static_cast<VexanSquadData*>(GetSquadData());
    DataOf(e).pData = d;
    // With the pool used up the member joins without a slot.
    if (!d) return;
    d->bValid = false;
    // Sets only direction and scale; pos stays zeroed until the next UpdatePositions.
    CreatePosition(d);
}

QVVector3 VexanSquad::GetPos(TeamMember* e) {
    const VexanSquadData* d = SlotOf(e);
    return d ? d->pos : e->TeamPosition();
}

void VexanSquad::Update() {
    UpdatePositions();
    ValidateSquadPosition();
}

void VexanSquad::UpdatePositions() {
    const Matrix* cm = m_pCommander ? m_pCommander->TeamMatrix() : nullptr;
    m_bounds = cm ? *cm : Matrix::identity;
    m_radius = 500.0f;
    if (!m_p2IC) {
        ScaleRows(m_bounds, 300.0f, 300.0f, 300.0f);
    } else if (m_bounds.row[0].MagSquared() < 0.01f) {
        const Matrix* sm = m_p2IC->TeamMatrix();
        m_bounds = sm ? *sm : Matrix::identity;
        ScaleRows(m_bounds, 300.0f, 300.0f, 300.0f);
    } else {
        const QVVector3 C = m_bounds.Translation3();
        const QVVector3 S = m_p2IC->TeamPosition();
        const QVVector3 d = Normalise(S - C);
        const float dist = (S - C).Magnitude();
        const float box = 100.0f * (float)(m_count - 2);
        // With 4 members and the leaders 1000 apart, box is 200 and R is 550, which reaches 50
        // past each leader from the midpoint; m_radius then comes to about 585.
        const float R = std::max(box, 0.55f * dist);
        // With the leaders almost straight above each other, the cross product with the usual up
        // would nearly vanish, so another axis stands in.
        const QVVector3 up = std::fabs(QVVector3(0.0f, 1.0f, 0.0f).Dot(d)) > 0.999f ? QVVector3(0.0f, 0.0f, 1.0f)
                                                                                  : QVVector3(0.0f, 1.0f, 0.0f);
        const QVVector3 r0 = Normalise(up.Cross(d));
        m_bounds.SetXAxis(r0 * box);
        m_bounds.SetYAxis(d.Cross(r0) * 200.0f);
        m_bounds.SetZAxis(d * R);
        m_bounds.SetTranslation((C + S) * 0.5f);
        m_radius = std::sqrt(box * box + R * R);
    }
    if (!m_bResetPositions) return;
    for (TeamMember* m = m_pStart; m; m = Next(m))
        if (VexanSquadData* s = SlotOf(m))
            s->pos = m_bounds.Translation3() + (m_bounds.row[0] * s->normal.x + m_bounds.row[1] * s->normal.y +
                                                m_bounds.row[2] * s->normal.z) *
                                                   s->scale;
    m_bResetPositions = false;
}

void VexanSquad::CreatePosition(VexanSquadData* d) {
    m_bResetPositions = true;
    // Drawn once: the redraws below change only the direction.
    d->scale = QVRand_Float(&gViewSeed, 0.5f, 1.0f);
    d->normal = TZRand_UnitVectorXZ();
    // Redrawn while too near the axis ends, too near the axis's side, or too
    // near another slot; the tenth redraw is taken as it is.
    for (int draw = 0; draw < 10; draw++) {
        // At scale 0.5 the second test asks for an x of at least 0.6 either way.
        const bool bad = std::fabs(d->normal.z) > 0.96f || std::fabs(d->normal.x * d->scale) < 0.3f ||
                         !ValidatePosition(d);
        if (!bad) break;
        d->normal = TZRand_UnitVectorXZ();
    }
    d->bValid = true;
}

bool VexanSquad::ValidatePosition(VexanSquadData* d) {
    const QVVector3 mine = d->normal * d->scale;
    for (TeamMember* m = m_pStart; m; m = Next(m)) {
        if (m == m_pCommander || m == m_p2IC) continue;
        const VexanSquadData* o = SlotOf(m);
        // 0.09 is 0.3 squared, measured before the box's scaling, so the real gap grows with the
        // box.
        if (o && o != d && o->bValid && (o->normal * o->scale - mine).MagSquared() < 0.09f) return false;
    }
    return true;
}

void VexanSquad::ValidateSquadPosition() {
    const bool commanderMoved = HasMoved(m_pCommander);
    const bool secondMoved = HasMoved(m_p2IC);
    m_bResetPositions = commanderMoved && secondMoved;
    // Both moved: every slot is placed anew on the next Update. Both still: the slots stay. A
    // missing 2IC counts as moved, so a lone commander standing still leads to the leash check.
    if (commanderMoved == secondMoved) return;
    // One leader moved: stragglers outside the leash get new slots.
    const QVVector3 centre = m_bounds.Translation3();
    for (TeamMember* m = m_pStart; m; m = Next(m)) {
        VexanSquadData* s = SlotOf(m);
        if (!s || (s->pos - centre).MagSquared() < m_radius * m_radius) continue;
        s->bValid = false;
        // This sets m_bResetPositions again, so the next Update places all slots, not just this
        // one.
        CreatePosition(s);
    }
}
