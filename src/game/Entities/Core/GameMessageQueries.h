#pragma once
// The damage record and the target queries that entities answer: receivers
// offer themselves by writing into the record (GameMessageQueries.cpp), the
// sender reads the answer afterwards. Their message ids are in
// game/Messages/GameMessages.h with the others.
#include "game/Messages/GameMessages.h"

class Actor;
class GameEntity;
class MountSetup;

// The receiver's answer in a damage record (its responseType).
enum DamageResponse : unsigned int {
    DR_None = 0,        // nobody answered: the hit was not blocked
    DR_Reflected = 1,   // the shot was deflected with vReflectVel
    DR_Cloaked = 2,     // an active cloak absorbed the hit
    DR_IgnoreTeams = 3, // set by the sender: the receiver's same-team rule does not apply
    DR_Blocked = 4,     // blocked, deflected by a shield, or not taken
    DR_Damaged = 5,     // the receiver's health was changed
};

struct MsgDamage : QVMessage {
    QVVector3 vReflectVel;
    QVVector3 m_damageVel;
    QVCollisionResult* m_pContact;
    GameEntity* pSender;
    GameEntity* pOwner;
    GameEntity* pMineOwner;
    unsigned int type;
    unsigned int responseType;  // DamageResponse
    unsigned int eFlinchReaction;
    unsigned int iTeamFlags;
    QVVector3 vDamageDirection;
    int iAttackFlags;
    float fExplosionForce;
    const char* pAttackStateName;
    int eNetAttackStateName;
    float fForce;
    bool bInvulnerabilityOverride;
    bool bRearAttack;
    bool bDATDamage;
    bool bPlayerDamage;
    bool bAlwaysTakeDamage;
    bool bIsMelee;
    int iMekkanType;
    bool m_bCustomHitDirection;
    float fDamageValue;

    // The owner defaults to the sender.
    MsgDamage(unsigned int damageType, GameEntity* sender, QVCollisionResult* contact, GameEntity* owner);
    // Doubled when the sender is a player whose double-damage power-up is
    // active. Senders set the amount through it; a receiver that rewrites the
    // amount writes fDamageValue itself, so the power-up doubles a hit once.
    void SetDamageAmount(float amount);
    // Mirrors the hit's velocity off a vertical cylinder around a_centre (or
    // straight back) into vReflectVel and marks the shot deflected.
    void ReflectOffCylinder(const QVVector3& a_centre, bool straightBack);
};

#define MSGFINDATTACKTARGET_MAX_TARGETS 4
#define MSGFINDATTACKTARGET_MAX_FORCE_TARGETS 16

struct MsgFindAttackTarget : QVMessage {
    GameEntity* pSender;
    QVVector3 vPos;
    QVVector3 vDir;
    QVVector3 vJoyDir;
    float fArcAngle;  // cosine of the half-arc
    float fMaxDist;
    float fMinDist;
    bool bForceTarget;
    float fBestWeight;
    GameEntity* pBestTarget;
    int iTotalTargetsInRadius;
    int iTotalForceTargets;
    GameEntity* pTargetList[MSGFINDATTACKTARGET_MAX_TARGETS];
    GameEntity* pForceTargetList[MSGFINDATTACKTARGET_MAX_FORCE_TARGETS];

    void Respond(GameEntity* pTargetEntity, const QVVector3& targetPos, float fTargetRadius, bool a_2DTest,
                 bool a_ignoreDistCheck);
    void AddForceTarget(GameEntity* e);
    void AddTarget(GameEntity* e);
};

// The move-target query (MSG_FindMoveTarget) and, with the same layout, the
// jump-lock query (MSG_FindMoveTargetJumpLock): the searcher's position,
// facing, stick and limits; an answerer writes itself in when it beats the
// answer held (smaller weight is better).
struct MsgFindMoveTarget : QVMessage {
    Actor* pSender;
    GameEntity* pIgnoreMe;  // must not answer
    QVVector3 vPos;
    QVVector3 vDir;     // facing
    QVVector3 vJoyDir;  // stick direction
    QVVector3 vNodePos; // chest position
    float fJoyMag;
    float fArcAngle;  // a cosine threshold
    float fMaxDist;
    unsigned long long iFlags;  // the searcher's current state flags
    bool bIgnoreJumpLockButton;
    QVVector3 vTargetPos;
    QVVector3 vTargetNormal;
    GameEntity* pBestTarget;
    float fBestWeight;
    int iTargetType;  // a TargetMoveType
    int iTargetRefPointIndex;
    MountSetup* m_pSetup;  // the answering actor's mount entry
};
struct MsgFindMoveTargetJumpLock : MsgFindMoveTarget {};

// The slide-target query (MSG_FindSlideTarget).
struct MsgFindSlideTarget : QVMessage {
    Actor* pSender;
    GameEntity* pIgnoreMe;
    QVVector3 vPos;
    QVVector3 vDir;
    QVVector3 vJoyDir;
    QVVector3 vNodePos;
    float fJoyMag;
    float fArcAngle;
    float fMaxDist;
    unsigned long long iFlags;
    QVVector3 vTargetPos;
    QVVector3 vTargetNormal;
    GameEntity* pBestTarget;
    float fBestWeight;
    int iTargetType;
    int iTargetRefPointIndex;
    QVVector3 vSlideEndPoint;
    float fMoveSpeed;
    bool bIsEnemy;

    // No answer yet: weight 10,000,000, no target, type and ref point -1.
    MsgFindSlideTarget(Actor* sender, const QVVector3& pos, const QVVector3& dir, const QVVector3& joyDir,
                       float joyMag, unsigned long long flags, float arc, float maxDist, GameEntity* ignore,
                       const QVVector3& nodePos);
};

struct MsgFindSlicePropTarget : QVMessage {
    GameEntity* pSender;
    QVVector3 vPos;
    QVVector3 vDir;
    QVVector3 vJoyDir;
    float fArcAngle;
    float fMaxDist;
    float fBestWeight;
    GameEntity* pBestTarget;

    void Respond(GameEntity* pTargetEntity, const QVVector3& targetPos, float fTargetRadius);
};

struct MsgFindForceTarget : QVMessage {
    GameEntity* pSender;
    QVVector3 vPos;
    QVVector3 vDir;
    float fArcAngle;
    float fMaxDist;
    float fBestWeight;
    GameEntity* pBestTarget;

    void Respond(GameEntity* pTargetEntity, bool a_2DTest);
};

struct MsgLightningBallTarget : QVMessage {
    QVVector3 m_startPos;
    QVVector3 m_startDir;
    float m_curRangeSqr;
    float m_curAngle;
    GameEntity* m_pTarget;

    void Process(GameEntity* a_pEntity, bool forced);
};

struct MsgOrvanThrowTarget : QVMessage {
    QVVector3 m_testPos;
    float m_curRangeSqr;
    GameEntity* m_pTarget;

    void Process(GameEntity* a_pEntity);
};

struct MsgFindBestAIJumpPoint : QVMessage {
    Actor* pSender;
    QVVector3 vPos;
    QVVector3 vTargetPos;
    float fBestWeight;
    bool bIsSoftLock;
    int uid;
    explicit MsgFindBestAIJumpPoint(Actor* actor);
};

// Asks swing targets near a rail for the bar to drop to (MSG_GetAttachPointOnRail).
struct MsgGetAttachPointOnRail : QVMessage {
    QVVector3 m_vPosOnRail;
    QVVector3 m_vTargetNormal;
    GameEntity* m_pSender = nullptr;
    float m_fClosestDistSq = 0.0f;  // squared search limit, lowered by each answer
    bool m_bFound = false;
};

// Asks a rail component whether the two entities ride its lines (MSG_ActorOnRail).
struct MsgActorOnRail : QVMessage {
    GameEntity* m_pEntity1 = nullptr;
    GameEntity* m_pEntity2 = nullptr;
    bool m_bActorOnRails = false;
    bool bPlayer1OnRails = false;
    bool bPlayer2OnRails = false;
    int iRailID = -1;
};

struct MsgFindClosestValidJumpPoint : QVMessage {
    Actor* pSender;
    QVVector3 vPos;
    GameEntity* pTarget;
    QVVector3 vTargetPos;
    float fBestWeight;
    bool bIsSoftLock;
    int uid;
    explicit MsgFindClosestValidJumpPoint(Actor* actor);
};
