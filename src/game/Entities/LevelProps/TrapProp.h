#pragma once
// A gate that hurts: it cycles between on and off phases of set lengths,
// warns its property components before a phase ends, damages players (and,
// when its type says so, any actor) standing in the box zones of its model
// while it is on, and plays on, off, warning, looping and contact sounds.
// Messages and the script commands "EnableTrap" and "StartTrap" switch it.
#include "game/Entities/LevelProps/GateEntity.h"

class Actor;

enum OnOffStatus { On = 0, Off = 1, Disabled = 2 };
extern const EnumReflect OnOffStatusTable[];
extern const int OnOffStatusFlags;

// A warning the trap gives during one of its phases, "fTimeStarting" seconds
// before that phase ends, to the named property components.
#define WARNING_FIELDS(X)                             \
    X(ENUM, ModeStart, Off, OnOffStatus, _)           \
    X(FLOAT, fTimeStarting, -1.0f, _, _)              \
    X(FLOAT, fTimeDuration, -1.0f, _, _)              \
    X(STRLIST, PropertyName, _, _, iPropertyNameCount)
REFLECT_RECORD_CLASS(Warning, WARNING_FIELDS)

// Damage-region entities (by unique id) the trap drives while it is on,
// placed at a reference point of its model.
#define DAMAGEREGIONLIST_FIELDS(X)                           \
    X(INTLIST, DamageRegionName, -1, _, iDamageRegionNameCount) \
    X(STR, pRefNodeName, _, _, _)                            \
    X(INT, iRefNodeIndex, -1, _, _)                          \
    X(VEC3, vOffset, (0, 0, 0), _, _)
class DamageRegionList : public EntityReflect {
public:
    DAMAGEREGIONLIST_FIELDS(REFLECT_FIELD)
    int iListIndex = 0;  // index of this list's first region in the trap's array
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The trap uses its first four warnings.
constexpr int kTrapMaxWarnings = 4;

#define TRAPPROPTEMPLATEREFLECT_FIELDS(X)                                               \
    X(FLOAT, fDamageToApply, -1.0f, _, _)                                               \
    X(INT, bActivateOnPropDestruction, 0, _, _)                                         \
    X(INT, bEnableDamageRegionsWhenOff, 0, _, _)                                        \
    X(STRLIST, pDamageRegionRefPointName, _, _, iDamageRegionRefPointNameCount)        \
    X(RECORDS, pWarningList, _, Warning, iWarningListCount)                             \
    X(BOOLTYPE, bDeathTimerCheck, 0, _, _)                                              \
    X(BOOLTYPE, bRandomOnOffStart, 0, _, _)                                             \
    X(BOOLTYPE, bFadeLoopingSound, 0, _, _)                                             \
    X(STR, DisabledToOnOffAnimationName, _, _, _)                                       \
    X(STR, OnOffToDisabledAnimationName, _, _, _)                                       \
    X(STR, pTrapOnSound, _, _, _)                                                       \
    X(STR, pTrapOffSound, _, _, _)                                                      \
    X(STR, pTrapLoopingSound, _, _, _)                                                  \
    X(STR, pTrapWarningOnSound, _, _, _)                                                \
    X(STR, pTrapVardanContactSound, _, _, _)                                            \
    X(BOOLTYPE, bSetToDisableAfterOnTimeFinished, 0, _, _)                              \
    X(BOOLTYPE, bEffectEnemies, 0, _, _)
class TrapPropTemplateReflect : public GateEntityTemplateReflect {
public:
    TRAPPROPTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define TRAPPROPREFLECT_FIELDS(X)                                              \
    X(RECORDS, pDamageRegionList, _, DamageRegionList, iDamageRegionCount)     \
    X(ENUM, StartMode, On, OnOffStatus, _)                                     \
    X(FLOAT, fOnTime, -1.0f, _, _)                                             \
    X(FLOAT, fOffTime, -1.0f, _, _)
REFLECT_RECORD_CLASS_BASE(TrapPropReflect, TRAPPROPREFLECT_FIELDS, GateEntityReflect)

class TrapPropDescriptor : public GateEntityDescriptor {
public:
    QVAnim* pDisabledToOnOffAnimation = nullptr;
    QVAnim* pOnOffToDisabledAnimation = nullptr;
    bool CreateReflect() override;
};

class TrapProp : public GateEntity {
public:
    QVSound* sparks = nullptr;
    bool m_bStarted = true;
    int m_eCurrentMode = Disabled;
    float m_fOnTime = -1.0f;   // seconds left in the on phase; -1 endless
    float m_fOffTime = -1.0f;  // seconds left in the off phase; -1 endless
    int m_iTotalDamageRegions = 0;
    GameEntity** m_ppDamageRegionList = nullptr;  // null entries for ids with no entity
    bool m_bActivateOnPropDestruction = false;
    int* m_DamageRegionRefPointIndexList = nullptr;
    bool m_bWarningOn[kTrapMaxWarnings] = {};
    float m_fWarningTime[kTrapMaxWarnings] = {};
    bool m_bWarningApplied[kTrapMaxWarnings] = {};
    bool m_bPreventDamage[2] = {};
    float m_fPlayerDeathTimer[2] = {-1.0f, -1.0f};
    float m_fOnTimeSet = -1.0f;
    float m_fOffTimeSet = -1.0f;
    float m_fWarningTimeSet = -1.0f;
    QVSound* m_TrapOnSound = nullptr;
    QVSound* m_TrapOffSound = nullptr;
    QVSound* m_TrapLoopingSound = nullptr;
    QVSound* m_TrapWarningOnSound = nullptr;
    QVSound* m_TrapVardanContactSound = nullptr;
    bool m_bLoopingSound = false;
    unsigned char bLoopOn : 1 = 0;

    ~TrapProp() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Reset() override {}
    void Update() override;
    void Draw() override { Destructable::Draw(); }
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;

    // Called by the script commands; a missing argument arrives as -1.
    void EnableTrap(float timeOn, float timeOff, float warningTime);
    void StartTrap(float timeOn, float timeOff, float warningTime);

    void Prepare(bool reset);
    void ProcessCurrentMode();
    void ProcessWarningMode(bool reset);
    void CheckDamageRegions();
    void PlayLoopSound(bool on);
    void MessageHandler_TrapOn();
    void MessageHandler_TrapOff();
    void MessageHandler_Enable();
    void MessageHandler_Disable();

    const TrapPropTemplateReflect* GetTemplateReflect() const {
        return static_cast<const TrapPropTemplateReflect*>(ForceProp::GetTemplateReflect());
    }
    TrapPropReflect* InstanceRecord() const { return static_cast<TrapPropReflect*>(pReflect); }

private:
    void FreeLists();
    // A plain line each time the trap's mode has changed since the last.
    void ReportMode();
    int m_iReportedMode = Disabled;
    void SendSelf(int type);
    void PlayTrapSound(QVSound* sound);
    void PlayTrapAnim(QVAnim* anim);
    bool WaitsForDestruction() const { return m_bActivateOnPropDestruction && !bPropDestroyed; }
    bool RandomStartOn() const;
    // Damages an actor standing in the box zone of world-to-zone matrix
    // `inverse` and half extents h; true when it stands there.
    bool HurtInZone(Actor* a, const Matrix& inverse, const QVVector3& h, bool chest);
};
