#pragma once
// What a run's force energy did, watched update by update: the most balls at
// once, the updates with a ball homing on its collector and the updates with
// an arrival running at the first player's actor.
#include <algorithm>

#include "game/Effects/ForceCollectableFX.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"

struct ForceEnergySeen {
    int mostBalls = 0;
    int updatesAttracting = 0;
    int arrivals = 0;

    void Watch() {
        ForceCollectableFX* fx = ForceCollectableFX::Get();
        if (!fx || !fx->mistList.list) return;
        int balls = 0, homing = 0;
        for (ForceMist** it = fx->mistList.Begin(); *it; it++) {
            balls++;
            homing += (*it)->state == FMS_Attracting && (*it)->hCollector.IsValid();
        }
        mostBalls = std::max(mostBalls, balls);
        updatesAttracting += homing > 0;
        PlayerManager* pm = PlayerManager::Get();
        PlayerInfo* p = pm ? pm->GetPlayerBySlot(0) : nullptr;
        bool arriving = false;
        for (ForceCollecting** it = fx->forceCollectingList.Begin(); fx->forceCollectingList.list && *it; it++)
            arriving |= p && (*it)->iState == 1 && (*it)->hCollector.pProp == p->hEntity.pProp;
        arrivals += arriving;
    }
};
