#pragma once
// An entity's block of property components, built from its template and
// instance records, and the property system that builds and frees blocks.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class GameEntity;
class Property;
struct QVMessage;

class Properties {
public:
    void LoadDone();
    void Resolve();
    void Enable();
    void Disable();
    void Update();
    void Draw();
    void Message(QVMessage* msg);
    // The component of that name, or null.
    Property* Find(const char* name);
};

class PropertySystem : public Singleton<PropertySystem> {
public:
    PropertySystem() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }

    // Builds the entity's block from its template and instance records
    // (null when it has no components).
    static Properties* Create(GameEntity* entity);
    // Frees the entity's block.
    static void Destroy(GameEntity* entity);
};
