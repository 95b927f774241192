#include "game/UI/Hud/Reticle.h"

void Reticle::SetReticleSet(AttachItemReticle set) {
    m_currentSet = set;
    // "itemReticle" takes a number too: one past the table reads no set.
    m_ShowTargetting = set >= 0 && set < AIR_Max && m_reticleSets[set].m_showOnSecondary;
}

void Reticle::SetOwnerShootingSecondary(bool shooting) {
    m_ownerShootingSecondary = shooting;
    if (shooting) m_reticleAlpha = 1.0f;
}
