// The game's script commands: thin calls from level scripts into the rest of
// the game, to the modules' own operations and the entities' own Message.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/AI/TeamManager.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/TargetFrustumManager.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Abilities/SpawnAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/LevelProps/GateEntity.h"
#include "game/Entities/LevelProps/TrapProp.h"
#include "game/Entities/LevelProps/PlatformEntity.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/LoadLevel.h"
#include "game/Script/GameScript.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/Entities/PropertyKinds/Property_Rotate.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"
#include "gameplay/Tools.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"

GameEntity* GameScript_PlayerEntity(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerEntity(slot) : nullptr;
}

namespace {

// The shape shared by the command handlers: p holds n parameters, evaluated when a handler asks
// for them through the helpers below, and r takes the result. Optional parameters have to be
// checked against n before they are read.
#define SCRIPT_CMD(name) void name(ScriptInstance* inst, const ScriptParam* p, int n, ScriptParam* r)

const float kDegToRad = 0.017453292f;
const float kPi = 3.14159265f;

// An entity parameter holds the prop the id resolver found, which need not
// be a game entity (a portal lock, a relay): commands that use an entity's
// own members get it only when it is one; messages reach any prop.
QVProp* PropOf(ScriptInstance* inst, const ScriptParam& p) { return (QVProp*)p.EvaluateCustomType(inst, SPT_Entity); }
GameEntity* Ent(ScriptInstance* inst, const ScriptParam& p) { return dynamic_cast<GameEntity*>(PropOf(inst, p)); }
const char* Str(ScriptInstance* inst, const ScriptParam& p) { return p.EvaluateString(inst); }
float F(ScriptInstance* inst, const ScriptParam& p) { return p.EvaluateFloat(inst); }
int I(ScriptInstance* inst, const ScriptParam& p) { return p.EvaluateInt(inst); }
// Compares without regard to case. A null first text matches nothing, so the result of Str can be
// passed in unchecked; the second text must not be null.
bool Is(const char* a, const char* b) { return a && QVString_CaseCompare(a, b) == 0; }
// The language has no truth type of its own here: queries answer with the floats 1 and 0.
void SetBool(ScriptParam* r, bool v) { r->SetFloat(v ? 1.0f : 0.0f); }

// The players' actors and the cameras, through their managers when they exist.
bool PlayerRecordExists(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm && pm->HasPlayerRecord(slot);
}
// IsActor is what makes the static_cast valid. Null and entities that are not actors both come
// back as null, so callers need a single check.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }
Camera* PlayerCamera() {
    CameraManager* cm = CameraManager::Get();
    return cm ? cm->GetCamera(CID_Player) : nullptr;
}
Team* FindTeam(const char* name) {
    TeamManager* tm = TeamManager::Get();
    // A missing manager is folded into the id -1, so the negative test below covers both an
    // unknown name and no manager, and tm is not dereferenced when null.
    const int id = tm ? tm->GetTeamID(name) : -1;
    return id < 0 ? nullptr : tm->GetTeam((unsigned int)id);
}
void EnableWeather(bool on) {
    if (World* w = World::Get()) w->EnableWeather(on);
}
void VibrationPlay(int player, int type, float magnitude, float speed) {
    if (VibrationManager* v = VibrationManager::Get())
        v->VibrationPlay(player, (VibrationEffectType)type, magnitude, speed);
}
void VibrationPlay3D(int player, int type, const QVVector3& listener, const QVVector3& source, float maxDistance,
                     float magnitude, float speed) {
    if (VibrationManager* v = VibrationManager::Get())
        v->VibrationPlay3D(player, (VibrationEffectType)type, listener, source, maxDistance, magnitude, speed);
}
// A screen wipe started and let run.
void Wipe(void (*begin)(ScreenWipeFX*, float), float time) {
    // The callback picks and prepares the kind of wipe, and Wipe() then sets it going, so the
    // callback has to come first. Without a ScreenWipeFX nothing happens.
    if (ScreenWipeFX* w = ScreenWipeFX::Get()) {
        begin(w, time);
        w->Wipe();
    }
}
// The entity must not be null; callers test it first.
Property* FindProperty(GameEntity* e, const char* name) { return e->FindProperty(name); }

// The prop named by a parameter: its text read as a decimal unique id.
GameEntity* Named(ScriptInstance* inst, const ScriptParam& p) { return World::Find(Str(inst, p)); }
// A player's slot name ("Player1", "Player2") or any placed actor's name or id.
Actor* NamedActor(ScriptInstance* inst, const ScriptParam& p) { return World::FindActor(Str(inst, p)); }

// Drops the message when there is no receiver, which lets commands pass on the result of a lookup
// without testing it.
void Send(QVProp* e, QVMessage* msg) {
    if (e) e->Message(msg);
}
void SendToProperty(GameEntity* e, const char* property, QVMessage* msg) {
    // A missing entity, name or property ends the send quietly. The message does not fall back to
    // the entity itself; Cmd_PlayAnim, which wants that, does its own lookup.
    if (!e || !property) return;
    if (Property* prop = FindProperty(e, property)) prop->Message(msg);
}
// A message that carries nothing but its id.
QVMessage Plain(int id) { return QVMessage{id, nullptr}; }
void SendToCamera(QVMessage* msg) {
    // The camera is looked up for each message, so a message sent before the player camera exists
    // is simply lost.
    if (Camera* c = PlayerCamera()) c->Message(msg);
}

// --- screen wipes

SCRIPT_CMD(Cmd_WipeCrossFade) { Wipe([](ScreenWipeFX* w, float t) { w->BeginCrossFade(t, false); }, F(inst, p[0])); }
// Written out rather than sent through Wipe, because the direction would have to be captured and
// Wipe takes a plain function pointer. The direction lies in the x-y plane and is normalised, so
// its length has no effect: 3 4 wipes along (0.6, 0.8).
SCRIPT_CMD(Cmd_WipeDirectional) {
    const float time = F(inst, p[0]);
    QVVector3 dir(F(inst, p[1]), F(inst, p[2]), 0.0f);
    if (ScreenWipeFX* w = ScreenWipeFX::Get()) {
        w->BeginDirectionalWipe(Normalise(dir), time, false);
        w->Wipe();
    }
}
SCRIPT_CMD(Cmd_WipeCircle) { Wipe([](ScreenWipeFX* w, float t) { w->BeginCircleWipe(t, false); }, F(inst, p[0])); }

// --- values and queries

struct JoinState {
    char buffer[256];
};
JoinState sJoin;

// Strings its parameters together in order. A parameter made of '#' and one more character is not
// copied but sets the width of the number that follows: "Wave" "#2" 5 gives "Wave05".
SCRIPT_CMD(Cmd_JoinStrings) {
    char* out = sJoin.buffer;
    // One byte is held back for the terminator, so at most 255 characters are kept and the rest is
    // cut off.
    const int cap = (int)sizeof(sJoin.buffer) - 1;
    int at = 0;
    out[0] = 0;
    // Null text adds nothing, and the buffer is terminated again after each piece, so it is a
    // valid string at any point.
    auto append = [&](const char* s) {
        for (; s && *s && at < cap; s++) out[at++] = *s;
        out[at] = 0;
    };
    for (int i = 0; i < n; i++) {
        const char* s = Str(inst, p[i]);
        // The marker has to be exactly two characters long and have a parameter after it. A "#"
        // alone, a longer text such as "#12", or a marker in last place is copied as ordinary
        // text.
        if (s && s[0] == '#' && s[1] && !s[2] && i + 1 < n) {
            // "#3" pads the next value to three digits.
            char format[8] = "%01d";
            // Index 2 of "%01d" is the width digit, so "#3" turns it into "%03d": 7 is written as
            // 007, while 1234 keeps its four digits.
            format[2] = s[1];
            char digits[64];
            snprintf(digits, sizeof(digits), format, I(inst, p[i + 1]));
            append(digits);
            // Steps over the number just written, which would otherwise be appended a second time
            // as text.
            i++;
        } else {
            append(s);
        }
    }
    r->SetString(out);
}
SCRIPT_CMD(Cmd_IsSinglePlayer) {
    PlayerManager* pm = PlayerManager::Get();
    // Without a player manager the game counts as single-player.
    SetBool(r, !(pm && pm->IsMultiplayer()));
}
SCRIPT_CMD(Cmd_IsActive) {}
SCRIPT_CMD(Cmd_BanterIsPlaying) { SetBool(r, BanterSystem::Get() && BanterSystem::Get()->IsActive()); }
SCRIPT_CMD(Cmd_CutsceneIsPlaying) { SetBool(r, PauseMenu_IsFMVPlaying()); }
SCRIPT_CMD(Cmd_CreditsArePlaying) { SetBool(r, CreditsLayer::Get() && CreditsLayer::Get()->m_bActive); }
// Answers 1 for either of two states: the world's replay mode or the global displayRatingsScreen.
// The WorldInfo must exist when this runs.
SCRIPT_CMD(Cmd_RatingsScreenIsShowing) { SetBool(r, WorldInfo::Get()->bReplayMode || displayRatingsScreen); }
SCRIPT_CMD(Cmd_ThisProperty) {
    const char* name = inst->pProperty && inst->pProperty->pReflect ? inst->pProperty->pReflect->pName : nullptr;
    r->SetString(name ? name : "<none>");
}
// Hands out the entity's unique id as a number. Passed on as an entity parameter, the number is
// looked up again by ScriptParamTypeResolver_string2entity; 0 stands for no entity and does not
// convert.
SCRIPT_CMD(Cmd_ThisEntity) { r->SetFloat(inst->pEntity ? (float)inst->pEntity->uniqueID : 0.0f); }
// Answers with the entity in slot 0 whichever device ran the script. The cast to QVProp* matters:
// PropOf reads the untyped pointer back as a QVProp*, so the address stored has to be that of the
// QVProp base.
SCRIPT_CMD(Cmd_InputDeviceToEntity) { r->SetPtr(SPT_Entity, static_cast<QVProp*>(GameScript_PlayerEntity(0))); }
SCRIPT_CMD(Cmd_GetButton) { r->SetFloat(inst->pInput ? inst->pInput->GetButtonState(Str(inst, p[0])) : 0.0f); }
SCRIPT_CMD(Cmd_WasTriggeredBy) {
    GameEntity* e = World::Find(I(inst, p[0]));
    // The result is written just when the id finds an entity; otherwise r stays as it was on
    // entry. The test compares entities, not names.
    if (e) SetBool(r, e == inst->pEntity);
}
SCRIPT_CMD(Cmd_IsRotating) {
    GameEntity* e = Ent(inst, p[0]);
    Property* rotate = e ? FindProperty(e, "Rotate") : nullptr;
    // Being found under the name "Rotate" is the sole ground for the cast to Property_Rotate, so
    // no other kind of property may carry that name. A missing entity or property answers 0.
    SetBool(r, rotate && static_cast<Property_Rotate*>(rotate)->m_rotateAmount != 0.0f);
}

// --- messages to props

GameMessageStringLookup* MessageOf(ScriptInstance* inst, const ScriptParam& p) {
    return (GameMessageStringLookup*)p.EvaluateCustomType(inst, SPT_Message);
}
// Sends the message to each prop listed after its name. PropOf is used instead of Ent so that
// props which are not game entities receive it too, and each receiver gets a new message, so
// changes one makes to it do not reach the next.
SCRIPT_CMD(Cmd_Msg) {
    GameMessageStringLookup* row = n > 0 ? MessageOf(inst, p[0]) : nullptr;
    if (!row) return;
    for (int i = 1; i < n; i++) {
        QVMessage m = Plain(row->eType);
        Send(PropOf(inst, p[i]), &m);
    }
}
// After the message name the parameters come in pairs of entity and property name. With n = 5 the
// pairs are (1,2) and (3,4); with n = 4 the last entity has no property name and is left out.
SCRIPT_CMD(Cmd_MsgProperty) {
    GameMessageStringLookup* row = MessageOf(inst, p[0]);
    if (!row) return;
    for (int i = 1; i + 1 < n; i += 2) {
        QVMessage m = Plain(row->eType);
        SendToProperty(Ent(inst, p[i]), Str(inst, p[i + 1]), &m);
    }
}
SCRIPT_CMD(Cmd_MsgCoverPoint) {
    GameMessageStringLookup* row = n > 0 ? MessageOf(inst, p[0]) : nullptr;
    if (!row) return;
    for (int i = 1; i < n; i++) {
        const char* name = Str(inst, p[i]);
        CoverPointManager* points = CoverPointManager::Get();
        // A name that finds no cover point is skipped and the remaining names are still served.
        CoverPoint* cp = name && points ? points->Find(name) : nullptr;
        QVMessage m = Plain(row->eType);
        if (cp) cp->Message(&m);
    }
}
// The controller receives the message and the gate travels inside it, so swapping the two
// parameters would tell the gate about its controller. Both have to exist.
SCRIPT_CMD(Cmd_GateOpened) {
    GameEntity* gate = Ent(inst, p[0]);
    GameEntity* controller = Ent(inst, p[1]);
    if (!gate || !controller) return;
    MsgEntity m(MSG_GateOpened, gate);
    controller->Message(&m);
}
SCRIPT_CMD(Cmd_Burst) {
    MsgInt m(MSG_Burst, I(inst, p[0]));
    GameEntity* e = Ent(inst, p[1]);
    // A third parameter sends the burst to that property instead of the entity. If the entity has
    // no such property, nothing bursts.
    if (n >= 3) SendToProperty(e, Str(inst, p[2]), &m);
    else Send(e, &m);
}
SCRIPT_CMD(Cmd_Warp) {
    if (n < 1) return;
    GameEntity* e = Named(inst, p[0]);
    if (!e) return;
    QVMessage m = Plain(MSG_Warp);
    e->Message(&m);
    // Cleared after the message has been handled, so the flag ends up false whatever the handler
    // did to it.
    e->m_bPlayersWarped = false;
}
// Shared by the commands that name their prop by text and send a message with nothing but an id.
// An unknown name sends nothing.
void SendNamed(ScriptInstance* inst, const ScriptParam* p, int n, int id) {
    if (n < 1) return;
    QVMessage m = Plain(id);
    Send(Named(inst, p[0]), &m);
}
SCRIPT_CMD(Cmd_Invulnerable) { SendNamed(inst, p, n, MSG_Invulnerable); }
SCRIPT_CMD(Cmd_Vulnerable) { SendNamed(inst, p, n, MSG_Vulnerable); }
// Sends the prop the whole matrix of the destination, not just its position, so the message
// carries the destination's rotation as well.
SCRIPT_CMD(Cmd_Teleport) {
    if (n < 2) return;
    GameEntity* dest = Named(inst, p[0]);
    GameEntity* prop = Named(inst, p[1]);
    if (!dest || !prop) return;
    // The model's world matrix comes first, then the entity's own. A destination with neither
    // gives the identity, which is the world origin without rotation.
    Matrix* world = dest->pModel ? QVModel_GetWorldMatrix(dest->pModel) : dest->pLocalToWorld;
    MsgTeleport m(world ? *world : Matrix::identity);
    prop->Message(&m);
}
// Reads the entity from p[0] and x, y, z from p[1] to p[3]. The values are passed on in the units
// the script wrote.
void SendVector(ScriptInstance* inst, const ScriptParam* p, int id) {
    GameEntity* e = Ent(inst, p[0]);
    MsgVector m(id, QVVector3(F(inst, p[1]), F(inst, p[2]), F(inst, p[3])));
    Send(e, &m);
}
SCRIPT_CMD(Cmd_SetLinearVelocity) { SendVector(inst, p, MSG_SetLinearVelocity); }
SCRIPT_CMD(Cmd_SetAngularVelocity) { SendVector(inst, p, MSG_SetAngularVelocity); }
SCRIPT_CMD(Cmd_ChangeTargetedPriority) {
    if (n < 2) return;
    // The parameter arrives as a pointer to the priority value, as
    // ScriptParamTypeResolver_string2targetedpriority produces it; what each entity is sent is the
    // value behind it.
    const unsigned int* priority = (const unsigned int*)p[0].EvaluateCustomType(inst, SPT_TargetedPriority);
    if (!priority) return;
    for (int i = 1; i < n; i++) {
        MsgChangeTargetedPriority m(*priority);
        Send(Ent(inst, p[i]), &m);
    }
}
SCRIPT_CMD(Cmd_TargetMode) {
    // Without a second entity the message carries null.
    MsgTargetMode m(n > 1 ? Ent(inst, p[1]) : nullptr);
    Send(Ent(inst, p[0]), &m);
}
// Sends MsgRegionKill to the members of the listed teams that stand inside the region. The word
// "Kill" sets the message's flag and any other word clears it, so a misspelt word counts as the
// other choice.
SCRIPT_CMD(Cmd_RegionKill) {
    RespawnRegion* region = RespawnRegion::Of(Named(inst, p[0]));
    const bool kill = Is(Str(inst, p[1]), "Kill");
    if (!region) return;
    for (int i = 2; i < n; i++) {
        const char* name = Str(inst, p[i]);
        Team* team = name ? FindTeam(name) : nullptr;
        // An unknown team is passed over, and the teams after it are still handled.
        if (!team) continue;
        for (int k = 0; k < team->numActivteMembers; k++) {
            GameEntity* member = team->pList[k].pProp;
            // A list slot can be empty, so the member is tested before its position is read.
            if (!member || !region->IsWithinEnabledOrDisabled(member->GetPos())) continue;
            MsgRegionKill m(kill);
            member->Message(&m);
        }
    }
}
// Kills by damage rather than by removing anyone, so each actor goes through its own handling of
// MsgDamage. The same message object goes to the whole team, and members that are not actors are
// left out.
SCRIPT_CMD(Cmd_KillAll) {
    const char* name = Str(inst, p[0]);
    Team* team = name ? FindTeam(name) : nullptr;
    if (!team) return;
    MsgDamage m(DamageType_None, nullptr, nullptr, nullptr);
    m.SetDamageAmount(100000.0f);
    // Set together with an amount meant to exceed any health, here and in Cmd_KillPlayer;
    // Cmd_DamagePlayer leaves the flag as the constructor set it.
    m.bAlwaysTakeDamage = true;
    for (int k = 0; k < team->numActivteMembers; k++) {
        GameEntity* member = team->pList[k].pProp;
        if (member && AsActor(member)) member->Message(&m);
    }
}
SCRIPT_CMD(Cmd_KillPlayer) {
    GameEntity* e = Ent(inst, p[0]);
    if (!e) return;
    Actor* a = AsActor(e);
    // Drains the force before the damage arrives, so the player's force is already down when the
    // message is handled. Actors without player info have no force to drain and go straight to the
    // damage.
    if (a && a->pPlayerInfo) ForcePower_AdjustForceLevel(a, -10000.0f, true);
    MsgDamage m(DamageType_None, nullptr, nullptr, nullptr);
    m.SetDamageAmount(10000.0f);
    m.bAlwaysTakeDamage = true;
    e->Message(&m);
}
SCRIPT_CMD(Cmd_DamagePlayer) {
    GameEntity* e = Ent(inst, p[0]);
    const float amount = F(inst, p[1]);
    // An amount of 0 sends no message at all, so the actor does not react to an empty hit.
    // Entities that are not actors are ignored here, while Cmd_KillPlayer does send them its
    // damage.
    if (!e || !AsActor(e) || amount == 0.0f) return;
    MsgDamage m(DamageType_None, nullptr, nullptr, nullptr);
    m.SetDamageAmount(amount);
    e->Message(&m);
}
SCRIPT_CMD(Cmd_MsgDamage) {
    const float amount = F(inst, p[0]);
    // The entity running the script is named in the message twice, as its second and fourth
    // arguments, and may be null. One message serves all the listed entities.
    MsgDamage m(DamageType_Blade, inst->pEntity, nullptr, inst->pEntity);
    m.SetDamageAmount(amount);
    for (int i = 1; i < n; i++) Send(Ent(inst, p[i]), &m);
}

// --- camera

SCRIPT_CMD(Cmd_SetCamera) {
    // At least one target has to be listed; with the camera type alone the current targets stay.
    if (n <= 1) return;
    Camera* c = PlayerCamera();
    if (!c) return;
    // The new list replaces the old one instead of adding to it. Entities that cannot be found are
    // skipped, so if none is found the camera is left without targets.
    c->TargetRemoveAll();
    for (int i = 1; i < n; i++)
        if (GameEntity* e = Ent(inst, p[i])) c->TargetAdd(e);
}
SCRIPT_CMD(Cmd_SetCameraZoomFrame) {
    CameraManager* cm = CameraManager::Get();
    if (!cm) return;
    cm->cameraZoomFrameWidth = F(inst, p[0]);
    cm->cameraZoomFrameHeight = F(inst, p[1]);
    cm->cameraZoomFrameHeightOffset = F(inst, p[2]);
}
SCRIPT_CMD(Cmd_CutsceneCameraFade) {
    MsgCameraCutsceneFade m(F(inst, p[0]));
    SendToCamera(&m);
}
SCRIPT_CMD(Cmd_ShakeCamera) {
    // The script chooses the shake and its duration; the last two values are fixed at 1.
    MsgCameraShake m(Str(inst, p[0]), F(inst, p[1]), 1.0f, 1.0f);
    SendToCamera(&m);
}
SCRIPT_CMD(Cmd_RollCamera) {
    // Scripts write the angle and its rate in degrees and the message carries radians: 90 becomes
    // about 1.571.
    MsgCameraRoll m(F(inst, p[0]) * kDegToRad, F(inst, p[1]) * kDegToRad);
    SendToCamera(&m);
}
SCRIPT_CMD(Cmd_SetCameraTargetAIRange) {
    Camera* c = PlayerCamera();
    if (!c) return;
    c->m_fMinAITargetRange = F(inst, p[0]);
    c->m_fMaxAITargetRange = F(inst, p[1]);
}
SCRIPT_CMD(Cmd_PlayFeatureCam) {
    // Only a CameraOverride can be played this way. Any other entity turns into null here and the
    // command does nothing.
    CameraOverride* ov = dynamic_cast<CameraOverride*>(Ent(inst, p[0]));
    Camera* c = PlayerCamera();
    // The transition data is fetched for the same override that takes over the camera, so the two
    // belong together.
    if (ov && c) c->SetAndSuspendLastCameraStateEntity(ov, c->GetTransitionData(ov));
}
SCRIPT_CMD(Cmd_TargetFrustum) {
    // The first parameter is the switch, and any value but 0 turns it on; the names that follow
    // all get the same setting.
    const bool on = F(inst, p[0]) != 0.0f;
    for (int i = 1; i < n; i++)
        if (const char* name = Str(inst, p[i])) TargetFrustumManager::DebugEnable(name, on);
}

// --- music, banter, cutscenes, menus and level flow

SCRIPT_CMD(Cmd_PlayMusic) {
    const char* name = Str(inst, p[0]);
    if (n > 1) F(inst, p[1]);
    if (!name) return;
    // The track is put on the stack before Music_Play is called, which is given no name of its
    // own.
    Music_AddToStack(name, true);
    Music_Play(nullptr, true);
}
SCRIPT_CMD(Cmd_StopMusic) {
    if (n > 0) F(inst, p[0]);
    Music_Stop(-1.0f);
}
SCRIPT_CMD(Cmd_PlayBanter) {
    // Takes exactly one parameter; a call with more is ignored as well as one with none.
    if (n != 1) return;
    BanterSystem* banter = BanterSystem::Get();
    if (const char* name = Str(inst, p[0]); name && banter) banter->PlayBanter(name);
}
// The optional parameters go by position, so a script that wants a delay has to give a mode first.
// Without them the line plays in mode 0, with no delay and not holographic.
SCRIPT_CMD(Cmd_PlayBanterLine) {
    const char* phrase = Str(inst, p[0]);
    int mode = 0;
    if (n > 1) {
        const char* m = Str(inst, p[1]);
        // The two known words select modes 1 and 2. Any other word leaves the mode at 0 and the
        // line still plays.
        if (Is(m, "EventBanter")) mode = 1;
        else if (Is(m, "MissionTalk")) mode = 2;
    }
    const float delay = n > 2 ? F(inst, p[2]) : 0.0f;
    const bool holo = n > 3 ? F(inst, p[3]) != 0.0f : false;
    if (BanterSystem* banter = BanterSystem::Get(); phrase && banter)
        banter->PlayBanterLine(phrase, (BanterType)mode, delay, holo);
}
// Derives the movie's name from the cutscene's: the prefix is dropped, then the underscores, so
// "CS_Temple_Intro" shows "TempleIntro". The name "none", in any case, shows nothing.
SCRIPT_CMD(Cmd_PlayCutscene) {
    if (n < 1) return;
    const char* name = Str(inst, p[0]);
    if (!name || Is(name, "none")) return;
    // Only the spellings "CS_" and "cs_" count as a prefix; "Cs_Temple" keeps its letters and
    // becomes "CsTemple".
    if (strncmp(name, "CS_", 3) == 0 || strncmp(name, "cs_", 3) == 0) name += 3;
    char movie[256];
    int at = 0;
    // Stops at 255 characters so that the terminator written below always fits.
    for (; *name && at < (int)sizeof(movie) - 1; name++)
        if (*name != '_') movie[at++] = *name;
    movie[at] = 0;
    PauseMenu_ShowFMVScreen(movie);
}
SCRIPT_CMD(Cmd_FrontEndScript) {
    if (n < 1) return;
    const char* word = Str(inst, p[0]);
    if (Is(word, "CREDITS")) {
        CreditsLayer* credits = CreditsLayer::Get();
        // The request for credits is ignored in replay mode.
        if (!WorldInfo::Get()->bReplayMode && credits) credits->Activate(true);
    } else if (Is(word, "EXITGAME")) {
        FrontEnd_Goto((FrontEndStates)4);
        PauseMenu_AllowStartToQuit(true);
    }
}
SCRIPT_CMD(Cmd_EndLevel) { EndLevelAndDisplayRatingsScreen(); }
SCRIPT_CMD(Cmd_LoadLevel) {
    if (n < 1) return;
    const char* name = Str(inst, p[0]);
    // The level is checked against the WorldInfo first, so an unknown name leaves the current
    // level running.
    if (!name || !WorldInfo::Get()->GetLevel(name)) return;
    // The level has to be chosen before the load is activated, since LoadLevel_Activate is given
    // no name.
    LoadLevel_SetLevel(name);
    LoadLevel_Activate(true, false);
}
SCRIPT_CMD(Cmd_LoadChunk) {
    const char* load = Str(inst, p[0]);
    const char* unload = Str(inst, p[1]);
    // The old chunk is released before the new one is queued. Either name may be missing, in which
    // case just the other step is done.
    if (unload) ChunkManager::UnloadChunk(unload);
    if (load) ChunkManager::QueueChunk(load);
}
// Loads a text file, compiles it and runs it on an instance from the calling script's own manager.
// A missing or unreadable file ends the command before anything is compiled.
SCRIPT_CMD(Cmd_LoadScript) {
    const char* file = Str(inst, p[0]);
    int size = 0;
    if (!file || !QVArchive_Exists(file, &size)) return;
    void* data = QVArchive_Load(file, &size, nullptr, 0);
    if (!data) return;
    // The file's bytes come without a terminator, so they are copied into a block one byte longer
    // and closed with a zero. The archive's own buffer can then be given back at once.
    char* text = (char*)QV_ALLOC(size + 1);
    memcpy(text, data, size);
    text[size] = 0;
    QVArchive_FreeBuffer(data);
    ScriptManager* m = inst->pScriptManager;
    Script* script = m->CreateScriptFromString(text);
    // Without an instance the script is not run, but it is still released below.
    if (ScriptInstance* run = m->CreateInstance(script)) m->Execute(run, nullptr, 0);
    // Deferred because a script that waits is still running when Execute returns, and destroying
    // it now would pull it from under its instance.
    m->DestroyScriptDeferred(script);
    QVH_FREE(text, __FILE__, __LINE__);
}
SCRIPT_CMD(Cmd_FadePlayerHud) {
    PZHud* hud = PZHud::Get();
    if (!hud) return;
    // "out" selects fade type 2, and any other word, or none, selects 1.
    hud->m_fadeType = Is(Str(inst, p[0]), "out") ? 2 : 1;
    // Resets the timer so that the new fade starts from its beginning, even if another was under
    // way.
    hud->m_fadeTimer = 0.0f;
}
SCRIPT_CMD(Cmd_ActivateChallengePrompt) {
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->Activate(inst->pEntity);
}
SCRIPT_CMD(Cmd_DeActivateChallengePrompt) {
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->DeActivatePrompt();
}
SCRIPT_CMD(Cmd_EndChallenge) {
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->SetStateWinDelay();
}

// --- actors, weapons and players

SCRIPT_CMD(Cmd_BladeOn) {
    Actor* a = NamedActor(inst, p[0]);
    // The first flag is true just for the word "true", so "1" or "on" switch the blade off. The
    // second is true unless a third parameter says "slow".
    MsgBladeOn m(Is(Str(inst, p[1]), "true"), !(n > 2 && Is(Str(inst, p[2]), "slow")));
    Send(a, &m);
}
// Covers both player slots. An empty slot gives a null entity, which Send drops.
void SendEnableBlade(bool on) {
    for (int slot = 0; slot < 2; slot++) {
        MsgEnableBlade m(on);
        Send(GameScript_PlayerEntity(slot), &m);
    }
}
SCRIPT_CMD(Cmd_DisableBlades) { SendEnableBlade(false); }
SCRIPT_CMD(Cmd_EnableBlades) { SendEnableBlade(true); }

// One kind of weapon as scripts name it. The types are single bits, so each value has to stay a
// distinct power of two.
struct WeaponItem {
    int type;
    const char* name;
};
const WeaponItem itemTypes[8] = {{1, "Blade"},          {2, "Pistol"},   {4, "Blaster"},  {8, "Rifle"},
                                 {16, "BlasterRifle"}, {128, "Grenade"}, {256, "Rocket"}, {512, "MiniGun"}};

SCRIPT_CMD(Cmd_EnableWeapon) {
    GameEntity* e = Ent(inst, p[0]);
    const char* item = Str(inst, p[1]);
    // 0 means that no name matched, so none of the table's types may be 0.
    int type = 0;
    for (const WeaponItem& w : itemTypes)
        if (Is(item, w.name)) type = w.type;
    Actor* a = e ? AsActor(e) : nullptr;
    if (!type || !a) return;
    // Any word but "true" takes the weapon away, including a misspelt one.
    a->CutsceneEnableWeapon(type, Is(Str(inst, p[2]), "true"), 1);
}
// A location of -1 stands for a command that named no slot; Cmd_WeaponNodeOverrideFromSlot passes
// the slot it was given.
void WeaponNodeOverride(ScriptInstance* inst, const ScriptParam& who, const ScriptParam& node, int location) {
    MsgWeaponNodeOverride m(Str(inst, node), location);
    Send(NamedActor(inst, who), &m);
}
SCRIPT_CMD(Cmd_WeaponNodeOverride) { WeaponNodeOverride(inst, p[0], p[1], -1); }
SCRIPT_CMD(Cmd_WeaponNodeOverrideFromSlot) { WeaponNodeOverride(inst, p[0], p[2], I(inst, p[1])); }

// The world position of a reference point or animation node of the entity
// named by `target` matching `part`; false when neither matches.
bool TargetPosition(ScriptInstance* inst, const ScriptParam& target, const ScriptParam& part, QVVector3* out) {
    GameEntity* e = Named(inst, target);
    const char* name = Str(inst, part);
    if (!e || !name || !e->pModel) return false;
    // Reference points are tried before nodes, so where a model has both under one name the
    // reference point wins.
    const int ref = Tools_GetMatchingRefPointIndex(e->pModel, name);
    if (ref >= 0) {
        QVModel_CalculateRefPointWorldPosition(e->pModel, ref, out);
        return true;
    }
    const int node = Tools_GetMatchingNodeIndex(e->pModel, name);
    if (node >= 0) {
        // The whole matrix of the node is calculated, but just its translation is needed as the
        // position.
        Matrix m;
        QVModel_CalculateNodeWorldMatrix(e->pModel, node, &m);
        *out = m.Translation3();
        return true;
    }
    return false;
}
// The target points at two parameters in a row, the entity's name and then the part's name, so the
// caller must have checked that both are there.
void FireWeapon(ScriptInstance* inst, const ScriptParam& who, const ScriptParam* target, int location) {
    Actor* a = NamedActor(inst, who);
    if (!a) return;
    QVVector3 pos;
    const bool found = TargetPosition(inst, target[0], target[1], &pos);
    // The weapon is fired even when the target cannot be found; the message then carries a null
    // position. The position is a local variable, so its address holds just until this function
    // returns.
    MsgFireWeapon m(nullptr, found ? &pos : nullptr, location);
    a->Message(&m);
}
SCRIPT_CMD(Cmd_FireWeapon) {
    // Needs the player and both target parameters: p[1] is the entity and p[2] its part. The
    // location is fixed at 0.
    if (n >= 3) FireWeapon(inst, p[0], &p[1], 0);
}
SCRIPT_CMD(Cmd_FireWeaponFromSlot) {
    // The location sits at p[1], which moves the target pair to p[2] and p[3] and raises the count
    // needed to four.
    if (n >= 4) FireWeapon(inst, p[0], &p[2], I(inst, p[1]));
}
// For parameters declared as entities. NamedActor is its counterpart for parameters declared as
// strings.
Actor* ActorOf(ScriptInstance* inst, const ScriptParam& p) {
    GameEntity* e = Ent(inst, p);
    return e ? AsActor(e) : nullptr;
}
SCRIPT_CMD(Cmd_AdjustForce) {
    Actor* a = ActorOf(inst, p[0]);
    if (!a || !a->pPlayerInfo) return;
    float amount = F(inst, p[1]);
    // An amount of 0 is replaced by -10, so "adjustforce Player1 0" takes away 10 instead of doing
    // nothing. Other amounts go through unchanged.
    if (amount == 0.0f) amount = -10.0f;
    ForcePower_AdjustForceLevel(a, amount, true);
}
SCRIPT_CMD(Cmd_AdjustHealth) {
    if (Actor* a = ActorOf(inst, p[0])) a->AlterHealth(F(inst, p[1]), 0);
}
SCRIPT_CMD(Cmd_EnableCheatMove) {
    if (Actor* a = ActorOf(inst, p[0])) a->EnableCheatMove();
}
SCRIPT_CMD(Cmd_DisableCheatMove) {
    if (Actor* a = ActorOf(inst, p[0])) a->DisableCheatMove();
}
SCRIPT_CMD(Cmd_EnableJetPack) {
    if (Actor* a = ActorOf(inst, p[0])) HoverAbility_EnableJetPack(a, true);
}
SCRIPT_CMD(Cmd_DisableJetPack) {
    if (Actor* a = ActorOf(inst, p[0])) HoverAbility_EnableJetPack(a, false);
}
SCRIPT_CMD(Cmd_MoveActorOntoVehicle) {
    Actor* rider = ActorOf(inst, p[0]);
    Actor* vehicle = ActorOf(inst, p[1]);
    // The vehicle does the attaching, so it must have a spawn ability; an ordinary actor in second
    // place is ignored.
    if (rider && vehicle && vehicle->pSpawnAbility) vehicle->pSpawnAbility->AttachActorToVehicle(rider, 0);
}
// Applies the factor to the actors in the team of the player in slot 0. Without that player, or
// without team data on it, nothing changes.
SCRIPT_CMD(Cmd_PlayerAIDamage) {
    const float factor = F(inst, p[0]);
    GameEntity* player = GameScript_PlayerEntity(0);
    Team* team = player ? (player->pTeamData ? player->pTeamData->pTeam : nullptr) : nullptr;
    if (!team) return;
    for (int k = 0; k < team->numActivteMembers; k++)
        if (Actor* a = team->pList[k].pProp ? AsActor(team->pList[k].pProp) : nullptr) a->ModifyWeaponDamage(factor);
}
SCRIPT_CMD(Cmd_CollectUnlockable) {
    Actor* a = ActorOf(inst, p[0]);
    // Unlockables are recorded with the player, so an actor that no player controls cannot collect
    // one.
    if (!a || !a->pPlayerInfo) return;
    if (PlayerCollectiveData* data = a->pPlayerInfo->GetPlayerCollectiveData())
        data->CollectUnlockable((UnlockableID)I(inst, p[1]));
}
SCRIPT_CMD(Cmd_PlayAnim) {
    MsgPlayAnimation m(Str(inst, p[0]), 0.0f, true);
    GameEntity* e = Ent(inst, p[1]);
    if (!e) return;
    // The AnimPlayer property is preferred, and an entity without one gets the message itself.
    // SendToProperty would drop the message in that case.
    if (Property* player = FindProperty(e, "AnimPlayer")) player->Message(&m);
    else e->Message(&m);
}
// Sets the scroll direction and the matching up vector. "GlydScroll 1 1 0 1 0" scrolls along (0,
// 1, 0) with QVVector3::forward as up; an enable of 0 clears the direction and goes back to (0, 1,
// 0) as up, without reading the other parameters.
SCRIPT_CMD(Cmd_GlydScroll) {
    QVVector3 up(0.0f, 1.0f, 0.0f, 0.0f);
    if (F(inst, p[0]) != 0.0f) {
        gb.vGlydScrollFwdDirection = QVVector3(F(inst, p[2]), F(inst, p[3]), F(inst, p[4]));
        // When the scrolling runs vertically, the up vector has to point elsewhere, so forward
        // takes its place.
        up = F(inst, p[1]) == 0.0f ? QVVector3::up : QVVector3::forward;
    } else {
        gb.vGlydScrollFwdDirection = QVVector3::zero;
    }
    gb.vGlydScrollUpDirection = up;
    // The camera gets the same up vector as the scrolling, so the two stay in agreement in both
    // the on and the off case.
    if (Camera* c = PlayerCamera()) c->m_vUp = up;
}
SCRIPT_CMD(Cmd_ChangeGlydDirection) {
    QVVector3 pos(F(inst, p[0]), F(inst, p[1]), F(inst, p[2]));
    for (int slot = 0; slot < 2; slot++) {
        GameEntity* e = GameScript_PlayerEntity(slot);
        Actor* a = e ? AsActor(e) : nullptr;
        Actor* mount = a ? a->GetMount() : nullptr;
        // A player without a mount is passed over before pos changes, so it uses up no place in
        // the row.
        if (!mount) continue;
        // The movement object and the entity each get the new position, so that they agree by the
        // time the message goes out.
        if (mount->pMovementObject) mount->pMovementObject->Teleport(pos, 511);
        mount->SetPos(pos);
        QVMessage m = Plain(MSG_ChangeDirection);
        mount->Message(&m);
        // Keeps the two mounts apart. For "0 0 0" the first lands at x = 0 and the second at x =
        // 50; if the first player has no mount, the second player's lands at x = 0.
        pos.x += 50.0f;
    }
}

// --- props, platforms, traps and effects

SCRIPT_CMD(Cmd_EnableForce) {
    if (auto* g = dynamic_cast<GateEntity*>(Ent(inst, p[0]))) g->EnableForce();
}
SCRIPT_CMD(Cmd_DisableForce) {
    if (auto* g = dynamic_cast<GateEntity*>(Ent(inst, p[0]))) g->DisableForce();
}
SCRIPT_CMD(Cmd_RotateBoneTo) {
    // The three angles are written in degrees and sent in radians, in the order pitch, yaw, roll.
    MsgRotateBone m(QVVector3(F(inst, p[2]) * kDegToRad, F(inst, p[3]) * kDegToRad, F(inst, p[4]) * kDegToRad, 0.0f));
    SendToProperty(Ent(inst, p[0]), Str(inst, p[1]), &m);
}
SCRIPT_CMD(Cmd_RotateBy) {
    // The angle is passed on as written, with no conversion from degrees as in Cmd_RotateBoneTo.
    MsgObjectRotate m(F(inst, p[1]), F(inst, p[2]));
    SendToProperty(Ent(inst, p[0]), "Rotate", &m);
}
// Turns an absolute angle, in radians, into the relative turn that MsgObjectRotate carries, by
// subtracting the yaw the object has now.
SCRIPT_CMD(Cmd_RotateTo) {
    GameEntity* e = Ent(inst, p[0]);
    float angle = F(inst, p[1]);
    const float speed = F(inst, p[2]);
    // The loops below need a finite angle: taking 2 pi from infinity leaves infinity, and they
    // would not end. They bring the angle into -pi to pi, so 4.0 becomes about -2.283.
    if (!e || !std::isfinite(angle)) return;
    while (angle < -kPi) angle += 2.0f * kPi;
    while (angle > kPi) angle -= 2.0f * kPi;
    Matrix* world = e->pModel ? QVModel_GetWorldMatrix(e->pModel) : e->pLocalToWorld;
    // An entity without a matrix counts as having a yaw of 0, and the angle is then sent as it is.
    const float yaw = world ? world->GetRotationPYR().y : 0.0f;
    // With a target of 1.5 and a current yaw of 0.5, the object is told to turn by 1.0.
    MsgObjectRotate m(angle - yaw, speed);
    SendToProperty(e, "Rotate", &m);
}
SCRIPT_CMD(Cmd_PlatformSetSpeed) {
    if (GameEntity* e = Ent(inst, p[0])) PlatformEntity_SetSpeed(e, F(inst, p[1]));
}
SCRIPT_CMD(Cmd_EnableTrap) {
    // The three times are passed in the order on, off, warning; an entity that is not a TrapProp
    // is ignored.
    if (auto* t = dynamic_cast<TrapProp*>(Ent(inst, p[0]))) t->EnableTrap(F(inst, p[1]), F(inst, p[2]), F(inst, p[3]));
}
SCRIPT_CMD(Cmd_StartTrap) {
    if (auto* t = dynamic_cast<TrapProp*>(Ent(inst, p[0]))) t->StartTrap(F(inst, p[1]), F(inst, p[2]), F(inst, p[3]));
}
// Starts an effect on an entity. The origin's prefix decides where: "R_" means a reference point,
// "Z_" a node, and any other text the model's own matrix, or just the entity's position if it has
// no model.
SCRIPT_CMD(Cmd_DoEffect) {
    if (n < 3) return;
    EffectType* type = (EffectType*)p[0].EvaluateCustomType(inst, SPT_EffectType);
    GameEntity* e = Ent(inst, p[1]);
    const char* origin = Str(inst, p[2]);
    if (!type || !e || !origin) return;
    EffectData d;
    // These are the neutral values: white, full size, unrotated and tied to no model. The branches
    // below replace what their kind of origin needs, so a field left out here would reach DoEffect
    // unset by this command.
    d.mLTW = Matrix::identity;
    d.vVelocity = QVVector3::zero;
    d.vColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    d.vScale = QVVector3(1.0f, 1.0f, 1.0f);
    d.vRot = QVVector3::zero;
    d.fTime = 1.0f;
    d.pModel = nullptr;
    d.iRefPtIdx = -1;
    d.iNodeIdx = -1;
    if (strncmp(origin, "R_", 2) == 0) {
        const int ref = e->pModel ? Tools_GetMatchingRefPointIndex(e->pModel, origin) : -1;
        // A reference point that does not exist cancels the effect, so it does not show up in the
        // wrong place; the node branch does the same.
        if (ref < 0) return;
        QVModel_GetRefPointMatrix(e->pModel, ref, &d.mLTW, false);
        // Turns the third axis of the reference point's matrix round, so (0, 0, 1) becomes (0, 0,
        // -1). The other axes and the position stay as they are.
        d.mLTW.m[2][0] = -d.mLTW.m[2][0];
        d.mLTW.m[2][1] = -d.mLTW.m[2][1];
        d.mLTW.m[2][2] = -d.mLTW.m[2][2];
        d.mLTW.m[2][3] = 0.0f;
        // Only this branch hands the model and an index to the effect. The others leave the model
        // null and the indices at -1, and give a matrix alone.
        d.pModel = e->pModel;
        d.iRefPtIdx = ref;
    } else if (strncmp(origin, "Z_", 2) == 0) {
        const int node = e->pModel ? Tools_GetMatchingNodeIndex(e->pModel, origin) : -1;
        if (node < 0) return;
        QVModel_CalculateNodeWorldMatrix(e->pModel, node, &d.mLTW);
    } else if (e->pModel) {
        d.mLTW = *QVModel_GetWorldMatrix(e->pModel);
    } else {
        d.mLTW.SetTranslation(e->GetPos());
    }
    if (VISFXManager* fx = VISFXManager::Get()) fx->DoEffect(type->iID, d);
}
void PlatformMove(ScriptInstance* inst, const ScriptParam* p, int n, bool byName, bool instant) {
    // The message starts with no target, -1 and null, and keeps that when no node is given. Any
    // word but "Forward" counts as backward.
    MsgPlatformMove m(-1, nullptr, Is(Str(inst, p[1]), "Forward"), instant);
    if (n > 2) {
        const char* s = Str(inst, p[2]);
        if (byName) m.pTargetNodeName = s;
        else if (s) m.iTargetNodeId = atoi(s);
    }
    Send(Ent(inst, p[0]), &m);
}
SCRIPT_CMD(Cmd_PlatformMoveToNodeId) { PlatformMove(inst, p, n, false, false); }
SCRIPT_CMD(Cmd_PlatformMoveToNodeName) { PlatformMove(inst, p, n, true, false); }
// The instant form looks its node up by name, not by index.
SCRIPT_CMD(Cmd_PlatformMoveInstant) { PlatformMove(inst, p, n, true, true); }
// Scripts give rate and limit in degrees and without regard to the direction; a backward turn
// negates both. A rate of 90 with a limit of 180 is sent backward as about -1.571 and -3.142.
SCRIPT_CMD(Cmd_PlatformRotate) {
    const bool forward = Is(Str(inst, p[1]), "Forward");
    float rate = F(inst, p[3]) * kDegToRad;
    // A missing limit reaches the message as FLT_MAX for either direction, because the -FLT_MAX
    // chosen for backward is negated below.
    float max = n >= 5 ? F(inst, p[4]) * kDegToRad : (forward ? FLT_MAX : -FLT_MAX);
    if (!forward) {
        rate = -rate;
        max = -max;
    }
    MsgPlatformRotate m((MsgPlatformRotateType)I(inst, p[2]), rate, max);
    Send(Ent(inst, p[0]), &m);
}

// --- rumble

SCRIPT_CMD(Cmd_PlayVibration) {
    const int type = I(inst, p[0]);
    const float magnitude = n > 1 ? F(inst, p[1]) : 1.0f;
    const float speed = n > 2 ? F(inst, p[2]) : 1.0f;
    GameEntity* source = n > 3 ? Ent(inst, p[3]) : nullptr;
    const float maxDistance = n > 4 ? F(inst, p[4]) : 0.0f;
    if (source) {
        // The form with a source runs just when both player records exist. The loop still tests
        // each entity, since a record can be there without one.
        if (!PlayerRecordExists(0) || !PlayerRecordExists(1)) return;
        for (int slot = 0; slot < 2; slot++)
            if (GameEntity* player = GameScript_PlayerEntity(slot))
                VibrationPlay3D(slot, type, player->GetPos(), source->GetPos(), maxDistance, magnitude, speed);
    } else {
        for (int slot = 0; slot < 2; slot++) VibrationPlay(slot, type, magnitude, speed);
    }
}
SCRIPT_CMD(Cmd_PadVibration) {
    GameEntity* e = Ent(inst, p[0]);
    const float range = F(inst, p[1]);
    if (!e) return;
    // The entity's own position is the default. An "R_" origin that matches a reference point
    // replaces it, and one that matches nothing leaves it, so the rumble is still played.
    QVVector3 source = e->GetPos();
    const char* origin = n > 2 ? Str(inst, p[2]) : nullptr;
    if (origin && strncmp(origin, "R_", 2) == 0 && e->pModel) {
        const int ref = Tools_GetMatchingRefPointIndex(e->pModel, origin);
        if (ref >= 0) QVModel_CalculateRefPointWorldPosition(e->pModel, ref, &source);
    }
    if (!PlayerRecordExists(0) || !PlayerRecordExists(1)) return;
    for (int slot = 0; slot < 2; slot++)
        if (GameEntity* player = GameScript_PlayerEntity(slot))
            VibrationPlay3D(slot, GIVE_Rumble, player->GetPos(), source, range, 1.0f, 1.0f);
}
// Without a parameter the rumble goes to controller 0.
SCRIPT_CMD(Cmd_Vibrate) { VibrationPlay(n > 0 ? I(inst, p[0]) : 0, GIVE_Rumble, 1.0f, 1.0f); }

// --- world

SCRIPT_CMD(Cmd_DisableWeather) { EnableWeather(false); }
SCRIPT_CMD(Cmd_EnableWeather) { EnableWeather(true); }
SCRIPT_CMD(Cmd_SetFogParameters) {
    VISFXManager::FogParams fog;
    // The fourth colour value is fixed at 0; scripts give red, green and blue alone.
    fog.colour = QVVector4(F(inst, p[0]), F(inst, p[1]), F(inst, p[2]), 0.0f);
    fog.nearPlane = F(inst, p[3]);
    fog.farPlane = F(inst, p[4]);
    const float time = F(inst, p[5]);
    if (VISFXManager* fx = VISFXManager::Get()) fx->SetFogParameters(fog, time);
}
SCRIPT_CMD(Cmd_DisableFog) {
    // Clears the flag directly, with no transition time, and leaves the other fog settings alone.
    if (VISFXManager* fx = VISFXManager::Get()) fx->fogEnabled = false;
}
// The handler for rows whose command has no effect: a script may call them, and neither parameters
// nor result are touched.
SCRIPT_CMD(Cmd_Nothing) {}

}  // namespace

// Each row ties a handler to the signature scripts use. A type in front of the name is the
// result's, square brackets enclose optional parameters and braces repeated ones. Handlers read p
// by position, so a change to a signature has to be matched in its handler. The row of nulls marks
// the end and must stay last.
ScriptCommandDescriptor_Init scriptCommands[] = {
    // screen wipes
    {Cmd_WipeCrossFade, "WipeCrossFade float:time", "cross-fades the screen", false},
    {Cmd_WipeDirectional, "WipeDirectional float:time float:xdir float:ydir", "wipes the screen in a direction", false},
    {Cmd_WipeCircle, "WipeCircle float:time", "wipes the screen with a circle", false},
    // values and queries
    {Cmd_JoinStrings, "string JoinStrings {string}", nullptr, false},
    {Cmd_IsSinglePlayer, "float IsSinglePlayer", "1 in a one-player game", false},
    {Cmd_IsActive, "float IsActive entity", "whether an entity is active", false},
    {Cmd_BanterIsPlaying, "float banterIsPlaying", "1 while banter plays", false},
    {Cmd_CutsceneIsPlaying, "float cutsceneIsPlaying", "1 while a cutscene plays", false},
    {Cmd_CreditsArePlaying, "float creditsArePlaying", "1 while the credits run", false},
    {Cmd_RatingsScreenIsShowing, "float ratingsScreenIsShowing", "1 while the ratings screen shows", false},
    {Cmd_ThisProperty, "string thisproperty", "the name of the property running the script", false},
    {Cmd_ThisEntity, "string thisentity", "the entity running the script", false},
    {Cmd_InputDeviceToEntity, "entity InputDeviceToEntity", nullptr, false},
    {Cmd_GetButton, "getbutton string:action", "the state of a button", false},
    {Cmd_WasTriggeredBy, "float WasTriggeredBy string:prop", "1 when the script runs for that prop", false},
    {Cmd_IsRotating, "IsRotating entity:object", "1 while an object rotates", false},
    // messages to props
    {Cmd_Msg, "msg [message {entity}]", "sends a message to entities", false},
    {Cmd_MsgProperty, "msgproperty message {entity string:property}", "sends a message to entities' properties", false},
    {Cmd_MsgCoverPoint, "msgCoverPoint [message {string:coverpoint}]", "sends a message to cover points", false},
    {Cmd_GateOpened, "GateOpened string:gateEntity string:gateController", "tells a controller its gate opened", false},
    {Cmd_Burst, "burst float:nmbrOfParticles entity [string:property]", "bursts particles", false},
    {Cmd_Warp, "Warp {string:PropInstanceName}", "warps a prop", false},
    {Cmd_Invulnerable, "Invulnerable {string:PropInstanceName}", "makes a prop invulnerable", false},
    {Cmd_Vulnerable, "Vulnerable {string:PropInstanceName}", "makes a prop vulnerable", false},
    {Cmd_Teleport, "Teleport entity:destination [entity:prop]", "teleports a prop to another", false},
    {Cmd_SetLinearVelocity, "SetLinearVelocity entity float:x float:y float:z", "sets a linear velocity", false},
    {Cmd_SetAngularVelocity, "SetAngularVelocity entity float:x float:y float:z", "sets an angular velocity", false},
    {Cmd_ChangeTargetedPriority, "ChangeTargetedPriority targetedpriority {entity}", "changes AI targeting priority", false},
    {Cmd_TargetMode, "TargetMode entity [entity]", "sets a target mode", false},
    {Cmd_RegionKill, "RegionKill string:RegionName string:KillOrDespawn [{string:TeamName}]", nullptr, false},
    {Cmd_KillAll, "KillAll string:team", "kills a team", false},
    {Cmd_KillPlayer, "killplayer entity:player", "kills a player", false},
    {Cmd_DamagePlayer, "damageplayer entity:player float:amount", "damages a player", false},
    {Cmd_MsgDamage, "msgdamage float {entity}", "damages entities", false},
    // camera
    {Cmd_SetCamera, "setcamera string:cameraType [{entity:Targets}]", "sets the camera's targets", false},
    {Cmd_Nothing, "SetCameraDebug string:cameraType", "debug camera", false},
    {Cmd_SetCameraZoomFrame, "SetCameraZoomFrame float:width float:height float:heightoffset", "sets the zoom frame", false},
    {Cmd_CutsceneCameraFade, "CutsceneCameraFade float:time", "fades the camera", false},
    {Cmd_ShakeCamera, "ShakeCamera string:shakeName float:Duration", "shakes the camera", false},
    {Cmd_RollCamera, "RollCamera float:rotation float:rate", "rolls the camera", false},
    {Cmd_SetCameraTargetAIRange, "SetCameraTargetAIRange float:minRange float:maxRange", "sets the AI target range", false},
    {Cmd_PlayFeatureCam, "playfeaturecam entity", nullptr, false},
    {Cmd_TargetFrustum, "TargetFrustum float:enable [{string:TargetFrustumName}]", "debug target frustums", false},
    // music, banter, cutscenes, menus and level flow
    {Cmd_PlayMusic, "PlayMusic string:musicName [float:fadeSpeed]", "plays music", false},
    {Cmd_StopMusic, "StopMusic [float:fadeSpeed]", "stops music", false},
    {Cmd_Nothing, "PlayMusicOverride string:musicName [float:fadeSpeed]", "plays override music", false},
    {Cmd_Nothing, "StopMusicOverride [float:fadeSpeed]", "stops override music", false},
    {Cmd_PlayBanter, "PlayBanter string:ConversationID", "plays a conversation", false},
    {Cmd_PlayBanterLine, "PlayBanterLine string:PhraseID  [string:Mode float:DelayAfterPhrase float:Holographic]", "plays a line of banter", false},
    {Cmd_PlayCutscene, "playcutscene [string:cutsceneName]", "plays a cutscene", false},
    {Cmd_FrontEndScript, "frontendscript [{string:command}]", "front-end commands", false},
    {Cmd_EndLevel, "endlevel", "ends the level", false},
    {Cmd_LoadLevel, "loadlevel [string:levelName]", "loads a level", false},
    {Cmd_LoadChunk, "LoadChunk string:chunkToLoad string:chunkToUnload", "swaps chunks", false},
    {Cmd_LoadScript, "loadscript string:scriptFileName", "runs a script file", false},
    {Cmd_FadePlayerHud, "fadeplayerhud string:fadetype", "fades the HUD in or out", false},
    {Cmd_ActivateChallengePrompt, "ActivateChallengePrompt", "offers a challenge", false},
    {Cmd_DeActivateChallengePrompt, "DeActivateChallengePrompt", "withdraws a challenge", false},
    {Cmd_EndChallenge, "endchallenge", "wins a challenge", false},
    // actors, weapons and players
    {Cmd_BladeOn, "bladeon string:playername string:activate [string:speed]", "switches a blade", false},
    {Cmd_DisableBlades, "disableblades", "disables the players' blades", false},
    {Cmd_EnableBlades, "enableblades", "enables the players' blades", false},
    {Cmd_EnableWeapon, "EnableWeapon entity:playerName string:ItemType string:activate", "enables a weapon", false},
    {Cmd_WeaponNodeOverride, "WeaponNodeOverride string:player string:nodeName", "moves a weapon to a node", false},
    {Cmd_WeaponNodeOverrideFromSlot, "WeaponNodeOverrideFromSlot string:player float:location string:nodeName", "moves a slot's weapon to a node", false},
    {Cmd_FireWeapon, "FireWeapon string:player [string:TargetEntity string:TargetRefOrNodeName]", "fires a weapon", false},
    {Cmd_FireWeaponFromSlot, "FireWeaponFromSlot string:player float:location [string:TargetEntity string:TargetRefOrNodeName]", "fires a slot's weapon", false},
    {Cmd_AdjustForce, "adjustforce entity:player float:amount", "changes a player's force", false},
    {Cmd_AdjustHealth, "adjusthealth entity:player float:adjustment", "changes an actor's health", false},
    {Cmd_EnableCheatMove, "enableCheatMove entity:player", nullptr, false},
    {Cmd_DisableCheatMove, "disableCheatMove entity:player", nullptr, false},
    {Cmd_EnableJetPack, "EnableJetPack entity", "enables a jet pack", false},
    {Cmd_DisableJetPack, "DisableJetPack entity", "disables a jet pack", false},
    {Cmd_MoveActorOntoVehicle, "MoveActorOntoVehicle entity:player entity:vehicle", "mounts an actor", false},
    {Cmd_PlayerAIDamage, "PlayerAIDamage float:damageModifier", "scales the player team's AI damage", false},
    {Cmd_CollectUnlockable, "CollectUnlockable entity:player float:unlockableID", nullptr, false},
    {Cmd_PlayAnim, "playanim string:animName string:entityName", "plays an animation", false},
    {Cmd_GlydScroll, "GlydScroll float:enable float:vertical float:dirx float:diry float:dirz", "sets the scroll direction", false},
    {Cmd_ChangeGlydDirection, "ChangeGlydDirection float float float", "moves the players' mounts", false},
    {Cmd_Nothing, "showactorhealth float [entity:player]", "shows actor health", false},
    {Cmd_Nothing, "toggleshowactorhealth", "toggles actor health", false},
    // props, platforms, traps and effects
    {Cmd_EnableForce, "enableForce entity:gate", nullptr, false},
    {Cmd_DisableForce, "disableForce entity:gate", nullptr, false},
    {Cmd_RotateBoneTo, "RotateBoneTo entity:object string:propertyname float:pitch float:yaw float:roll", "rotates a bone", false},
    {Cmd_RotateBy, "RotateBy entity:object float:rotateamount float:rotatespeed", "rotates an object by an angle", false},
    {Cmd_RotateTo, "RotateTo entity:object float:rotateto float:rotatespeed", "rotates an object to an angle", false},
    {Cmd_PlatformSetSpeed, "PlatformSetSpeed entity float", "sets a platform's speed", false},
    {Cmd_EnableTrap, "EnableTrap entity float:TimeOn float:TimeOff float:WarningTime", "enables a trap", false},
    {Cmd_StartTrap, "StartTrap entity float:TimeOn float:TimeOff float:WarningTime", "starts a trap", false},
    {Cmd_DoEffect, "DoEffect EffectType entity [string:origin]", "starts an effect", false},
    {Cmd_PlatformMoveToNodeId, "PlatformMoveToNodeId entity string:Forward|Backward [string:NodeIndex]", "moves a platform to a node", false},
    {Cmd_PlatformMoveToNodeName, "PlatformMoveToNodeName entity string:Forward|Backward [string:NodeName]", "moves a platform to a named node", false},
    {Cmd_PlatformMoveInstant, "PlatformMoveInstant entity string:Forward|Backward [string:NodeName]", "moves a platform at once", false},
    {Cmd_PlatformRotate, "PlatformRotate entity string:Forward|Backward string:type float [float]", "rotates a platform", false},
    // rumble
    {Cmd_PlayVibration, "playvibration float:VibrationEffectType [float:magnitude float:speedMulti entity float:maxDistance]", "rumbles the remotes", false},
    {Cmd_PadVibration, "PadVibration entity float:Range [string:origin]", "rumbles the remotes near an entity", false},
    {Cmd_Vibrate, "Vibrate float:controller", "rumbles a remote", false},
    // world
    {Cmd_DisableWeather, "DisableWeather", "stops the weather", false},
    {Cmd_EnableWeather, "EnableWeather", "starts the weather", false},
    {Cmd_SetFogParameters, "SetFogParameters float:R float:G float:B float:nearPlane float:farPlane float:transitionTime", "sets the fog", false},
    {Cmd_DisableFog, "disablefog", "switches the fog off", false},
    {Cmd_Nothing, "ResetCloth", "resets cloth", false},
    {Cmd_Nothing, "SelectEnv string:name", nullptr, false},
    {Cmd_Nothing, "SetCollisionGroup entity string:type", "sets a collision group", false},
    {Cmd_Nothing, "enableFilter [{string:filterName}]", "enables a filter", false},
    {Cmd_Nothing, "disableFilter [{string:filterName}]", "disables a filter", false},
    // commands kept so that scripts using them compile
    {Cmd_Nothing, "playerInput float", "player input", false},
    {Cmd_Nothing, "registerGameEvent [{float float float float float float float float float float float float}]", "registers a game event", false},
    {Cmd_Nothing, "gameEventDumpData", "dumps game events", false},
    {Cmd_Nothing, "enableCheat {string:cheatName}", nullptr, false},
    {Cmd_Nothing, "disableCheat {string:cheatName}", nullptr, false},
    {Cmd_Nothing, "ProgressCheckpoint string:EnableOrDisable", "progress checkpoint", false},
    {Cmd_Nothing, "CheckPointWarp entity:checkpoint", nullptr, false},
    {nullptr, nullptr, nullptr, false},
};

// ---------------------------------------------------------------------------
// The language's conversion to entities and its sub-object commands: they
// reach into the entities, so the game registers them (GameScript::Init).

namespace {
// Null and entities that are not actors count as inactive, so callers can pass an empty player
// slot.
bool IsPlayerBrainActive(GameEntity* e) { return e && e->IsActor() && static_cast<Actor*>(e)->IsPlayerBrainActive(); }
// Switches one mesh of the entity's model, found by its name. A missing entity, model or mesh
// changes nothing.
void SwitchSubobject(ScriptInstance* inst, const ScriptParam* p, bool on) {
    GameEntity* e = Ent(inst, p[0]);
    const char* name = p[1].EvaluateString(inst);
    if (!e || !name || !e->pModel) return;
    const int i = QVModel_GetSubObjectIndex(e->pModel, SOT_Mesh, name);
    if (i >= 0) QVModel_EnableSubObject(e->pModel, SOT_Mesh, i, on, 15);
}
SCRIPT_CMD(Cmd_EnableSubobject) { SwitchSubobject(inst, p, true); }
SCRIPT_CMD(Cmd_DisableSubobject) { SwitchSubobject(inst, p, false); }

// One function serves both rows, since it looks at the type of its input itself. What it finds
// depends on the running instance and on the current players, and both rows carry SPTR_DYNAMIC.
ScriptParamTypeResolver sEntityResolvers[] = {
    {ScriptParamTypeResolver_string2entity, SPT_String, SPT_Entity, SPTR_DYNAMIC},
    {ScriptParamTypeResolver_string2entity, SPT_Float, SPT_Entity, SPTR_DYNAMIC},
    {nullptr, 0, 0, 0},
};

ScriptCommandDescriptor_Init sEntityCommands[] = {
    {Cmd_EnableSubobject, "enableSubobject entity string:subObject", "shows a sub-object of an entity's model", false},
    {Cmd_DisableSubobject, "disableSubobject entity string:subObject", "hides a sub-object of an entity's model", false},
    {nullptr, nullptr, nullptr, false},
};
}  // namespace

// Turns its input into a unique id first and then looks that id up among the scene's props. The
// player words are mapped to ids 1 and 2, so they share that lookup with plain numbers; "this"
// skips it. Returns 1 when the conversion succeeded and 0 when not.
int ScriptParamTypeResolver_string2entity(ScriptInstance* inst, const ScriptParam* in, ScriptParam* out) {
    // Sets type and null pointer at the start, so the early returns below leave a valid empty
    // entity behind.
    out->SetPtr(SPT_Entity, nullptr);
    int id = 0;
    if (in->type == SPT_Float) {
        id = in->EvaluateInt(inst);
    } else {
        ScriptParam f;
        // A text such as "12" is tried as a number first and gives id 12. When it is no number, id
        // stays 0 and the words are tried.
        if (ScriptParamTypeResolver_string2float(inst, in, &f)) id = f.EvaluateInt(inst);
        // Names that are no number are read as the words below.
    }
    const char* text = in->type == SPT_String ? in->pString : nullptr;
    if (id == 0) {
        // The number 0 ends here, as there is no text to read, so 0 is not a usable id.
        if (!text) return 0;
        if (QVString_CaseCompare(text, "this") == 0) {
            out->pPtr = inst ? static_cast<QVProp*>(inst->pEntity) : nullptr;
            // "this" counts as converted even when the script runs for no entity; the pointer is
            // then null although 1 is returned.
            return 1;
        }
        if (QVString_CaseCompare(text, "Player1") == 0) id = 1;
        else if (QVString_CaseCompare(text, "Player2") == 0) id = 2;
        else if (QVString_CaseCompare(text, "ActivePlayer") == 0) {
            // Id 1 if the brain of the player in slot 0 is active, otherwise 2, even if no second
            // player is there; the lookup below then settles whether an entity exists.
            id = IsPlayerBrainActive(GameScript_PlayerEntity(0)) ? 1 : 2;
        } else {
            return 0;
        }
    }
    QVProp* e = QVSceneManager::PropResolver_Resolve(id);
    // While the player in slot 0 exists but its brain is inactive, id 1 leads to the entity in
    // slot 1, which may be null. This holds for "Player1" and the number 1 alike; id 2 is not
    // redirected.
    if (id == 1) {
        GameEntity* p0 = GameScript_PlayerEntity(0);
        if (p0 && !IsPlayerBrainActive(p0)) e = GameScript_PlayerEntity(1);
    }
    // Stored as a QVProp*, the type PropOf casts it back to.
    out->pPtr = e;
    return e != nullptr;
}

// Init calls this before it registers the game's own tables, in which many signatures also take an
// entity.
void GameScript_RegisterEntityBuiltins(ScriptManager* m) {
    m->RegisterCommands(sEntityCommands);
    m->RegisterParamTypeResolvers(sEntityResolvers);
}
