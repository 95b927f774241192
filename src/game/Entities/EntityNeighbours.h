#pragma once
// What game entities need of other subsystems: the game's own, most not built
// yet (actors and players, teams, the property system, collision data and
// physics, animators, the world's registry, lights, path maps, node graphs,
// the AI's obstruction records), and the engine's (animation scripts, the
// ground ray, models and materials).
// Every call goes through one table of entry points, `gEntityNeighbours`:
// the entries of modules that exist point at their functions, the others at
// placeholders that do the least. When a module lands, its entries point at
// its real functions (named beside each entry) and the placeholders go.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Animator;
class Cell;
class CollisionData;
class GameEntity;
class Properties;
class Property;
class QVAnimScript;
class QVProp;
struct GameLightHint;
struct ObstructionObject;
struct QVMessage;
struct QVModel;
class GameEntityDescriptor;

// Actor template types the entities test.
enum : int {
    GAT_Trispindle = 13,
};

struct EntityNeighbours {
    // --- actors and players (the entity passed is an actor: IsActor() is true)
    bool (*ActorIsBoss)(GameEntity* actor);                       // Actor::IsBoss
    bool (*ActorIsDead)(GameEntity* actor);                       // state ACTORSTATE_Death or ACTORSTATE_Dead
    int (*ActorTemplateType)(GameEntity* actor);                  // the actor template's GAT_ type
    bool (*ActorIsVardan)(GameEntity* actor);                     // Actor::IsVardan
    bool (*ActorPlayerBrainActive)(GameEntity* actor);            // the player brain is active
    bool (*ActorHasDoubleDamage)(GameEntity* actor);              // pPlayerInfo and PUT_DoubleDamage active
    bool (*ActorGetAimPoint)(GameEntity* actor, QVVector3* out);  // the template's aim reference point, world
    void (*ActorAddForcePropTarget)(GameEntity* actor, GameEntity* target);  // Actor::ForceSystem_AddForcePropTarget
    void (*ActorWarp)(GameEntity* actor, const Matrix& m);  // MovementObject::Teleport(pos, 0x1FF), TeleportTransform(m, true), SetState_IdleWalkRunJumpAttackFall
    void (*ActorSetTargetYaw)(GameEntity* actor, const QVVector3& facing);  // Actor::SetTargetYaw
    GameEntity* (*PlayerActor)(int slot);                         // PlayerManager::GetPlayerBySlot(slot) actor
    bool (*BossFight)();                                          // the game flag bBossFight
    // --- teams
    void (*TeamAdd)(const char* name, GameEntity* entity);        // TeamManager::AddToTeam
    void (*TeamRemove)(GameEntity* entity);                       // TeamManager::RemoveFromTeam
    // --- the game's property components
    Properties* (*PropertiesCreate)(GameEntity* entity);          // PropertySystem::Create
    void (*PropertiesDestroy)(GameEntity* entity, Properties* p); // PropertySystem::Destroy
    void (*PropertiesCall)(Properties* p, int pass);              // Properties::LoadDone/Resolve/Enable/Disable/Update/Draw
    void (*PropertiesMessage)(Properties* p, QVMessage* msg);     // Properties::Message
    Property* (*PropertiesFind)(Properties* p, const char* name); // Properties::Find
    // --- collision data and physics
    CollisionData* (*CollisionAdd)();                             // CollisionManager::Add
    // CollisionData::Init (first form with collision, second otherwise) with the values the entity and its
    // descriptor give, then the flags 0xC, engine registration, island check, attachments and NoDetach.
    void (*CollisionInitEntity)(CollisionData* cd, GameEntity* e, bool hasCollision);
    void (*CollisionInitModel)(CollisionData* cd, GameEntity* e, QVModel* model);     // CollisionData::Init(entity, model)
    void (*CollisionCall)(CollisionData* cd, int op);             // Enable/Disable/Release/Deinit/Reset/EnableIsland/DisableIsland/InitAllAttachFlags/Sleep
    void (*CollisionMessage)(CollisionData* cd, QVMessage* msg);  // CollisionData::Message
    void (*CollisionSetFrozen)(CollisionData* cd, bool frozen);   // bIsFrozen
    void (*CollisionSetKinematic)(CollisionData* cd, bool on);    // CollisionData::SetKinematic
    bool (*CollisionHasBody)(CollisionData* cd);                  // a physics body
    bool (*CollisionBodyKinematic)(CollisionData* cd);
    bool (*CollisionBodyStraining)(CollisionData* cd);            // QVPhysicsActor_IsStraining
    bool (*CollisionGetTransform)(CollisionData* cd, Matrix* out);  // CollisionData::GetTransform
    void (*CollisionCutUpRagDoll)(CollisionData* cd);             // QVPhysics_CutUpRagDoll
    int (*CollisionAttachmentCount)(CollisionData* cd);
    QVProp* (*CollisionAttachmentProp)(CollisionData* cd, int i); // the prop of attached collision data i
    QVProp* (*CollisionParentProp)(CollisionData* cd, bool* attached);  // the parent's prop when attached
    void (*CollisionSetGroundColor)(CollisionData* cd, const QVVector4& c);
    int (*CollisionRagdollIslands)(CollisionData* cd);            // islands of a ragdolling body, else 0
    unsigned int (*CollisionBuildIsland)(CollisionData* cd, int i);  // QVPhysicsActor_BuildMatricesForIsland; the sub-object mask
    // --- animators and scripts
    Animator* (*AnimatorCreate)(GameEntity* entity, QVAnimScript* script);  // new Animator, Init(entity, script)
    void (*AnimatorUpdateLayers)(Animator* a, float dt, GameEntity* owner); // Animator::UpdateLayers
    void (*AnimatorDestroy)(Animator* a);
    QVAnimScript* (*SecondaryScriptCreate)(const char* name, QVModel** model);  // QVAnimScript::Create(name, 0, true)
    void (*SecondaryScriptAnimate)(QVAnimScript* script);        // Animate on its own model when it has an anim
    void (*SecondaryScriptDestroy)(QVAnimScript* script);
    // --- world, registry, lights, cells
    void (*RegistryAdd)(unsigned int categories, GameEntity* e);  // PropRegistry::Add
    void (*RegistryRemove)(GameEntity* e);                        // World::BroadcastListRemove
    void (*LightBegin)(GameEntity* e, const QVVector3& centre, Cell* cell, GameLightHint* hint);  // GameLightManager::LightBegin
    void (*LightEnd)();                                            // GameLightManager::LightEnd
    Cell* (*PathMapUpdateCell)(const QVVector3& point, Cell* current);  // PathMap::UpdateCell
    void (*NodeGraphForget)(GameEntity* e);                        // the node-graph manager forgets the entity
    ObstructionObject* (*ObstructionCreate)(GameEntity* e, unsigned int kind);  // ObstructionObject::Create(e, kind, 0)
    void (*ObstructionUpdate)(ObstructionObject* o);
    void (*ObstructionDestroy)(ObstructionObject* o);
    void (*ChangeContainer)(GameEntity* e, void* container);       // PortalAwareProp::ChangeContainer
    bool (*GroundRay)(const QVVector3& start, const QVVector3& end, QVVector4* colour);  // QVPhysics_RayCollide, mode 4 (the engine's collision until physics lands)
    QVVector4 (*WorldGroundColour)();                              // the world's default ground colour
    // --- models
    bool (*ModelHasLitMaterial)(QVModel* m);                      // a material of kind 7
    bool (*ModelHasRefPointPrefix)(QVModel* m, const char* prefix, int* index);  // first ref point named prefix*
    float (*ModelRefPointRadius)(QVModel* m, int i);
    void (*ModelEnableCustomMatrices)(QVModel* m);                // EnableCustomMatrices(true, false)
    bool (*ModelHasCollisionSubObject)(QVModel* m);               // a kind-0 sub-object named "C_*"
    int (*ModelSubObjectPass)(QVModel* m, int i);                 // 1 when sub-object i is drawn in the alpha pass
    void (*ModelSettleCloth)(QVModel* m, QVProp* prop);           // SettleCloth's steps
    void (*ModelSetColor)(QVModel* m, const QVVector4& c);       // QVModel_SetColor
    bool (*ModelCentre)(QVModel* m, QVVector3* centre, float* radius);  // QVModel_CalculateCentre and bounding radius
    void (*EnableFog)(bool on);                                   // QVMaterial_EnableFog
    // --- the scene manager
    bool (*SceneIsEnabled)(const QVProp* prop);                   // enabled in the working chunk
    int (*SceneNextUniqueID)();                                   // the unique-id counter, post-incremented
};

// Passes of PropertiesCall.
enum : int {
    PROPS_LoadDone,
    PROPS_Resolve,
    PROPS_Enable,
    PROPS_Disable,
    PROPS_Update,
    PROPS_Draw,
};
// Operations of CollisionCall.
enum : int {
    COLL_Enable,
    COLL_Disable,
    COLL_Release,
    COLL_Deinit,
    COLL_Reset,
    COLL_EnableIsland,
    COLL_DisableIsland,
    COLL_InitAllAttachFlags,
    COLL_Sleep,
};

extern EntityNeighbours gEntityNeighbours;
// The table as the program starts with it (tests put it back after a stand-in).
extern const EntityNeighbours kEntityNeighboursDefault;
