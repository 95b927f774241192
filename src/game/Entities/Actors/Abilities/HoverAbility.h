#pragma once
// The jet-pack of a trooper (or of any actor whose template has AA2_Hover):
// its visible parts (the optional jet-pack mesh, two nozzle ref points, two
// steam and two flame effect properties), the hover blend of idle and forward
// flight, and the smoothed hover direction and velocity the hover states feed
// each frame. The hover state drives it; script commands switch it on and off.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class Property;
class JetFlame;
struct QVAnim;
struct QVAnimControl;
struct QVAnimSequencer;
struct QVMessage;

class HoverAbility : public QVHeapObject {
public:
    QVVector3 vSmoothHoverVel;
    QVVector3 vSmoothHoverDir;  // unit length after each CalculateFacing
    Actor* pOwner = nullptr;
    int iJetPackNozzleIndex[2] = {-1, -1};            // ref points "r_Jet01", "r_Jet02"
    Property* pJetPackSteamProperty[2] = {};          // "JetSteam01", "JetSteam02"
    Property* pJetPackFlameProperty[2] = {};          // "JetFlame01", "JetFlame02"
    JetFlame* m_pJetFlame[2] = {};
    QVAnim *pAnim_HoverLiftOff = nullptr, *pAnim_HoverIdle = nullptr, *pAnim_HoverLeft = nullptr,
           *pAnim_HoverRight = nullptr, *pAnim_HoverForward = nullptr, *pAnim_HoverBack = nullptr;
    QVAnimControl* pHoverControl[5] = {};
    bool bJetPackIsEnabled = false;      // the jet-pack is shown and usable
    bool bRotateToMoveDirection = true;  // CalculateFacing turns toward the face direction
    int iJetPackSubObject = -1;          // mesh "m_vexanJetPack"; -1 without an optional jet-pack
    float fHoverBlend = 0.0f;            // 0 idle, 1 forward
    float fHoverLiftSpeed = 0.0f;        // vertical speed, units per second
    float fStrainTimer = 0.0f;
    float fYBase = 0.0f;                 // height where the hover began
    float fHoverTime = 0.0f;             // hover time left for a player
    QVAnimSequencer* pStrafeAnim_Hover = nullptr;  // idle and forward hover, owned

    explicit HoverAbility(Actor* owner);
    ~HoverAbility();
    HoverAbility(const HoverAbility&) = delete;
    HoverAbility& operator=(const HoverAbility&) = delete;

    void EnableJetPack();
    void DisableJetPack();
    bool IsJetPackEnabled() const { return bJetPackIsEnabled; }
    // Smooths the hover direction toward faceDir (or moveDir) and the velocity
    // toward moveDir * speed, and turns the owner; faceDir is normalised in place.
    void CalculateFacing(QVVector3& faceDir, const QVVector3& moveDir, float speed);
    // Plays the hover blend (after the lift-off) mixed by fHoverBlend.
    void UpdateAnimControls();
    void CreateAnimControls() {}
    void DestroyAnimControls() {}
    // Evaluates the nozzles' world matrices (the jets' effects read them).
    void UpdateRefPoints();
    // MSG_SetJetpackThrust: the four jet properties are switched on (any thrust
    // but 0) or off. Other messages are ignored.
    void Message(QVMessage* msg);
};
// The actor's hover ability, when it has one (HoverAbility::EnableJetPack / DisableJetPack).
void HoverAbility_EnableJetPack(Actor* actor, bool on);
