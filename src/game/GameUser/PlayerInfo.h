#pragma once
// A player slot: the entity the player controls, the slot's progress record
// in the save data, the force power, the counters of the current level and
// an optional costume model drawn on the player's head.
#include "game/GameUser/SaveGameData.h"
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector4.h"

class FireRateController;
class ForcePower;
class GameLightHint;
class GameUser;
class PlayerActor;
class QVAnimScript;
class QVModel;

enum LoadGameState {
    LGS_None = 0,
    LGS_AwaitingLevelLoad = 1,
    LGS_ContinueGame = 2,
};

// Shop categories of the purchases (any other value has none).
enum BoughtCategory {
    BC_Costume = 1,
    BC_Combat = 2,
    BC_Robot = 3,
    BC_Dance = 4,
    BC_Cheat = 5,
};

// The per-level data of a player.
struct PlayerTemporaryData {
    FireRateController* pFireRateController;
    int comboPoints;
    float fTimeInLevel;  // seconds
    int forcePointsThisLevel;
    int killsInLevel;
};

constexpr int kCostumeHeapSize = 204800;

// The costume shown on the player's head, with its own heap.
struct Costume {
    int shopIndex;  // item shown, -1 none
    QVModel* pModel;
    QVAnimScript* pAnimScr;
    QVHeap heap;
    QVHeapPos firstMark;
    void* pBlock;  // the heap's memory, taken from the main heap
    // Where an animated costume's head and neck are drawn (its animation keeps pointers to them).
    Matrix headMatrix, neckMatrix;
};

class PlayerInfo : public QVHeapObject {
public:
    int m_loadGameState;  // LoadGameState
    ForcePower* m_pForcePower;
    bool bJoined;
    short index;  // the slot, 0 or 1; selects the progress record
    const char* pName;
    GameActorHandle hEntity;  // the player's actor; empty when the slot has none
    PlayerActor* pPlayerActor;  // the same actor, as the records ask it; set with hEntity
    PlayerTemporaryData m_gameData;
    GameUser* m_gameUser;
    int m_costumeIndex;  // chosen costume (shop item index), -1 none
    Costume m_costume;

    explicit PlayerInfo(short index = 0);
    ~PlayerInfo();
    void Join();
    void Leave();
    void ClearInfo();
    // Binds the slot to the actor (null: to none).
    void SetEntity(PlayerActor* actor);
    // The slot's actor as the records ask it, or null when the slot has none.
    PlayerActor* GetPlayerActor() const { return hEntity.pActor ? pPlayerActor : nullptr; }
    void CreateForce();
    void DestroyForce();
    bool HasBought(int category, int item);
    // The dance set (shop category 4) of a robot kind; -1 for a kind that does not dance.
    static int MekkanToDance(GameActorType type);
    void BuyItem(int category, int item);
    bool IsHumanPlayer();
    bool IsAIControlled();
    static SaveGameData* GetSaveGameData();
    PlayerProgressData* GetPlayerProgressData();
    // The record shared by both players (the same for every player).
    static PlayerCollectiveData* GetPlayerCollectiveData();
    // The saved settings (the same for every player).
    static PlayerSettings* GetPlayerSettings();
    void Reset();
    void Update();
    void InitCostume();
    void DeinitCostume();
    void UpdateCostumeModel();
    void CreateCostume();
    void DestroyCostume();
    void UpdateCostume(const QVVector4&) {}
    void DrawCostume(GameLightHint* hint);
};
