/*
 * Lays mines from a fixed pool instead of firing bolts. LoadDone creates the props, and TakeMine
 * sets each one up and turns it off; Fire picks a mine in MS_Off, enables it and moves it to the
 * weapon's place. MS_Off is what marks a slot as free, so a mine that has exploded and disabled
 * itself can be laid again.
 */
#include "game/Entities/AttachedItems/PlacementWeapon.h"

#include "game/Entities/AttachedItems/ProximityMine.h"
#include "game/Entities/AttachedItems/TimedMine.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "platform/OS.h"
#include "qv/scene/QVSceneManager.h"

const EnumReflect MineTypeTable[] = {{"MT_Promimity", MT_Promimity}, {"MT_Timed", MT_Timed}, {nullptr, 0}};
const int MineTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(MineData, MINEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PlacementWeaponTemplateReflect, PLACEMENTWEAPONTEMPLATEREFLECT_FIELDS,
                               ProjectileWeaponTemplateReflect)

bool PlacementWeaponDescriptor::CreateReflect() {
    pReflect = QV_NEW PlacementWeaponTemplateReflect;
    return pReflect != nullptr;
}

bool PlacementWeapon::CreateReflect() {
    pReflect = QV_NEW PlacementWeaponReflect;
    return pReflect != nullptr;
}

PlacementWeaponTemplateReflect* PlacementWeapon::GetPlacementTemplate() const {
    return dynamic_cast<PlacementWeaponTemplateReflect*>(ProjectileWeapon::GetTemplateReflect());
}

void PlacementWeapon::TakeMine(int index, Mine* mine) {
    if (!m_pMineList || index < 0 || index >= kMines) return;
    m_pMineList[index] = mine;
    if (!mine) return;
    const PlacementWeaponTemplateReflect* t = GetPlacementTemplate();
    // The count-down is the mine's own: the type's record is shared by the
    // mines of every weapon that lays that type.
    if (TimedMine* timed = dynamic_cast<TimedMine*>(mine); timed && t) timed->m_maxTime = t->mineData.fTime;
    mine->Setup(this);
    // Keeps the mine undrawn until Fire clears GEFLAG_DisableDraw.
    mine->gameEntityFlags |= GEFLAG_StartDisabled | GEFLAG_DisableDraw;
    mine->Disable();
}

void PlacementWeapon::LoadDone() {
    ProjectileWeapon::LoadDone();
    m_iMostRecentMineIndex = 0;
    m_fireTimer = 0.0f;
    // Null stands for a weapon that lays nothing: Fire refuses and GetNumActiveMines gives 0. The
    // early returns below rely on this.
    m_pMineList = nullptr;
    const PlacementWeaponTemplateReflect* t = GetPlacementTemplate();
    // A mine kind other than the two lays nothing.
    if (!t || (t->mineData.eMineType != MT_Promimity && t->mineData.eMineType != MT_Timed)) return;
    m_pMineList = (Mine**)QV_ALLOC(sizeof(Mine*) * kMines);
    if (!m_pMineList) return;
    for (int i = 0; i < kMines; i++) {
        m_pMineList[i] = nullptr;
        QVProp* made = gQV && t->pProjectileName ? gQV->CreateProp(t->pProjectileName, nullptr, nullptr) : nullptr;
        // The cast checks the created prop against the kind the record names; a mismatch, like a
        // failed creation, leaves the slot null.
        Mine* mine = t->mineData.eMineType == MT_Timed ? static_cast<Mine*>(dynamic_cast<TimedMine*>(made))
                                                       : static_cast<Mine*>(dynamic_cast<ProximityMine*>(made));
        TakeMine(i, mine);
    }
}

void PlacementWeapon::Deinit() {
    ProjectileWeapon::Deinit();
    if (m_pMineList) {
        // Only the array of pointers is released; the mines are props of their own and are not
        // destroyed here.
        for (int i = 0; i < kMines; i++) m_pMineList[i] = nullptr;
        QVH_FREE(m_pMineList, __FILE__, __LINE__);
    }
    m_pMineList = nullptr;
}

void PlacementWeapon::Enable() {
    // Asked before the base call, so the magazine is refilled only when the weapon goes from
    // disabled to enabled, not on a repeated Enable.
    const bool wasEnabled = Entity_IsEnabledInWorkingChunk(this);
    ProjectileWeapon::Enable();
    if (wasEnabled) return;
    const ProjectileWeaponTemplateReflect* t = ProjectileWeapon::GetTemplateReflect();
    m_ammo.numberOfRounds = t ? t->magazineSize : 0;
    m_timeTillFire = 0.0f;
}

bool PlacementWeapon::Fire(const QVVector3&, GameEntity*, GameEntity*, bool) {
    if (m_ammo.numberOfRounds <= 0 || !m_pMineList) return false;
    int index = -1;
    for (int i = 0; i < kMines && index < 0; i++)
        if (m_pMineList[i] && m_pMineList[i]->m_state == MS_Off) index = i;
    if (index < 0) {
        // None free: the one after the mine laid last is taken back.
        index = (m_iMostRecentMineIndex + 1) % kMines;
    }
    Mine* mine = m_pMineList[index];
    // The slot taken when none is free may be one that never got a mine; the shot is then refused
    // and costs no round.
    if (!mine) return false;
    m_iMostRecentMineIndex = index;
    // Needed before Enable, which restarts only a mine that was not enabled; a recalled one could
    // otherwise keep its old state. Disable also clears m_hMountedActor, so the driver is set
    // afterwards.
    if (mine->m_state != MS_Off) mine->Disable();
    mine->Enable();
    mine->gameEntityFlags &= ~GEFLAG_DisableDraw;
    if (pLocalToWorld) mine->SetWorldMatrix(*pLocalToWorld);
    mine->m_hMountedActor = pOwner ? pOwner->GetDriver() : nullptr;
    m_ammo.numberOfRounds -= 1;
    m_timeTillFire = 0.0f;
    const QVVector3 at = mine->pLocalToWorld ? mine->pLocalToWorld->Translation3() : QVVector3::zero;
    OSReport("Mine: %s %d laid by %s %d at (%.0f, %.0f, %.0f)\n", QVProp_TypeName(mine), mine->uniqueID,
             QVProp_TypeName(pOwner), pOwner ? pOwner->uniqueID : 0, at.x, at.y, at.z);
    return true;
}

bool PlacementWeapon::IsReady() { return m_ammo.numberOfRounds > 0; }

bool PlacementWeapon::IsReadyToPlace() {
    const ProjectileWeaponTemplateReflect* t = ProjectileWeapon::GetTemplateReflect();
    // Wider than IsReady: an empty magazine still counts while clips remain, or when the type's
    // magazineSize is 0 or less.
    return m_ammo.numberOfRounds > 0 || (t && t->magazineSize <= 0) || m_ammo.numClips > 0;
}

bool PlacementWeapon::ReadyToFire(float t) const {
    // The value t is a grace for the two timers only: with t at 0.2, a pause of 0.1 passes, but a
    // charge of 0.1 still to go does not.
    return m_firePause <= t && m_timeTillFire <= t && !IsReloading() && m_chargeTime <= 0.0f;
}

int PlacementWeapon::GetNumActiveMines() const {
    int n = 0;
    for (int i = 0; m_pMineList && i < kMines; i++)
        if (m_pMineList[i] && m_pMineList[i]->m_state != MS_Off) n++;
    return n;
}
