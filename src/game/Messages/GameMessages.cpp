/*
 * Turns message names into ids and gives message records their starting values. Building a
 * GameMessageStrings hashes the rows of the static name table and publishes the object through
 * pInstance; both lookup functions go through that pointer, so names resolve only while such an
 * object exists. The record constructors need none of this: each one writes the message id, clears
 * the base sender and stores its arguments. Text and entity pointers are stored as given, so what
 * they point to must outlive the delivery of the message.
 */
#include "game/Messages/GameMessages.h"

#include <cfloat>

#include "qv/collision/QVCollisionTypes.h"

// The id comes from the second column and not from the position: row 0 holds id 1, but row 71,
// "FunctionOff", holds id 178. The size must change together with the rows, 71 + 4 + 1 end row =
// 76. Surplus rows do not compile, and neither do missing ones, because the row type has no
// default constructor. The array is not const because its own rows are handed to the hash table as
// entries.
GameMessageStringLookup GameStringTable[GAME_STRING_TABLE_SIZE] = {
    {"Enable", MSG_Enable, "turn a prop ON - make it visible, updatable, etc"},
    {"Disable", MSG_Disable, "turn a prop OFF - dissappears from the world, etc"},
    {"On", MSG_On, "activate the objects 'persistent' primary function"},
    {"Off", MSG_Off, "deactivate the objects 'persistent' primary function"},
    {"TrapOn", MSG_TrapOn, "switch a trap on"},
    {"TrapOff", MSG_TrapOff, "switch a trap off"},
    {"RailOn", MSG_RailOn, "switch a rail on"},
    {"RailOff", MSG_RailOff, "switch a rail off"},
    {"JumpPointOn", MSG_JumpPointOn, "switch a jump point on"},
    {"JumpPointOff", MSG_JumpPointOff, "switch a jump point off"},
    {"EnableChallenge", MSG_EnableChallenge, "enable an instant challenge"},
    {"DisableChallenge", MSG_DisableChallenge, "disable an instant challenge"},
    {"EndChallenge", MSG_EndChallenge, "end an instant challenge"},
    {"Wakeup", MSG_Wakeup, "wake a sleeping object up"},
    {"SlideTargetOn", MSG_SlideTargetOn, "switch a slide target on"},
    {"SlideTargetOff", MSG_SlideTargetOff, "switch a slide target off"},
    {"CutsceneStart", MSG_CutsceneStart, "a cutscene starts"},
    {"CutsceneStop", MSG_CutsceneStop, "a cutscene stops"},
    {"CutsceneUpdate", MSG_CutsceneUpdate, "a cutscene updates"},
    {"GateSuccessfullyOpened", MSG_GateSuccessfullyOpened, "a gate has been opened successfully"},
    {"ChangeDirection", MSG_ChangeDirection, "activate the objects 'persistent' primary function"},
    {"ResetCloth", MSG_ResetCloth, "put cloth back to its rest pose"},
    {"ProgressCheckpointOn", MSG_ProgressCheckpointOn, "switch a progress checkpoint on"},
    {"ProgressCheckpointOff", MSG_ProgressCheckpointOff, "switch a progress checkpoint off"},
    {"WarningOn", MSG_WarningOn, "switch a warning on"},
    {"WarningOff", MSG_WarningOff, "switch a warning off"},
    {"Trigger", MSG_Trigger, "trigger the 'non-persistent' function of this object"},
    {"Apply", MSG_Apply, "apply the object's effect"},
    {"Open", MSG_Open, "open the object"},
    {"Close", MSG_Close, "close the object"},
    {"EnableInput", MSG_EnableInput, "enable player input"},
    {"DisableInput", MSG_DisableInput, "disable player input"},
    {"LineMove", MSG_LineMove, "move along a line"},
    {"EnableHeroTarget", MSG_EnableHeroTarget, "Make an actor a target of a hero moment"},
    {"DisableHeroTarget", MSG_DisableHeroTarget, "Make an actor a target of a hero moment"},
    {"EnablePlayingMinigame", MSG_EnablePlayingMinigame, "a minigame starts playing"},
    {"DisablePlayingMinigame", MSG_DisablePlayingMinigame, "a minigame stops playing"},
    {"EnableMaterialAlias", MSG_EnableMaterialAlias, "switch a material alias on"},
    {"DisableMaterialAlias", MSG_DisableMaterialAlias, "switch a material alias off"},
    {"StandingOnMe", MSG_StandingOnMe, "something is standing on this object"},
    {"Launch", MSG_Launch, "launch the object"},
    {"Fire", MSG_Fire, "fire the object"},
    {"Destroy", MSG_Destroy, "destroy the object"},
    {"DestroyAll", MSG_DestroyAll, "destroy everything this object owns"},
    {"Spawn", MSG_Spawn, "spawn"},
    {"Reset", MSG_Reset, "reset the object"},
    {"DeregisterPlayer", MSG_DeregisterPlayer, "deregister a player"},
    {"RegisterPlayer", MSG_RegisterPlayer, "register a player"},
    {"Warp", MSG_Warp, "warp the players here"},
    {"EnableTurret", MSG_EnableTurret, "enable a turret"},
    {"DisableTurret", MSG_DisableTurret, "disable a turret"},
    {"Restart", MSG_Restart, "restart the object"},
    {"CameraFade", MSG_CameraFade, "fade the camera"},
    {"BurstEmitter", MSG_BurstEmitter, "burst a particle emitter"},
    {"SpawnFrag", MSG_SpawnFrag, "spawn fragments"},
    {"EnableTrap", MSG_EnableTrap, "enable a trap"},
    {"Next", MSG_Next, "Currently used to make the Boss Fight move to the next stage"},
    {"CustomAttack", MSG_CustomAttack, "Varkos Fight"},
    {"Invulnerable", MSG_Invulnerable, "make the object invulnerable"},
    {"Vulnerable", MSG_Vulnerable, "make the object vulnerable"},
    {"AttentionOutline", MSG_AttentionOutline, "show an attention outline"},
    {"ToyStabFX", MSG_ToyStabFX, "stab effect of a toy"},
    {"HoldOn", MSG_HoldOn, "Sent to particle emitters to say 'while recieving this message stay on, else turn off'"},
    {"EffectPropOn", MSG_EffectPropOn, "switch an effect prop on"},
    {"EffectPropOff", MSG_EffectPropOff, "switch an effect prop off"},
    {"Play", MSG_Play, "play"},
    {"StartEngineSound", MSG_StartEngineSound, "start an engine sound"},
    {"StopEngineSound", MSG_StopEngineSound, "stop an engine sound"},
    {"ForcePushEnable", MSG_ForcePushEnable, "enable force push"},
    {"ForcePushDisable", MSG_ForcePushDisable, "disable force push"},
    {"LockOpen", MSG_LockOpen, "lock the object open"},
    {"FunctionOff", MSG_FunctionOff, ""},
    {"FunctionOn", MSG_FunctionOn, ""},
    {"ObjectiveIndicatorOn", MSG_ObjectiveIndicatorOn, "switch an objective indicator on"},
    {"ObjectiveIndicatorOff", MSG_ObjectiveIndicatorOff, "switch an objective indicator off"},
    {nullptr, MSG_Max, "<last message>"},
};

// Null until a GameMessageStrings has been built, and the lookups test for that.
GameMessageStrings* GameMessageStrings::pInstance = nullptr;

// Hands the hash table pointers to the static rows, so a lookup returns a row of GameStringTable
// itself and the caller must not free it.
GameMessageStrings::GameMessageStrings() {
    pMessageStringHashTable = new HashTable("Message Strings", 256);
    // The null name of the end row stops the loop, so that row and its MSG_Max are not inserted. A
    // null name placed earlier would hide every row after it.
    for (GameMessageStringLookup* row = GameStringTable; row->pName; row++)
        pMessageStringHashTable->Insert(row);
    // Set last, so a lookup that sees an instance also finds its table filled. A second instance
    // would take over from the first here.
    pInstance = this;
}

// Name lookups must have ended before this runs, since the table goes first and pInstance is
// cleared after it.
GameMessageStrings::~GameMessageStrings() {
    delete pMessageStringHashTable;
    pMessageStringHashTable = nullptr;
    // The test keeps a newer instance published when an older one is destroyed.
    if (pInstance == this) pInstance = nullptr;
}

// Gives null both for an unknown name and when no instance exists, so a caller cannot tell the two
// apart.
GameMessageStringLookup* GameMessages_FindMessage(const char* name) {
    if (!GameMessageStrings::pInstance) return nullptr;
    // The downcast holds because the constructor inserts GameMessageStringLookup rows; anything
    // else added to this table would break it. A null result stays null through the cast.
    return static_cast<GameMessageStringLookup*>(
        GameMessageStrings::pInstance->pMessageStringHashTable->Find(name));
}

// "Warp" finds its row and gives 49. "Damage" gives MSG_None although MSG_Damage exists, because
// that id has no row in the table. No row carries MSG_None, so 0 can only mean that nothing was
// found.
int GameMessages_ResolveMessage(const char* name) {
    GameMessageStringLookup* row = GameMessages_FindMessage(name);
    return row ? row->eType : MSG_None;
}

// ---------------------------------------------------------------------------
// Queries and script records

MsgAreYouAttackable::MsgAreYouAttackable() {
    eType = MSG_AreYouAttackable;
    pSender = nullptr;
    // Sets bits 0 to 30 and leaves bit 31 clear. The constructor takes no argument, so a sender
    // that wants another mask writes the field afterwards.
    uAttackTypes = 0x7FFFFFFF;
}

MsgPlayAnimation::MsgPlayAnimation(const char* anim, float t, bool restart) {
    eType = MSG_PlayAnimation;
    pSender = nullptr;
    bRestart = restart;
    pAnim = anim;
    time = t;
}

MsgObjectRotate::MsgObjectRotate(float amount, float speed) {
    eType = MSG_ObjectRotate;
    pSender = nullptr;
    m_rotateAmount = amount;
    m_rotateSpeed = speed;
}

MsgRotateBone::MsgRotateBone(const QVVector3& pyr) {
    eType = MSG_RotateBone;
    pSender = nullptr;
    // Rebuilt from three components so that w is 0 whatever the caller's vector held: (0.1, 0.2,
    // 0.3, 1) is stored as (0.1, 0.2, 0.3, 0).
    m_vPYR = QVVector3(pyr.x, pyr.y, pyr.z, 0.0f);
}

MsgBladeOn::MsgBladeOn(bool on, bool fast) {
    eType = MSG_BladeOn;
    pSender = nullptr;
    // The id is MSG_BladeOn for both directions, so a receiver must read this flag and not take
    // the id alone as "on".
    m_bladeOn = on;
    m_fast = fast;
}

MsgCanForceSelect::MsgCanForceSelect() {
    eType = MSG_CanForceSelect;
    pSender = nullptr;
    // Starts as a refusal, so a receiver that ignores the query counts as not selectable.
    bCanIBe = false;
}

MsgEnableBlade::MsgEnableBlade(bool enable) {
    eType = MSG_EnableBlade;
    pSender = nullptr;
    m_enable = enable;
}

MsgWeaponNodeOverride::MsgWeaponNodeOverride(const char* refPoint, int location) {
    eType = MSG_WeaponNodeOverride;
    pSender = nullptr;
    m_pRefPointName = refPoint;
    m_itemlocation = location;
}

MsgFireWeapon::MsgFireWeapon(const char* name, QVVector3* targetPos, int location) {
    eType = MSG_FireWeapon;
    pSender = nullptr;
    m_pName = name;
    // Keeps the address, not a copy, unlike MsgVector. The sender's vector must stay alive until
    // the message is handled, and a receiver could write through it.
    m_pTargetPos = targetPos;
    m_itemlocation = location;
}

// Carries a node id and a node name side by side; nothing here checks that they agree or that
// either is set.
MsgPlatformMove::MsgPlatformMove(int nodeId, const char* nodeName, bool forward, bool instant) {
    eType = MSG_PlatformMove;
    pSender = nullptr;
    iTargetNodeId = nodeId;
    pTargetNodeName = nodeName;
    bMoveForward = forward;
    bInstant = instant;
}

MsgPlatformRotate::MsgPlatformRotate(MsgPlatformRotateType type, float rate, float max) {
    // The qualifier is needed because the record's own eType hides the base one. With MPRT_Pitch,
    // a receiver reading through QVMessage sees id 103, while one reading through this type sees
    // 1.
    QVMessage::eType = MSG_PlatformRotate;
    pSender = nullptr;
    eType = type;
    fRotateRate = rate;
    fRotateMax = max;
}

MsgAttackIntent::MsgAttackIntent(GameEntity* attacker, bool areaEffect) {
    eType = MSG_AttackIntent;
    pSender = nullptr;
    // The attacker travels only in this field; the base pSender stays null, so receivers must not
    // look there for it.
    m_pAttacker = attacker;
    m_bAreaEffect = areaEffect;
}

MsgForceThrow::MsgForceThrow(GameEntity* sender, GameEntity* target) {
    eType = MSG_ForceThrow;
    pSender = nullptr;
    // This is the record's own field, distinct from the base pSender cleared above.
    m_pSender = sender;
    m_pTarget = target;
}

// The caller chooses the id, so one record type can serve several messages. Nothing checks that
// the id goes with a vector, and sender and receiver must agree on it. The value is copied, so a
// temporary may be passed.
MsgVector::MsgVector(int id, const QVVector3& value) {
    eType = id;
    pSender = nullptr;
    vValue = value;
}

// As with MsgVector, the id decides how a receiver must read the record. The entity is only
// pointed to, not owned.
MsgEntity::MsgEntity(int id, GameEntity* entity) {
    eType = id;
    pSender = nullptr;
    pEntity = entity;
}

MsgCameraShake::MsgCameraShake(const char* name, float duration, float magnitudeScale, float rotationScale) {
    eType = MSG_CameraShake;
    pSender = nullptr;
    m_pName = name;
    m_duration = duration;
    m_magnitudeScale = magnitudeScale;
    m_rotationScale = rotationScale;
}

MsgCameraRoll::MsgCameraRoll(float roll, float rate) {
    eType = MSG_CameraRoll;
    pSender = nullptr;
    m_fRoll = roll;
    m_fRate = rate;
}

MsgCameraCutsceneFade::MsgCameraCutsceneFade(float t) {
    eType = MSG_CameraCutsceneFade;
    pSender = nullptr;
    m_fFadeTime = t;
}

MsgGetCameraTargetInfo::MsgGetCameraTargetInfo() {
    eType = MSG_GetCameraTargetInfo;
    pSender = nullptr;
    m_vPos = QVVector3::zero;
    // All answers start cleared so that a target that does not reply leaves defined values. A zero
    // position alone does not prove silence, since a target may stand at the origin.
    m_bIsJumping = m_bIsPlayerBrain = m_bIsDead = false;
}

MsgCameraSetManual::MsgCameraSetManual(const Matrix& m, float fov, float nearPlane, float farPlane) {
    eType = MSG_CameraSetManual;
    pSender = nullptr;
    // Copied whole, so the caller may change or drop its matrix once the record is built.
    m_matrix = m;
    m_fFov = fov;
    m_fNearPlane = nearPlane;
    m_fFarPlane = farPlane;
}

MsgRegionKill::MsgRegionKill(bool kill) {
    eType = MSG_RegionKill;
    pSender = nullptr;
    // One id covers both values, so a receiver has to test the flag.
    m_bKill = kill;
}

MsgChangeTargetedPriority::MsgChangeTargetedPriority(unsigned int priority) {
    eType = MSG_ChangeTargetedPriority;
    pSender = nullptr;
    m_priority = priority;
}

MsgTargetMode::MsgTargetMode(GameEntity* target) {
    eType = MSG_TargetMode;
    pSender = nullptr;
    m_pTarget = target;
}

MsgTeleport::MsgTeleport(const Matrix& m) {
    eType = MSG_Teleport;
    pSender = nullptr;
    // The record and this matrix are declared 16-byte aligned, so storage provided for a
    // MsgTeleport must keep that alignment.
    m_localToWorld = m;
}

MsgActorJumpGrappleEnter::MsgActorJumpGrappleEnter(GameEntity* sender, float yaw) {
    eType = MSG_ActorJumpGrappleEnter;
    // The record's own pSender hides the base field. Without the qualifier this line would clear
    // the derived field, which is overwritten below, and this constructor would leave the base one
    // unset. The default constructor also comes through here, with a null sender and yaw 0.
    QVMessage::pSender = nullptr;
    fYaw = yaw;
    pSender = sender;
}

MsgMountActor::MsgMountActor(Actor* rider, int refPoint, float tween, bool takingControl) {
    eType = MSG_MountActor;
    pSender = nullptr;
    pRider = rider;
    iAttachRefPtIndex = refPoint;
    tweenTime = tween;
    m_bTakingControl = takingControl;
}

MsgMoveAttachedRider::MsgMoveAttachedRider() {
    eType = MSG_MoveAttachedRider;
    pSender = nullptr;
    // Identity is only a starting value: the constructor takes no matrix, so the sender writes the
    // wanted placement before sending.
    mMat = Matrix::identity;
}

MsgInt::MsgInt(int id, int value) {
    eType = id;
    pSender = nullptr;
    iValue = value;
}

MsgString::MsgString(int id, const char* s) {
    eType = id;
    pSender = nullptr;
    // The text is not copied, so a receiver that needs it later must make its own copy.
    pStr = s;
}

MsgSetJetpackThrust::MsgSetJetpackThrust(float thrust) {
    eType = MSG_SetJetpackThrust;
    pSender = nullptr;
    m_fThrust = thrust;
}

MsgForceApplied::MsgForceApplied(GameEntity* sender) {
    eType = MSG_ForceApplied;
    // Clears the hidden base field; the next line fills the record's own pSender, which is where
    // receivers find the force user.
    this->QVMessage::pSender = nullptr;
    pSender = sender;
    // No damage unless the sender sets it after construction.
    fForceDamage = 0.0f;
    // The first two are replies and start as refusals, so a receiver that does not answer is not
    // pushed. The third is input, which the sender raises itself for a push from an attack action.
    bCanForcePush = bSetForcePushState = bFromAttackSystem = false;
}
