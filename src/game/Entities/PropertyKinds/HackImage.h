#pragma once
// The HUD images of the console hack: the hack rings (four coloured quadrants
// each, with the puzzle's per-ring state), the target quadrant, and the time
// ring of segments that runs out.
#include "game/UI/Hud/HudObject.h"

class Property_ConsoleHack;

enum HackSector : int {
    HS_TopRight = 0,
    HS_BottomRight = 1,
    HS_BottomLeft = 2,
    HS_TopLeft = 3,
    HS_NumSectors = 4,
};

// The remote-roll angle that points at each sector.
extern const float kHackSectorAngle[HS_NumSectors];
// The drawn colour of each SegmentColour, filled by the mini-game's Init.
extern QVVector4 vQuadrantColours[4];
// The scale of every element of the mini-game's HUD.
extern float fHackScaleFactor;

struct RedRingData {
    bool bInner;
    bool bReset;
    int origSector;
    int segment;
    int sector;
};

struct RingData {
    int ringColours[4];  // SegmentColour per quadrant
    RedRingData redRing;
    float fRingRotation;
    float fTargetRotation;
    int direction;
    int lastDirection;
    int ringNum;
    int primary;    // the quadrant of the green charge, -1 none
    int secondary;  // the quadrant of the blue charge, -1 none
    int redRingResetCount;
    bool bPrimaryCharge;
    bool bSecondaryCharge;
};

// One quad a hack image draws: its turn, colour and texture corners.
struct HackQuad {
    float fRotationZ;
    float fScale;
    QVVector4 colour;
    float u1, v1, u2, v2;
};

class HackImage : public HudImage {
public:
    int m_redRingResetData[4] = {};
    RingData m_ringData[3] = {};
    float m_rotationDelta = 0.0f;
    float m_targetRotation = 0.0f;
    float m_widthHeightscaleFactor = 1.0f;
    float m_rotationSpeed = 1.5f;
    int m_numRings = 3;
    int m_selection = 0;
    int m_rotationState = 0;  // 0 idle; the ring-turning states are not started by the game
    HackSector m_winningSector = HS_TopLeft;
    bool m_hasWon = false;
    HudImage* m_pRedSegment = nullptr;  // owned
    HudImage* m_pSelector = nullptr;
    float m_wiiMoteRotation = 0.0f;  // the filtered remote roll
    bool m_selectionLockedToWiiMote = false;
    int m_totalJoinedPrimary = 0;
    int m_totalJoinedSecondary = 0;
    Property_ConsoleHack* m_consoleHack = nullptr;

    static inline float sinValue = 0.0f;   // the shared highlight pulse
    static inline float fSelected = 1.0f;

    explicit HackImage(const char* material);
    ~HackImage();
    void Init();
    void Reset();
    void SetupGame(Property_ConsoleHack* owner, HackSector winning);
    void SelectRing(int ring);
    void ResetQuadrants(int ring);
    void Update() override;
    void Draw(const Matrix& parent) override;
    // The quads Draw draws, outermost ring first, four per ring; their number.
    int Quads(HackQuad* out, int room) const;
};

class WinSector : public HudImage {
public:
    HackSector m_quadrant = HS_TopRight;
    explicit WinSector(const char* material) : HudImage(material) {}
    // The first component of v that is 1.0 names the quadrant; none keeps it.
    void SetQuadrant(const QVVector4& v);
    void Draw(const Matrix& parent) override;
};

// Segments of the time ring.
#define WIITIMER_SEGMENTS 18

class WiiTimerImage : public HudImage {
public:
    float m_time = 0.0f;  // share of the time limit used, 0 to 1
    explicit WiiTimerImage(const char* material) : HudImage(material) {}
    void Draw(const Matrix& parent) override;
    // The segments drawn (the first index drawn in *first); their number.
    int Segments(HackQuad* out, int* first) const;
};
