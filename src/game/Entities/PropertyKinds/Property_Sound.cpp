/*
 * Keeps a sound playing at an entity while its conditions hold, and makes an actor speak when a
 * matching event arrives. For the sound, messages set soundIsOn and Update turns that into play or
 * stop; chatter has no Update and works from messages, with its phrase type chosen once in Init.
 * The two helpers at the top also serve other property kinds, which place their sounds with them.
 */
#include "game/Entities/PropertyKinds/Property_Sound.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/QVSound.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/scene/QVSceneManager.h"

bool Property_EntityInWorkingChunk(const GameEntity* entity) {
    return entity && gQV && gQV->IsEnabled(entity, QVResource::sWorkingChunkID);
}

QVVector3 Property_EntityPosition(const GameEntity* entity) {
    return entity && entity->pLocalToWorld ? entity->pLocalToWorld->Translation3() : QVVector3::zero;
}

// ---------------------------------------------------------------------------
// Sound

bool Property_Sound::CreateReflect() { return MakeReflect<PropertyReflect_Sound>(); }

void Property_Sound::Init() {
    soundIsOn = isLoopSound = fadingIn = false;
    m_sound = nullptr;
    ResourceTracker* tracker = GameEntity::GetResourceTracker();
    if (tracker && Record()->pSound) tracker->CreateSound(&m_sound, Record()->pSound);
    // Set even when no sound could be created; Update checks m_sound first.
    soundIsOn = Record()->bActive != 0;
}

void Property_Sound::Update() {
    if (!m_sound) return;
    QVVector3 p = Property_EntityPosition(pEntity);
    if (soundIsOn && m_sound->IsInRange(&p) && Property_EntityInWorkingChunk(pEntity)) {
        m_sound->Play(&p);
        // Repeated on each update so that the sound follows a moving entity.
        m_sound->SetPosition(&p);
        m_sound->UpdateRange(&p);
    } else {
        // soundIsOn is left alone, so the sound resumes by itself once the entity is back in range
        // and in an enabled chunk.
        m_sound->Stop();
    }
}

void Property_Sound::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On: soundIsOn = true; break;
        case MSG_Off: soundIsOn = false; break;
        case MSG_Disable: MessageHandler_Disable(); break;
        default: break;
    }
    Property::Message(msg);
}

void Property_Sound::MessageHandler_Disable() {
    if (!m_sound) return;
    // MSG_Off waits for the next Update to silence the sound; this stops it at once.
    m_sound->Stop();
    soundIsOn = false;
}

// ---------------------------------------------------------------------------
// Chatter

bool Property_ChatterEvent::CreateReflect() { return MakeReflect<PropertyReflect_ChatterEvent>(); }

int Property_ChatterEvent::PhraseTypeOf(const char* event) {
    // The types are not the table positions: "pulled" stands fourth but gives 6. Matching ignores
    // case, so "Alert" gives 1.
    static const struct {
        const char* name;
        int type;
    } kPhrases[] = {{"idle", 0},    {"alert", 1},   {"attack", 2}, {"pulled", 6},
                    {"falling", 4}, {"losearm", 3}, {"loseleg", 5}};
    if (!event) return -1;
    for (const auto& p : kPhrases)
        if (QVString_CaseCompare(event, p.name) == 0) return p.type;
    return -1;
}

void Property_ChatterEvent::Init() {
    chatterSound = nullptr;
    phraseType = PhraseTypeOf(Record()->pEvent);
}

void Property_ChatterEvent::Deinit() { QVSound_Destroy(&chatterSound); }

void Property_ChatterEvent::Message(QVMessage* msg) {
    if (msg->eType == MSG_Event) MessageHandler_Event(static_cast<MsgString*>(msg));
    Property::Message(msg);
}

void Property_ChatterEvent::MessageHandler_Event(MsgString* msg) {
    const char* event = Record()->pEvent;
    if (!msg->pStr || !event || QVString_CaseCompare(msg->pStr, event) != 0) return;
    // The IsActor test must come before the cast below, since any kind of entity can own this
    // property.
    if (!pEntity || !Property_EntityInWorkingChunk(pEntity) || !pEntity->IsActor()) return;
    static_cast<Actor*>(pEntity)->PlayChatter(phraseType);
}
