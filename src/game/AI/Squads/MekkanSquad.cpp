#include "game/AI/Squads/MekkanSquad.h"

#include <cmath>

#include "qv/core/FrameGlobals.h"

namespace {

const float kRowSpacing = 200.0f;
const QVVector3 kUp(0.0f, 1.0f, 0.0f);

MekkanSquadData* SlotOf(TeamMember* e) { return static_cast<MekkanSquadData*>(Squad::DataOf(e).pData); }

// Where the vertical planes through p0 (normal n0) and p1 (normal n1), both
// normals horizontal, cross at height y; false when they are parallel.
bool CrossVerticalPlanes(const QVVector3& p0, const QVVector3& n0, const QVVector3& p1, const QVVector3& n1, float y,
                         QVVector3* out) {
    const float det = n0.x * n1.z - n0.z * n1.x;
    if (std::fabs(det) < 1e-6f) return false;
    const float c0 = n0.x * p0.x + n0.z * p0.z;
    const float c1 = n1.x * p1.x + n1.z * p1.z;
    *out = QVVector3((c0 * n1.z - c1 * n0.z) / det, y, (n0.x * c1 - n1.x * c0) / det);
    return true;
}

}  // namespace

MekkanSquad::MekkanSquad() {
    for (int i = 0; i < MEKKAN_TRAIL_POINTS; i++) m_point[i] = QVVector3((float)(1ull << i), 0.0f, 0.0f);
}

void MekkanSquad::AddMember(TeamMember* e) {
    Squad::AddMember(e);
    // The chain reads: the commander, then the others from the newest on.
    if (m_pCommander && m_pStart != m_pCommander) {
        TeamMember* prev = m_pStart;
        while (prev && Next(prev) != m_pCommander) prev = Next(prev);
        if (prev) {
            DataOf(prev).m_pNext = Next(m_pCommander);
            DataOf(m_pCommander).m_pNext = m_pStart;
            m_pStart = m_pCommander;
        }
    }
    // With the pool used up the member joins without a slot.
    if (MekkanSquadData* d = static_cast<MekkanSquadData*>(GetSquadData())) {
        d->pos = QVVector3::zero;
        d->bPlaced = false;
        DataOf(e).pData = d;
    } else {
        DataOf(e).pData = nullptr;
    }
}

QVVector3 MekkanSquad::GetPos(TeamMember* e) {
    const MekkanSquadData* d = SlotOf(e);
    return d ? d->pos : e->TeamPosition();
}

void MekkanSquad::Update() {
    m_timer -= gUpdateTimeDelta;
    if (!m_pCommander) return;
    UpdatePositions();
    if (m_timer > 0.0f) return;
    m_timer += 0.15f;
    const QVVector3 p = m_pCommander->TeamPosition();
    if ((p - m_point[0]).MagSquared() < 500.0f) return;
    for (int i = MEKKAN_TRAIL_POINTS - 1; i > 0; i--) m_point[i] = m_point[i - 1];
    m_point[0] = p;
}

void MekkanSquad::UpdatePositions() {
    TeamMember* m = m_pStart;
    float rightOffset, leftOffset, walked;
    if (m_count & 1) {
        // Odd: the commander walks in front without a slot.
        if (m) m = Next(m);
        rightOffset = leftOffset = 100.0f;
        walked = 0.0f;
    } else {
        rightOffset = 0.0f;
        leftOffset = 200.0f;
        walked = kRowSpacing;
    }
    int seg = 0;        // the segment the last row stands on
    float used = 0.0f;  // how much of it lies before that row
    int start = 0;      // where the last walk began
    QVVector3 rowPoint, right, dir;
    for (bool isRight = true; m; m = Next(m), isRight = !isRight) {
        if (isRight) {
            start = seg;
            int j = seg;
            float f = 1.0f;
            bool stood = false;
            for (; j < MEKKAN_TRAIL_POINTS - 1; j++) {
                const float L = (m_point[j] - m_point[j + 1]).Magnitude();
                walked += L - (j == seg ? used : 0.0f);
                if (walked >= kRowSpacing) {
                    f = L > 0.0f ? 1.0f - (walked - kRowSpacing) / L : 0.0f;
                    used = f * L;
                    stood = true;
                    break;
                }
            }
            // A trail too short for the row: it stands at the trail's end.
            if (!stood) {
                j = MEKKAN_TRAIL_POINTS - 2;
                f = 1.0f;
                used = (m_point[j] - m_point[j + 1]).Magnitude();
            }
            seg = j;
            dir = m_point[j + 1] - m_point[j];
            right = Normalise(kUp.Cross(dir));
            rowPoint = m_point[j] + dir * f;
            walked = 0.0f;
        }
        const float offset = isRight ? rightOffset : leftOffset;
        QVVector3 slot = isRight ? rowPoint + right * offset : rowPoint - right * offset;

        // Round a corner: the slot moves out to where this side's line of the
        // earlier segment meets its line on this one.
        const QVVector3 startDir = Normalise(m_point[start + 1] - m_point[start]);
        const QVVector3 segDir = Normalise(dir);
        if (startDir.Dot(segDir) < 0.4f && std::fabs(kUp.Dot(startDir)) < 0.99f && std::fabs(kUp.Dot(segDir)) < 0.99f) {
            QVVector3 oldRight = kUp.Cross(startDir);
            oldRight.y = 0.0f;
            oldRight = Normalise(oldRight);
            const QVVector3 side = isRight ? m_point[start] + oldRight * offset : m_point[start] - oldRight * offset;
            QVVector3 crossing;
            if (CrossVerticalPlanes(side, oldRight, slot, right, slot.y, &crossing) && (crossing - slot).Dot(segDir) > 0.0f)
                slot = crossing;
        }

        MekkanSquadData* d = SlotOf(m);
        if (!d) continue;
        // Slots never move back along the trail (a new member's zero is no slot yet).
        if (d->bPlaced && (d->pos - slot).Dot(dir) < 0.0f) continue;
        d->pos = slot;
        d->bPlaced = true;
    }
}
