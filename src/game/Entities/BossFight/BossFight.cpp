/*
 * Runs a boss encounter as a chain of stages, each with its own boss actor and spawn point.
 * LoadDone builds the stage array and makes the bosses in advance, out of play; MSG_On starts the
 * current stage, and Update or MSG_Next moves along the m_pNext links until End returns to the
 * first stage. A boss takes the fight's derived id while it is placed, so the old one must give it
 * up before the next one starts. Camera, health meter and script events are switched along with
 * the stage.
 */
#include "game/Entities/BossFight/BossFight.h"

#include <cstdio>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/HudMeters.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

REFLECT_RECORD_REFLECTALL(FightStageData, FIGHTSTAGEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(BossFightTemplateReflect, BOSSFIGHTTEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(BossFightReflect, BOSSFIGHTREFLECT_FIELDS, GameEntityReflect)

namespace {
constexpr unsigned int kRunning = 0x1;
constexpr unsigned int kCameraBossFraming = 0x80;
constexpr int kTeleportClearAll = 0x1ff;
constexpr float kMinPlacementSq = 0.1f;

bool InScene(const QVProp* p) { return p && Entity_IsEnabledInWorkingChunk(p); }

Camera* PlayerCamera() {
    CameraManager* cams = CameraManager::Get();
    return cams ? cams->GetCamera(CID_Player) : nullptr;
}

// Moves the boss to the frame at once: its transform, its movement body and
// the place it starts from.
void PlaceAt(Actor* boss, const Matrix& m) {
    const QVVector3 t = m.Translation3();
    if (boss->pMovementObject) boss->pMovementObject->Teleport(t, kTeleportClearAll);
    boss->TeleportTransform(m, true);
    boss->SetStartPos(t);
}

// The prop is taken from CreateProp's return value, so the callback has nothing to do.
void CreateBossActorCallback(QVProp*, void*) {}
}  // namespace

// --- descriptor ---

bool BossFightDescriptor::CreateReflect() {
    pReflect = QV_NEW BossFightTemplateReflect;
    return pReflect != nullptr;
}

int BossFightDescriptor::ReflectAll(QVIniLine* line, ReflectMethod method) {
    return GameEntityDescriptor::ReflectAll(line, method);
}

// --- FightStage ---

void FightStage::Init(const FightStageData& data, GameEntity* owner, SpawnPointObjectData* spawnData) {
    m_pNext = nullptr;
    m_hBoss = nullptr;
    m_pBoss = nullptr;
    m_bPlaced = false;
    m_hOwner = owner;
    m_pObj = SpawnPointObject::Create(owner, spawnData, false);
    CreateBoss(data.pBossName);
}

void FightStage::CreateBoss(const char* typeName) {
    QVProp* prop = gQV && typeName ? gQV->CreateProp(typeName, CreateBossActorCallback, nullptr) : nullptr;
    // The cast also gives null for a prop that is not an Actor. Boss() is then null, and LoadDone
    // marks the whole fight as not runnable.
    m_pBoss = dynamic_cast<Actor*>(prop);
    if (!m_pBoss) {
        OSReport("BossFight: no boss actor of type \"%s\"\n", typeName ? typeName : "(none)");
        return;
    }
    m_pBoss->InitSpawn(-1);
    m_pBoss->gameEntityFlags |= GEFLAG_StartDisabled;
    m_pBoss->Despawn(false);
    m_pBoss->SetFightStage(this);
    // Taken last, after InitSpawn has set the id, because a handle goes stale when the id changes.
    m_hBoss = m_pBoss;
}

void FightStage::Deinit() {
    if (m_pObj) m_pObj->Destroy();
    m_pObj = nullptr;
}

void FightStage::Resolve() {
    if (m_pObj) m_pObj->Resolve();
}

void FightStage::PlaceBoss() {
    if (!m_pBoss || !m_pObj) return;
    // Only getting this very boss back counts as placed. Otherwise m_bPlaced stays false, the id
    // is left alone and Update tries again.
    m_bPlaced = m_pObj->SpawnActor(m_pBoss) == m_pBoss;
    if (!m_bPlaced) return;
    m_pBoss->m_bBoss = true;
    GameEntity* owner = m_hOwner.IsValid() ? m_hOwner.pEntity : nullptr;
    // Gives the boss an id that can be worked out from the fight's: a fight with id 100 has boss
    // 3293374. The handle is renewed right after for the new id.
    if (owner) m_pBoss->InitSpawn((int)owner->uniqueID + kBossFightBossIdOffset);
    m_hBoss = m_pBoss;
}

void FightStage::Start() {
    if (!m_pObj) return;
    m_pObj->Reset();
    SpawnPointObjectData* d = m_pObj->pData;
    // A spawn point that has used up its limit is not activated here: with maxSpawnItems 1 and
    // totalSpawned 1 the flag is left as it is. A limit of 0 never holds it back.
    if (!(d->maxSpawnItems > 0 && m_pObj->totalSpawned >= d->maxSpawnItems)) d->flags |= SPF_Active;
    d->flags |= SPF_Enabled | SPF_DisableCollisionTest;
    m_bPlaced = false;
    PlaceBoss();
}

// Takes the fight's boss id back while the boss still stands in play, so that the next stage's
// boss can receive the same id without two actors sharing it.
void FightStage::PreStop() {
    if (m_pBoss) m_pBoss->InitSpawn(-1);
    m_hBoss = m_pBoss;
}

void FightStage::Stop() {
    if (m_pObj) m_pObj->Disable();
    if (m_pBoss) m_pBoss->Despawn(false);
    m_hBoss = m_pBoss;
    m_bPlaced = false;
}

void FightStage::Update() {
    if (!m_pObj) return;
    m_pObj->Update();
    // A boss its spawn point could not place is tried again each frame.
    if (!m_bPlaced) PlaceBoss();
    m_pObj->UpdateBlockages();
}

int FightStage::IsFinished() {
    // A boss not in play (it could not be placed) has not been beaten.
    if (!m_bPlaced || !m_pBoss) return 0;
    if (m_pBoss->GetHealth() <= 0.0f) return 1;
    // A boss that has left the working scene counts as beaten too, even with health left.
    return InScene(m_pBoss) ? 0 : 1;
}

// --- BossFight ---

bool BossFight::CreateReflect() {
    pReflect = QV_NEW BossFightReflect;
    return pReflect != nullptr;
}

int BossFight::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

BossFightTemplateReflect* BossFight::GetTemplateReflect() const {
    return pDescriptor ? static_cast<BossFightTemplateReflect*>(Desc()->pReflect) : nullptr;
}

void BossFight::RaiseEvent(const char* name) {
    const char* n = QVProp_TypeName(this);
    OSReport("BossFight: %s %d %s\n", n, (int)uniqueID, name);
    GenerateEvent(name);
}

void BossFight::LoadDone() {
    GameEntity::LoadDone();
    gameEntityFlags |= GEFLAG_StartDisabled;
    m_flags = 0;
    m_pStartStage = m_pCurrentStage = nullptr;
    m_numStages = 0;
    m_bRunnable = false;
    const BossFightTemplateReflect* t = GetTemplateReflect();
    BossFightReflect* r = Record();
    const int stages = t ? t->stageCount : 0;
    const int records = r ? r->spawnDataCount : 0;
    // Each stage reads the spawn record of the same index, so fewer records than stages would read
    // past the end of pData. Spare records do no harm: 3 stages with 4 records use the first 3.
    if (stages <= 0) {
        OSReport("BossFight %d: its type lists no stage; the fight cannot run\n", (int)uniqueID);
    } else if (records < stages) {
        OSReport("BossFight %d: %d stages but %d spawn records; the fight cannot run\n", (int)uniqueID, stages,
                 records);
    } else {
        m_pStartStage = QV_NEW FightStage[stages];
        m_numStages = m_pStartStage ? stages : 0;
        m_pCurrentStage = m_pStartStage;
        m_bRunnable = m_numStages > 0;
        for (int i = 0; i < m_numStages; i++) {
            m_pStartStage[i].Init(t->pStage[i], this, &r->pData[i]);
            if (i + 1 < m_numStages) m_pStartStage[i].m_pNext = &m_pStartStage[i + 1];
            // One missing boss refuses the whole fight, but the array is still completed, so
            // Resolve and Deinit can walk all of it.
            if (!m_pStartStage[i].Boss()) m_bRunnable = false;
        }
    }
    m_startMatrix = Matrix::identity;
    // Set from load to Deinit, whether or not the fight is running or can run.
    gb.bBossFight = true;
    m_stageCount = 0;
}

void BossFight::Resolve() {
    GameEntity::Resolve();
    for (int i = 0; i < m_numStages; i++) m_pStartStage[i].Resolve();
}

void BossFight::Deinit() {
    // Each stage must drop its spawn-point object before the array goes, since m_pObj is reachable
    // only through the stage.
    for (int i = 0; i < m_numStages; i++) m_pStartStage[i].Deinit();
    delete[] m_pStartStage;
    m_pStartStage = m_pCurrentStage = nullptr;
    m_numStages = 0;
    gb.bBossFight = false;
    GameEntity::Deinit();
}

// Announces stage 1 here rather than at MSG_On, and leaves m_stageCount at 1 so that the first
// switch forms "OnStage2" from m_stageCount + 1.
void BossFight::Reset() {
    m_flags = 0;
    m_pCurrentStage = m_pStartStage;
    m_stageCount = 0;
    char name[32];
    snprintf(name, sizeof(name), "OnStage%d", 1);
    RaiseEvent(name);
    m_stageCount = 1;
}

void BossFight::CameraTargetOn() {
    Camera* cam = PlayerCamera();
    Actor* boss = CurrentBoss();
    if (!cam) return;
    if (boss) cam->TargetAdd(boss);
    cam->iFlags |= kCameraBossFraming;
}

void BossFight::CameraTargetOff() {
    Camera* cam = PlayerCamera();
    if (!cam) return;
    // Uses Boss() and not CurrentBoss(), so the target is removed even when the boss is not marked
    // as placed.
    if (m_pCurrentStage && m_pCurrentStage->Boss()) cam->TargetRemove(m_pCurrentStage->Boss());
    cam->iFlags &= ~kCameraBossFraming;
}

void BossFight::End(bool finished) {
    // Must come before m_pCurrentStage is set back, because it removes the boss of whatever stage
    // is current.
    CameraTargetOff();
    m_pCurrentStage->Stop();
    m_pCurrentStage = m_pStartStage;
    m_flags &= ~kRunning;
    // A later MSG_On starts the fight from stage 1: the next switch raises "OnStage2".
    m_stageCount = 1;
    if (finished) RaiseEvent("OnFinish");
    Disable();
    if (PZHud* hud = PZHud::Get()) hud->DeActivateBossHealthMeter();
}

// Overlaps the two stages on purpose: the new boss is started while the old one is still in play,
// so CopyActor can read from it. The old boss is fetched first because Stop clears m_bPlaced, and
// the camera is released while m_pCurrentStage still names the old stage.
void BossFight::SetNextStage(FightStage* next) {
    FightStage* old = m_pCurrentStage;
    Actor* oldBoss = old->PlacedBoss();
    old->PreStop();
    next->Start();
    Actor* newBoss = next->PlacedBoss();
    if (newBoss && oldBoss) newBoss->CopyActor(oldBoss);
    // An identity matrix means that no placement is waiting. Any translation of about 0.32 units
    // or less from the origin (0.1 squared) reads the same way, and the boss then stays at its
    // spawn point.
    if (newBoss && m_startMatrix.Translation3().MagSquared() > kMinPlacementSq) {
        PlaceAt(newBoss, m_startMatrix);
        m_startMatrix = Matrix::identity;
    }
    CameraTargetOff();
    old->Stop();
    m_pCurrentStage = next;
    CameraTargetOn();
    RaiseEvent("OnNextStage");
    char name[32];
    snprintf(name, sizeof(name), "OnStage%d", m_stageCount + 1);
    RaiseEvent(name);
    m_stageCount++;
    m_startMatrix = Matrix::identity;
    if (PZHud* hud = PZHud::Get(); hud && hud->m_pBossHealthMeter && newBoss)
        hud->m_pBossHealthMeter->IncrementStage(newBoss);
}

void BossFight::Update() {
    if (!IsRunning() || !m_pCurrentStage) return;
    m_pCurrentStage->Update();
    if (!m_pCurrentStage->IsFinished()) return;
    if (m_pCurrentStage->m_pNext)
        SetNextStage(m_pCurrentStage->m_pNext);
    else
        End(true);
}

void BossFight::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On:
            // After MSG_Off the current stage is kept, so switching on again restarts that stage;
            // after End it is the first one.
            if (!IsRunning() && m_bRunnable && m_pCurrentStage) {
                Enable();
                m_flags |= kRunning;
                m_pCurrentStage->Start();
                // Asked for after Start, since CurrentBoss() is null until the boss has been
                // placed.
                if (PZHud* hud = PZHud::Get(); hud && CurrentBoss()) hud->ActivateBossHealthMeter(CurrentBoss());
                CameraTargetOn();
            } else if (!m_bRunnable) {
                OSReport("BossFight %d: switched on, but its data makes no fight\n", (int)uniqueID);
            }
            break;
        case MSG_Off:
            if (IsRunning()) {
                Disable();
                m_flags &= ~kRunning;
                CameraTargetOff();
                m_pCurrentStage->Stop();
                if (PZHud* hud = PZHud::Get()) hud->DeActivateBossHealthMeter();
            }
            break;
        case MSG_Next:
            if (IsRunning()) {
                if (m_pCurrentStage->m_pNext)
                    SetNextStage(m_pCurrentStage->m_pNext);
                else
                    End(false);
            }
            break;
        case MSG_CustomAttack:
            if (Actor* boss = CurrentBoss()) {
                QVMessage attack{MSG_CustomAttack, nullptr};
                boss->Message(&attack);
            }
            break;
        case MSG_Teleport: {
            const Matrix& m = static_cast<MsgTeleport*>(msg)->m_localToWorld;
            // With the current boss already beaten, the frame is kept for the next one and
            // SetNextStage applies it. Otherwise the boss in play moves at once.
            if (m_pCurrentStage && m_pCurrentStage->IsFinished())
                m_startMatrix = m;
            else if (Actor* boss = CurrentBoss())
                PlaceAt(boss, m);
            // Teleport and damage stop here: they are meant for the boss, and the base class would
            // apply them to the fight entity itself.
            return;
        }
        case MSG_Damage: {
            Actor* boss = CurrentBoss();
            // Damage of any other type sent to the fight is dropped.
            if (boss && static_cast<MsgDamage*>(msg)->type == DamageType_None) boss->Message(msg);
            return;
        }
        default:
            break;
    }
    GameEntity::Message(msg);
}
