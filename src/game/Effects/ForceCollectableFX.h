#pragma once
// Force energy: glowing balls that burst out where an enemy dies, drift,
// then home on the collecting character dragging a trail; each arrival
// plays a sound and runs two particle systems on the collector for a while.
// Held by the game systems; updated once per in-game frame and drawn from
// the effect manager's draw.
#include "game/Tools/GameEntityHandle.h"
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"

class GameParticleSystem;
class QVSound;
class ResourceTracker;
class SoundEmitterBase;
class WeaponTrail;
struct QVMaterial;

enum ForceMistStates : int {
    FMS_None = 0,
    FMS_Spawning = 1,
    FMS_Contracting = 2,
    FMS_Idle = 3,
    FMS_Attracting = 4,
};

// One ball of force energy.
struct ForceMist {
    QVVector3 vPos;
    QVVector3 vVelocity;  // units per second
    float fScale = 0.0f;
    float fDesiredScale = 0.0f;
    float fStateTime = 0.0f;  // seconds
    float fScroll = 0.0f;
    float fGlowScale = 0.0f;  // the billboard's alpha; not drawn at 0 or below
    ForceMistStates state = FMS_None;
    bool bMarkedForDeath = false;
    SoundEmitterBase* pForceGlowMoveSound = nullptr;
    WeaponTrail* pTrail = nullptr;  // null when the trail pool had none free
    // The character the ball flies to: a handle, so that a collector that
    // goes away while the ball flies leaves it without one.
    GameEntityHandle hCollector;
};

// One arrival of a ball at its collector.
struct ForceCollecting {
    GameParticleSystem* pRaysPS = nullptr;  // "FX_CollectionRays"
    GameParticleSystem* pGlowPS = nullptr;  // "FX_ForceCollectGlow"
    GameEntityHandle hCollector;
    QVVector3 vMistPos;
    int iState = 0;  // 1 running, 0 finished
    float fStateTimer = 0.0f;
};

#define FORCE_MISTS 32
#define FORCE_COLLECTINGS 32

class ForceCollectableFX : public GameModule, public Singleton<ForceCollectableFX> {
public:
    QVVector3 m_netSpawnPos;
    QVPtrListDL<ForceMist> mistList;
    QVMaterial* pForceMistMat = nullptr;
    QVMaterial* pGlowMat = nullptr;
    QVPtrListDL<ForceCollecting> forceCollectingList;
    int iContractDistortPSID = -1;
    int iMistRingPSID = -1;
    int iTrailMistPSID = -1;
    int iForceCollectEmitTargetPSID = -1;
    QVMaterial* pTrailMat = nullptr;
    QVSound* forceGlowMoveSound = nullptr;
    QVSound* forceGlowAppear = nullptr;
    QVSound* collectSound = nullptr;
    ResourceTracker* m_pResourceTracker = nullptr;

    ForceCollectableFX() { pInstance = this; }
    ~ForceCollectableFX() override {}

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw();
    // Starts one ball at the position flying to the collector (null: none;
    // such a ball is removed once it stops drifting). The flag is not used.
    static void Spawn(const QVVector3& pos, HandleTarget* collector, bool big);
    void SpawnCollecting(const GameEntityHandle& collector, const QVVector3& pos);
    // Stops the shared flight sound and frees the ball.
    void KillForceMist(ForceMist** entry);

private:
    void SpawnMist(const QVVector3& pos, HandleTarget* collector);
    void UpdateCollecting();
    bool UpdateCollect(ForceCollecting* c);
    void DrawCollecting();
    void DrawCollect(ForceCollecting* c);
    void FreeMist(ForceMist** entry);
};
