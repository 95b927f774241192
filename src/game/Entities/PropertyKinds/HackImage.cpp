/*
 * Draws the ring puzzle of a console hack, its winning sector and its timer. SetupGame copies the
 * rings from the owning property, and Quads and Segments turn the current state into lists of
 * quads without drawing. DrawAs then puts each quad's values into a single HudImage, draws it and
 * restores it, so one image serves for many pieces.
 */
#include "game/Entities/PropertyKinds/HackImage.h"

#include <cmath>

#include "game/Entities/PropertyKinds/Property_ConsoleHack.h"
#include "qv/core/FrameGlobals.h"

// Sector centres in radians, indexed by sector: 315, 225, 135 and 45 degrees.
const float kHackSectorAngle[HS_NumSectors] = {5.4977875f, 3.9269910f, 2.3561945f, 0.7853982f};
QVVector4 vQuadrantColours[4];
float fHackScaleFactor = 1.5f;

namespace {

constexpr float kPi = 3.14159265f;
// Texture corners of each quadrant: one quarter texture mirrored into four.
const float kRingUV[4][4] = {{0, 1, 1, 0}, {0, 0, 1, 1}, {1, 0, 0, 1}, {1, 1, 0, 0}};
// Each row equals the kRingUV row two places on, so the quarter texture is mirrored the opposite
// way in both directions.
const float kWinUV[4][4] = {{1, 0, 0, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}};

void ClearRing(RingData& r) {
    for (int& c : r.ringColours) c = SC_Black;
    r.fRingRotation = 0.0f;
    r.bPrimaryCharge = r.bSecondaryCharge = false;
}

// Draws the image once with the quad's turn, colour and corners, then puts them back.
void DrawAs(HudImage* image, const HackQuad& q, const Matrix& parent) {
    const QVVector4 colour = image->m_colour;
    const QVVector3 rotation = image->m_rotation;
    const float scale = image->m_scale;
    const float u1 = image->m_u1, v1 = image->m_v1, u2 = image->m_u2, v2 = image->m_v2;
    image->m_rotation.z = q.fRotationZ;
    image->m_colour = q.colour;
    image->m_scale = q.fScale;
    image->m_u1 = q.u1, image->m_v1 = q.v1, image->m_u2 = q.u2, image->m_v2 = q.v2;
    // The qualified call bypasses the virtual Draw. Calling the override would come back to DrawAs
    // without end.
    image->HudImage::Draw(parent);
    image->m_colour = colour;
    image->m_rotation = rotation;
    image->m_scale = scale;
    image->m_u1 = u1, image->m_v1 = v1, image->m_u2 = u2, image->m_v2 = v2;
}

}  // namespace

HackImage::HackImage(const char* material) : HudImage(material) {
    for (RingData& r : m_ringData) {
        r = RingData{};
        ClearRing(r);
        r.redRing.bReset = true;
        // Minus one stands for none, since 0 is a valid ring, segment or quadrant index.
        r.redRing.segment = r.redRing.sector = -1;
        r.lastDirection = r.ringNum = r.primary = r.secondary = -1;
        r.redRingResetCount = 0;
    }
}

HackImage::~HackImage() { delete m_pRedSegment; }

void HackImage::Init() {
    m_widthHeightscaleFactor = 1.0f;
    m_numRings = 3;
    for (RingData& r : m_ringData) ClearRing(r);
    Reset();
    m_pRedSegment = nullptr;
    m_totalJoinedPrimary = m_totalJoinedSecondary = 0;
}

void HackImage::Reset() {
    m_hasWon = false;
    m_rotationState = 0;
    m_selection = 0;
    m_rotationSpeed = 1.5f;
    m_winningSector = HS_TopLeft;
    // Starting turns of 270, 90 and 360 degrees. SetupGame sets the rings it fills back to 0.
    const float start[3] = {4.712389f, 1.5707964f, 6.2831855f};
    for (int i = 0; i < 3; i++) {
        ClearRing(m_ringData[i]);
        m_ringData[i].fRingRotation = start[i];
    }
    m_rotationDelta = m_targetRotation = 0.0f;
}

void HackImage::SetupGame(Property_ConsoleHack* owner, HackSector winning) {
    m_winningSector = winning;
    m_consoleHack = owner;
    if (!owner) return;
    m_numRings = owner->m_ringCount;
    for (int k = 0; k < m_numRings; k++) {
        RingData& r = m_ringData[k];
        r.primary = r.secondary = -1;
        for (int q = 0; q < 4; q++) {
            int c = owner->m_ringColours[k][q];
            // Red and blue quadrants show black in the remote's game.
            if (c == SC_Red || c == SC_Blue) c = SC_Black;
            r.ringColours[q] = c;
            if (c == SC_Green) r.primary = q;
            if (c == SC_Blue) r.secondary = q;
        }
        r.ringNum = owner->m_ringNums[k];
        r.lastDirection = 0;
        r.fRingRotation = 0.0f;
        r.bPrimaryCharge = r.bSecondaryCharge = false;
    }
    const PropertyReflect_ConsoleHack* rec = owner->Record();
    const QVVector3 strips[2] = {rec ? rec->vRedStrip1 : QVVector3::zero, rec ? rec->vRedStrip2 : QVVector3::zero};
    for (const QVVector3& s : strips) {
        // An all-zero strip means there is none.
        if (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f) continue;
        // Ring and segment count from 1 in the record: a strip of (2, 3, 0) goes to ring 1,
        // segment 2, with bInner false. If both strips name the same ring, the second replaces the
        // first.
        const int ring = (int)s.x - 1, seg = (int)s.y - 1;
        if (ring < 0 || ring >= 3) continue;  // a strip on no ring of the display places nothing
        RedRingData& red = m_ringData[ring].redRing;
        red.segment = red.sector = red.origSector = seg;
        red.bInner = s.z != 0.0f;
    }
    m_rotationDelta = 0.0f;
    // Starting the target at the ring's own angle leaves no turn pending.
    m_targetRotation = m_ringData[m_selection].fRingRotation;
}

void HackImage::SelectRing(int ring) {
    // The selection holds while m_rotationState is not zero, and a ring outside 0 to 2 is ignored.
    if (m_rotationState == 0 && ring >= 0 && ring < 3) m_selection = ring;
}

// Finds the green and blue quadrants again from the ring's present colours. A missing colour
// leaves -1, and if one appears twice the last quadrant counts.
void HackImage::ResetQuadrants(int ring) {
    if (ring < 0 || ring >= 3) return;
    RingData& r = m_ringData[ring];
    r.primary = r.secondary = -1;
    for (int q = 0; q < 4; q++) {
        if (r.ringColours[q] == SC_Green) r.primary = q;
        if (r.ringColours[q] == SC_Blue) r.secondary = q;
    }
}

void HackImage::Update() {
    m_width = m_height = 128.0f * m_widthHeightscaleFactor;
    if (m_pRedSegment) m_pRedSegment->m_width = m_pRedSegment->m_height = 128.0f * m_widthHeightscaleFactor;
    m_rotationSpeed = 1.5f;
    sinValue += kPi * 7.5f * gUpdateTimeDelta;
    // fabsf folds the sine into one pulse per pi, so a total gUpdateTimeDelta of 1 gives 7.5
    // pulses of fSelected between 1.0 and 2.5.
    fSelected = 1.0f + 1.5f * fabsf(sinf(sinValue));
}

// Writes four quads per ring and stops at room. Scales shrink by a quarter from ring to ring: 0.9,
// 0.675, 0.50625.
int HackImage::Quads(HackQuad* out, int room) const {
    static const float kPrimaryOffset[4] = {-7 * kPi / 4, -5 * kPi / 4, -3 * kPi / 4, -kPi / 4};
    int n = 0;
    float scale = 0.9f;
    for (int k = 0; k < m_numRings && k < 3; k++) {
        const RingData& r = m_ringData[k];
        float rot = r.fRingRotation;
        // The offset is minus the centre angle of the primary's sector. With primary 0 and the
        // remote at 7 pi / 4 the two cancel, and the ring keeps its own turn.
        if (m_selectionLockedToWiiMote && r.primary >= 0) rot += m_wiiMoteRotation + kPrimaryOffset[r.primary];
        for (int q = 0; q < 4 && n < room; q++) {
            // A colour outside the table is drawn as black, which keeps the index within
            // vQuadrantColours.
            const int c = r.ringColours[q] >= 0 && r.ringColours[q] < 4 ? r.ringColours[q] : SC_Black;
            out[n++] = {rot, scale, vQuadrantColours[c], kRingUV[q][0], kRingUV[q][1], kRingUV[q][2], kRingUV[q][3]};
        }
        scale *= 0.75f;
    }
    return n;
}

void HackImage::Draw(const Matrix& parent) {
    if (!m_enabled) return;
    HackQuad quads[12];
    const int n = Quads(quads, 12);
    for (int i = 0; i < n; i++) DrawAs(this, quads[i], parent);
}

// Picks the first component that is exactly 1.0, so (0, 0, 1, 0) selects sector 2. With no such
// component the old sector stays.
void WinSector::SetQuadrant(const QVVector4& v) {
    const float c[4] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; i++)
        if (c[i] == 1.0f) {
            m_quadrant = (HackSector)i;
            return;
        }
}

void WinSector::Draw(const Matrix& parent) {
    static const float kSign[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    const int q = m_quadrant;
    // At the default factor of 1.5 this is 48, so sector 0 is placed at (48, -48).
    const float d = 32.0f * fHackScaleFactor;
    m_position = QVVector3(kSign[q][0] * d, kSign[q][1] * d, 0.0f);
    HackQuad quad{m_rotation.z, m_scale, m_colour, kWinUV[q][0], kWinUV[q][1], kWinUV[q][2], kWinUV[q][3]};
    DrawAs(this, quad, parent);
}

// Lists the segments still left at time t. If segments times t is 4.25, the first is segment 4
// with alpha 0.75, and those after it are opaque. From t = 1 on, the list is empty.
int WiiTimerImage::Segments(HackQuad* out, int* first) const {
    const float t = m_time;
    int start = (int)floorf(WIITIMER_SEGMENTS * t);
    if (start < 0) start = 0;
    *first = start;
    // Fades from green to red: at t = 0.5 both are 0.75, and at t = 0.8 red is full and green is
    // 0.3.
    QVVector4 c(fminf(1.0f, t * 1.5f), fminf(1.0f, (1.0f - t) * 1.5f), 0.0f, 1.0f);
    int n = 0;
    for (int i = start; i < WIITIMER_SEGMENTS; i++) {
        QVVector4 colour = c;
        // The first segment shows only what is left of its own 20 degrees.
        if (i == start) colour.w = 1.0f - (WIITIMER_SEGMENTS * t - (float)start);
        // Segment 0 sits at 90 degrees and each later one 20 degrees less, so segment 3 is at 30.
        // The division converts degrees to radians.
        out[n++] = {(90.0f - 20.0f * (float)i) / 57.295776f, m_scale, colour, m_u1, m_v1, m_u2, m_v2};
    }
    return n;
}

void WiiTimerImage::Draw(const Matrix& parent) {
    if (!m_enabled) return;
    // One slot per segment is enough, because Segments does not start below 0.
    HackQuad quads[WIITIMER_SEGMENTS];
    int first = 0;
    const int n = Segments(quads, &first);
    for (int i = 0; i < n; i++) DrawAs(this, quads[i], parent);
}
