// The shield's attacker of the frame, the big head and the IK holder.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {
constexpr unsigned int kCheatBigHead = 0x1;
constexpr float kChestScale = 1.5f;
constexpr float kHeadDrop = 5.0f;  // along the neck's second axis, downwards
}  // namespace

ShieldAbility::ShieldAbility(Actor* actor) {
    m_pOwner = actor;
    m_hAttacker = nullptr;
}
void ShieldAbility_Update(ShieldAbility* a) { a->m_hAttacker = nullptr; }
void ShieldAbility_SetAttacker(ShieldAbility* a, GameEntity* attacker) { a->m_hAttacker = attacker; }

IKAbility::IKAbility(Actor* actor) { m_pOwner = actor; }
IKAbility::~IKAbility() { m_pIK = nullptr; }
void IKAbility_Update(IKAbility*) {}  // the IK ability does nothing per frame

BigHeadAbility::BigHeadAbility(Actor* actor) { m_pOwner = actor; }

// With the cheat on, the head takes the world matrix it would have under a
// chest scaled by 1.5, dropped a little along the neck, while the chest itself
// keeps its own matrix.
void BigHeadAbility::Update() {
    Actor* a = m_pOwner;
    Animation* anim = a && a->pModel ? QVModel_GetAnimation(a->pModel) : nullptr;
    if (!anim) return;
    const int head = QVAnimation_GetNodeIndex(anim, "z_Head");
    const int neck = QVAnimation_GetNodeIndex(anim, "z_Neck");
    if (!(gb.m_cheatMask & kCheatBigHead)) {
        anim->SetCustomMatrix(head, nullptr, AMP_None, false);
        anim->SetCustomMatrix(neck, nullptr, AMP_None, false);
        return;
    }
    const int chest = QVAnimation_GetNodeIndex(anim, "z_Chest");
    const Matrix* world = a->pLocalToWorld ? a->pLocalToWorld : &Matrix::identity;
    anim->SetCustomMatrix(head, nullptr, AMP_None, false);
    Matrix scale;
    scale.Scale3x3(&Matrix::identity, kChestScale);
    anim->SetCustomMatrix(chest, &scale, AMP_PostMultiply, false);
    Matrix h, n;
    anim->CalculateNodeMatrix(&h, head, world);
    anim->CalculateNodeMatrix(&n, neck, world);
    h.Translate(n.row[1] * -kHeadDrop);
    anim->SetCustomMatrix(head, &h, AMP_ReplaceWorld, false);
    anim->SetCustomMatrix(chest, nullptr, AMP_None, false);
}
void BigHeadAbility_Update(BigHeadAbility* a) { a->Update(); }
