// The trooper yard, the sample level "t8" (data/input/trooper.txt): while the
// player character, the sample hero, stands near its spawn, the trooper
// "TestTrooper" (team "Enemy", west of it) takes it as its target once, runs
// the arc of its node graph round it in its strafe states, facing it with its
// head turned to it, crosses the arc's hover link on its jet-pack and lands
// at the arc's north end, staying 300 to 560 from it all the while. It fires
// its blaster at the hero as it goes, and the hero's auto-block turns every
// bolt. The run says each of these steps in a line. The type's ranged layer
// (on its spine), burst cycle, weapon look-at and head look-at are made from
// the sample data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace trooper {
namespace {

// The trooper's unique id in "t8_a.lv3", the player character's; the player
// character's spawn; the arc's last node.
constexpr int kTrooperId = 39, kPlayerId = 1;
const float kSpawnX = 0.0f, kSpawnZ = 300.0f;
const float kNorthX = 30.0f, kNorthZ = -40.0f;

WatchedActor sTrooper(kTrooperId, "trooper");
// The trooper's head in each recorded frame of sTrooper.
struct Head {
    int looked;  // the unique id of what the head looks at, -1 for nothing
    float yaw;   // the head's yaw from the trooper's facing
};
std::vector<Head> sHead;
bool sAbilities = false;        // the abilities the sample data asks for were there
float sHeroHealth[2] = {0, 0};  // the player character's health, first and last

bool HasAbilities(Actor* a) {
    const RangedAttackAbility* ranged = a->pRangedAttackAbility;
    const HeadLookAtAbility* head = a->pHeadLookAtAbility;
    return ranged && ranged->m_pLayer && ranged->pFire && a->pWeaponFiringAbility && a->pWeaponLookAtAbility &&
           a->pWeaponLookAtAbility->m_pAnimControl && head && head->m_pAnimSource && a->pStrafeAbility &&
           a->pHoverAbility && a->pHoverAbility->IsJetPackEnabled();
}

void Watch(int) {
    const size_t before = sTrooper.frames.size();
    sTrooper.Record();
    if (sTrooper.frames.size() == before) return;
    Actor* a = sTrooper.Get();
    if (before == 0) sAbilities = HasAbilities(a);
    HeadLookAtAbility* head = a->pHeadLookAtAbility;
    GameEntity* looked = head && head->m_Enabled ? head->GetTarget() : nullptr;
    sHead.push_back({looked ? looked->uniqueID : -1, head ? head->m_lastYaw : 0.0f});
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    if (Actor* hero = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr) {
        if (before == 0) sHeroHealth[0] = hero->GetHealth();
        sHeroHealth[1] = hero->GetHealth();
    }
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: TestTrooper", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return sTrooper.Failed("trooper", what);
}

int Check() {
    const std::vector<WatchedActor::Frame>& seen = sTrooper.frames;
    if (seen.empty() || gWatched.seen.empty()) return Failed("no trooper or no player character");
    if (!sAbilities) return Failed("the trooper lacks an ability its type asks for");
    // Its lines, each once and in this order: the target, the walk along its
    // arc, the hover link.
    if (!gWatched.InOrder({"AI: TestTrooper 39 targets TestHero 1", "AI: TestTrooper 39 walks to node TrooperNorth",
                           "AI: TestTrooper 39 hovers to node TrooperNorth"}))
        return Failed("the trooper's lines");
    // It shoots at the player character, who blocks every bolt: nudged back a
    // little by each block, it stays near its spawn and loses no health.
    if (gWatched.PrintedStarting("Actor: TestHero 1 blocked a hit from TestTrooper 39") < 1)
        return Failed("the player character blocked no bolt of the trooper's");
    if (sHeroHealth[1] != sHeroHealth[0] || sHeroHealth[0] <= 0.0f)
        return Failed("the player character lost health");
    for (const WatchedFrame& f : gWatched.seen)
        if (std::hypot(f.x - kSpawnX, f.z - kSpawnZ) > 60.0f) return Failed("the player character left its spawn");

    // In its strafe states (idle 132, run 133, hover 134) it sweeps round the
    // player character, its head on it once it has set off.
    int running = 0, hovering = 0, moving = 0, looking = 0, turned = 0;
    float highest = 0.0f, minAngle = 10.0f, maxAngle = -10.0f;
    for (size_t i = 0; i < seen.size(); i++) {
        const WatchedActor::Frame& s = seen[i];
        if (s.state < ACTORSTATE_StrafeIdle || s.state > ACTORSTATE_StrafeHover)
            return Failed("the trooper left its strafe states");
        if (s.state == ACTORSTATE_StrafeRun) running++;
        if (s.state == ACTORSTATE_StrafeHover) {
            hovering++;
            highest = std::max(highest, s.y);
        }
        if (running || hovering) {
            moving++;
            if (sHead[i].looked == kPlayerId) looking++;
            if (sHead[i].looked == kPlayerId && std::fabs(sHead[i].yaw) > 0.05f) turned++;
        }
        const float d = std::hypot(s.x - kSpawnX, s.z - kSpawnZ);
        if (d < 300.0f || d > 560.0f) return Failed("the trooper left the band round the player character");
        const float angle = std::atan2(s.z - kSpawnZ, s.x - kSpawnX);
        minAngle = std::min(minAngle, angle);
        maxAngle = std::max(maxAngle, angle);
    }
    if (seen.front().state != ACTORSTATE_StrafeIdle) return Failed("the trooper did not start in its strafe idle");
    if (running < 30) return Failed("the trooper did not strafe-run");
    // The jet-pack lifts it well clear of the floor over the hover link.
    if (hovering < 30 || highest < 100.0f) return Failed("the trooper did not hover on its jet-pack");
    // From the west toward the north: 70 degrees round at least.
    if (maxAngle - minAngle < 1.2f) return Failed("the trooper did not go round the player character");
    if (looking < moving * 9 / 10) return Failed("the trooper's head did not follow the player character");
    if (turned < 10) return Failed("the trooper's head never turned from its facing");
    // It ends standing at the arc's north end, on the floor, still looking.
    const WatchedActor::Frame& last = seen.back();
    if (last.state != ACTORSTATE_StrafeIdle || last.y > 1.0f ||
        std::hypot(last.x - kNorthX, last.z - kNorthZ) > 80.0f)
        return Failed("the trooper did not land at the arc's end");
    if (sHead.back().looked != kPlayerId) return Failed("the trooper's head left the player character");
    return 0;
}

TEST(SampleLevelTrooper, TheTrooperStrafesRoundThePlayerHeadOnItAndHoversOnItsJetPack) {
    sTrooper.frames.clear();
    sHead.clear();
    // Frame 200: the white trooper on its arc beyond the hero, in the concrete
    // yard with its brick walls and cover walls, under the sky.
    ExpectWatchedLevelPasses("trooper", "trooper.txt", 400, Check, "t8", Watch, {200, "t8_trooper_frame200.png"});
}

}  // namespace
}  // namespace trooper
