#pragma once
// A mine that counts down as soon as it is armed, flashing faster toward the
// end; thrown by the force it goes off by the first team member it passes.
#include "game/Entities/AttachedItems/Mine.h"

// The type's record: the count-down, the flashing's half periods at its end
// and its start, and the animation played at the end.
#define TIMEDMINETEMPLATEREFLECT_FIELDS(X)           \
    X(FLOAT, maxTime, 5.0f, _, _, 5.0f)              \
    X(FLOAT, minFlashSpeed, 0.2f, _, _, 0.2f)        \
    X(FLOAT, maxFlashSpeed, 5.0f, _, _, 5.0f)        \
    X(STR, pSpinName, _, _, _)
REFLECT_RECORD_CLASS_BASE(TimedMineTemplateReflect, TIMEDMINETEMPLATEREFLECT_FIELDS, MineTemplateReflect)

class TimedMineReflect : public MineReflect {};

class TimedMineDescriptor : public MineDescriptor {
public:
    QVAnim* m_pSpin = nullptr;

    bool CreateReflect() override;
    void LoadDone() override;
};

class TimedMine : public Mine {
public:
    float m_timer = 0.0f;
    float m_sinValue = 0.0f;
    // This mine's count-down: the type's "maxTime" unless the weapon that
    // lays it gives its own (the type's record is shared by every layer).
    float m_maxTime = 0.0f;

    void Init() override;
    void LoadDone() override;
    bool CreateReflect() override;
    void OpenState() override;
    void ActivatedState() override;

    TimedMineTemplateReflect* GetTimedTemplate() const;

private:
    // A thrown mine: a non-allied team member within the explosion's reach.
    bool EnemyNear() const;
};
