#pragma once
// The third boss: a hero character like the sword boss, whose health falls
// with the damage itself while its hits are counted for its fight goal. It
// takes robots' blows as plain flinches, answers repeated flinches with a
// force blast, raises summon events from its summon emote and respawns like
// the sword boss. Its AI is the fight goal NyxaFight.
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/Actors/Records/ActorReflect.h"

class FightStage;
struct MsgDamage;

#define NYXATEMPLATEREFLECT_FIELDS(X)                    \
    X(STR, pSummonAnimName, _, _, _)                     \
    X(BYTE, bAttackable, 1, _, _, 1)                     \
    X(INT, numHits, 3, _, _, 3)                          \
    X(FLOAT, percentBladeHit, 0.3f, _, _, 0.3f)          \
    X(INT, maxFlinches, 3, _, _, 3)
REFLECT_RECORD_CLASS_BASE(NyxaTemplateReflect, NYXATEMPLATEREFLECT_FIELDS, VardanTemplateReflect)

class NyxaReflect : public ActorReflect {};

class NyxaDescriptor : public VardanDescriptor {
public:
    bool CreateReflect() override;
};

class Nyxa : public Vardan {
public:
    int m_currentSummon = 0;  // which of the two summon events comes next
    int m_stage = 0;          // set by the fight goal
    float m_numHits = 0.0f;
    bool m_bAttacked = false;
    FightStage* m_fightStage = nullptr;

    ~Nyxa() override {}
    void Init() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    bool IsBoss() const override { return true; }
    bool IsNyxa() const override { return true; }
    void State_Emote_Enter() override {}
    void State_Emote_Exit() override {}
    void State_Emote_Update() override;
    void SetFightStage(FightStage* stage) override { m_fightStage = stage; }

    const NyxaTemplateReflect* GetNyxaTemplateReflect() const;
    void MessageHandler_Damage(MsgDamage* msg);
    // What the summon animation's "Summon" event does: raises
    // "Stage<stage + 1>_Summon<1 or 2>" on the boss, the second number alternating.
    void RaiseSummonEvent();
};
