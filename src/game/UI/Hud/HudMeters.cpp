/*
 * Turns progress values, combo time and boss health into moving HUD images. Setters record a new
 * value and may start flashes or falls, Update advances the timers by gUpdateTimeDelta, and Draw
 * renders the resulting state. A ring reuses one image for its filled segments, so drawing sets
 * that image up for one segment at a time. The boss bar drains its stages from index 2 down to 0
 * and takes fragments from a fixed pool as it shrinks.
 */
#include "game/UI/Hud/HudMeters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/GameUser/PlayerManager.h"
#include "game/UI/Hud/HudActor.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
}  // namespace

// ---------------------------------------------------------------------------
// Ring meters

RadialSegmentMeter::RadialSegmentMeter(const SegmentData& d)
    : m_playerIndex(d.playerIndex), m_numSegments(std::min(d.numSegments, kMaxSegments)),
      m_flashSpeed(d.segmentFlashSpeed), m_flashDuration(d.segmentFlashDuration) {
    m_currentNumSegments = m_numSegments;  // a new meter is full
    if (d.pSegmentName) {
        m_pSegment = QV_NEW HudImage(d.pSegmentName);
        m_pSegment->m_width = d.segmentWidth;
        m_pSegment->m_height = d.segmentHeight;
        m_pSegment->m_scale = d.segmentScale;
    }
    if (d.pSegmentBorderName) {
        m_pSegmentBorder = QV_NEW HudImage(d.pSegmentBorderName);
        m_pSegmentBorder->m_width = d.segmentWidth;
        m_pSegmentBorder->m_height = d.segmentHeight;
        m_pSegmentBorder->m_scale = d.segmentScale;
        m_pSegmentBorder->m_colour = d.vBorderColour;
    }
    // Radians: a places the segment on the circle and r turns its image, both by the same step so
    // that the images turn along with the ring. With radius 50 and a = 0 the first segment sits at
    // (0, 50).
    float a = d.startRotation, r = d.segmentRotation;
    for (int i = 0; i < m_numSegments; ++i) {
        SegmentPosRot& s = m_segmentPosRot[i];
        s.vPos = s.vOrigPos = QVVector3(-d.radius * sinf(a), d.radius * cosf(a), 0.0f);
        s.fRot = -r;
        // The two players' rings run in opposite directions.
        const float step = d.playerIndex == 0 ? -d.segmentGap : d.segmentGap;
        a += step;
        r += step;
    }
}

RadialSegmentMeter::~RadialSegmentMeter() {
    delete m_pSegment;
    delete m_pSegmentBorder;
}

// Indices outside the ring are ignored, which SetProgress relies on: with 8 segments a progress of
// 1.25 asks for segment 9.
void RadialSegmentMeter::StartFlash(int segment) {
    if (segment >= 0 && segment < m_numSegments) m_segmentScaler[segment].fSegmentTimer = m_flashDuration;
}

void RadialSegmentMeter::SetProgress(float p) {
    const int n = (int)(m_numSegments * p);
    if (p > m_progress && n != m_currentNumSegments) StartFlash(n - 1);
    m_progress = p;
    m_currentNumSegments = n;
}

void RadialSegmentMeter::Update() {
    for (int i = 0; i < m_numSegments; ++i) {
        SegmentScaler& s = m_segmentScaler[i];
        if (s.fSegmentTimer > 0.0f) {
            // The phase advances m_flashSpeed turns a second. The sine gives a colour value of 0.5
            // to 1.0 and so a scale of 1.5 to 2.0; at speed 5 a flash of 0.5 seconds pulses 2.5
            // times.
            s.fSegmentModifier += kTwoPi * m_flashSpeed * gUpdateTimeDelta;
            if (s.fSegmentModifier > kTwoPi) s.fSegmentModifier -= kTwoPi;
            s.fSegmentColour = 0.75f + 0.25f * sinf(s.fSegmentModifier);
            s.fSegmentScale = 1.0f + s.fSegmentColour;
            s.fSegmentTimer -= gUpdateTimeDelta;
        }
        if (s.fSegmentTimer <= 0.0f) s = SegmentScaler{};
    }
}

void RadialSegmentMeter::DrawSegment(HudImage* image, const Matrix& parent, const QVVector3& pos, float rot,
                                     float scale, float fade) {
    // The image is shared by the segments, so its scale must be put back or the factors would
    // multiply up from one segment to the next.
    const float oldScale = image->m_scale, oldFade = image->m_fadeValue;
    image->m_position = pos;
    image->m_rotation = QVVector3(0.0f, 0.0f, rot);
    image->m_scale = oldScale * scale;
    image->m_fadeValue = fade;
    image->Draw(parent);
    image->m_scale = oldScale;
    image->m_fadeValue = oldFade;
}

void RadialSegmentMeter::Draw(const Matrix& parent) {
    if (m_pSegment) {
        // Progress above 1 is capped here to keep the index inside the arrays; a negative count
        // draws nothing.
        const int n = std::min((int)(m_numSegments * m_progress), m_numSegments);
        for (int i = 0; i < n; ++i)
            DrawSegment(m_pSegment, parent, m_segmentPosRot[i].vPos, m_segmentPosRot[i].fRot,
                        m_segmentScaler[i].fSegmentScale, m_fadeValue * m_segmentFadeValue);
    }
    // Borders mark all the places of the ring, filled or not, at their rest position, and ignore
    // the segment fade.
    if (m_pSegmentBorder)
        for (int i = 0; i < m_numSegments; ++i)
            DrawSegment(m_pSegmentBorder, parent, m_segmentPosRot[i].vOrigPos, m_segmentPosRot[i].fRot, 1.0f,
                        m_fadeValue);
}

// A drop sends the lost segments falling: from 1.0 to 0.5 with 8 segments, 4 to 7 fall while 0 to
// 3 stay. Their flash is cancelled so that they fall at normal size.
void ForceMeter::SetProgress(float p) {
    if (p < m_progress) {
        for (int i = std::max((int)(m_numSegments * p), 0); i < m_currentNumSegments && i < m_numSegments; ++i) {
            m_segmentPosRot[i].fFallTimer = 1.0f;
            m_segmentPosRot[i].fFallSpeed = 100.0f;
            m_segmentScaler[i].fSegmentColour = 1.0f;
            m_segmentScaler[i].fSegmentTimer = 0.0f;
            m_segmentScaler[i].fSegmentScale = 1.0f;
        }
        m_progress = p;
        m_currentNumSegments = (int)(m_numSegments * p);
        return;
    }
    RadialSegmentMeter::SetProgress(p);
}

void ForceMeter::Update() {
    // The base update must come first: it resets the scaler of segments that are not flashing, and
    // the fall then writes the colour value that Draw uses as its fade.
    RadialSegmentMeter::Update();
    const float dx = (m_playerIndex == 1 ? -100.0f : 100.0f) * gUpdateTimeDelta;
    for (int i = 0; i < m_numSegments; ++i) {
        SegmentPosRot& s = m_segmentPosRot[i];
        if (s.fFallTimer <= 0.0f) continue;
        s.vPos.x += dx;
        // The speed starts at 100 and loses 400 a second, so y first decreases, turns after 0.25
        // seconds and then grows faster and faster.
        s.vPos.y -= s.fFallSpeed * gUpdateTimeDelta;
        s.vPos.z = 0.0f;
        s.fFallSpeed -= 400.0f * gUpdateTimeDelta;
        const bool landed = HudCountdownEnds(s.fFallTimer);
        m_segmentScaler[i].fSegmentColour = s.fFallTimer;
        if (landed) {
            s.fFallTimer = 0.0f;
            s.vPos = s.vOrigPos;
            m_segmentScaler[i].fSegmentColour = 1.0f;
        }
    }
}

void ForceMeter::Draw(const Matrix& parent) {
    RadialSegmentMeter::Draw(parent);
    if (!m_pSegment) return;
    // Segments lost in a drop lie past the filled count that the base draws, so they need a pass
    // of their own.
    for (int i = 0; i < m_numSegments; ++i)
        if (m_segmentPosRot[i].fFallTimer > 0.0f)
            DrawSegment(m_pSegment, parent, m_segmentPosRot[i].vPos, m_segmentPosRot[i].fRot,
                        m_segmentScaler[i].fSegmentScale, m_fadeValue * m_segmentScaler[i].fSegmentColour);
}

ComboMeter::ComboMeter(const SegmentData& d) : RadialSegmentMeter(d), m_radius(d.radius) {
    m_pComboText = QV_NEW HudText(16, d.pFont, 0.0f, 0.0f, FONTJUSTIFY_CENTRE);
    m_pComboText->m_width = 10.0f;
    m_pComboText->m_height = 20.0f;
    m_pComboText->m_position = QVVector3(0.0f, 55.0f, 0.0f);
}

ComboMeter::~ComboMeter() { delete m_pComboText; }

// Unlike the base ring, a rise flashes all the filled segments even when their count is unchanged:
// 0.5 to 0.55 with 8 segments flashes 0 to 3.
void ComboMeter::SetProgress(float p) {
    const int n = (int)(m_numSegments * p);
    if (p > m_progress)
        for (int i = 0; i < n; ++i) StartFlash(i);
    m_progress = p;
    m_currentNumSegments = n;
}

void ComboMeter::Update() {
    RadialSegmentMeter::Update();
    PlayerManager* pm = PlayerManager::Get();
    const float m = pm ? pm->ComboPointsToMultiplier(m_comboPoints) : 0.0f;
    // Last frame's share, kept to tell a renewed combo from one running down.
    const float c0 = m_cooldownProgress;
    float t = 0.0f, total = 0.0f;
    bool scoring = false;
    if (m_pActor && m_pActor->HudCombo(&t, &total, &scoring)) {
        // When the stored timer is not positive this frame only loads it, and the share follows in
        // the next. A time of 1.5 out of 3 gives 0.5; a total of zero counts as full.
        if (m_coolDownTimer <= 0.0f) {
            m_coolDownTimer = t;
        } else {
            m_coolDownTimer = t;
            if (m_progressLastFrame < m_progress && t <= 0.0f) m_progress = m_coolDownTimer = 0.0f;
            m_cooldownProgress = total > 0.0f ? std::min(m_coolDownTimer / total, 1.0f) : 1.0f;
        }
    } else {
        m_progress = 0.0f;
        m_cooldownProgress = 0.0f;
    }
    const bool dat = m_pActor && m_pActor->HudIsDATing();
    m_pComboText->m_height = dat ? 28.0f : 20.0f;
    m_pComboText->m_colour = dat ? QVVector4(1.0f, 0.85f, 0.0f, 1.0f) : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    char text[16];
    // Without a PlayerManager this reads 0X. The doubling turns a multiplier of 2 into 4X.
    snprintf(text, sizeof text, "%1.0fX", dat ? 2.0f * m : m);
    m_pComboText->SetText(text);
    const float w = m_pComboText->TextWidth();
    // Uses the width of the text just set, so it has to follow SetText.
    m_pComboText->m_position = QVVector3(m_playerIndex == 0 ? -w : w, 58.0f, 0.0f);
    m_progressLastFrame = m_progress;
    // A share that grew means the combo time was renewed, so the whole ring flashes.
    if (m_cooldownProgress > c0)
        for (int i = 0; i < m_numSegments; ++i) StartFlash(i);
    // At rest the ring shows in full; during a combo it fades with the time left. The frame in
    // which the share drops to zero gives 0, and the next idle one returns to 1.
    m_fadeValue = c0 == 0.0f && m_cooldownProgress == 0.0f ? 1.0f : m_cooldownProgress;
}

void ComboMeter::Draw(const Matrix& parent) {
    // The segment fade stays at 1 until half the time is gone, then falls. It multiplies with
    // m_fadeValue: a share of 0.25 gives 0.5 here and 0.125 on a filled segment.
    if (m_cooldownProgress > 0.0f) SetSegmentFadeValue(std::clamp(2.0f * m_cooldownProgress, 0.0f, 1.0f));
    m_colour.w = 0.0f;
    RadialSegmentMeter::Draw(parent);
    const float f = m_pComboText->m_fadeValue;
    m_pComboText->m_fadeValue = f * m_fadeValue;
    m_pComboText->Draw(parent);
    // Put back, or the text would get fainter with each draw.
    m_pComboText->m_fadeValue = f;
}

// ---------------------------------------------------------------------------
// Power-up indicator

PowerupComboIndicator::PowerupComboIndicator(const char* material) : HudImage(material) {
    for (QVVector3& o : m_offset) o = QVVector3(0.0f, 0.0f, 1.0f);
}

QVVector3 PowerupComboIndicator::RandomSpeed() const { return TZRand_Vector(m_minSpeed, m_maxSpeed); }

// Null keeps the current effect. The random starts put the four copies out of step from the first
// frame.
void PowerupComboIndicator::SetPowerupData(const PowerupFXData* d) {
    if (!d) return;
    m_maxOffset = QVVector3(d->maxXOffset, d->maxYOffset, d->maxScale);
    m_minSpeed = QVVector3(d->minXSpeed, d->minYSpeed, d->minScaleSpeed);
    m_maxSpeed = QVVector3(d->maxXSpeed, d->maxYSpeed, d->maxScaleSpeed);
    for (int i = 0; i < 4; ++i) {
        m_offset[i] = TZRand_Vector(QVVector3(0.0f, 0.0f, 1.0f), m_maxOffset);
        m_speed[i] = RandomSpeed();
    }
    m_colour = d->colour;
}

void PowerupComboIndicator::Update() {
    for (int i = 0; i < 4; ++i) {
        m_offset[i] = m_offset[i] + m_speed[i] * gUpdateTimeDelta;
        // Only upper limits are tested; passing one on any axis restarts the copy at the centre
        // with a new speed.
        if (m_offset[i].x > m_maxOffset.x || m_offset[i].y > m_maxOffset.y || m_offset[i].z > m_maxOffset.z) {
            m_offset[i] = QVVector3(0.0f, 0.0f, 1.0f);
            m_speed[i] = RandomSpeed();
        }
    }
}

void PowerupComboIndicator::Draw(const Matrix& parent) {
    const float f = m_fadeValue, scale = m_scale;
    const QVVector3 pos = m_position;
    for (int i = 0; i < 4; ++i) {
        // Odd copies drift the opposite way to even ones, ten units per unit of offset.
        const float s = (i % 2 == 0) ? 10.0f : -10.0f;
        const QVVector3& o = m_offset[i];
        // Each axis fades the copy towards its own limit and the lowest value wins: x at 1.5 of 2
        // gives 0.25 of the fade. Scale counts from 1, so 2 of 3 gives 0.5. The tests avoid a
        // division by zero on an axis without range.
        const float fx = m_maxOffset.x > 0.0f ? f * (1.0f - o.x / m_maxOffset.x) : f;
        const float fy = m_maxOffset.y > 0.0f ? f * (1.0f - o.y / m_maxOffset.y) : f;
        const float fs = m_maxOffset.z > 1.0f ? f * (1.0f - (o.z - 1.0f) / (m_maxOffset.z - 1.0f)) : f;
        m_position = QVVector3(o.x * s, o.y * s, 0.0f);
        m_scale = o.z;
        m_fadeValue = std::min(fx, std::min(fy, fs));
        HudImage::Draw(parent);
    }
    m_fadeValue = f;
    m_scale = scale;
    m_position = pos;
}

// ---------------------------------------------------------------------------
// Boss health bar

const float BossHealthMeter::fStageWidth[3] = {110.0f, 220.0f, 110.0f};
// Index 2 is the first stage to drain and 0 the last, so the bar goes from yellow through orange
// to red.
const QVVector4 BossHealthMeter::vStageColour[3] = {
    {0.901f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.462f, 0.0f, 1.0f}, {1.0f, 0.98f, 0.0f, 1.0f}};

FallingSegment::FallingSegment() {
    m_pSegmentImage = QV_NEW HudImage("BossHUD_Frag");
    m_pSegmentImage->m_width = 4.0f;
    m_pSegmentImage->m_height = 16.0f;
}

FallingSegment::~FallingSegment() { delete m_pSegmentImage; }

// The stage must be 0 to 2, as it indexes the colours. Setting the colour also brings back the
// alpha that the last flight faded out. The angles are expected at pi, from construction or Reset.
void FallingSegment::Activate(float x, float y, int stage) {
    if (!m_pSegmentImage) return;
    m_radiusX = QVRand_Float(&gViewSeed, -150.0f, 150.0f);
    m_radiusY = QVRand_Float(&gViewSeed, 75.0f, 300.0f);
    m_rotSpeed = QVRand_Float(&gViewSeed, -30.0f, 30.0f);
    m_vStartPos = QVVector3(x, y, 0.5f);
    m_active = true;
    m_fadeTimer = 0.0f;
    m_pSegmentImage->m_colour = BossHealthMeter::vStageColour[stage];
    m_pSegmentImage->m_rotation = QVVector3(0.0f, 0.0f, 0.0f);
}

void FallingSegment::Reset() {
    m_active = false;
    m_fAngleX = m_fAngleY = kPi;
    m_radiusX = m_radiusY = m_rotSpeed = m_fadeTimer = 0.0f;
    m_vStartPos = QVVector3(0.0f, 0.0f, 0.0f);
}

void FallingSegment::Update() {
    if (!m_active) return;
    const float dt = gUpdateTimeDelta;
    m_pSegmentImage->m_rotation.z += m_rotSpeed * dt;
    m_fadeTimer += dt;
    // Alpha reaches 0 after one second, but the fragment stays out of the pool until Reset.
    m_pSegmentImage->m_colour.w = m_fadeTimer < 2.0f ? std::max(1.0f - m_fadeTimer, 0.0f) : 0.0f;
    // The angles go from pi to two pi in about 0.9 seconds. Meanwhile x drifts by about 0.57 times
    // m_radiusX and then stops, while y decreases and comes back.
    if (m_fAngleX <= kTwoPi) {
        m_fAngleX += 3.5f * dt;
        m_vStartPos.x += -m_radiusX * dt * sinf(m_fAngleX);
    }
    if (m_fAngleY <= kTwoPi) m_fAngleY += 3.5f * dt;
    // With the angle held at two pi the cosine is 1, so y then grows by a steady m_radiusY a
    // second.
    m_vStartPos.y += m_radiusY * dt * cosf(std::min(m_fAngleY, kTwoPi));
    m_pSegmentImage->m_position = m_vStartPos;
    m_pSegmentImage->Update();
    if (m_vStartPos.y > 260.0f) Reset();
}

void FallingSegment::Draw(const Matrix& parent) {
    if (m_active) m_pSegmentImage->Draw(parent);
}

BossHealthMeter::BossHealthMeter() {
    m_width = 200.0f;
    m_height = 50.0f;
    m_pBorderImage = QV_NEW HudImage("BossHUD");
    m_pBorderImage->m_width = 512.0f;
    m_pBorderImage->m_height = 64.0f;
    m_pBorderImage->m_position = QVVector3(0.0f, 200.0f, 0.5f);
    const char* bars[3] = {"BossHUD_Bar3", "BossHUD_Bar2", "BossHUD_Bar1"};
    for (int i = 0; i < 3; ++i) {
        m_pBarStage[i] = QV_NEW HudImage(bars[i]);
        m_pBarStage[i]->m_height = 16.0f;
    }
    for (FallingSegment*& f : m_pFallingSegment) f = QV_NEW FallingSegment;
}

BossHealthMeter::~BossHealthMeter() {
    delete m_pBorderImage;
    for (HudImage* b : m_pBarStage) delete b;
    for (FallingSegment* f : m_pFallingSegment) delete f;
}

// The first call fills stage 1 and later calls replace stage 0; SetOwner fills stage 2. The stage
// being shown moves on in Update, not here.
void BossHealthMeter::IncrementStage(HudActor* actor) {
    if (m_pBoss[1])
        m_pBoss[0] = actor;
    else
        m_pBoss[1] = actor;
}

void BossHealthMeter::DeActivate() { m_pBoss[0] = m_pBoss[1] = m_pBoss[2] = nullptr; }

void BossHealthMeter::Update() {
    const int s = m_currentStage;
    if (m_meterState == MS_Idle) {
        float r = 0.0f;
        // A null actor or negative health reads as zero, so a stage whose actor is not set by the
        // time it becomes current drains as well.
        if (HudActor* b = m_pBoss[s]; b && b->HudHealth() >= 0.0f && b->HudMaxHealth() > 0.0f)
            r = b->HudHealth() / b->HudMaxHealth();
        // Only a lower ratio is taken up, so healing never refills the bar.
        if (r < m_stageTargetProgress[s]) {
            m_stageTargetProgress[s] = r;
            m_meterState = MS_Transition;
        }
    }
    if (m_meterState == MS_Transition) {
        // Drains 1.25 of a full stage a second: from 1.0 to 0.5 takes 0.4 seconds. Damage taken
        // meanwhile is picked up once the state is idle again.
        if (m_stageCurrentProgress[s] > m_stageTargetProgress[s])
            m_stageCurrentProgress[s] -= 1.25f * gUpdateTimeDelta;
        if (m_stageCurrentProgress[s] <= m_stageTargetProgress[s]) {
            m_stageCurrentProgress[s] = m_stageTargetProgress[s];
            if (m_stageTargetProgress[s] <= 0.0f && m_currentStage > 0) --m_currentStage;
            m_spawnSegmentTimer = 0.0f;
            m_meterState = MS_Idle;
        }
        m_spawnSegmentTimer += gUpdateTimeDelta;
        if (m_spawnSegmentTimer >= 0.005f) {
            m_spawnSegmentTimer = 0.0f;
            const HudImage* bar = m_pBarStage[m_currentStage];
            // At most one fragment starts per update, at the right end of the bar as the previous
            // update laid it out. With all of them in flight none is added.
            for (FallingSegment* f : m_pFallingSegment)
                if (!f->m_active) {
                    f->Activate(bar->m_position.x + bar->m_width * 0.5f, bar->m_position.y, m_currentStage);
                    break;
                }
        }
    }
    // The bars are laid end to end, each starting where the last one's filled part stops. With
    // fills 1, 1 and 0.5 the widths are 110, 220 and 55, and the third bar is centred at 162.5.
    float x = -195.0f;
    for (int i = 0; i < 3; ++i) {
        HudImage* bar = m_pBarStage[i];
        const float fill = m_stageCurrentProgress[i];
        bar->m_width = fStageWidth[i] * fill;
        bar->m_u1 = 0.0f;
        // Cuts the texture at the fill instead of squeezing it into the narrower bar.
        bar->m_u2 = fill;
        bar->m_v1 = 0.0f;
        bar->m_v2 = 1.0f;
        bar->m_position = QVVector3(x + bar->m_width * 0.5f, 205.0f, 0.5f);
        x += bar->m_width;
    }
    for (FallingSegment* f : m_pFallingSegment)
        if (f->m_active) f->Update();
}

void BossHealthMeter::Draw(const Matrix& parent) {
    m_pBorderImage->Draw(parent);
    for (HudImage* b : m_pBarStage) b->Draw(parent);
    for (FallingSegment* f : m_pFallingSegment)
        if (f->m_active) f->Draw(parent);
}
