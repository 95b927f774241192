#pragma once
// The base of every object placed in a level that takes part in play:
// characters, weapons, regions, triggers, destructibles, spawners. It adds to
// the gameplay prop a per-type and a per-instance reflected record, a block
// of game property components, collision data, a shadow, animators, an AI
// obstruction record, team data, broadcast categories and game flags.
#include "game/AI/TeamData.h"
#include "game/Camera/CameraTarget.h"
#include "game/Effects/Shadow.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/Reflection/ReflectRecord.h"
#include "game/AI/ObstructionObject.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Props/PortalAwareProp.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/Messages/GameMessages.h"
#include "game/AI/PortalChunkCustomPropData.h"
#include "game/Tools/GameEntityHandle.h"

class Animator;
class Cell;
struct MsgFindAttackTarget;
class Properties;
class Property;
class QVAnimScript;
class ResourceTracker;

// The per-instance record of a game entity.
#define GAMEENTITYREFLECT_FIELDS(X)                                    \
    X(FLAGS, gameEntityFlags, 0, GameEntityFlags, _)                   \
    X(STR, pTeamName, _, _, _)                                         \
    X(INT, squadID, -1, _, _, -1)                                      \
    X(BYTE, bCommander, 0, _, _)                                       \
    X(RECORDPTRS, ppProperty, _, PropertyReflect, iPropertyCount)
REFLECT_RECORD_CLASS(GameEntityReflect, GAMEENTITYREFLECT_FIELDS)

class GameEntity : public PortalAwareProp,
                   public CollisionEntity,
                   public HandleTarget,
                   public CameraTarget,
                   public TeamMember {
public:
    // Read every frame by whoever looks at the entity (its position, its
    // team): first, on the cache line of the team record's pointer.
    CollisionData* pCollisionData = nullptr;
    ObstructionObject* pObstObject;
    Shadow shadow;
    unsigned int gameEntityFlags;
    unsigned int broadcastCategories;
    unsigned int gamePropFlags;
    unsigned int originalFlags;
    int groundColourTimer;
    QVModel* pSecondaryModel;
    Animator* pAnimator;
    Animator* pSecondaryAnimator;
    bool bHasBeenForceAffected;
    bool bActivated;
    GameLightHint lightHint;
    bool m_bPauseActor;
    bool m_bPlayersWarped;
    QVAnimScript* pSecondaryAnimScript;
    EntityReflect* pReflect;
    Properties* pProperties = nullptr;
    GameEntity* pAlphaDrawNext;
    // The instance's own local-to-world matrix (shape-only types), released at Deinit.
    Matrix* pOwnedLocalToWorld;

    static GameEntity* pAlphaDrawHead;

    ~GameEntity() override {}
    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Release() override;
    void Reset() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    // Shows or hides the entity's island of attached props by its vis zones.
    void UpdateZoneMask() override;
    void* AddCustomData(void* head) override;
    void* RemoveCustomData(void* head) override;

    // What handles hold (HandleTarget).
    QVProp* HandleProp() override { return this; }
    GameEntity* HandleEntity() override { return this; }
    Actor* HandleActor() override;

    virtual bool CreateReflect();
    virtual int ReflectAll(QVIniLine* line, ReflectMethod method) { return 0; }
    virtual void SetKinematic(bool on);
    virtual CollisionData* GetPhysicsActor() { return pCollisionData; }
    // The entity's own physics body, made and removed with its collision
    // data's physics (null while there is none): what the entity's own ray
    // and sphere tests leave out.
    QVPhysicsActor* OwnPhysicsBody() {
        CollisionData* d = GetPhysicsActor();
        return d ? d->PhysicsData : nullptr;
    }
    virtual void MoveTransform(const Matrix& m);
    virtual void TeleportTransform(const Matrix& m) { MoveTransform(m); }
    virtual bool IsActor() const { return false; }
    virtual bool IsOnTheFloor() const { return false; }
    virtual bool IsOnAPlatform() const { return false; }
    virtual GameEntity* GetPlatform() const { return nullptr; }
    virtual bool IsOnARail() const { return false; }
    virtual bool IsBeingForceControlled() const { return false; }
    virtual bool IsForceProp() { return false; }
    virtual bool IsCloaked() const { return false; }
    virtual bool IsDestructable() const { return false; }
    virtual bool IsGate() const { return false; }
    virtual bool IsPlatForm() const { return false; }
    virtual GameEntity* GetDriver() const { return nullptr; }
    virtual QVVector3 GetVelocity() const { return QVVector3::zero; }
    virtual void* GetAIBrain() const { return nullptr; }
    virtual void* GetActiveBrain() const { return nullptr; }
    virtual void SetActivated(bool on) { bActivated = on; }
    virtual bool IsActivated() const { return bActivated; }
    virtual void SetRot(const Matrix& m);
    virtual float GetHealth() const { return 1.0f; }
    virtual float GetLOSRadius() const { return pObstObject ? 0.75f * pObstObject->GetRadius() : 100.0f; }
    void PhysicsActivation() override;
    // What collision data and collision objects ask of the entity (GameEntityCollision.cpp).
    GameEntityCollisionSettings CollisionSettings() override;
    CollisionData* OwnCollisionData() override { return pCollisionData; }
    void FollowParentCell(CollisionEntity* parent) override;
    bool IsPlayerControlled() override;
    void DynamicQuadPushout(QVVector3& delta) override;
    virtual bool PrepareSubobjectForAlphaDraw(bool alphaPass);
    virtual void DrawAlpha() {}
    virtual void Draw2();
    virtual void UpdateCell();

    GameEntityDescriptor* Desc() const { return static_cast<GameEntityDescriptor*>(pDescriptor); }
    EntityTemplateReflect* GetTemplateReflect() const { return pDescriptor ? Desc()->pReflect : nullptr; }
    GameEntityTemplateReflect* Template() const { return pDescriptor ? Desc()->Template() : nullptr; }
    GameEntityReflect* Instance() const { return static_cast<GameEntityReflect*>(pReflect); }
    PortalChunkCustomPropData* CustomData() const { return static_cast<PortalChunkCustomPropData*>(pUserData); }

    bool AllowCollisionDamage(QVMessage* msg, bool joint) const { return !(gamePropFlags & GPF_ReactAfterForce); }
    Property* FindProperty(const char* name);
    // The game-wide resource tracker that owns the sounds entities create: the
    // game systems' own, pointed at while they exist.
    static inline ResourceTracker* pResourceTracker = nullptr;
    static ResourceTracker* GetResourceTracker() { return pResourceTracker; }
    // A new unique id from the game's counter, registered again under the type's name.
    void AssignUID();

    void SetCurrentCell(Cell* cell);
    void GamePropSetColorToGround();
    void UpdateGroundColour();
    void SettleCloth();
    void EnableAttachedPropertyProps(bool on);
    void SendMessageToAttachedProps(QVMessage* msg);
    void MessageHandler_Warp();
    void MessageHandler_FindAttackTarget(MsgFindAttackTarget* msg);
    void MessageHandler_FindInteractTarget(MsgFindInteractTarget* msg);
    void MessageHandler_Teleport(MsgTeleport* msg);
    void GenerateEvent(const char* name);
    void SetAttackTargetStatus(bool on);
    void SetForceTargetStatus(bool on);
    QVVector3 GetFacing() const override;
    QVVector3 GetRight() const;
    // What the teams and squads read of a member (TeamMember).
    GameEntity* TeamEntity() override { return this; }
    const Matrix* TeamMatrix() const override { return pLocalToWorld; }
    TeamMemberSettings TeamSettings() const override;
    bool IsTeamPlayer() override;
    // What the cameras read of an entity they follow (CameraTarget).
    BoundingVolume GetVolume() override;

    // Runs a type's script property with this entity as the current instance.
    void TriggerScript(TZScriptProperty* script);

private:
    // The steps of LoadDone.
    void FinishRecordsAndFlags();
    void LoadComponentsAndProp();
    void CreateAnimators();
    void CreateCollisionData();
    void CreateObstruction();
    void SetUpLighting();
    void JoinAlphaDrawList();
};

// The event message an entity sends itself (MSG_Event).
struct MsgEvent : QVMessage {
    const char* pName;
};
