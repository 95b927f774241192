// The slicing system: the slicing file's records, the per-actor piece status
// and the cut of a piece, and the three slice states.
#include "game/Entities/Actors/Combat/SlicedSystem.h"

#include <cstring>
#include <new>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Properties/Property.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "gameplay/QVSound.h"

// Loads the per-type list of pieces a hit can cut off, keeps a per-actor record of which are still
// attached, and performs the cuts. LoadActorSliceableDataDefinition reads the type's file and
// ResolveActorSliceableDataDefinition looks up its animations; SliceSystem_ResolveActor then gives
// an actor its status list and must run before a piece can be cut. A hit enters through
// SliceSystem_SlicePieceOff, which filters pieces with MayCut and hands the passing ones to
// SliceSystem_RemovePiece. The piece records are shared by all actors of a type, while the status
// list, where true means attached, belongs to one actor. The queries further down derive their
// answers from that list.
REFLECT_RECORD_REFLECTALL(SlicePiece, SLICEPIECE_FIELDS)
REFLECT_RECORD_REFLECTALL(FraggedPiece, FRAGGEDPIECE_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorSliceableDataDefinition, ACTORSLICEABLEDATADEFINITION_FIELDS)

ActorSliceableDataDefinition* SliceableData_Read(QVIni* ini) {
    QVIniLine* section = ini ? ini->GotoLine("ActorSliceableDataDefinition", nullptr) : nullptr;
    if (!section) return nullptr;
    ActorSliceableDataDefinition* def = QV_NEW ActorSliceableDataDefinition;
    if (!def) return nullptr;
    ReflectOwnerScope owner("ActorSliceableDataDefinition");
    def->Init();
    // Stops at the next line that carries a section name, so lines of a following section never
    // reach this record.
    for (QVIniLine* l = ini->GetNextLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) def->LoadLine(l);
    def->LoadDone();
    return def;
}

ActorSliceableDataDefinition* SliceableData_Load(const char* fileName) {
    if (!fileName) return nullptr;
    // The name comes from data: it must stay inside the disc.
    if (!Host_PathStaysInside(fileName)) {
        OSReport("Slicing: file name \"%s\" refused: it must be relative to the disc, without \"..\"\n", fileName);
        return nullptr;
    }
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    // The temporary heap is switched on only around Init and Deinit. The read between them runs
    // with it off, because the definition it allocates outlives the ini file.
    QVHeap::ActivateTempMemOverride();
    const int opened = ini.Init(fileName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!opened) {
        OSReport("Slicing: %s is missing or damaged; the type has no pieces to cut\n", fileName);
        return nullptr;
    }
    // Must come before Deinit, since the read walks the open file's lines. A null result still
    // falls through to the Deinit below.
    ActorSliceableDataDefinition* def = SliceableData_Read(&ini);
    if (!def) OSReport("Slicing: %s has no section \"ActorSliceableDataDefinition\"\n", fileName);
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
    return def;
}

void ActorDescriptor::LoadActorSliceableDataDefinition() {
    pSliceableData = nullptr;
    const ActorTemplateReflect* t = ActorTemplate();
    // A type without collision properties gets no slicing data, even when it names a file.
    if (!t || !t->pActorSliceableDataFileName || t->iCollisionPropertyCount <= 0) return;
    pSliceableData = SliceableData_Load(t->pActorSliceableDataFileName);
}

void ActorDescriptor::ResolveActorSliceableDataDefinition() {
    ActorSliceableDataDefinition* d = pSliceableData;
    if (!d) return;
    for (int i = 0; i < d->iSlicePieceCount; i++) {
        SlicePiece& p = d->SlicePieces[i];
        p.Anims = SlicePieceAnims{};
        // The animations were just cleared, so a piece skipped here has three null ones. It needs
        // at least one ref node name and at least one animation name to be looked up.
        if (!p.iRefNodeNameCount || !(p.pActorAnimName || p.pActorAnimNameBack || p.pActorAnimNameReaction)) continue;
        p.Anims.pActorAnim = FindAnim(p.pActorAnimName);
        p.Anims.pActorAnimBack = FindAnim(p.pActorAnimNameBack);
        p.Anims.pActorAnimReaction = FindAnim(p.pActorAnimNameReaction);
    }
}

namespace {

// Both -1 and 0xffff mean that no index was found.
bool ValidIndex(int i) { return i != -1 && i != 0xffff; }

// Hides or shows a mesh sub-object of the actor's model, when it has one.
void ShowMesh(Actor* a, int index, bool show) {
    if (a->pModel && ValidIndex(index)) QVModel_EnableSubObject(a->pModel, SOT_Mesh, index, show, 15);
}

// The piece is attached; a link outside the piece list counts as attached.
bool Attached(const Actor* a, const ActorSliceableDataDefinition* d, int i) {
    // An actor without a status list also counts as having every piece attached.
    return i < 0 || i >= d->iSlicePieceCount || !a->pSlicedPieceStatusList || a->pSlicedPieceStatusList[i];
}

// The facing is the negated Z axis of the model's world matrix, or of the actor's own matrix when
// it has no model. With neither it falls back to (0, 0, -1).
QVVector3 Facing(const Actor* a) {
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? -m->ZAxis3() : QVVector3(0.0f, 0.0f, -1.0f);
}

// Whether the piece may be cut by this hit (the checks before the cut).
// *propertyMatch tells that the piece's collision property list matched.
bool MayCut(Actor* a, const SlicePiece& p, int damageType, bool death, const char* attackStateName, bool rearAttack,
            GameEntity* source, bool* propertyMatch, bool* forceEventCut) {
    // Damage type -1 skips the mask. Otherwise the type is a bit number: type 3 tests 1 << 3,
    // which is 8. The range check comes first so that the shift stays within 1 to 12.
    if (damageType != -1) {
        if (damageType < 1 || damageType > 12) return false;
        if (!(p.iDamageTypes & (1u << damageType))) return false;
    }
    // The attack name filters blade hits only, and only when both the piece and the caller give
    // one; a null on either side lets the hit pass.
    if (damageType == DamageType_Blade && p.pAttackStateName && attackStateName &&
        QVString_CaseCompare(p.pAttackStateName, attackStateName) != 0)
        return false;
    // A draw equal to the weighting passes: with 30, a draw of 30 goes on and 31 refuses. Each
    // draw advances the shared random seed, so moving this test changes the numbers later callers
    // get.
    if (QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 100) > p.iRandomWeighting) return false;
    if (death) {
        if (!p.bUseForActorDeath) return false;
        // A killing blow needs this second draw as well as the first, unless the death weighting
        // is -1.
        if (p.iRandomWeightingDeath != -1 && QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 100) > p.iRandomWeightingDeath)
            return false;
    }
    // The previous state counts as well as the current one, so a piece can still be cut just after
    // the actor has left the required state. An actor without a state machine reads as -1 and
    // fails.
    if (p.ActorStateRequired != -1) {
        const int state = a->pSM ? a->pSM->iState : -1, last = a->pSM ? a->pSM->iLastState : -1;
        if (state != p.ActorStateRequired && last != p.ActorStateRequired) return false;
    }
    // When no damaged property is recorded the list is not tested and propertyMatch stays false,
    // so the caller then disables no properties.
    if (p.iCollisionPropertyCount > 0 && a->m_psLastCollisionPropertyDamaged) {
        bool found = false;
        for (int k = 0; k < p.iCollisionPropertyCount && !found; k++)
            found = p.pCollisionPropertyList[k] &&
                    QVString_CaseCompare(p.pCollisionPropertyList[k], a->m_psLastCollisionPropertyDamaged) == 0;
        if (!found) return false;
        *propertyMatch = true;
    }
    // The piece comes off only while the actor is in an active force hold whose event has this
    // name, compared without regard to case.
    if (p.pForceEventName) {
        ForceHoldEvent* e = a->m_ForceSystem_bForceHoldEventActive ? a->m_ForceSystem_pForceHoldEvent : nullptr;
        if (!e || !e->pName || QVString_CaseCompare(e->pName, p.pForceEventName) != 0) return false;
        *forceEventCut = true;
        a->m_bDisabledState_iAnimationIndex = p.iDisableAnimationIndex;
    }
    // The setting is a percentage of full health, and -1 turns the test off. With 25 and a maximum
    // of 200, health must be below 50; exactly 50 keeps the piece on.
    if (p.fHealthPercentageToRemovePiece != -1.0f &&
        !(a->m_health < p.fHealthPercentageToRemovePiece / 100.0f * a->GetMaxHealth()))
        return false;
    if (p.bRearAttackOnly && !rearAttack) return false;
    // While the shield is up, such a piece can go only after the piece named by the link condition
    // is missing. With a link of 4, piece 4 must be gone first; a link of -1 refuses every cut
    // until the shield drops.
    if (p.bVardanShieldActive && a->m_bVardanCombat_ShieldActive) {
        if (p.iVardanShield_LinkCondition == -1) return false;
        const ActorSliceableDataDefinition* d = SliceSystem_Data(a);
        if (Attached(a, d, p.iVardanShield_LinkCondition)) return false;
    }
    // The rail test binds only a source actor that is on a rail line. A source that is no actor,
    // has no rail ability or has line -1 passes whatever the piece's rail is.
    if (p.iRailID != -1) {
        Actor* s = source && source->IsActor() ? static_cast<Actor*>(source) : nullptr;
        const int line = s && s->pRailAbility ? s->pRailAbility->m_iLineID : -1;
        if (line != -1) {
            if (line != p.iRailID) return false;
            if (TrispindleMekkanAbility* tri = a->pTrispindleMekkanAbility) {
                if (line == 5) return false;
                if (line == 6 && tri->m_iGunsDestroyed == 0) return false;
            }
        }
    }
    return true;
}

// Ends the running force hold event of an actor after a cut: of the held
// actor, and of its holder.
void EndForceEvent(Actor* a) {
    // The event is marked available before the pointer to it is dropped. The handle to the other
    // actor is left alone; the caller reads and clears it.
    if (a->m_ForceSystem_pForceHoldEvent) a->m_ForceSystem_pForceHoldEvent->bAvailable = 1;
    a->m_ForceSystem_bForceHoldEventActive = false;
    a->m_ForceSystem_pForceHoldEvent = nullptr;
}

}  // namespace

ActorSliceableDataDefinition* SliceSystem_Data(const Actor* actor) {
    const ActorDescriptor* d = actor ? actor->Descriptor() : nullptr;
    return d ? d->pSliceableData : nullptr;
}

void SliceSystem_ResolveActor(Actor* a) {
    a->m_SliceableSystem_iLastPieceSliced = -1;
    a->m_iSlicePieceActorTemplateID = -1;
    // Frees the lists of an earlier call, so an actor can be resolved again. Both pointers must
    // therefore be null or come from new[] on entry.
    delete[] a->pSlicedPieceStatusList;
    delete[] a->pFragStatusList;
    a->pSlicedPieceStatusList = a->pFragStatusList = nullptr;
    a->m_SliceableSystem_ReactionAnimationPlayed = false;
    ActorSliceableDataDefinition* d = SliceSystem_Data(a);
    if (!d || (d->iSlicePieceCount <= 0 && d->iFragPieceCount <= 0)) return;
    // Created once and kept when the actor is resolved again. It comes before the slice piece
    // check, so a type with fragments only gets its sound too.
    if (d->pSliceSound && !a->m_pSliceSound) a->m_pSliceSound = QVSound_Create(d->pSliceSound);
    if (d->iSlicePieceCount <= 0) return;
    a->pSlicedPieceStatusList = new bool[d->iSlicePieceCount];
    for (int i = 0; i < d->iSlicePieceCount; i++) {
        SlicePiece& p = d->SlicePieces[i];
        // The indices go into the type's shared record, and each actor resolved writes them again,
        // so actors of one type must have models with the same sub-object and ref point numbering.
        for (int j = 0; j < p.iSubObjectNameCount && j < 2; j++) {
            p.iSubObjectIndex[j] = p.iSubObjectIndexEnable[j] = p.iRefNodeIndex[j] = p.iSlicePieceID[j] = -1;
            if (j < p.iRefNodeNameCount && p.pRefNodeName[j] && a->pModel)
                p.iRefNodeIndex[j] = QVModel_GetRefPointIndex(a->pModel, p.pRefNodeName[j]);
            if (p.pSubObjectName[j] && a->pModel)
                p.iSubObjectIndex[j] = QVModel_GetSubObjectIndex(a->pModel, SOT_Mesh, p.pSubObjectName[j]);
        }
        a->pSlicedPieceStatusList[i] = true;
        // Has to follow the loop above, which resets the stump indices to -1 and would wipe what
        // is found here.
        for (int j = 0; j < p.iSubObjectNameCountEnable && j < 2; j++)
            if (p.pSubObjectNameEnable[j] && a->pModel)
                p.iSubObjectIndexEnable[j] = QVModel_GetSubObjectIndex(a->pModel, SOT_Mesh, p.pSubObjectNameEnable[j]);
    }
}

// Tries one piece, or every piece when the index is -1. The result does not tell whether anything
// was cut: it is 1 when the actor has nothing to slice, and 0 otherwise, including for an index
// out of range.
int Actor::SliceSystem_SlicePieceOff(int piece, int damageType, bool death, const char* attackStateName,
                                     QVVector3* direction, bool rearAttack, GameEntity* source) {
    ActorSliceableDataDefinition* d = SliceSystem_Data(this);
    if (!d || d->iSlicePieceCount <= 0 || !pSlicedPieceStatusList) return 1;
    // With five pieces, -1 gives the range 0 to 4, while piece 3 gives 3 to 3.
    const int first = piece == -1 ? 0 : piece, last = piece == -1 ? d->iSlicePieceCount - 1 : piece;
    if (first < 0 || last >= d->iSlicePieceCount) return 0;
    bool forceEventCut = false;
    for (int i = first; i <= last; i++) {
        const SlicePiece& p = d->SlicePieces[i];
        if (!pSlicedPieceStatusList[i]) continue;
        // A piece linked to another can no longer be cut once that other one is missing. Pieces go
        // in index order and are marked at once, so a cut made earlier in this loop already
        // counts.
        if (p.iDisableLink != -1 && !Attached(this, d, p.iDisableLink)) continue;
        bool propertyMatch = false;
        if (!MayCut(this, p, damageType, death, attackStateName, rearAttack, source, &propertyMatch, &forceEventCut))
            continue;
        SliceSystem_RemovePiece(this, i, death, direction, source);
        // All properties in the piece's list are disabled, not just the one that was hit.
        if (propertyMatch)
            for (int k = 0; k < p.iCollisionPropertyCount; k++)
                if (Property* prop = p.pCollisionPropertyList[k] ? FindProperty(p.pCollisionPropertyList[k]) : nullptr)
                    prop->Disable();
        if (damageType == DamageType_Blade && m_pSliceSound) {
            QVVector3 pos = GetPosition();
            m_pSliceSound->Play(&pos);
        }
    }
    if (forceEventCut) {
        // The partner and the event name are read before EndForceEvent clears the actor's hold, as
        // the report and the partner's release need them.
        Actor* partner = m_ForceSystem_hForceEventActor.IsValid() ? m_ForceSystem_hForceEventActor.pActor : nullptr;
        const ForceHoldEvent* e = m_ForceSystem_pForceHoldEvent;
        const char* name = e && e->pName ? e->pName : "";
        if (partner)
            OSReport("Actor: a cut frees %s %d from the force hold (\"%s\") of %s %d\n", QVProp_TypeName(this), uniqueID,
                     name, QVProp_TypeName(partner), partner->uniqueID);
        else
            OSReport("Actor: a cut frees %s %d from the force hold (\"%s\")\n", QVProp_TypeName(this), uniqueID, name);
        EndForceEvent(this);
        if (partner && partner->m_ForceSystem_bForceHoldEventActive) {
            // The partner's hold is cleared before its release is called, so the release finds no
            // active event on it.
            EndForceEvent(partner);
            partner->ForceSystem_ReleaseForceEvent(false);
        }
        m_ForceSystem_hForceEventActor = nullptr;
    }
    // The total covers all pieces now missing, not just this hit's. With a limit of 3, two lost
    // earlier and one now reach it.
    if (d->iDestroyActorWhenTotalPiecesRemoved != -1 &&
        SliceSystem_GetTotalPiecesRemoved(this) >= d->iDestroyActorWhenTotalPiecesRemoved) {
        MsgDamage kill(0, nullptr, nullptr, nullptr);
        kill.pOwner = nullptr;
        kill.fExplosionForce = -1.0f;
        kill.iMekkanType = -1;
        // The actor dies through an ordinary damage message to itself, with no owner and a very
        // large damage value.
        kill.fDamageValue = 100000.0f;
        Message(&kill);
    }
    return 0;
}

// Tests none of the cut conditions; the caller must have done so. The direction argument is
// unused, and the animation is chosen from the actor's own hitDirection.
void SliceSystem_RemovePiece(Actor* a, int i, bool death, QVVector3*, GameEntity* source) {
    ActorSliceableDataDefinition* d = SliceSystem_Data(a);
    if (!d || i < 0 || i >= d->iSlicePieceCount || !a->pSlicedPieceStatusList) return;
    const SlicePiece& p = d->SlicePieces[i];
    // Set before the event fires and the state is requested, so code run by either can already see
    // which piece is going and whether the blow kills.
    a->m_slicedPiece = i;
    a->m_slicedDestroyed = death;
    if (source && source->IsActor()) a->m_SliceSystem_hLastActorToTriggerASliceEvent = static_cast<Actor*>(source);
    if (p.pEventName) a->GenerateEvent(p.pEventName);
    // The animation, state and item slot are handled inside this loop, so a piece needs at least
    // one mesh name for them to take effect.
    for (int j = 0; j < p.iSubObjectNameCount && j < 2; j++) {
        ShowMesh(a, p.iSubObjectIndex[j], false);
        if (!death) ShowMesh(a, p.iSubObjectIndexEnable[j], true);
        if (!death && p.Anims.pActorAnim) {
            QVVector3 n = a->hitDirection;
            n.y = 0.0f;
            n.Normalise();  // zero when too short
            // A positive dot product means the blow travels the way the actor faces, so it came
            // from behind. Facing (0, 0, -1), a hit along (0, 0, -1) gives 1 and the back
            // animation, while (0, 0, 1) gives -1 and the front one. A zero direction, or a piece
            // without a back animation, also uses the front.
            const bool back = Facing(a).Dot(n) > 0.0f && p.Anims.pActorAnimBack;
            if (a->pAnimator)
                a->pAnimator->PlayAnim(back ? p.Anims.pActorAnimBack : p.Anims.pActorAnim, 0.2f, 1.0f, 1.0f, 0.0f);
            // Recorded only for a cut that is not fatal and has a front animation, so it can name
            // an earlier piece than m_slicedPiece does.
            a->m_SliceableSystem_iLastPieceSliced = i;
            a->m_SliceableSystem_ReactionAnimationPlayed = false;
        }
        // A number past the state table (the file may give any) names no state to enter.
        if (!death && ActorState_IsState(p.ActorState)) a->SetState(p.ActorState, false, false);
        if (AttachmentManager* m = a->pAttachments) {
            // The slot number comes from the file and indexes an array, so it is checked at both
            // ends; the default of -1 disables nothing.
            if (p.eDisableItemLocation >= 0 && p.eDisableItemLocation < AttachmentManager::kSlots) {
                AttachmentManager::SlotData& slot = m->m_slot[p.eDisableItemLocation];
                slot.bEnabled = false;
                if (slot.pItem) slot.pItem->Disable();
            }
            a->SetPrimaryWeapon((ItemType)ItemType_AnyProjectile);
        }
    }
    // Cleared last, so the piece still counts as attached while its event and state change run.
    a->pSlicedPieceStatusList[i] = false;
}

void SliceSystem_ReportCut(const Actor* a, int cut) {
    const ActorSliceableDataDefinition* d = SliceSystem_Data(a);
    const int i = a->m_slicedPiece;
    if (cut <= 0 || !d || i < 0 || i >= d->iSlicePieceCount) return;
    const SlicePiece& p = d->SlicePieces[i];
    const char* type = QVProp_TypeName(a);
    const char* mesh = p.iSubObjectNameCount > 0 && p.pSubObjectName[0] ? p.pSubObjectName[0] : "no meshes";
    // The named piece is part of the count: a cut of 4 prints one piece "and 3 more".
    if (cut == 1)
        OSReport("Actor: %s %d lost slice piece %d (%s)\n", type, a->uniqueID, i, mesh);
    else
        OSReport("Actor: %s %d lost slice piece %d (%s) and %d more\n", type, a->uniqueID, i, mesh, cut - 1);
}

// Puts back the meshes and the status of missing pieces only. Collision properties and item slots
// that a cut disabled are not touched here.
void Actor::SliceSystem_Reset() {
    ActorSliceableDataDefinition* d = SliceSystem_Data(this);
    if (!d || (d->iSlicePieceCount <= 0 && d->iFragPieceCount <= 0) || !pSlicedPieceStatusList) return;
    for (int i = 0; i < d->iSlicePieceCount; i++) {
        if (pSlicedPieceStatusList[i]) continue;
        const SlicePiece& p = d->SlicePieces[i];
        // Both entries are visited whatever the name counts are, because an unused index is -1 and
        // ShowMesh skips it.
        for (int j = 0; j < 2; j++) {
            ShowMesh(this, p.iSubObjectIndex[j], true);
            ShowMesh(this, p.iSubObjectIndexEnable[j], false);
        }
        pSlicedPieceStatusList[i] = true;
    }
}

namespace {
// The first missing piece for which the test holds, or null.
template <class Test>
const SlicePiece* FirstMissing(const Actor* a, Test test) {
    const ActorSliceableDataDefinition* d = SliceSystem_Data(a);
    if (!d || !a->pSlicedPieceStatusList) return nullptr;
    // Goes by piece index, not by the order of the cuts. The returned pointer leads into the
    // type's shared record.
    for (int i = 0; i < d->iSlicePieceCount; i++)
        if (!a->pSlicedPieceStatusList[i] && test(d->SlicePieces[i])) return &d->SlicePieces[i];
    return nullptr;
}
}  // namespace

// Null does not prove that the actor is whole, since the first missing piece may have no front
// animation.
QVAnim* Actor::SliceSystem_AnyPieceSlicedOff() {
    const SlicePiece* p = FirstMissing(this, [](const SlicePiece&) { return true; });
    return p ? p->Anims.pActorAnim : nullptr;
}

// One missing piece with the flag is enough; flags of attached pieces have no effect.
bool Actor::SliceSystem_CheckForIdleDisable() {
    return FirstMissing(this, [](const SlicePiece& p) { return p.bDisableIdleState != 0; }) != nullptr;
}

bool Actor::SliceSystem_HeadRemoved() {
    return FirstMissing(this, [](const SlicePiece& p) { return p.bHeadRemoved != 0; }) != nullptr;
}

int SliceSystem_GetTotalPiecesRemoved(const Actor* a) {
    const ActorSliceableDataDefinition* d = SliceSystem_Data(a);
    if (!d || !a->pSlicedPieceStatusList) return 0;
    int n = 0;
    for (int i = 0; i < d->iSlicePieceCount; i++) n += a->pSlicedPieceStatusList[i] ? 0 : 1;
    return n;
}

bool Actor::SlicedSystem_IsPieceRemoved(int piece) {
    const ActorSliceableDataDefinition* d = SliceSystem_Data(this);
    // An index out of range, or an actor without slicing data, reads as not removed, which agrees
    // with Attached.
    if (!d || !pSlicedPieceStatusList || piece < 0 || piece >= d->iSlicePieceCount) return false;
    return !pSlicedPieceStatusList[piece];
}

QVAnim* SliceSystem_CheckForReactionAnimation(const Actor* a) {
    const ActorSliceableDataDefinition* d = SliceSystem_Data(a);
    // Reads the index that goes with a played cut animation. It is -1 until the first such cut,
    // and the range check turns that into null.
    const int i = a->m_SliceableSystem_iLastPieceSliced;
    if (!d || i < 0 || i >= d->iSlicePieceCount) return nullptr;
    return d->SlicePieces[i].Anims.pActorAnimReaction;
}

bool SliceSystem_ResistForcePush() { return true; }

bool Actor::SliceSystem_ProcessSliceAndFragPieces(bool, int, bool) { return false; }

// The two slice-a-prop states do nothing of their own; the sliced state keeps
// the weapons updated and the head turned to the target.
void Actor::State_SlicePropHorizontal_Enter() {}
void Actor::State_SlicePropHorizontal_Exit() {}
void Actor::State_SlicePropHorizontal_Update() {}
void Actor::State_SlicePropVertical_Enter() {}
void Actor::State_SlicePropVertical_Exit() {}
void Actor::State_SlicePropVertical_Update() {}
// There is nothing to start here: SliceSystem_RemovePiece plays the piece's animation itself
// before it requests the piece's state.
void Actor::State_Sliced_Enter() {}
void Actor::State_Sliced_Exit() {}
void Actor::State_Sliced_Update() {
    UpdateWeapons(true, false, false, false);
    SetHeadLookAtTarget(true);
}
