/*
 * Turns names from the records into model indices at Init and switches mesh sub-objects by them.
 * Both switching kinds go through Property_SwitchSubobject, which ignores a missing model or an
 * invalid index, so a failed lookup needs no test at the call. The enable kind keeps its index in
 * the component and reacts to messages and, in Update, to an animation event; the visibility kind
 * keeps its index in the record and acts only at Init and on messages. The camera-facing kind only
 * does its lookup.
 */
#include "game/Entities/PropertyKinds/Property_Subobject.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/Tools.h"
#include "qv/render/QVModel.h"

// 65535 is what -1 becomes in an unsigned 16-bit index, so both forms are refused.
bool Property_SubobjectIndexValid(int index) { return index != -1 && index != 65535; }

void Property_SwitchSubobject(QVModel* model, int index, bool on) {
    if (model && Property_SubobjectIndexValid(index)) QVModel_EnableSubObject(model, SOT_Mesh, index, on, 1);
}

// ---------------------------------------------------------------------------
// Enable

bool Property_SubobjectEnable::CreateReflect() { return MakeReflect<PropertyReflect_SubobjectEnable>(); }

void Property_SubobjectEnable::Init() {
    m_bOneShotTriggered = false;
    m_subObjectIndex = -1;
    m_animationID = -1;
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    // The index stays -1 without a model, which makes Switch and Update do nothing.
    if (!model) return;
    const PropertyReflect_SubobjectEnable* r = Record();
    m_subObjectIndex = Tools_GetMatchingSubobjectIndex(model, r->pSubobjectName);
    if (r->bStartEnabled) {
        Switch(true);
        m_isAnimationOn = true;
    }
    // Comes last, so a record with both start flags set begins switched off.
    if (r->bDisableOnStart) Switch(false);
}

void Property_SubobjectEnable::Switch(bool on) { Property_SwitchSubobject(pEntity ? pEntity->pModel : nullptr, m_subObjectIndex, on); }

// Trap and warning messages switch the sub-object even after m_bOneShotTriggered is set; that flag
// stops only Update.
void Property_SubobjectEnable::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_TrapOn: MessageHandler_TrapOn(); break;
        case MSG_WarningOn: MessageHandler_WarningOn(); break;
        case MSG_TrapOff: MessageHandler_TrapOff(); break;
        case MSG_WarningOff: MessageHandler_WarningOff(); break;
        default: break;
    }
    Property::Message(msg);
}

void Property_SubobjectEnable::Update() {
    if (!Property_SubobjectIndexValid(m_subObjectIndex) || m_bOneShotTriggered) return;
    Animator* animator = pEntity ? pEntity->pAnimator : nullptr;
    if (!animator) return;
    const PropertyReflect_SubobjectEnable* r = Record();
    const bool fired = r->pEventName && animator->GetEventState(r->pEventName);
    if (r->bTriggerOnce) {
        if (!fired) return;
        // The rest of this update still runs, and it is the last one that does: later updates
        // return at the top.
        m_bOneShotTriggered = true;
    }
    if (r->bUseOldSystem) {
        // The old system follows the event continuously. With bEnableOnEvent set, the sub-object
        // is on in updates where the event is active and goes off in the first one where it is
        // not; with it clear, the reverse.
        const bool want = r->bEnableOnEvent ? fired : !fired;
        if (!r->pEventName || !pEntity->pModel) return;
        // Read back from the model because messages may have switched the sub-object since; Switch
        // is then called only on a real change.
        m_isAnimationOn = QVModel_IsSubObjectEnabled(pEntity->pModel, SOT_Mesh, m_subObjectIndex);
        if (want && !m_isAnimationOn) {
            Switch(true);
            m_isAnimationOn = true;
        } else if (!want && m_isAnimationOn) {
            Switch(false);
            m_isAnimationOn = false;
        }
        return;
    }
    // Here the state changes only when the event fires and then holds, unlike the old system,
    // which undoes it once the event ends.
    if (r->pEventName && fired) Switch(r->bEnableOnEvent != 0);
}

// ---------------------------------------------------------------------------
// Visibility

bool Property_SubobjectVisibility::CreateReflect() { return MakeReflect<PropertyReflect_SubobjectVisibility>(); }

void Property_SubobjectVisibility::Init() {
    PropertyReflect_SubobjectVisibility* r = Record();
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    // MessageHandler_Apply reads the index from the record, so it has to be stored before the call
    // below.
    r->iSubobjIdx = model ? Tools_GetMatchingSubobjectIndex(model, r->pSubobjName) : -1;
    bVisible = r->bVisible != 0;
    MessageHandler_Apply();
}

void Property_SubobjectVisibility::MessageHandler_On() {
    // With bFunctionOnOff clear, On and Off do not even change bVisible. MSG_Apply is not subject
    // to this and sends the current value to the model again.
    if (!Record()->bFunctionOnOff) return;
    bVisible = true;
    MessageHandler_Apply();
}

void Property_SubobjectVisibility::MessageHandler_Off() {
    if (!Record()->bFunctionOnOff) return;
    bVisible = false;
    MessageHandler_Apply();
}

void Property_SubobjectVisibility::MessageHandler_Apply() {
    Property_SwitchSubobject(pEntity ? pEntity->pModel : nullptr, Record()->iSubobjIdx, bVisible);
}

void Property_SubobjectVisibility::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On: MessageHandler_On(); break;
        case MSG_Off: MessageHandler_Off(); break;
        case MSG_Apply: MessageHandler_Apply(); break;
        default: break;
    }
    Property::Message(msg);
}

// ---------------------------------------------------------------------------
// Camera facing

bool Property_SubobjectCamFace::CreateReflect() { return MakeReflect<PropertyReflect_SubobjectCamFace>(); }

void Property_SubobjectCamFace::Init() {
    pSubReflect = static_cast<PropertyReflect_SubobjectCamFace*>(pReflect);
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    pSubReflect->iBoneIndex = model ? Tools_GetMatchingNodeIndex(model, pSubReflect->pBoneName) : -1;
}
