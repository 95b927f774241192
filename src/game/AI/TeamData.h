#pragma once
// An entity's membership of a game team and its squad, as the AI module keeps
// it, and the side of an entity that the teams and squads read. The team
// records themselves belong to the team manager.
#include "qv/math/QVVector3.h"

struct Team;
class Squad;
class GameEntity;
class Matrix;
struct QVMessage;

// How readily the AI picks an entity as its target (the low bits of its
// targeting flags).
enum TargetedPriorityTypes {
    TPT_Often = 1,
    TPT_AboveAverage = 2,
    TPT_Normal = 4,
    TPT_BelowAverage = 8,
    TPT_Rarely = 16,
    TPT_Always = 32,
    TPT_Never = 64,
};

// What spreads the AI's brains over their enemies: how many brains target the
// entity and the resulting weight of its distance (lower: a likelier target).
struct TargetingData {
    static constexpr unsigned int kPriorityMask = 0x7f;
    static constexpr unsigned int kModifierValid = 1u << 30;  // m_modifier is up to date

    float m_attackers;
    float m_modifier;
    unsigned int m_flags;  // the priority (TargetedPriorityTypes) and kModifierValid

    // The cached modifier, worked out again from the priority and the
    // attacker count when a change has cleared it.
    float GetTargetMofifier();
};

class TeamMember;

// A member's place in its squad: the squad, the next member of the same
// squad's chain, and the member's formation slot record (null without one).
struct SquadInterface {
    Squad* m_pSquad = nullptr;
    TeamMember* m_pNext = nullptr;
    void* pData = nullptr;
};

struct TeamData {
    Team* pTeam = nullptr;
    SquadInterface m_squadData;
    const char* pTeamName = nullptr;  // its team's name, not owned
    int squadID = -1;                 // stays -1: squads go by the instance's squad id
    int teamID = -1;
    int locationID = -1;  // index in its team's member list; -1 outside one
    TargetingData m_targetingData = {0.0f, 1.0f, TPT_Normal};
};

// What a team member's own settings give the team manager when it joins.
struct TeamMemberSettings {
    int squadID = -1;           // of its instance data; -1: no squad
    bool bCommander = false;    // its instance data marks it a squad leader
    float losOffset = 150.0f;   // eye height above its position (its template's)
    float targetingFOV = 0.34f; // cosine of its field of view (its template's)
};

// The side of a game entity that the teams and squads read. The entity
// classes rank above the AI and derive from this; the entity owns its team
// data (null when its type has none).
class TeamMember {
public:
    TeamData* pTeamData = nullptr;

    // The entity itself, for those that read member lists.
    virtual GameEntity* TeamEntity() = 0;
    // Its local-to-world matrix, or null.
    virtual const Matrix* TeamMatrix() const = 0;
    // The way it faces (the negated z axis of its world matrix).
    virtual QVVector3 GetFacing() const = 0;
    virtual TeamMemberSettings TeamSettings() const = 0;
    // Whether a player steers it.
    virtual bool IsTeamPlayer() = 0;
    virtual void Message(QVMessage* msg) = 0;

    // Its matrix's translation (zero without a matrix).
    QVVector3 TeamPosition() const;

protected:
    ~TeamMember() = default;
};
