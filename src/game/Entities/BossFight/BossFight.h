#pragma once
// A boss encounter: one placed entity whose type lists the fight's stages in
// order, each naming the boss type that fights in it, and whose placement
// gives each stage's spawn point. Level scripts switch it on and drive it by
// messages; it moves on by itself when the current boss is beaten, keeps the
// player camera and the boss health meter on the current boss, and tells the
// scripts by events ("OnStage%d", "OnNextStage", "OnFinish").
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/GameUser/GameActorHandle.h"

class Actor;
class FightStage;

// The boss of a running stage carries the fight's unique id plus this.
constexpr int kBossFightBossIdOffset = 3293274;

// One stage of the fight's type: its boss type (and a music and HUD name
// that the fight keeps and does not read).
#define FIGHTSTAGEDATA_FIELDS(X)   \
    X(STR, pBossName, _, _, _)     \
    X(STR, pMusicName, _, _, _)    \
    X(STR, pHudName, _, _, _)
REFLECT_RECORD_CLASS(FightStageData, FIGHTSTAGEDATA_FIELDS)

#define BOSSFIGHTTEMPLATEREFLECT_FIELDS(X) X(RECORDS, pStage, _, FightStageData, stageCount)
REFLECT_RECORD_CLASS_BASE(BossFightTemplateReflect, BOSSFIGHTTEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

// Per stage, in stage order, the spawn point of that stage's boss.
#define BOSSFIGHTREFLECT_FIELDS(X) X(RECORDS, pData, _, SpawnPointObjectData, spawnDataCount)
REFLECT_RECORD_CLASS_BASE(BossFightReflect, BOSSFIGHTREFLECT_FIELDS, GameEntityReflect)

class BossFightDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

// One stage: its boss (made at load, out of play until the stage starts) and
// the spawn-point object that places it.
class FightStage : public QVHeapObject {
public:
    GameEntityHandle m_hOwner;
    GameActorHandle m_hBoss;
    FightStage* m_pNext = nullptr;
    SpawnPointObject* m_pObj = nullptr;  // owned
    // The boss object itself: the handle goes stale each time the boss's id
    // changes (the fight's boss id given and taken back), the object stays.
    Actor* m_pBoss = nullptr;
    // Whether the boss stands in play for this stage (its spawn succeeded).
    bool m_bPlaced = false;

    FightStage() {}
    void Init(const FightStageData& data, GameEntity* owner, SpawnPointObjectData* spawnData);
    void Deinit();
    void Resolve();
    void Update();
    int IsFinished();
    void Start();
    void PreStop();
    void Stop();
    void CreateBoss(const char* typeName);
    // The stage's boss, or null when it could not be made.
    Actor* Boss() const { return m_pBoss; }
    // The boss in play for this stage, or null while it is not placed.
    Actor* PlacedBoss() const { return m_bPlaced ? m_pBoss : nullptr; }

private:
    // Places the boss at the stage's spawn point and gives it the fight's id.
    void PlaceBoss();
};

class BossFight : public GameEntity {
public:
    unsigned int m_flags = 0;  // bit 0: the fight is running
    FightStage* m_pCurrentStage = nullptr;
    FightStage* m_pStartStage = nullptr;  // owned: one per template stage
    Matrix m_startMatrix = Matrix::identity;
    int m_stageCount = 0;
    int m_numStages = 0;
    // False when the data cannot make a fight (no stage, too few spawn
    // records, a boss type missing): MSG_On is then refused.
    bool m_bRunnable = false;

    ~BossFight() override {}
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;

    BossFightTemplateReflect* GetTemplateReflect() const;
    BossFightReflect* Record() const { return static_cast<BossFightReflect*>(pReflect); }
    bool IsRunning() const { return (m_flags & 1u) != 0; }
    // The boss in play for the current stage, or null.
    Actor* CurrentBoss() const { return m_pCurrentStage ? m_pCurrentStage->PlacedBoss() : nullptr; }

private:
    void SetNextStage(FightStage* next);
    void CameraTargetOn();
    void CameraTargetOff();
    // The fight is over (after the last stage, or stopped there by MSG_Next).
    void End(bool finished);
    void RaiseEvent(const char* name);
};
