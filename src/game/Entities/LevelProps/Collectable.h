#pragma once
// Pick-ups placed in a level: a power-up, a weapon, or an artefact counted in
// the save data. A pick-up bobs and spins where it stands; when one of the two
// players comes within its collection radius and may take it, it flies to that
// player and, on arrival, hands itself over as a message to the player's
// actor, plays its collect sound, hides, and later respawns when its type says
// so.
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Reflection/VISFXReflect.h"
#include "game/UI/Hud/ItemCollectionWindow.h"

class AttachedItem;
class QVSound;

enum CollectableSize {
    CS_NoSize = 0,
    CS_Small = 1,
    CS_Medium = 2,
    CS_Large = 3,
};
extern const EnumReflect CollectableSizeTable[];
extern const int CollectableSizeFlags;

// States of Collectable::state.
enum CollectableState {
    CST_Gone = 0,        // taken and gone for good
    CST_Waiting = 1,     // taken, waiting to respawn
    CST_Available = 2,   // bobs, spins and watches the players
    CST_Flying = 3,      // flying to the collecting player
    CST_Reached = 4,     // reached the player: collected on the next update
    CST_Owned = 5,       // (artefacts) already in the save data
};

// Names of the extras an artefact unlocks.
extern const EnumReflect UnlockableIDTable[];
extern const int UnlockableIDFlags;

// The collectable type's record.
#define COLLECTABLETEMPLATEREFLECT_FIELDS(X)               \
    X(FLOAT, fRotationSpeed, 10.0f, _, _, 10.0f)           \
    X(FLOAT, moveSpeed, 2000.0f, _, _, 2000.0f)            \
    X(FLOAT, collectionRadius, 400.0f, _, _, 400.0f)       \
    X(FLOAT, bEnableBob, 1.0f, _, _, 1.0f)                 \
    X(FLOAT, fTime, 10.0f, _, _, 10.0f)                    \
    X(FLOAT, fRespawnTime, 0.0f, _, _)                     \
    X(FLOAT, fPowerUpMultipler, 1.0f, _, _, 1.0f)          \
    X(ENUM, iSize, CS_NoSize, CollectableSize, _)          \
    X(ENUM, iPowerUpType, PUT_None, PowerUpType, _, PUT_None) \
    X(INT, iRespawnCount, 0, _, _)                         \
    X(STR, collectSound, _, _, _)
REFLECT_RECORD_CLASS_BASE(CollectableTemplateReflect, COLLECTABLETEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

// A weapon pick-up's type: the weapon (only the first attachment counts),
// then the keys of every pick-up.
#define WEAPONCOLLECTABLETEMPLATEREFLECT_FIELDS(X) X(RECORDS, pAttachment, _, ActorAttachment, iAttachmentCount)
REFLECT_RECORD_CLASS_BASE(WeaponCollectableTemplateReflect, WEAPONCOLLECTABLETEMPLATEREFLECT_FIELDS,
                          CollectableTemplateReflect)

// An artefact's instance record.
#define ARTEFACTREFLECT_FIELDS(X)                              \
    X(INT, iArtefactID, 0, _, _)                               \
    X(STR, pDisplayModelName, _, _, _)                         \
    X(ENUM, iUnlockableID, UT_None, UnlockableID, _, UT_None)
REFLECT_RECORD_CLASS_BASE(ArtefactReflect, ARTEFACTREFLECT_FIELDS, GameEntityReflect)

class CollectableDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
};
class WeaponCollectableDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
};

class Collectable : public GameEntity {
public:
    QVSound* m_pCollectSound = nullptr;
    int state = CST_Available;
    int m_respawnCounter = 0;
    float moveSpeed = 0.0f;
    float collectionRadius = 0.0f;
    float m_bobTimer = 0.0f;
    float m_bob = 0.0f;
    float m_rotation = 0.0f;
    float m_respawnTimer = 0.0f;
    QVVector3 m_origPos;
    QVVector3 m_newPos;
    GameActorHandle m_hCollectingPlayer;

    ~Collectable() override {}
    void Init() override;
    void Resolve() override;
    void Update() override;
    // Hands the pick-up to the collecting actor.
    virtual void Collected();
    virtual bool CanRespawn() { return true; }

    void BobAndRotate();
    void PlayCollectSound();
    void Respawn();
    const CollectableTemplateReflect* GetTemplateReflect() const {
        return pDescriptor ? static_cast<const CollectableTemplateReflect*>(Desc()->pReflect) : nullptr;
    }

protected:
    // The collecting player's actor while its handle holds.
    Actor* CollectingActor() const;

private:
    void UpdateAvailable(const CollectableTemplateReflect& t);
    void UpdateFlying();
    void PlaceAt(const QVVector3& pos);
};

class WeaponCollectable : public Collectable {
public:
    AttachedItem* m_pItem = nullptr;

    ~WeaponCollectable() override {}
    void Init() override;
    void Update() override;
    void Collected() override;
    bool CanRespawn() override;
    const WeaponCollectableTemplateReflect* GetTemplateReflect() const {
        return pDescriptor ? static_cast<const WeaponCollectableTemplateReflect*>(Desc()->pReflect) : nullptr;
    }
    // The weapon the pick-up hands over (its type's first attachment), or null.
    const ActorAttachment* Attachment() const;
};

class Artefact : public Collectable {
public:
    // The item window's text buffer holds this many bytes, the end included.
    static constexpr int kTextSize = 64;
    ItemCollectedWindowInfo m_itemInfo{nullptr, -1};
    char* m_pText = nullptr;  // the item text's buffer (m_itemInfo's pText), owned

    ~Artefact() override {}
    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    void Collected() override;

    ArtefactReflect* Record() const { return static_cast<ArtefactReflect*>(pReflect); }
    // Writes the item text: the translation of "ARTEFACT_D" with the
    // artefact's number filled in.
    void WriteItemText();
};

// The item text of an artefact: `format` (a translated text) with the number
// filled in when it holds exactly one integer field and nothing else to fill,
// else `format` as it stands; cut to fit `size` bytes.
void Artefact_FormatText(char* out, int size, const char* format, int number);
