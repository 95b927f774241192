#pragma once
// The AI's choice of cover: the best free point, for an actor and its
// target, among the points of the enabled cover regions that contain the
// target. Points are rated by nearness to the owner and to the target (or by
// chance), filtered by side, kind, capability, distance, roam limit and
// locks, and the best ten are tried in order for one nobody stands on.
#include "qv/math/QVVector3.h"

class Actor;
class CoverPoint;
class GameEntity;
class NNode;

// One rated candidate.
struct RatedCoverPointPair {
    CoverPoint* m_pCoverPoint = nullptr;
    float rating = 0.0f;
};

// The best ten candidates, highest rating first; on equal ratings the earlier.
struct OrderedDesiredCoverPoints {
    static constexpr int kEntries = 10;
    RatedCoverPointPair m_entries[kEntries];

    void Clear();
    // Into the first empty entry or in front of the first strictly lower one
    // (the tenth falls off); a point rated below ten others is dropped.
    void Insert(CoverPoint* point, float rating);
};

class CoverPointSelector {
public:
    Actor* m_pOwner = nullptr;
    int m_iPlayerTeamID = -1;                 // the "Player" team's id
    float m_fMinDistanceFromTarget = 0.0f;    // nearer points are rated down; 0: off
    float m_fMaxRoamDistance = 0.0f;          // limit from the guard node or nearest player; <= 0: off
    float m_fMaxReDeploymentDistance = 0.0f;  // farther points from the owner are not considered
    NNode* m_pTargetNode = nullptr;           // guard node of the roam limit; none: the nearest player
    bool m_bIgnoreDistanceWeighting = false;  // rate by chance instead of distance
    CoverPoint* m_pLastCoverPoint = nullptr;  // the choice of the last search
    OrderedDesiredCoverPoints m_points;

    // Stores the parameters and looks up the "Player" team.
    void SetParameters(Actor* owner, float minDistanceFromTarget, float maxRoamDistance, NNode* targetNode,
                       float maxReDeploymentDistance, bool ignoreDistanceWeighting);
    // The best free point for cover from the target, or null; remembered as
    // the last choice.
    CoverPoint* FindNewCoverPoint(GameEntity* target);
    // Whether the point is acceptable, with its rating.
    bool EvaluateCoverPoint(GameEntity* target, CoverPoint* point, const QVVector3& ownerFromTarget,
                            unsigned int capabilities, unsigned int actorTypeBit, float& rating);
    // The cover an actor's carried items let it use (CoverTypeFlags).
    static unsigned int Capabilities(Actor* owner);

private:
    // Whether an actor or a mine stands at the point (the owner left out).
    bool IsOccupied(CoverPoint* point);
};
