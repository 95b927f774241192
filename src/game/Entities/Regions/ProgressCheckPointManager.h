#pragma once
// Progress checkpoints: a marker a human player activates by stepping into
// its region; dead players and lost partners come back at the active one. The
// manager, held by the game systems, knows the active checkpoint and
// respawns players there, one at a time or in pairs.
#include "game/Entities/Regions/RegionHelper.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"

class Actor;
class SpawnPoint;
struct QVAnim;

// The actor flag that says a dead player waits for the checkpoint to come
// into its view (the HUD shows "TEXT_UI_CHECKPOINT" for it).
constexpr unsigned long long kActorWaitingForCheckpoint = 0x200000;

#define PROGRESSCHECKPOINTTEMPLATEREFLECT_FIELDS(X) \
    X(STR, pName_Off, _, _, _)                      \
    X(STR, pName_On, _, _, _)                       \
    X(STR, pName_TurnOn, _, _, _)                   \
    X(STR, pName_TurnOff, _, _, _)
class ProgressCheckPointTemplateReflect : public GameEntityTemplateReflect {
public:
    PROGRESSCHECKPOINTTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class ProgressCheckPointDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
    ProgressCheckPointTemplateReflect* Record() const { return static_cast<ProgressCheckPointTemplateReflect*>(pReflect); }
};

#define PROGRESSCHECKPOINTREFLECT_FIELDS(X)             \
    X(RECORD, region, _, RegionReflect, _)              \
    X(FLOAT, fRadius, 50.0f, _, _, 50.0f)               \
    X(INT, pAttachedToName, 0, _, _)                    \
    X(STR, pRefPointName, _, _, _)                      \
    X(INT, pSpawnPointVehicle, 0, _, _)                 \
    X(BOOLTYPE, bIsVisible, 1, _, _, 1)                 \
    X(BOOLTYPE, bLockToMount, 0, _, _)
REFLECT_RECORD_CLASS_BASE(ProgressCheckPointReflect, PROGRESSCHECKPOINTREFLECT_FIELDS, GameEntityReflect)

// Respawn a player at the checkpoint (MSG_ProgressCheckPointRespawn): slot 0
// or 1 for a side of it, -1 for its centre.
struct MsgProgressCheckPointRespawn : QVMessage {
    Actor* m_pActor;
    int m_iSlot;
    MsgProgressCheckPointRespawn(Actor* actor, int slot)
        : QVMessage{MSG_ProgressCheckPointRespawn, nullptr}, m_pActor(actor), m_iSlot(slot) {}
};
// Move an actor to the checkpoint after a cutscene (MSG_ProgressCheckPointCutsceneWarp).
struct MsgProgressCheckPointCutsceneWarp : QVMessage {
    Actor* m_pActor;
    explicit MsgProgressCheckPointCutsceneWarp(Actor* actor)
        : QVMessage{MSG_ProgressCheckPointCutsceneWarp, nullptr}, m_pActor(actor) {}
};

class ProgressCheckPoint : public GameEntity {
public:
    SpawnPoint* m_pSpawnPointVehicle = nullptr;
    GameEntityHandle m_hAttached;
    Matrix m_mInitialTransformInverse = Matrix::identity;
    int m_iParentRefNodeIndex = -1;
    bool m_bTriggered = false;
    QVAnim* pAnim_Off = nullptr;
    QVAnim* pAnim_On = nullptr;
    QVAnim* pAnim_TurnOn = nullptr;
    QVAnim* pAnim_TurnOff = nullptr;

    bool CreateReflect() override;
    void LoadDone() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;

    ProgressCheckPointReflect* Record() const { return static_cast<ProgressCheckPointReflect*>(pReflect); }
    // Riders may not dismount while this checkpoint is the active one.
    bool LocksToMount() const { return Record() && Record()->bLockToMount; }
    // Where a respawned player stands and faces: slot 0 fRadius along local
    // +x, slot 1 along -x, any other the centre; facing local -z.
    void GetSpawnPosAndDirection(int slot, QVVector3& pos, QVVector3& dir);

private:
    // The carrier's matrix (its reference point's, or its own); false when unattached.
    bool CarrierMatrix(Matrix& m);
    void Respawn(MsgProgressCheckPointRespawn* msg);
    void CutsceneWarp(MsgProgressCheckPointCutsceneWarp* msg);
    // The player's vehicle from the vehicle spawn point, placed at `m` (its
    // old one recycled when the point has none to give); null without one.
    Actor* SpawnVehicle(Actor* player, bool updateBlockages, const Matrix& m, const QVVector3& pos);
};

class ProgressCheckPointManager : public GameModule, public Singleton<ProgressCheckPointManager> {
public:
    GameEntityHandle m_hCurrentCheckpointEntity;
    GameActorHandle m_hPlayerToRespawn, m_hPlayerToRespawn2;
    unsigned m_bEnable : 1;
    unsigned m_bRespawnOffscreenAI : 1;

    ProgressCheckPointManager();
    void Init() override;
    void Deinit() override;
    void Update() override;

    // Makes the checkpoint the active one (the old one turned off); false
    // when it already is.
    bool SetActive(GameEntity* checkpoint);
    ProgressCheckPoint* GetActive();
    // A dead player or partner comes back at the active checkpoint (nothing
    // without one): at once, or queued while another human player lives.
    void RespawnPlayer(Actor* actor);
    void QueuePlayerRespawn(Actor* actor);
    void Respawn(Actor* actor, bool cameraCut, int slot);
};
