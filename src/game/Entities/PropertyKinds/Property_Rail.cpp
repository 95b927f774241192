/*
 * Builds line records for an entity's model and switches them as a whole or by group when
 * messages, animation events or enable calls arrive. The switching code reaches the lines through
 * Lists(), which looks the record up afresh and gives null when Init made none, so a handler then
 * leaves the lines alone. The whole-record switch and the per-line switches are separate calls,
 * and the paths differ in which they make: SwitchOn makes both, while RailOn and RailOff make only
 * the first. Deinit destroys what Init created.
 */
#include "game/Entities/PropertyKinds/Property_Rail.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/MsgListType.h"
#include "game/Tools/LineManager.h"
#include "gameplay/QVSound.h"

LineDataLists* Property_Rail::Lists() const {
    LineManager* lines = LineManager::Get();
    return m_bHasLists && lines && pEntity ? lines->Find(pEntity) : nullptr;
}

void Property_Rail::Init() {
    m_bHasLists = false;
    const PropertyReflect_Rail* r = Record();
    // An entity with this flag keeps m_bHasLists false, so Lists() gives null from then on; the
    // sounds below are still created.
    if (pEntity && !(pEntity->gameEntityFlags & GEFLAG_DisableLines)) {
        pEntity->broadcastCategories |= MLT_MoveTargets;
        LineManager* lines = LineManager::Get();
        m_bHasLists = lines && lines->CreateModelLineLists(pEntity, pEntity->pModel,
                                                           const_cast<LineProperties*>(&r->properties)) != nullptr;
    }
    // Stays true when no lines were made; it is cleared only for existing lines whose record is
    // not initially active.
    m_bEnabled = true;
    if (LineDataLists* l = Lists()) {
        if (r->bIsInitiallyActive == 1) {
            ApplyGroupStates();
        } else {
            l->Enable(false);
            m_bEnabled = false;
            // The grouped lines are also switched off by number, because a later RailOn makes only
            // the whole-record call and sends them no enable of their own.
            for (int g = 0; g < r->lineGroupCounter; g++)
                for (int k = 0; k < r->pGroup[g].lineCount; k++) l->Enable(r->pGroup[g].pLineNumber[k], false);
        }
    }
    m_moveUpSound = m_moveDownSound = nullptr;
    if (ResourceTracker* tracker = GameEntity::GetResourceTracker()) {
        if (r->pMoveUpSound) tracker->CreateSound(&m_moveUpSound, r->pMoveUpSound);
        if (r->pMoveDownSound) tracker->CreateSound(&m_moveDownSound, r->pMoveDownSound);
    }
}

void Property_Rail::Deinit() {
    LineManager* lines = LineManager::Get();
    if (m_bHasLists && lines && pEntity) lines->DestroyLineLists(pEntity);
    // With the flag cleared, Lists() gives null and a second Deinit destroys nothing.
    m_bHasLists = false;
}

// Writes off as well as on, so a state set through SetRailGroupStatus is overwritten for grouped
// lines. Lines in no group are not touched, and a line listed in two groups ends with the state of
// the later one.
void Property_Rail::ApplyGroupStates() {
    LineDataLists* l = Lists();
    if (!l) return;
    const PropertyReflect_Rail* r = Record();
    for (int g = 0; g < r->lineGroupCounter; g++)
        for (int k = 0; k < r->pGroup[g].lineCount; k++) l->Enable(r->pGroup[g].pLineNumber[k], r->pGroup[g].bEnabled == 1);
}

void Property_Rail::SwitchOn() {
    if (LineDataLists* l = Lists()) {
        // The whole record goes on first, so that a group whose bEnabled is not 1 has the last
        // word and ends off.
        l->Enable(true);
        ApplyGroupStates();
    }
    m_bEnabled = true;
}

void Property_Rail::SwitchOff(bool groups) {
    if (LineDataLists* l = Lists()) {
        l->Enable(false);
        const PropertyReflect_Rail* r = Record();
        for (int g = 0; groups && g < r->lineGroupCounter; g++)
            for (int k = 0; k < r->pGroup[g].lineCount; k++) l->Enable(r->pGroup[g].pLineNumber[k], false);
    }
    m_bEnabled = false;
}

void Property_Rail::Enable() {
    // A rail that does not start active ignores the entity's enable and waits for RailOn or its
    // animation event.
    if (Record()->bIsInitiallyActive != 1) return;
    SwitchOn();
}

void Property_Rail::Disable() { SwitchOff(false); }

void Property_Rail::Update() {
    const PropertyReflect_Rail* r = Record();
    Animator* animator = pEntity ? pEntity->pAnimator : nullptr;
    if (!animator) return;
    if (r->bEnableOnAnimationEventName && animator->GetEventState(r->bEnableOnAnimationEventName)) SwitchOn();
    // Tested after the enabling event, so when both fire in one update the rail ends off.
    if (r->bDisableOnAnimationEventName && animator->GetEventState(r->bDisableOnAnimationEventName)) SwitchOff(true);
}

void Property_Rail::MessageHandler_RailOn() {
    // Unlike SwitchOn, this does not reapply the record's group states, so per-line choices made
    // since are not reset from it.
    if (LineDataLists* l = Lists()) l->Enable(true);
    m_bEnabled = true;
}

void Property_Rail::MessageHandler_RailOff() { SwitchOff(false); }

// Answers through the message itself. The flags are only ever set to true here, so an earlier
// rail's answer survives, but iRailID is overwritten: when both entities are attached, it holds
// the second one's line.
void Property_Rail::MessageHandler_ActorOnRail(MsgActorOnRail* msg) {
    LineDataLists* l = Lists();
    if (!l) return;
    int id = -1;
    if (msg->m_pEntity1 && l->EntityAttached(msg->m_pEntity1, id)) {
        msg->m_bActorOnRails = msg->bPlayer1OnRails = true;
        msg->iRailID = id;
    }
    if (msg->m_pEntity2 && l->EntityAttached(msg->m_pEntity2, id)) {
        msg->m_bActorOnRails = msg->bPlayer2OnRails = true;
        msg->iRailID = id;
    }
}

void Property_Rail::SetRailGroupStatus(int line, bool on) {
    if (LineDataLists* l = Lists()) l->Enable(line, on);
}

void Property_Rail::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_RailOn:
            MessageHandler_RailOn();
            // RailOn and RailOff end here and do not reach the base class; the other messages do.
            return;
        case MSG_RailOff:
            MessageHandler_RailOff();
            return;
        case MSG_ActorOnRail:
            MessageHandler_ActorOnRail(static_cast<MsgActorOnRail*>(msg));
            break;
        default:
            break;
    }
    Property::Message(msg);
}
