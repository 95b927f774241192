#pragma once
// The sword boss: a hero character whose fight is decided by counted hits
// rather than by health. The arena's beam counts a whole hit, a sword blow a
// part of one; the health bar only shows the count. It reflects lightning
// back at the player, answers repeated flinches with a force blast (and, at
// random, lightning) and respawns at a point the level gives. Its AI is the
// fight goal Varkos_Fight, started by the level's script.
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/GameUser/GameActorHandle.h"

class FightStage;
struct MsgDamage;
struct MsgReSpawn;

// One entry of the boss's fight data: its taunts (the last "taunt" line wins).
#define VARKOSFIGHTDATA_FIELDS(X) X(RECORD, taunt, _, Taunt, _)
REFLECT_RECORD_CLASS(VarkosFightData, VARKOSFIGHTDATA_FIELDS)

#define VARKOSTEMPLATEREFLECT_FIELDS(X)                                \
    X(RECORDS, pVarkosFight, _, VarkosFightData, iVarkosFightCount)    \
    X(STR, pReflectAnimName, _, _, _)                                  \
    X(STR, pReflectRefName, _, _, _)                                   \
    X(BYTE, bAttackable, 1, _, _, 1)                                   \
    X(BYTE, bHint, 0, _, _)                                            \
    X(INT, numHits, 3, _, _, 3)                                        \
    X(FLOAT, percentBladeHit, 0.05f, _, _, 0.05f)                      \
    X(INT, maxFlinches, 3, _, _, 3)                                    \
    X(INT, useLightning, 5, _, _, 5)
REFLECT_RECORD_CLASS_BASE(VarkosTemplateReflect, VARKOSTEMPLATEREFLECT_FIELDS, VardanTemplateReflect)

// The instance record: the hero's, nothing added.
class VarkosReflect : public ActorReflect {};

class VarkosDescriptor : public VardanDescriptor {
public:
    QVAnim* pReflectAnim = nullptr;
    int reflectRef = -1;
    void LoadDone() override;
    bool CreateReflect() override;
};

class Varkos : public Vardan {
public:
    float m_numHits = 0.0f;
    bool m_bAttacked = false;
    bool m_bHitByLightning = true;
    int m_numFlinches = 0;  // flinches since the last force blast
    GameActorHandle m_hLastActorTriggeringLaser;
    FightStage* m_fightStage = nullptr;

    ~Varkos() override {}
    void LoadDone() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    bool IsBoss() const override { return true; }
    void AIEmote(const char* anim, GameEntity* target, float duration) override;
    void State_Flinch_Enter() override;
    void State_Flinch_Exit() override;
    void State_Flinch_Update() override;
    void State_Override_Enter() override;
    void State_Override_Exit() override;
    void State_Override_Update() override;
    void SetFightStage(FightStage* stage) override { m_fightStage = stage; }
    void SetStateJump(ActorJumpType type, QVVector3* pTargetPos, QVVector3* pNormal) override;
    void State_ForceBlast_Enter() override;
    void State_ForceBlast_Exit() override;
    void State_ForceBlast_Update() override;

    // The descriptor's record; null without a descriptor.
    const VarkosTemplateReflect* GetVarkosTemplateReflect() const;
    void MessageHandler_Damage(MsgDamage* msg);

private:
    VarkosDescriptor* VarkosType() const;
    bool PlayingLargeFlinch();
    void Reflect();
};

// What the two sword bosses share. The boss-fight entity that owns the
// stage, or null.
GameEntity* SwordBoss_FightEntity(FightStage* stage);
// Respawn at the message's point snapped to the ground below it.
void SwordBoss_ReSpawn(Actor* boss, MsgReSpawn* msg);
// The player who last hurt the boss gets force points for the part of its
// maximum health lost since `healthBefore` (truncated toward zero).
void SwordBoss_AwardForcePoints(Actor* boss, float healthBefore);
