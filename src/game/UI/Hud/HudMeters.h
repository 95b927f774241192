/*
 * Widgets that take values from their owner and animate them: rings cut into segments, drifting
 * copies of one image, and a three-stage bar that sheds fragments. The two rings share a base that
 * keeps the progress and the flash and position arrays, and override what a gain or a loss sets
 * off. Rings and bar own the images they create and delete them, so copying is disabled.
 */
#pragma once
// The player block's ring meters (force and combo), the power-up indicator
// and the boss health bar.
#include "game/GameUser/GameActorHandle.h"
#include "game/Reflection/VISFXReflect.h"  // PowerupFXData, the effect record of a power-up kind
#include "game/UI/Hud/HudObject.h"

class HudActor;

// Construction record of a ring meter.
struct SegmentData {
    // Null leaves the ring without filled segments; the border name works the same way.
    const char* pSegmentName = nullptr;
    const char* pSegmentBorderName = nullptr;
    QVFont* pFont = nullptr;
    bool bDrawMultiplierText = true;
    int playerIndex = -1;
    // Capped at RadialSegmentMeter::kMaxSegments when the meter is built.
    int numSegments = 0;
    QVVector4 vSegmentColour{1.0f, 1.0f, 1.0f, 1.0f};
    QVVector4 vBorderColour{1.0f, 1.0f, 1.0f, 1.0f};
    float radius = 0.0f;
    // Radians between neighbours; 0.261 is about 15 degrees.
    float segmentGap = 0.261f;
    float startRotation = 0.0f;
    float segmentRotation = 0.0f;
    float segmentWidth = 32.0f;
    float segmentHeight = 32.0f;
    float segmentScale = 1.0f;
    // Pulses per second, while the duration below is in seconds.
    float segmentFlashSpeed = 5.0f;
    float segmentFlashDuration = 0.5f;
};

// Flash state of one segment. A timer above zero means it is flashing; otherwise the base Update
// puts these defaults back.
struct SegmentScaler {
    float fSegmentTimer = 0.0f;
    float fSegmentModifier = 0.0f;
    float fSegmentColour = 1.0f;
    float fSegmentScale = 1.0f;
};

struct SegmentPosRot {
    // Moves during a fall, while vOrigPos keeps the rest place to return to.
    QVVector3 vPos;
    QVVector3 vOrigPos;
    float fRot = 0.0f;
    // Above zero while the segment falls; it also serves as the fade, so it starts at 1.
    float fFallTimer = 0.0f;
    float fFallSpeed = 0.0f;
};

class RadialSegmentMeter : public HudObject {
public:
    static constexpr int kMaxSegments = 8;
    HudImage* m_pSegment = nullptr;
    HudImage* m_pSegmentBorder = nullptr;
    int m_playerIndex = 0;
    int m_numSegments = 0;
    // The truncated count from the last SetProgress, compared with the new one to find gained or
    // lost segments.
    int m_currentNumSegments = 0;
    float m_progress = 1.0f;
    float m_flashSpeed = 5.0f;
    float m_flashDuration = 0.5f;
    // Applies to the filled segments only, on top of m_fadeValue.
    float m_segmentFadeValue = 1.0f;
    SegmentScaler m_segmentScaler[kMaxSegments];
    SegmentPosRot m_segmentPosRot[kMaxSegments];

    explicit RadialSegmentMeter(const SegmentData& data);
    ~RadialSegmentMeter();
    RadialSegmentMeter(const RadialSegmentMeter&) = delete;
    RadialSegmentMeter& operator=(const RadialSegmentMeter&) = delete;
    void Update() override;
    void Draw(const Matrix& parent) override;
    virtual void SetProgress(float p);
    virtual void SetSegmentFadeValue(float f) { m_segmentFadeValue = f; }

protected:
    void StartFlash(int segment);
    void DrawSegment(HudImage* image, const Matrix& parent, const QVVector3& pos, float rot, float scale, float fade);
};

// A ring whose lost segments drop away instead of just vanishing.
class ForceMeter : public RadialSegmentMeter {
public:
    explicit ForceMeter(const SegmentData& data) : RadialSegmentMeter(data) {}
    void Update() override;
    void Draw(const Matrix& parent) override;
    void SetProgress(float p) override;
    // The segment index is not checked and must be below kMaxSegments.
    bool IsFalling(int segment) const { return m_segmentPosRot[segment].fFallTimer > 0.0f; }
};

class ComboMeter : public RadialSegmentMeter {
public:
    HudText* m_pComboText = nullptr;
    // Share of the combo time left, 0 to 1; it drives the fades and, when it rises, a flash of the
    // whole ring.
    float m_cooldownProgress = 0.0f;
    float m_coolDownTimer = 0.0f;
    float m_radius = 0.0f;
    float m_progressLastFrame = 0.0f;
    // Not owned; null empties the ring at the next Update.
    HudActor* m_pActor = nullptr;  // the block's actor, set each frame by the player HUD
    int m_comboPoints = 0;         // the player's combo points, likewise

    explicit ComboMeter(const SegmentData& data);
    virtual ~ComboMeter();
    void Update() override;
    void Draw(const Matrix& parent) override;
    void SetProgress(float p) override;
};

class PowerupComboIndicator : public HudImage {
public:
    // In these vectors x and y are movement and z is scale, so the resting offset is (0, 0, 1) and
    // not zero.
    QVVector3 m_maxOffset, m_minSpeed, m_maxSpeed;
    QVVector3 m_offset[4];
    QVVector3 m_speed[4];
    explicit PowerupComboIndicator(const char* material);
    void SetPowerupData(const PowerupFXData* data);
    void Update() override;
    void Draw(const Matrix& parent) override;

private:
    QVVector3 RandomSpeed() const;
};

// One pooled splinter of the boss bar. Activate launches it, Update flies it in an arc, and Reset
// makes it available again once its y passes 260.
class FallingSegment : public HudObject {
public:
    HudImage* m_pSegmentImage = nullptr;
    float m_fAngleX = 3.14159265f, m_fAngleY = 3.14159265f;
    float m_radiusX = 0, m_radiusY = 0, m_fadeTimer = 0, m_rotSpeed = 0;
    QVVector3 m_vStartPos;
    bool m_active = false;
    int m_stage = 0;
    FallingSegment();
    ~FallingSegment();
    FallingSegment(const FallingSegment&) = delete;
    FallingSegment& operator=(const FallingSegment&) = delete;
    void Activate(float x, float y, int stage);
    void Update() override;
    void Draw(const Matrix& parent) override;
    void Reset();
};

class BossHealthMeter : public HudObject {
public:
    enum MeterState { MS_Idle = 0, MS_Transition = 1, MS_MaxStates = 2 };
    // Created once in the constructor and reused, so no fragment is allocated during play.
    static constexpr int kFragments = 60;
    static const float fStageWidth[3];
    static const QVVector4 vStageColour[3];
    MeterState m_meterState = MS_Idle;
    // The actor behind each stage, not owned. Update reads the current one, so DeActivate has to
    // clear them before an actor goes away.
    HudActor* m_pBoss[3] = {};
    HudImage* m_pBorderImage = nullptr;
    HudImage* m_pBarStage[3] = {};
    FallingSegment* m_pFallingSegment[kFragments] = {};
    int m_numFalling = 0;
    int m_targetStage = 2;
    int m_currentStage = 2;
    float m_spawnSegmentTimer = 0.0f;
    // The drawn fill chases the target below it, and the gap between them is the drain animation.
    float m_stageCurrentProgress[3] = {1, 1, 1};
    float m_stageTargetProgress[3] = {1, 1, 1};
    float m_stageProgressLastFrame[3] = {1, 1, 1};

    BossHealthMeter();
    ~BossHealthMeter();
    BossHealthMeter(const BossHealthMeter&) = delete;
    BossHealthMeter& operator=(const BossHealthMeter&) = delete;
    void SetOwner(HudActor* boss) { m_pBoss[2] = boss; }
    void IncrementStage(HudActor* actor);
    void DeActivate();
    void Update() override;
    void Draw(const Matrix& parent) override;
};
