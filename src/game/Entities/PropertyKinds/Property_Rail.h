#pragma once
// The rail component: the rails and edges drawn into its entity's model,
// built as lines by the line manager with per-line settings, and switched on
// and off as a whole or by groups, by messages, by the entity's enable and
// disable, and by named animation events.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Path.h"

class QVSound;
struct LineDataLists;
struct MsgActorOnRail;

class Property_Rail : public Property {
public:
    bool m_bHasLists = false;  // the line manager made the model's lines
    QVSound* m_moveUpSound = nullptr;
    QVSound* m_moveDownSound = nullptr;
    bool m_bEnabled = false;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_Rail>(); }
    void Init() override;
    void Deinit() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;

    // Switches the one model line of that number (from 1) on or off.
    void SetRailGroupStatus(int line, bool on);
    void MessageHandler_RailOn();
    void MessageHandler_RailOff();
    void MessageHandler_ActorOnRail(MsgActorOnRail* msg);
    // The entity's line record now (records move as others go); null without lines.
    LineDataLists* Lists() const;
    const PropertyReflect_Rail* Record() const { return static_cast<const PropertyReflect_Rail*>(pReflect); }

private:
    void ApplyGroupStates();
    void SwitchOn();
    // All lines off; with `groups` each grouped line too, by number.
    void SwitchOff(bool groups);
};
