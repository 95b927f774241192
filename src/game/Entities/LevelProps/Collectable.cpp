/*
 * Moves pick-ups through their life: an available item bobs and looks for the nearest qualifying
 * player, flies to that player, is handed over by Collected, and then is gone or waits to respawn.
 * m_newPos is the working position, written to the entity's transform each time it moves, and
 * m_origPos is the home that a respawn restores. The weapon and artefact kinds run the base Update
 * first and may then put the state back to available, which cancels a flight in the frame it
 * began. The effect on the player is sent as a message to the taker.
 */
#include "game/Entities/LevelProps/Collectable.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/Reflection/VISFXReflect.h"
#include "game/UI/Hud/InstantChallengeManager.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVResource.h"
#include "qv/math/QVRand.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/text/Translation.h"

const EnumReflect CollectableSizeTable[] = {
    {"CS_NoSize", CS_NoSize},
    {"CS_Small", CS_Small},
    {"CS_Medium", CS_Medium},
    {"CS_Large", CS_Large},
    {nullptr, 0},
};
const int CollectableSizeFlags = 0;

const EnumReflect UnlockableIDTable[] = {
    {"UT_None", (unsigned int)UT_None},
    {"UT_Temp01", UT_Temp01},
    {"UT_Temp02", UT_Temp02},
    {"UT_Temp03", UT_Temp03},
    {"UT_Temp04", UT_Temp04},
    {"UT_Temp05", UT_Temp05},
    {"UT_MaxUnlockableTypes", UT_MaxUnlockableTypes},
    {nullptr, 0},
};
const int UnlockableIDFlags = 0;

REFLECT_RECORD_REFLECTALL_BASE(CollectableTemplateReflect, COLLECTABLETEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(WeaponCollectableTemplateReflect, WEAPONCOLLECTABLETEMPLATEREFLECT_FIELDS,
                               CollectableTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(ArtefactReflect, ARTEFACTREFLECT_FIELDS, GameEntityReflect)

namespace {
constexpr float kFlyHeight = 100.0f;   // the pick-up flies to this far above the player's feet
constexpr float kArriveDist = 60.0f;   // closer than this it has reached the player
constexpr float kTwoPi = 6.2831855f;
constexpr float kLargest = 3.4028235e38f;

// The upper bound is exclusive: PUT_MaxTimedPowerUps itself is not a timed type.
bool IsTimedPowerUp(int type) { return type >= PUT_DoubleDamage && type < PUT_MaxTimedPowerUps; }

// The actor of a player slot, when the slot has one.
Actor* SlotActor(PlayerManager* players, int slot) {
    PlayerInfo* info = players ? players->GetPlayerBySlot(slot) : nullptr;
    return info && info->hEntity.IsValid() ? info->hEntity.pActor : nullptr;
}

// Whether the player may take a pick-up of this power-up type.
bool Qualifies(Actor* a, int powerUpType) {
    if (!a || !a->IsPlayerBrainActive()) return false;
    // A player in the secondary-fire state is passed over for every type, timed or not.
    if (a->pSM && a->pSM->iState == ACTORSTATE_FireSecondary) return false;
    if (IsTimedPowerUp(powerUpType)) {
        // Only timed types ask the progress data; a player without any passes this test.
        PlayerProgressData* progress = a->pPlayerInfo ? a->pPlayerInfo->GetPlayerProgressData() : nullptr;
        if (progress && progress->IsPowerupActive(PUT_None)) return false;
    }
    return true;
}

}  // namespace

bool CollectableDescriptor::CreateReflect() {
    pReflect = QV_NEW CollectableTemplateReflect;
    return pReflect != nullptr;
}

bool WeaponCollectableDescriptor::CreateReflect() {
    pReflect = QV_NEW WeaponCollectableTemplateReflect;
    return pReflect != nullptr;
}

// --- Collectable ---

void Collectable::Init() {
    GameEntity::Init();
    const CollectableTemplateReflect* t = GetTemplateReflect();
    moveSpeed = t ? t->moveSpeed : 0.0f;
    collectionRadius = t ? t->collectionRadius : 0.0f;
    state = CST_Available;
    m_bobTimer = m_bob = m_rotation = m_respawnTimer = 0.0f;
    m_origPos = m_newPos = QVVector3::zero;
    m_respawnCounter = 0;
    m_pCollectSound = nullptr;
    m_hCollectingPlayer = nullptr;
    // The sound is optional: m_pCollectSound stays null without a name in the template, and
    // PlayCollectSound then does nothing.
    if (t && t->collectSound)
        if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_pCollectSound, t->collectSound);
}

void Collectable::Resolve() {
    GameEntity::Resolve();
    const Matrix& m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    // Init only zeroed the positions, so the home is read here from the placed transform. Bobbing
    // and respawning both return to it.
    m_origPos = m_newPos = m.Translation3();
    m_rotation = m.GetRotationPYR().y;
}

// Reads the taker through its handle, so a player whose handle is no longer valid shows up as null
// rather than as an old pointer.
Actor* Collectable::CollectingActor() const {
    return m_hCollectingPlayer.IsValid() ? m_hCollectingPlayer.pActor : nullptr;
}

void Collectable::PlaceAt(const QVVector3& pos) {
    // Starts from identity, so placing an item this way drops its rotation; Respawn keeps it.
    Matrix m = Matrix::identity;
    m.SetTranslation(pos);
    TeleportTransform(m);
}

// Picks the taker afresh each frame among the two player slots. The nearest qualifying player is
// recorded even when out of range, so a recorded taker alone does not mean that the item is being
// collected.
void Collectable::UpdateAvailable(const CollectableTemplateReflect& t) {
    BobAndRotate();
    PlayerManager* players = PlayerManager::Get();
    Actor* p0 = SlotActor(players, 0);
    Actor* p1 = SlotActor(players, 1);
    if (!p0 && !p1) {
        m_hCollectingPlayer = nullptr;
        return;
    }
    float best = kLargest;
    m_hCollectingPlayer = nullptr;
    if (Qualifies(p0, t.iPowerUpType)) {
        m_hCollectingPlayer = p0;
        best = (p0->GetPosition() - m_newPos).MagSquared();
    }
    if (Qualifies(p1, t.iPowerUpType)) {
        const float d = (p1->GetPosition() - m_newPos).MagSquared();
        // Strictly less, so at equal distances slot 0 keeps the item.
        if (d < best) {
            m_hCollectingPlayer = p1;
            best = d;
        }
    }
    Actor* taker = CollectingActor();
    // Only hero characters take combo, force and speed power-ups.
    if (taker && taker->eActorType != AT_Vardan && t.iPowerUpType >= PUT_Combo) return;
    // Both sides are squared, which saves a square root: with a radius of 50, a player 40 away
    // gives 1600 against 2500 and the flight starts.
    if (taker && best <= collectionRadius * collectionRadius) state = CST_Flying;
}

void Collectable::UpdateFlying() {
    Actor* taker = CollectingActor();
    // The player went away during the flight; the item becomes available where it is, and the next
    // search starts from there.
    if (!taker) {
        m_hCollectingPlayer = nullptr;
        state = CST_Available;
        return;
    }
    // The target is read again each frame, so the item follows a moving player. At a moveSpeed of
    // 300 and a frame of 1/60 second it covers 5 units.
    QVVector3 target = taker->GetPosition();
    target.y += kFlyHeight;
    QVVector3 to = target - m_newPos;
    const float distSq = to.MagSquared();
    if (distSq < kArriveDist * kArriveDist) {
        // The item snaps to the target now, and Collected runs in the next Update.
        state = CST_Reached;
        m_newPos = target;
        PlaceAt(target);
        return;
    }
    if (distSq >= 0.000001f) {
        to.Normalise();
        m_newPos = m_newPos + to * (moveSpeed * gUpdateTimeDelta);
    }
    PlaceAt(m_newPos);
}

void Collectable::Update() {
    GameEntity::Update();
    const CollectableTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    switch (state) {
        case CST_Waiting:
            m_respawnTimer += gUpdateTimeDelta;
            // The timer keeps running while CanRespawn refuses, so the item returns in the first
            // frame that allows it.
            if (m_respawnTimer >= t->fRespawnTime && CanRespawn()) Respawn();
            break;
        case CST_Available:
            UpdateAvailable(*t);
            break;
        case CST_Flying:
            UpdateFlying();
            break;
        case CST_Reached: {
            Collected();
            // Set after Collected, so a state written in there would be lost.
            state = CST_Gone;
            // A count of 0 with a nonzero time respawns without end; 0 with no time is a single
            // pick-up. With a count of 2 the item waits while the counter is 0 or 1 and is gone at
            // 2, so it can be taken three times in all.
            const bool endless = t->fRespawnTime != 0.0f && t->iRespawnCount == 0;
            const bool counted = t->iRespawnCount != 0 && m_respawnCounter < t->iRespawnCount;
            if (endless || counted) state = CST_Waiting;
            break;
        }
        // Gone and owned items have nothing to do here and stay in their state.
        default:
            break;
    }
}

void Collectable::Collected() {
    const CollectableTemplateReflect* t = GetTemplateReflect();
    Actor* taker = CollectingActor();
    InstantChallengeManager* challenges = InstantChallengeManager::Get();
    // A pick-up that counts towards a challenge goal gives no power-up; it still plays its sound
    // and disappears.
    const bool goal = challenges && challenges->IncrementGoalCount(this);
    if (!goal && t && taker) {
        MsgCollectPowerUp msg;
        msg.eType = MSG_CollectPowerUp;
        msg.pSender = this;
        msg.m_powerUpType = t->iPowerUpType;
        msg.m_size = t->iSize;
        msg.m_time = t->fTime;
        msg.m_multiplier = t->fPowerUpMultipler;
        taker->Message(&msg);
    }
    if (taker)
        OSReport("Collectable: %s %d collected by %s %d\n", QVProp_TypeName(this), (int)uniqueID, QVProp_TypeName(taker),
                 (int)taker->uniqueID);
    PlayCollectSound();
    // Only drawing stops. Update must go on running to count the respawn time.
    gameEntityFlags |= GEFLAG_DisableDraw;
}

void Collectable::PlayCollectSound() {
    if (!m_pCollectSound) return;
    QVVector3 at = pLocalToWorld ? pLocalToWorld->Translation3() : m_newPos;
    m_pCollectSound->Play(&at);
}

void Collectable::Respawn() {
    const CollectableTemplateReflect* t = GetTemplateReflect();
    // The counter matters only for a limited count, so endless items leave it alone.
    if (t && t->iRespawnCount != 0) m_respawnCounter++;
    m_respawnTimer = 0.0f;
    state = CST_Available;
    gameEntityFlags &= ~GEFLAG_DisableDraw;
    m_newPos = m_origPos;
    // Keeps the current rotation and changes only the position.
    Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    m.SetTranslation(m_origPos);
    TeleportTransform(m);
}

// Makes the item dip below its home height and come back, with m_bobTimer as the time left to sink
// and m_bob as the speed both ways. Drawn values of 0.5 and 20 sink it 10 units in half a second,
// and it needs about as long to rise.
void Collectable::BobAndRotate() {
    const CollectableTemplateReflect* t = GetTemplateReflect();
    if (!t) return;
    const float dt = gUpdateTimeDelta;
    if (t->bEnableBob != 0.0f) {
        // Both at zero means no dip is running, so a new random one is drawn; movement starts in
        // the next frame.
        if (m_bobTimer == 0.0f && m_bob == 0.0f) {
            m_bobTimer = QVRand_Float(&gViewSeed, 0.5f, 1.0f);
            m_bob = QVRand_Float(&gViewSeed, 10.0f, 30.0f);
        } else if (m_bobTimer > 0.0f) {
            m_bobTimer -= dt;
            m_newPos.y -= m_bob * dt;
        } else if (m_newPos.y != m_origPos.y) {
            m_newPos.y += m_bob * dt;
            if (m_newPos.y >= m_origPos.y) {
                // Snapping to the exact height removes the overshoot and matters for the exact
                // comparison above, which decides whether the item is still rising.
                m_newPos.y = m_origPos.y;
                m_bobTimer = m_bob = 0.0f;
            }
        } else {
            // Back at its height with the dip's time spent: the next frame starts a new dip.
            m_bobTimer = m_bob = 0.0f;
        }
    }
    Matrix m = Matrix::identity;
    if (t->fRotationSpeed != 0.0f) {
        // The angle is in radians and wraps at a full turn, so it stays small however long the
        // item spins.
        m_rotation = std::fmod(m_rotation + dt * t->fRotationSpeed, kTwoPi);
        m.SetRotationYaw(m_rotation);
    }
    m.SetTranslation(m_newPos);
    TeleportTransform(m);
}

// --- WeaponCollectable ---

const ActorAttachment* WeaponCollectable::Attachment() const {
    const WeaponCollectableTemplateReflect* t = GetTemplateReflect();
    // Only the first attachment of the template is used; null tells the callers that there is
    // none.
    return t && t->iAttachmentCount > 0 && t->pAttachment ? &t->pAttachment[0] : nullptr;
}

void WeaponCollectable::Init() {
    Collectable::Init();
    m_pItem = nullptr;
    const ActorAttachment* a = Attachment();
    if (!a || !a->ModelName || !gQV) return;
    // The weapon is created up front and handed over later. The cast gives null when the prop is
    // not an attached item, and Update then cancels each flight.
    m_pItem = dynamic_cast<AttachedItem*>(gQV->CreateProp(a->ModelName, nullptr, nullptr));
    if (!m_pItem) {
        OSReport("WeaponCollectable %d: no weapon of type \"%s\"\n", (int)uniqueID, a->ModelName);
        return;
    }
    if (auto* r = static_cast<AttachedItemReflect*>(m_pItem->pReflect)) r->bUseUntilOutOfAmmo = 1;
    m_pItem->gameEntityFlags |= GEFLAG_StartDisabled;
}

void WeaponCollectable::Update() {
    // The base may have started or continued a flight, so the check below runs every frame of it,
    // not only at the start.
    Collectable::Update();
    Actor* taker = CollectingActor();
    const ActorAttachment* a = Attachment();
    if (state != CST_Flying || !taker) return;
    AttachedItem* held = a ? taker->GetItem(static_cast<ItemLocation>(a->location)) : nullptr;
    // Anyone but AT_Vardan may take the weapon unless already holding this very item; an empty
    // hand counts as different.
    const bool trooperTakes = held != m_pItem && taker->eActorType != AT_Vardan;
    // Otherwise the weapon held in that location must have room, such as 12 rounds in a magazine
    // of 30. For AT_Vardan this is the only way.
    const bool refill = held && held->GetNumRounds() < held->GetMagazineSize();
    if (!m_pItem || !(trooperTakes || refill)) state = CST_Available;
}

void WeaponCollectable::Collected() {
    const ActorAttachment* a = Attachment();
    const CollectableTemplateReflect* t = Collectable::GetTemplateReflect();
    Actor* taker = CollectingActor();
    // Comes before the message, so the taker is given an item that is already reset.
    if (m_pItem) m_pItem->Reset();
    if (taker && m_pItem && a) {
        MsgCollectWeapon msg;
        msg.eType = MSG_CollectWeapon;
        msg.pSender = this;
        msg.m_pEntity = m_pItem;
        msg.m_location = a->location;
        msg.m_type = a->animType;
        msg.m_time = t ? t->fTime : 0.0f;
        taker->Message(&msg);
    }
    if (taker)
        OSReport("Collectable: %s %d collected by %s %d\n", QVProp_TypeName(this), (int)uniqueID, QVProp_TypeName(taker),
                 (int)taker->uniqueID);
    PlayCollectSound();
    gameEntityFlags |= GEFLAG_DisableDraw;
}

// The same item object serves each respawn, so the pick-up has to wait until nobody owns it.
// Without an item there is nothing to wait for.
bool WeaponCollectable::CanRespawn() { return !m_pItem || m_pItem->pOwner == nullptr; }

// --- Artefact ---

bool Artefact::CreateReflect() {
    pReflect = QV_NEW ArtefactReflect;
    return pReflect != nullptr;
}

int Artefact::ReflectAll(QVIniLine* line, ReflectMethod method) { return Collectable::ReflectAll(line, method); }

void Artefact::LoadDone() {
    GameEntity::LoadDone();
    const ArtefactReflect* r = Record();
    // The record's display model wins over the descriptor's own; with neither, the id is -1 and
    // Deinit has nothing to deregister.
    const char* model = r && r->pDisplayModelName ? r->pDisplayModelName : pDescriptor ? pDescriptor->pModelName : nullptr;
    m_itemInfo.itemId = model ? ItemCollectionWindow::RegisterItemModel(model) : -1;
    m_pText = static_cast<char*>(QV_ALLOC(kTextSize));
    if (m_pText) m_pText[0] = '\0';
    // The item info borrows this buffer, which the artefact owns, so Deinit clears both pointers.
    m_itemInfo.pText = m_pText;
    PlayerCollectiveData* saved = PlayerInfo::GetPlayerCollectiveData();
    // An artefact already in the save starts hidden and disabled, in a state the base Update
    // leaves alone.
    if (r && saved && saved->HasArtefact(static_cast<unsigned int>(r->iArtefactID))) {
        state = CST_Owned;
        gameEntityFlags |= GEFLAG_DisableDraw;
        Disable();
    }
}

void Artefact::Deinit() {
    if (m_itemInfo.itemId >= 0) ItemCollectionWindow::DeregisterItemModel(m_itemInfo.itemId);
    m_itemInfo.itemId = -1;
    GameEntity::Deinit();
    if (m_pText) QVH_FREE(m_pText, __FILE__, __LINE__);
    m_pText = nullptr;
    m_itemInfo.pText = nullptr;
}

void Artefact::Update() {
    Collectable::Update();
    if (!Entity_IsEnabledInWorkingChunk(this)) return;
    Actor* taker = CollectingActor();
    const ArtefactReflect* r = Record();
    if (!taker || !taker->pPlayerInfo || !r) return;
    PlayerCollectiveData* saved = PlayerInfo::GetPlayerCollectiveData();
    if (!saved) return;
    bool owned = saved->HasArtefact(static_cast<unsigned int>(r->iArtefactID));
    // Owning the unlockable counts as owning the artefact. The loop ends at the first match, the
    // saved count or the table's capacity.
    for (int i = 0; !owned && i < saved->m_numCollectedUnlockables && i < kSaveMaxUnlockables; i++)
        owned = saved->m_unlockables[i] == static_cast<int>(r->iUnlockableID);
    if (!owned) return;
    // Undoes a flight the base Update may have just started, so an owned artefact stays in place
    // and only shows its window to a player within the radius.
    state = CST_Available;
    const QVVector3 d = taker->GetPosition() - m_newPos;
    PZHud* hud = PZHud::Get();
    const int slot = taker->pPlayerInfo->index;
    if (hud && slot >= 0 && slot < 2 && d.MagSquared() < collectionRadius * collectionRadius)
        hud->m_player[slot].DisplayItemCollectedWindow(&m_itemInfo, true);
}

// Fills the number into a translated text only when the text has one matching field. "Artefact
// %03d" with 7 gives "Artefact 007", while "%s" or "%d of %d" is copied unchanged, since printing
// with arguments that were not passed would be undefined.
void Artefact_FormatText(char* out, int size, const char* format, int number) {
    if (!out || size <= 0) return;
    if (!format) format = "";
    // Exactly one integer field ("%d" or "%i", with flags and a width), and
    // no other field: anything else is shown as it stands.
    int fields = 0;
    bool plain = true;
    for (const char* p = format; *p; p++) {
        if (*p != '%') continue;
        // A doubled percent sign is literal text, so both characters are skipped and no field is
        // counted.
        if (p[1] == '%') {
            p++;
            continue;
        }
        p++;
        while (*p && strchr("-+ 0#", *p)) p++;
        while (*p >= '0' && *p <= '9') p++;
        // Whatever is left after flags and width must be the conversion itself, so a precision or
        // a length as in "%ld" also makes the text not plain.
        if (*p != 'd' && *p != 'i') plain = false;
        // A percent sign at the very end has already reached the terminator; going on would step
        // past it.
        if (!*p) break;
        fields++;
    }
    if (plain && fields == 1)
        snprintf(out, (size_t)size, format, number);
    else
        snprintf(out, (size_t)size, "%s", format);
}

void Artefact::WriteItemText() {
    const ArtefactReflect* r = Record();
    // The text is built when needed, from the current translation; without a record the number is
    // 0.
    if (m_pText) Artefact_FormatText(m_pText, kTextSize, Translation_GetString("ARTEFACT_D"), r ? r->iArtefactID : 0);
}

void Artefact::Collected() {
    const ArtefactReflect* r = Record();
    Actor* taker = CollectingActor();
    if (taker && r) {
        MsgCollectArtefact msg;
        msg.eType = MSG_CollectArtefact;
        msg.pSender = this;
        msg.m_artefactID = r->iArtefactID;
        msg.m_unlockableID = static_cast<int>(r->iUnlockableID);
        taker->Message(&msg);
        OSReport("Artefact: %s %d (artefact %d) collected by %s %d\n", QVProp_TypeName(this), (int)uniqueID, r->iArtefactID,
                 QVProp_TypeName(taker), (int)taker->uniqueID);
    }
    PlayCollectSound();
    gameEntityFlags |= GEFLAG_DisableDraw;
    // Unlike the other pick-ups, an artefact is disabled as well as hidden.
    Disable();
    WriteItemText();
    IBrain* brain = taker ? taker->pBrain : nullptr;
    PZHud* hud = PZHud::Get();
    if (taker && taker->pPlayerInfo && brain && brain->IsPlayerBrain() && hud) {
        const int slot = taker->pPlayerInfo->index;
        WriteItemText();
        // Only a player's brain in one of the two HUD slots gets the window. The flag is false for
        // a fresh find and true when Update shows one already owned.
        if (slot >= 0 && slot < 2) hud->m_player[slot].DisplayItemCollectedWindow(&m_itemInfo, false);
    }
}
