#pragma once
// The animation helpers the region entities share: an animation of the
// entity's script by name, starting one with the sequencer cleared, and
// whether the one playing is a given one that has played through.
#include "game/Animation/Animator.h"
#include "game/Entities/Core/GameEntity.h"
#include "qv/render/QVAnimScript.h"

inline QVAnimScript* EntityAnim_Script(const GameEntity* e) {
    return e && e->pAnimator ? e->pAnimator->pAnimScr : nullptr;
}
// The entity's animation of that name; null without script or name.
inline QVAnim* EntityAnim_Find(const GameEntity* e, const char* name) {
    QVAnimScript* s = EntityAnim_Script(e);
    return s && name ? QVAnimDataSet_FindAnim(s, name) : nullptr;
}
// Starts the animation (nothing for none) at speed 1 with the blend time given.
inline void EntityAnim_Play(GameEntity* e, QVAnim* anim, float blend) {
    QVAnimScript* s = EntityAnim_Script(e);
    if (!s || !anim) return;
    e->pAnimator->pCurrentSequencer = nullptr;
    s->SetAnim(anim, 1.0f, blend, 0, -1);
}
inline bool EntityAnim_IsCurrent(const GameEntity* e, const QVAnim* anim) {
    QVAnimScript* s = EntityAnim_Script(e);
    return s && anim && s->currAnim.pQVAnim == anim;
}
// The animation playing has finished or wrapped round.
inline bool EntityAnim_PlayedThrough(const GameEntity* e) {
    QVAnimScript* s = EntityAnim_Script(e);
    return s && (s->currAnim.flags & (QVAnimScript_AnimInfo::AF_Finished | QVAnimScript_AnimInfo::AF_Wrapped));
}
