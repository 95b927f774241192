/*
 * Runs a level's world state from set-up to tear-down. Init builds the collision, path, registry
 * and AI heap state that Deinit takes down again, while EnableLevel and LoadWeather read the
 * current level's record and do nothing without one. Each frame Update moves the simulation and
 * the weather, and Draw issues the passes in a fixed order, handing the frame to the screen
 * capture before the last prop pass. The remaining methods turn level ids, names and records into
 * one another, look entities up and count requests for disco music.
 */
#include "game/Entities/Core/World.h"

#include <cstdlib>
#include <cstring>

#include "game/AI/AStar.h"
#include "game/Camera/CameraManager.h"
#include "game/Effects/Screen/GameCapture.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/Shadow.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameInfo/DeltaManager.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/Props/GameSceneManager.h"
#include "gameplay/TZPath.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/collision/QVCollision.h"
#include "qv/core/QVString.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "gameplay/CQVParticleSystem.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/Display.h"

namespace {

// The level codes and the challenge ids of each, -1 ending a row.
struct LevelChallenges {
    const char* pLevel;
    // The position of an id in its row is what GetLevelChallengeIDFromID returns, so reordering a
    // row changes results. That lookup reads three ids at most.
    int ids[5];
};
// The row with a null level name ends the search loop and must stay last.
const LevelChallenges kLevelChallenges[] = {
    {"NV1_01", {5, 6, -1}},      {"NV1_02", {7, -1}},     {"NV1_03", {8, -1}},      {"NV1_04", {14, -1}},
    {"NV1_05", {15, -1}},        {"NV2_02", {20, 21, 22, -1}}, {"NV2_03", {23, -1}}, {"NV2_04", {30, 31, -1}},
    {"NV2_05", {32, -1}},        {"NV2_06", {33, 34, -1}}, {"NV2_08", {35, 36, -1}}, {"QM1_01", {1, -1}},
    {"QM1_02", {2, -1}},         {"QM1_03", {3, 4, -1}},  {"QM1_04", {9, -1}},      {"QM1_05", {10, 11, -1}},
    {"QM1_06", {12, -1}},        {"QM1_07", {13, -1}},    {"QM2_01", {28, -1}},     {"QM2_03", {29, -1}},
    {"QM2_05", {37, -1}},        {"TS3_01", {38, -1}},    {"TS3_02", {39, 40, -1}}, {"TS3_03", {41, -1}},
    {"TS3_04", {42, 43, -1}},    {"TS3_05", {44, 45, -1}}, {"TS3_06", {46, 47, -1}}, {"TS3_07", {48, -1}},
    {"PD2_01", {16, -1}},        {"PD2_03", {17, 18, -1}}, {"PD2_06", {24, 25, -1}}, {"PD2_07", {26, 27, -1}},
    {nullptr, {-1}},
};

// Level ids are positions in the level list minus 3.
const int kLevelIdOffset = 3;

// The reply of a prop asked whether it is a particle system.
struct MsgIsParticleSystem : QVMessage {
    int reply;
};

// Added to the system name from the weather file: "rain" asks for the prop "rain_CQVPS".
const char* const kWeatherSuffix = "_CQVPS";

}  // namespace

void World::Init() {
    QVCollision_Init();
    pCurrLevel = nullptr;
    QVZRequest_InitModule();
    pPathMap = nullptr;
    propRegistry.Init();
    TZPathManager::Init(2049);
    pWeatherDrawInstance = nullptr;
    pWeatherParticleSystem = nullptr;
    pWarpPointDescriptor = nullptr;
    WorldInfo* info = WorldInfo::Get();
    int size = info ? info->aiHeapInfo.size : AIHEAP_DEFAULT_SIZE;
    int slots = info ? info->aiHeapInfo.numTAllocs : AIHEAP_DEFAULT_TALLOCS;
    // The heap holds its temporary-allocation table, and the current heap
    // must have room for it; an AIHeap that does not fit takes the defaults.
    QVHeap* from = QVHeap::Current();
    // The product is taken in 64 bits, so a huge slot count from the ini cannot overflow and pass
    // the test below as a small table.
    const long long table = (long long)(slots < 0 ? 0 : slots) * (long long)sizeof(TMemBlock);
    // The block must leave 32 bytes of the current heap free: a size of 1000 passes with 1032
    // bytes free and falls back with 1031. The table has to be smaller than the heap that holds
    // it. Without a current heap the free space is not tested.
    if (size <= 0 || slots < 0 || table >= size || (from && size > from->FreeSpace() - 32)) {
        OSReport("World: %s: AIHeap size %d with %d numTempAllocs does not fit (%d bytes free); %d and %d are taken\n",
                 kLevelsIniName, size, slots, from ? from->FreeSpace() : -1, AIHEAP_DEFAULT_SIZE,
                 AIHEAP_DEFAULT_TALLOCS);
        size = AIHEAP_DEFAULT_SIZE;
        slots = AIHEAP_DEFAULT_TALLOCS;
    }
    void* block = QVH_ALLOC(size, __FILE__, __LINE__);
    aiMem.heap.Init(size, slots, "AIHeap", block, false);
    // Taken while the heap is still empty, so that Deinit can release everything allocated after
    // it in one step.
    aiMem.firstMark = aiMem.heap.Mark();
    AStar_Init();
    // The chunk records belong to WorldInfo and not to this world, so flags set earlier are
    // cleared here.
    if (info)
        for (int i = 0; i < info->chunkInfoCount; i++) info->pChunkInfo[i].chunkIsDisabled = false;
    m_discoEnable[0] = m_discoEnable[1] = 0;
}

void World::Deinit() {
    AStar_Deinit();
    aiMem.heap.Release(aiMem.firstMark);
    // The address is read before the heap is shut down, because the block itself is freed only
    // after DeInit.
    void* block = (void*)aiMem.heap.startOfMem;
    QVHeap::Main()->Push();
    aiMem.heap.DeInit();
    QVHeap::Pop();
    QVH_FREE(block, __FILE__, __LINE__);
    propRegistry.Deinit();
    TZSound_Deinit();
    QVZRequest_DeinitModule();
    QVCollision_Deinit();
    TZPathManager::Deinit();
}

void World::Update() {
    DeltaManager* delta = DeltaManager::Get();
    // The scaled delta covers the push-out, the scene, collision and grass. It is popped before
    // the weather and the lights, which therefore run on the delta that was current before. Push
    // and pop both depend on the same pointer, so they stay paired.
    if (delta) delta->PushScaled();
    propRegistry.ActorPushOut();
    if (gQV) gQV->Update();
    QVCollision_Update();
    QVGrass_Update();
    if (delta) delta->Pop();
    UpdateWeather();
    GameLightManager::Update();
}

bool World::Draw() {
    NQScreenEffectManager* effects = NQScreenEffectManager::Get();
    if (effects) effects->PreDraw();
    GameLightManager::ResetLights();
    // Omni lights are suspended for the visibility and environment steps, resumed for terrain,
    // props and water, and suspended again before the post effects.
    OmniLight_SuspendAll(true);
    QVFrustum frustum;
    QVFrustum_FromMatrix(*QVView_GetWorldToScreenMatrix(), &frustum);
    // The portals, sectors and entities seen from the camera this frame.
    if (GameSceneManager* scene = GameSceneManager::Get()) {
        const Matrix* camera = QVView_GetCameraMatrix();
        // Without a camera matrix the render list is built from a default-constructed point.
        const QVVector3 eye = camera ? camera->Translation3() : QVVector3();
        scene->BuildRenderList(eye, eye, frustum, 0.0f);
    }
    if (gQV) {
        gQV->CalculateVisibility(false);
        gQV->DrawEnvironment();
    }
    OmniLight_SuspendAll(false);
    if (gQV) {
        gQV->DrawViZoneTerrain(0, 5);
        gQV->DrawProps(0);
        gQV->DrawViZoneTerrain(6, 6);
    }
    QVGrass_Draw(nullptr, false);
    Shadow_Draw();
    // The water surfaces go between the props below the water and those
    // above it; the water's finishing pass follows the props above it.
    if (gQV) {
        gQV->DrawProps(1);
        gQV->DrawWater();
        gQV->DrawProps(2);
        gQV->PostDrawWater();
        gQV->DrawProps(3);
    }
    if (pWeatherDrawInstance) QVParticleDrawInstance_Draw(pWeatherDrawInstance);
    // The frame as it stands, for the captured-screen loading state.
    GameCapture* capture = GameCapture::Get();
    if (capture) {
        // The capture stays locked until the fog call below is done, and pass 4 is drawn after it,
        // so those props are not in the captured frame.
        capture->Lock();
        capture->Capture();
    }
    QVMaterial_EnableFog(QVMaterial_EnableFog(false));
    if (capture) capture->Unlock();
    if (gQV) gQV->DrawProps(4);
    QVMaterial_EnableFog(false);
    OmniLight_SuspendAll(true);
    if (effects) effects->PostDraw();
    return true;
}

void World::EnableLevel() {
    // The chunk slots are switched on by the level load right after (the
    // chunk manager sits above the world).
    if (!pCurrLevel) return;
    GameLightManager::bResetLights = true;
    GameLightManager::directionalColor = pCurrLevel->lights.colour[2];
    const QVVector3& d = pCurrLevel->lights.direction[2];
    // Level data may hold a direction of any length; the light gets a unit vector.
    GameLightManager::directionalDir = QVMath_Normalize(QVVector3(d.x, d.y, d.z));
    GameLightManager::ambientColor = pCurrLevel->lights.ambient;
    // A level that names no music keeps what plays.
    if (pCurrLevel->pMusic && pCurrLevel->pMusic[0]) {
        Music_AddToStack(pCurrLevel->pMusic, true);
        Music_Play(nullptr, true);
    }
}

void World::LoadWeather() {
    if (!pCurrLevel || !pCurrLevel->pName) return;
    const char* name = Str_Printf("%s_weather.ini", pCurrLevel->pName);
    // A level without a weather file simply has no weather. For the level "NV1_01" the file is
    // "NV1_01_weather.ini".
    if (!QVIni::Exists(name)) return;
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    QVHeap::ActivateTempMemOverride();
    int ok = ini.Init(name, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!ok) return;
    for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l)) {
        // Read before the system test, so a line that gives only the offset still counts.
        l->LoadVector3("vWeatherCameraOffset", &vWeatherCameraOffset);
        const char* system = nullptr;
        if (!l->LoadString("pWeatherParticleSystem", &system) || !system || !gQV) continue;
        QVProp* prop = gQV->CreateProp(Str_Printf("%s%s", system, kWeatherSuffix), nullptr, nullptr);
        MsgIsParticleSystem msg{};
        msg.eType = MSG_IsCQVParticleSystem;
        // Cleared before sending: a prop that does not handle the message leaves 0 and is not
        // taken as a particle system, which guards the static cast below.
        msg.reply = 0;
        if (prop) prop->Message(&msg);
        pWeatherParticleSystem = msg.reply ? prop : nullptr;
        if (pWeatherParticleSystem) {
            pWeatherDrawInstance =
                QVParticleDrawInstance_CreateForSystem(static_cast<CQVParticleSystem*>(pWeatherParticleSystem));
            EnableWeather(true);
        }
    }
    ini.Deinit();
}

void World::UpdateWeather() {
    if (!pWeatherParticleSystem || !pWeatherDrawInstance) return;
    CameraManager* cameras = CameraManager::Get();
    Camera* cam = cameras ? cameras->GetActiveCamera() : nullptr;
    const Matrix* m = cam ? QVView_GetCameraMatrix() : nullptr;
    if (!m) return;
    const QVVector3& o = vWeatherCameraOffset;
    Matrix weather = Matrix::identity;
    // The offset is measured along the camera's axes: rows 0 to 2 of its matrix are the axes and
    // row 3 the position. With the camera at (10, 0, 0), row 2 equal to (1, 0, 0) and an offset of
    // (0, 0, 5), the weather sits at (15, 0, 0). Only the translation is set, so the weather
    // follows the camera without turning with it.
    weather.SetTranslation(QVVector3(m->m[3][0] + o.x * m->m[0][0] + o.y * m->m[1][0] + o.z * m->m[2][0],
                                     m->m[3][1] + o.x * m->m[0][1] + o.y * m->m[1][1] + o.z * m->m[2][1],
                                     m->m[3][2] + o.x * m->m[0][2] + o.y * m->m[1][2] + o.z * m->m[2][2]));
    pWeatherDrawInstance->UpdateSystem(weather);
}

void World::EnableWeather(bool on) {
    if (pWeatherDrawInstance) pWeatherDrawInstance->SetUpdateFlags(2, on);
}

void World::FreeWeather() {
    // The draw instance goes before the pointer to the system it was created for. With both
    // cleared, UpdateWeather returns at once; the prop itself is not destroyed here.
    QVParticleDrawInstance_Destroy(&pWeatherDrawInstance);
    pWeatherParticleSystem = nullptr;
}

LevelInfo* World::GetLevel(int id) {
    WorldInfo* info = WorldInfo::Get();
    // With ten levels the valid ids run from -3 (position 0) to 6 (position 9).
    int at = id + kLevelIdOffset;
    if (!info || at < 0 || at >= info->levelInfoCount) return nullptr;
    return &info->pLevelInfo[at];
}

int World::GetCurrentLevelID() const {
    WorldInfo* info = WorldInfo::Get();
    // The pointer must lie inside the level list, or the subtraction below would give a
    // meaningless position.
    if (!info || !pCurrLevel || pCurrLevel < info->pLevelInfo || pCurrLevel >= info->pLevelInfo + info->levelInfoCount)
        return -1;
    // The record at position 3 has id 0, the reverse of GetLevel.
    return (int)(pCurrLevel - info->pLevelInfo) - kLevelIdOffset;
}

int World::GetLevelIDFromName(const char* name) {
    WorldInfo* info = WorldInfo::Get();
    if (!info || !name) return -1;
    // Case is ignored and the first match wins; a match at position 5 gives id 2.
    for (int i = 0; i < info->levelInfoCount; i++)
        if (info->pLevelInfo[i].pName && Str_CompareIgnoreCase(info->pLevelInfo[i].pName, name) == 0)
            return i - kLevelIdOffset;
    return -1;
}

int World::GetLevelChallengeIDFromID(int levelId, unsigned challenge) {
    LevelInfo* level = GetLevel(levelId);
    if (!level || !level->pName) return 0;
    for (const LevelChallenges* row = kLevelChallenges; row->pLevel; row++) {
        if (Str_CompareIgnoreCase(row->pLevel, level->pName) != 0) continue;
        // For "NV2_02", whose row is 20, 21, 22, challenge 21 gives 1. The loop stops at -1 before
        // comparing, so the end mark cannot match a challenge.
        for (int i = 0; i < 3 && row->ids[i] != -1; i++)
            if ((unsigned)row->ids[i] == challenge) return i;
        return 0;
    }
    return 0;
}

void World::BroadcastMessage(QVMessage* msg, const QVVector4& sphere, int mask, GameEntity* except) {
    propRegistry.SendMessageWithBB(mask, msg, QVVector3(sphere.x, sphere.y, sphere.z), sphere.w, except);
}

// atoi reads leading digits only, so "12abc" looks up 12 and text without a number looks up 0.
GameEntity* World::Find(const char* text) { return text ? Find(atoi(text)) : nullptr; }
GameEntity* World::Find(int id) { return static_cast<GameEntity*>(QVSceneManager::PropResolver_Resolve(id)); }
Actor* World::FindActor(const char* name) {
    if (!name) return nullptr;
    GameActorHandle player;
    // Player slot names are tried first; only a name that yields no player actor is read as a prop
    // id. That prop must report itself an actor before the cast.
    player.Resolve(name);
    if (player.pActor) return player.pActor;
    GameEntity* e = Find(name);
    return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
}

void World::EnableDiscoMode(int player) {
    if (player < 0 || player > 1) return;
    // Requests are counted per player, and only the first one adds the music. Two enables need two
    // disables before it stops, and each player's count works on its own.
    if (m_discoEnable[player]++ == 0) {
        Music_AddToStack("music_disco", false);
        Music_Play(nullptr, false);
    }
}

void World::DisableDiscoMode(int player) {
    // The zero test ignores a disable without an enable; otherwise the unsigned count would wrap
    // to 65535.
    if (player < 0 || player > 1 || m_discoEnable[player] == 0) return;
    if (--m_discoEnable[player] == 0) {
        Music_Stop(-1.0f);
        Music_Play(nullptr, false);
    }
}
