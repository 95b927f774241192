// Player and AI control of an actor: an actor placed as a player becomes a
// registered player when it is enabled (a player slot, the unique id slot + 1,
// a HUD) and is switched between its player brain (a human at a controller)
// and its AI brain (an AI partner) at run time.
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/FireRateController.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// The instance's own flags decide whether the actor was placed as a player.
bool PlacedAsPlayer(const Actor* a) {
    const GameEntityReflect* inst = a->Instance();
    return ((inst ? inst->gameEntityFlags : a->gameEntityFlags) & GEFLAG_Player) != 0;
}

Camera* GetCamera(CameraID id) {
    CameraManager* cm = CameraManager::Get();
    return cm ? cm->GetCamera(id) : nullptr;
}

// The slot's entry of the world information's player-controlled pair.
bool* PlayerControlled(int slot) {
    WorldInfo* w = WorldInfo::Get();
    return w && (slot == 0 || slot == 1) ? &w->bIsPlayerControlled[slot] : nullptr;
}

}  // namespace

void Actor::RegisterPlayer() {
    if (!PlacedAsPlayer(this) || pPlayerInfo) return;
    PlayerManager* players = PlayerManager::Get();
    pPlayerInfo = players ? players->CreatePlayer() : nullptr;
    if (!pPlayerInfo) return;  // both slots are taken: the actor stays under AI control
    const int index = pPlayerInfo->index;
    // The player id is taken before any handle to the actor is made (the
    // slot's, its progress record's, the cameras'): a handle made under the
    // old id would go stale at once.
    SetUniqueID(index + 1);
    pPlayerInfo->SetEntity(this);
    // The slot's fire-rate controller tunes itself from this actor's template.
    if (const ActorTemplateReflect* t = GetTemplateReflect())
        pPlayerInfo->m_gameData.pFireRateController->SetData(t->pFireControlData, t->iFireControlDataCount,
                                                            t->pDamageControlData, t->iDamageControlDataCount);

    PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
    for (int i = 0; i < PUT_MaxTimedPowerUps; i++) progress->m_powerUpList[i].eType = i;

    if (m_pForcePower) pPlayerInfo->m_pForcePower = m_pForcePower;
    else pPlayerInfo->CreateForce();
    m_health = GetMaxHealth();

    if (const bool* controlled = PlayerControlled(index); controlled && *controlled) SetActivePlayer(index);
    CheckNetworkFlags();
    SetPlayerCameraTarget();

    if (const ActorTemplateReflect* t = GetTemplateReflect()) {
        const char* reticle = index == 0 ? t->pPlayer1ReticleName : index == 1 ? t->pPlayer2ReticleName : nullptr;
        if (reticle) const_cast<ActorTemplateReflect*>(t)->hudData.pJumpTargetName = reticle;
    }
    if (PZHud* hud = PZHud::Get()) hud->AddPlayerHud(index);
    pPlayerInfo->InitCostume();
}

void Actor::DeregisterPlayer() {
    if (!PlacedAsPlayer(this) || !pPlayerInfo) return;
    const int index = pPlayerInfo->index;
    pPlayerInfo->DeinitCostume();
    SetUniqueID(0);
    if (m_reticle) m_reticle->Disable();
    pCamera = GetCamera(CID_Player);
    if (pCamera) pCamera->TargetRemove(this);

    // The slot's own meter goes while the slot still knows this actor.
    if (m_pForcePower) pPlayerInfo->m_pForcePower = nullptr;
    else pPlayerInfo->DestroyForce();
    if (PlayerManager* players = PlayerManager::Get()) players->DestroyPlayer(pPlayerInfo);
    pPlayerInfo = nullptr;

    if (PZHud* hud = PZHud::Get()) {
        if (index == 0 || index == 1) hud->m_player[index].RemoveCollectable();
        hud->RemovePlayerHud(index);
    }
    SetAIPlayer();
}

void Actor::SetActivePlayer(int playerNum) {
    if (!pPlayerBrain) return;  // only an actor placed as a player has a player brain
    if (Actor* mount = GetMount()) {
        mount->RemoveDriverBrain(pBrain);
        mount->AddDriverBrain(pPlayerBrain);
    }
    pBrain = pPlayerBrain;
    // A human's actor is kept inside the camera's view.
    if (pMovementObject) pMovementObject->flags |= MOVE_CameraClamped;
    if (bool* controlled = PlayerControlled(playerNum)) *controlled = true;

    pPlayerBrain->SetActor(this);
    pPlayerBrain->SetController(playerNum);
    pPlayerBrain->Enable();
    if (pAIBrain) pAIBrain->Disable();
    pPlayerBrain->EnableController(true);

    if (Camera* debug = GetCamera(CID_Debug)) {
        debug->TargetRemoveAll();
        debug->TargetAdd(this);
    }
    // SetController bound the player brain to the device of the slot.
    if (m_reticle) m_reticle->Enable((QVInputDevices)playerNum);
}

void Actor::SetAIPlayer() {
    if (Actor* mount = GetMount()) {
        mount->RemoveDriverBrain(pBrain);
        mount->AddDriverBrain(pAIBrain);
    }
    pBrain = pAIBrain;
    if (pMovementObject) pMovementObject->flags &= ~MOVE_CameraClamped;
    if (PlayerManager* players = PlayerManager::Get())
        if (PlayerInfo* p = players->GetPlayerByEntity(this))
            if (bool* controlled = PlayerControlled(p->index)) *controlled = false;

    if (pAIBrain) {
        pAIBrain->SetActor(this);
        pAIBrain->Enable();
    }
    if (pPlayerBrain) pPlayerBrain->Disable();
    pCamera = GetCamera(CID_Player);
    if (m_reticle) m_reticle->Disable();
}

void Actor::SetPlayerCameraTarget() {
    if (!PlacedAsPlayer(this)) return;
    pCamera = GetCamera(CID_Player);
    if (pCamera) pCamera->TargetAdd(this);
}

void Actor::SetGoals(char* a_pList, const char* pStartGoal) {
    // A spawned vehicle takes its goals although it has a spawn ability (for
    // its riders); any other actor with one leaves them to its spawner.
    const ActorReflect* inst = static_cast<const ActorReflect*>(pReflect);
    const bool spawnedVehicle = HasAbility(AA_Vehicle) && inst && inst->spawnData.bUseSpawner;
    // The list is a goal queue (a spawn slot's) passed through as bytes.
    if (pAIBrain && (!pSpawnAbility || spawnedVehicle))
        pAIBrain->SetGoals(reinterpret_cast<AIGoalQueue*>(a_pList), pStartGoal);
    if (pBrain) pBrain->Enable();
}
