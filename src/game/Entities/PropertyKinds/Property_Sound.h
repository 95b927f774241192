#pragma once
// The audio components: a 3-D sound kept playing at the entity while it is
// switched on, in the listener's range and in an enabled chunk; and a chatter
// phrase that an actor speaks on a named event.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Sound.h"

class QVSound;
struct MsgString;

class Property_Sound : public Property {
public:
    QVSound* m_sound = nullptr;  // owned by the game's resource tracker
    bool soundIsOn = false;      // the sound may play
    bool isLoopSound = false;
    bool fadingIn = false;

    bool CreateReflect() override;
    void Init() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    // Stops the sound and switches it off until MSG_On.
    void MessageHandler_Disable();
    PropertyReflect_Sound* Record() const { return static_cast<PropertyReflect_Sound*>(pReflect); }
};

class Property_ChatterEvent : public Property {
public:
    QVSound* chatterSound = nullptr;
    int phraseType = -1;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Message(QVMessage* msg) override;
    void MessageHandler_Event(MsgString* msg);
    PropertyReflect_ChatterEvent* Record() const { return static_cast<PropertyReflect_ChatterEvent*>(pReflect); }
    // The phrase type an event name selects; -1 for a name outside the list.
    static int PhraseTypeOf(const char* event);
};

// Whether the scene manager has the entity's chunk enabled as the working chunk.
bool Property_EntityInWorkingChunk(const GameEntity* entity);
// The translation of the entity's local-to-world matrix (zero without one).
QVVector3 Property_EntityPosition(const GameEntity* entity);
