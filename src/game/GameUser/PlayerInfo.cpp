/*
 * Ties a player slot to its actor and manages what hangs on it: progress record, fire-rate
 * controller, force meter and costume. SetEntity stores the handle and the actor pointer together,
 * and methods that need the actor ask GetPlayerActor, which gives null once the handle is empty.
 * Purchases and progress live in the global g_SaveGameData and outlast the slot. Costumes need
 * InitCostume first for their heap; UpdateCostumeModel then brings the model in line with the
 * chosen index, DrawCostume places it, and DeinitCostume returns the memory.
 */
#include "game/GameUser/PlayerInfo.h"

#include <cstring>

#include "game/GameUser/FireRateController.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Reflection/ShopItemsReflect.h"
#include "gameplay/Tools.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {
const char kCostumeHeapName[] = "m_costumeHeap";
}

// ClearInfo comes last because it resets the fire-rate controller and finds the progress record
// through index, so both must be set before it runs. A null pBlock marks the costume heap as not
// made yet.
PlayerInfo::PlayerInfo(short a_index) {
    m_loadGameState = LGS_None;
    m_pForcePower = nullptr;
    bJoined = false;
    pName = nullptr;
    m_gameData = PlayerTemporaryData{nullptr, 0, 0.0f, 0, 0};
    m_gameData.pFireRateController = new FireRateController;
    m_gameUser = new GameUser;
    index = a_index;
    m_costume.pModel = nullptr;
    m_costume.pAnimScr = nullptr;
    m_costume.pBlock = nullptr;
    m_costume.firstMark = 0;
    ClearInfo();
}

PlayerInfo::~PlayerInfo() {
    // The record is part of the save data and outlives the slot, so its link to the actor is cut
    // here.
    PlayerProgressData* record = GetPlayerProgressData();
    record->m_hEntity = nullptr;
    record->InitMultiKillFeatData();
    DeinitCostume();
    delete m_gameData.pFireRateController;
    m_gameData.pFireRateController = nullptr;
    delete m_gameUser;
    m_gameUser = nullptr;
}

void PlayerInfo::Join() { bJoined = true; }
void PlayerInfo::Leave() { ClearInfo(); }

// Puts the slot back to unjoined while keeping its fire-rate controller and game user, so it can
// be joined again without new allocations.
void PlayerInfo::ClearInfo() {
    bJoined = false;
    hEntity = nullptr;
    pPlayerActor = nullptr;
    // The progress record was given the entity with it (SetEntity) and is
    // updated every frame: it must not keep a handle to an actor that is gone.
    GetPlayerProgressData()->m_hEntity = nullptr;
    pName = nullptr;
    m_gameData.killsInLevel = 0;
    m_gameData.pFireRateController->Reset();
    m_costumeIndex = -1;
    m_costume.shopIndex = -1;
    m_costume.pModel = nullptr;
}

// The actor's template name, compared without case, also selects the saved levelPlayerID; a null
// or unlisted name leaves the previous value standing. Binding an actor restarts the record's
// multi-kill data, so counts from an earlier actor do not carry over.
void PlayerInfo::SetEntity(PlayerActor* actor) {
    HandleTarget* e = actor ? actor->PlayerHandleTarget() : nullptr;
    hEntity = e;
    pPlayerActor = actor;
    if (!actor) return;
    if (const char* name = actor->TemplateName()) {
        if (QVString_CaseCompare(name, "a_berrik") == 0)
            g_SaveGameData.levelPlayerID = LP_Berrik;
        else if (QVString_CaseCompare(name, "a_tilvane") == 0)
            g_SaveGameData.levelPlayerID = LP_Tilvane;
        else if (QVString_CaseCompare(name, "a_JoryStamm") == 0)
            g_SaveGameData.levelPlayerID = LP_JoryStamm;
    }
    PlayerProgressData* record = GetPlayerProgressData();
    record->m_hEntity = e;
    record->InitMultiKillFeatData();
}

// An existing meter is kept, so repeated calls are harmless. When the actor cannot make one the
// pointer stays null and a later call tries again.
void PlayerInfo::CreateForce() {
    PlayerActor* actor = GetPlayerActor();
    if (!actor || m_pForcePower) return;
    m_pForcePower = actor->CreateForcePower();
}

void PlayerInfo::DestroyForce() {
    if (!m_pForcePower) return;
    // The meter is the actor's kind of object: the actor deletes it. It is
    // given back while the slot still has its actor (Actor::DeregisterPlayer).
    if (PlayerActor* actor = GetPlayerActor()) actor->DestroyForcePower(m_pForcePower);
    m_pForcePower = nullptr;
}

// The results 0 to 7 match the eight bits of dancesBought, so they can go straight to HasBought
// with BC_Dance; the -1 fails its range test and reads as not bought.
int PlayerInfo::MekkanToDance(GameActorType type) {
    switch (type) {
        case GAT_GruntMekkan: return 0;
        case GAT_BruteMekkan: return 1;
        case GAT_WeaverMekkan: return 2;
        case GAT_BastionMekkan: return 3;
        case GAT_ChameleonMekkan: return 4;
        case GAT_MiteMekkan: return 5;
        case GAT_SabotageMekkan: return 6;
        case GAT_PravikGuardMekkan: return 7;
        default: return -1;
    }
}

// Each category is a bit mask with one bit per item. The range test must come before the shift,
// because shifting by a negative count or by the full width is undefined. With cheatsBought at 5
// (binary 101), item 2 gives 5 >> 2 = 1, bought, and item 1 gives 2, whose low bit is 0, not
// bought.
bool PlayerInfo::HasBought(int category, int item) {
    const PlayerBoughtData& b = g_SaveGameData.boughtData;
    switch (category) {
    case BC_Costume:
        return item >= 0 && item < 64 && (b.costumesBought >> item & 1);
    case BC_Combat:
        return item >= 0 && item < 32 && (b.combatBought >> item & 1);
    case BC_Robot:
        return item >= 0 && item < 8 && (b.mekkansBought >> item & 1);
    case BC_Dance:
        return item >= 0 && item < 8 && (b.dancesBought >> item & 1);
    case BC_Cheat:
        return item >= 0 && item < 32 && (b.cheatsBought >> item & 1);
    default:
        return false;
    }
}

void PlayerInfo::BuyItem(int category, int item) {
    PlayerBoughtData& b = g_SaveGameData.boughtData;
    // Bits past a category's mask are ignored.
    switch (category) {
    case BC_Costume:
        // The 1 is widened before the shift: item 40 would be out of range for a 32-bit value.
        if (item >= 0 && item < 64) b.costumesBought |= (uint64_t)1 << item;
        break;
    case BC_Combat:
        if (item >= 0 && item < 32) b.combatBought |= 1u << item;
        break;
    case BC_Robot:
        // The shift binds tighter than the OR: with mekkansBought at 1, item 3 adds 8 and gives 9.
        // Buying an item twice leaves the mask as it was.
        if (item >= 0 && item < 8) b.mekkansBought = (unsigned char)(b.mekkansBought | 1u << item);
        break;
    case BC_Dance:
        if (item >= 0 && item < 8) b.dancesBought = (unsigned char)(b.dancesBought | 1u << item);
        break;
    case BC_Cheat:
        if (item >= 0 && item < 32) b.cheatsBought |= 1u << item;
        break;
    default:
        break;
    }
}

bool PlayerInfo::IsHumanPlayer() {
    const PlayerActor* a = GetPlayerActor();
    return a && a->ActiveBrainIsPlayers();
}

// Not the opposite of IsHumanPlayer: a slot without an actor answers false to both.
bool PlayerInfo::IsAIControlled() {
    const PlayerActor* a = GetPlayerActor();
    return a && !a->ActiveBrainIsPlayers();
}

SaveGameData* PlayerInfo::GetSaveGameData() { return &g_SaveGameData; }

PlayerProgressData* PlayerInfo::GetPlayerProgressData() {
    // Any index other than 1 falls back to record 0, so the lookup stays inside the two records.
    return &g_SaveGameData.playerProgressData[index == 1 ? 1 : 0];
}

PlayerCollectiveData* PlayerInfo::GetPlayerCollectiveData() { return &g_SaveGameData.playerCollectiveData; }

PlayerSettings* PlayerInfo::GetPlayerSettings() { return &g_SaveGameData.settings; }

// The meter is refilled, not replaced, so pointers to it stay valid.
void PlayerInfo::Reset() {
    m_gameData.pFireRateController->Reset();
    if (m_pForcePower)
        if (PlayerActor* actor = GetPlayerActor()) actor->InitForcePower(m_pForcePower);
}

void PlayerInfo::Update() {
    PlayerProgressData* record = GetPlayerProgressData();
    record->UpdateDATSession();
    record->UpdateMultiKillAttackStates();
}

// pBlock doubles as the flag that the heap exists, so a second call does nothing. On a failed
// allocation it stays null, and CreateCostume then builds no model.
void PlayerInfo::InitCostume() {
    if (m_costume.pBlock) return;
    QVHeap* main = QVHeap::Main();
    // The main heap is made current just for this allocation, whatever heap the caller was using.
    if (main) main->Push();
    m_costume.pBlock = QV_ALLOC(kCostumeHeapSize);
    if (main) QVHeap::Pop();
    if (!m_costume.pBlock) {
        OSReport("PlayerInfo: no memory for the costume heap of player %d\n", index + 1);
        return;
    }
    m_costume.heap.Init(kCostumeHeapSize, 0, kCostumeHeapName, m_costume.pBlock, false);
    // Marks the heap while it is still empty; releasing to this mark later drops everything a
    // costume put in it.
    m_costume.firstMark = m_costume.heap.Mark();
}

// The order matters: the model goes first, then the heap it lives in, and last the block under
// that heap. Clearing pBlock lets InitCostume run again.
void PlayerInfo::DeinitCostume() {
    if (!m_costume.pBlock) return;
    DestroyCostume();
    m_costume.heap.Release(m_costume.firstMark);
    QVHeap* main = QVHeap::Main();
    if (main) main->Push();
    m_costume.heap.DeInit();
    QVHeap::FreeFromAnyHeap(m_costume.pBlock, __FILE__, __LINE__);
    if (main) QVHeap::Pop();
    m_costume.pBlock = nullptr;
    m_costume.firstMark = 0;
}

// Compares the chosen item with the one shown, so calls without a change cost nothing. Going from
// 4 to -1 destroys the model, and CreateCostume then stops at -1.
void PlayerInfo::UpdateCostumeModel() {
    if (m_costumeIndex == m_costume.shopIndex) return;
    if (m_costume.pModel) DestroyCostume();
    CreateCostume();
}

namespace {
// The player's model, or null.
QVModel* PlayerModel(PlayerActor* actor) { return actor ? actor->BodyModel() : nullptr; }

// Shows or hides the player model's head (the sub-object "M_Head").
void ShowHead(QVModel* model, bool show) {
    int head = -1;
    if (model && QVModel_SubObjectExists(model, SOT_Mesh, "M_Head", &head))
        QVModel_EnableSubObject(model, SOT_Mesh, head, show, 1);
}
}  // namespace

void PlayerInfo::CreateCostume() {
    // Recorded before anything can fail, so a missing file or model is not loaded again on each
    // UpdateCostumeModel call.
    m_costume.shopIndex = m_costumeIndex;
    if (m_costumeIndex == -1) return;
    ShopItemsReflect* items = PlayerManager_LoadNew<ShopItemsReflect>("Costumes.ini", "ShopItemsReflect");
    if (!items) {
        OSReport("PlayerInfo: \"Costumes.ini\" is missing: player %d wears no costume\n", index + 1);
        return;
    }
    // An index past the list (a cheat's costume the disc does not hold) shows nothing.
    const ShopItemReflect* item =
        m_costumeIndex >= 0 && m_costumeIndex < items->iItemsCount ? &items->pItems[m_costumeIndex] : nullptr;
    if (!item) OSReport("PlayerInfo: \"Costumes.ini\" holds no costume %d\n", m_costumeIndex);
    if (item && item->pModelName && item->pAttachNode && m_costume.pBlock) {
        m_costume.heap.Push();
        // Rewinds to the empty heap so that each costume has the full 204800 bytes, then marks it
        // again for the next release.
        m_costume.heap.Release(m_costume.firstMark);
        m_costume.heap.Mark();
        m_costume.pModel = QVModel_Create(item->pModelName, nullptr, 2, nullptr);
        QVHeap::Pop();
        if (m_costume.pModel)
            OSReport("PlayerInfo: player %d wears the costume \"%s\"\n", index + 1, item->pName ? item->pName : "");
        else
            OSReport("PlayerInfo: the costume's model \"%s\" is not on the disc\n", item->pModelName);
    }
    // Hides the player's own head when the costume replaces it; DestroyCostume shows it again.
    if (item && item->bReplaceHead) ShowHead(PlayerModel(GetPlayerActor()), false);
    // item points into this list, so it must not be used past here.
    PlayerManager_DestroyRecord(items);
}

void PlayerInfo::DestroyCostume() {
    if (m_costume.pModel) {
        // The costume heap has to be current while the model is destroyed, as it was when the
        // model was created.
        m_costume.heap.Push();
        QVModel_Destroy(m_costume.pModel);
        QVHeap::Pop();
        m_costume.pModel = nullptr;
    }
    // With -1 here the next UpdateCostumeModel sees a difference and builds the chosen costume
    // again.
    m_costume.shopIndex = -1;
    ShowHead(PlayerModel(GetPlayerActor()), true);
    // Destroyed models are removed now, before a caller rewinds or closes the heap that held them.
    for (int i = 0; i < 4; i++) QVModel_RemoveDestroyedModels();
}

// A costume with an animation is posed by overriding its head and neck nodes; one without is moved
// as a whole to the head's world matrix. Nothing is drawn when the player model, the costume or
// the head node is missing.
void PlayerInfo::DrawCostume(GameLightHint* hint) {
    QVModel* player = PlayerModel(GetPlayerActor());
    QVModel* costume = m_costume.pModel;
    const int headNode = Tools_GetMatchingNodeIndex(player, "z_Head");
    if (!player || !costume || headNode < 0) return;
    Matrix head = Matrix::identity;
    QVModel_CalculateNodeWorldMatrix(player, headNode, &head);
    QVVector3 at = head.Translation3();
    if (Animation* anim = QVModel_GetAnimation(costume)) {
        // An animated costume keeps its own pose: its head and neck follow the player's.
        const int neckNode = Tools_GetMatchingNodeIndex(player, "z_Neck");
        // These are members because the animation's pointers to them must stay valid after this
        // method returns. The head matrix serves for the neck when the player has no neck node.
        m_costume.headMatrix = head;
        m_costume.neckMatrix = head;
        if (neckNode >= 0) QVModel_CalculateNodeWorldMatrix(player, neckNode, &m_costume.neckMatrix);
        const int ownHead = Tools_GetMatchingNodeIndex(anim, "z_Head");
        const int ownNeck = Tools_GetMatchingNodeIndex(anim, "z_Neck");
        if (ownHead >= 0) QVAnimation_OverrideNodeMatrix(anim, ownHead, &m_costume.headMatrix);
        if (ownNeck >= 0) QVAnimation_OverrideNodeMatrix(anim, ownNeck, &m_costume.neckMatrix);
        // An animated costume is lit at the neck position, a rigid one at the head.
        at = m_costume.neckMatrix.Translation3();
    } else {
        QVModel_SetWorldMatrix(costume, head);
    }
    if (const QVVector4* colour = QVModel_GetColor(player)) QVModel_SetColor(costume, *colour);
    GetPlayerActor()->DrawLitModel(costume, at, hint);
}
