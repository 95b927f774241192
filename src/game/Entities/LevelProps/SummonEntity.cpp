/*
 * Teleports a list of entities when triggered, each to a reference point of this entity's model or
 * to a frame stored in its list entry. Resolve turns the reference point names into indices
 * beforehand; Message then runs the whole list, and TransportEntity moves one entry at a time.
 * Actors need extra steps: their movement object is teleported before their transform, and their
 * facing is set last.
 */
#include "game/Entities/LevelProps/SummonEntity.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL(Transporter, TRANSPORTER_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(SummonEntityReflect, SUMMONENTITYREFLECT_FIELDS, GameEntityReflect)

namespace {
constexpr int kTeleportClearAll = 0x1ff;

// A hero is let go of whatever it hangs from or rides and stands idle.
void ReadyActor(Actor* a, const QVVector3& at) {
    if (a->eActorType == AT_Vardan) {
        a->Detach(false);
        a->SetState_IdleWalkRunJumpAttackFall();
    }
    if (a->pMovementObject) a->pMovementObject->Teleport(at, kTeleportClearAll);
}
}  // namespace

bool SummonEntity::CreateReflect() {
    pReflect = QV_NEW SummonEntityReflect;
    return pReflect != nullptr;
}

int SummonEntity::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

void SummonEntity::Resolve() {
    SummonEntityReflect* r = Record();
    for (int i = 0; r && i < r->iTransporterCount; i++) {
        Transporter& t = r->TransporterList[i];
        // Replaces any index the record held. An index of -1, as when the entry has no name or
        // there is no model, sends TransportEntity to the stored frame instead.
        t.iRefNodeIndex = t.pRefNodeName && pModel ? QVModel_GetRefPointIndex(pModel, t.pRefNodeName) : -1;
    }
    GameEntity::Resolve();
}

void SummonEntity::Message(QVMessage* msg) {
    if (msg->eType == MSG_Trigger) TransportEntityList();
    GameEntity::Message(msg);
}

void SummonEntity::TransportEntityList() {
    SummonEntityReflect* r = Record();
    for (int i = 0; r && i < r->iTransporterCount; i++) TransportEntity(&r->TransporterList[i]);
}

void SummonEntity::TransportEntity(Transporter* t) {
    if (!t || !t->pEntityName) return;
    // One handle serves all entries, so it is emptied before the next name is looked up. The
    // lookup happens at each trigger and so finds whoever bears the name at that moment.
    m_hTransportedEntity = nullptr;
    m_hTransportedEntity.Resolve(t->pEntityName);
    if (!m_hTransportedEntity.IsValid()) return;
    GameEntity* e = m_hTransportedEntity.pEntity;
    Actor* actor = e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    Matrix target;
    // A reference point takes precedence; vOffset and worldMatrix are not used with it.
    if (t->iRefNodeIndex != -1 && pModel) {
        QVModel_CalculateRefPointWorldMatrix(pModel, t->iRefNodeIndex, &target);
        if (actor) ReadyActor(actor, target.Translation3());
        e->TeleportTransform(target);
    } else {
        // Works on a copy, so the offset does not add up in the record over repeated triggers.
        target = t->worldMatrix;
        target.Translate(t->vOffset);
        if (actor) {
            ReadyActor(actor, target.Translation3());
            actor->TeleportTransform(target, true);
            PZHud* hud = PZHud::Get();
            // Actors without player info get slot -1 and leave the HUD alone; it is indexed for
            // slots 0 and 1.
            const int slot = actor->pPlayerInfo ? actor->pPlayerInfo->index : -1;
            if (hud && slot >= 0 && slot < 2) hud->m_player[slot].ShowConsoleButtons(false, nullptr);
        } else {
            e->TeleportTransform(target);
        }
    }
    const QVVector3 at = target.Translation3();
    OSReport("SummonEntity: %d moved %d to (%g, %g, %g)\n", (int)uniqueID, (int)e->uniqueID, at.x, at.y, at.z);
    // The summoned actor faces away from the model's forward axis.
    if (actor && pModel)
        if (const Matrix* m = QVModel_GetWorldMatrix(pModel)) actor->SetTargetYaw(-m->ZAxis3());
}
