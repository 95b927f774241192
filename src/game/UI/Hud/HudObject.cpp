/*
 * Keeps a container's children in a fixed array of places. Adding takes the lowest empty place and
 * removing leaves a hole, so the index of another child stays valid. The container refers to its
 * children without owning them.
 */
#include "game/UI/Hud/HudObject.h"

#include "qv/core/Debug.h"

// The HUD's object tree is built by the HUD's own work; until then objects
// keep their fields, containers keep their children, and nothing is drawn.

bool HudCountdownEnds(float& seconds) {
    PLACEHOLDER();
    (void)seconds;
    return false;
}

void HudObject::Add(HudObject*) { PLACEHOLDER(); }
void HudObject::Remove(HudObject*) { PLACEHOLDER(); }
Matrix HudObject::LocalMatrix() const {
    PLACEHOLDER();
    return Matrix::identity;
}

HudContainer::HudContainer(int capacity) : m_maxSize(capacity) {
    m_pChildren = capacity > 0 ? static_cast<HudObject**>(QV_ALLOC(sizeof(HudObject*) * capacity)) : nullptr;
    for (int i = 0; m_pChildren && i < capacity; i++) m_pChildren[i] = nullptr;
    // With no array the size becomes 0, so the loops below never touch the null pointer.
    if (!m_pChildren) m_maxSize = 0;
}
// Frees the array alone; the children must be deleted by their owner.
HudContainer::~HudContainer() { QVH_FREE(m_pChildren, __FILE__, __LINE__); }
int HudContainer::AddChild(HudObject* o) {
    // A null object skips the loop and gives -1. Duplicates are not checked: an object added twice
    // takes two places and is updated twice.
    for (int i = 0; o && i < m_maxSize; i++)
        if (!m_pChildren[i]) {
            m_pChildren[i] = o;
            m_childCount++;
            return i;
        }
    return -1;
}
// IndexOf gives -1 for null or an unknown object, which the index version refuses.
void HudContainer::RemoveChild(HudObject* o) { RemoveChild(IndexOf(o)); }
bool HudContainer::RemoveChild(int index) {
    // An empty place is refused too, so m_childCount drops only for a real child.
    if (index < 0 || index >= m_maxSize || !m_pChildren[index]) return false;
    m_pChildren[index] = nullptr;
    m_childCount--;
    return true;
}
void HudContainer::RemoveAllChildren() {
    for (int i = 0; i < m_maxSize; i++) m_pChildren[i] = nullptr;
    m_childCount = 0;
}
int HudContainer::IndexOf(const HudObject* o) const {
    for (int i = 0; o && i < m_maxSize; i++)
        if (m_pChildren[i] == o) return i;
    return -1;
}
void HudContainer::Update() {
    // Walks all the places and not just m_childCount of them, as removals leave holes.
    for (int i = 0; i < m_maxSize; i++)
        if (m_pChildren[i]) m_pChildren[i]->Update();
}
void HudContainer::Draw(const Matrix&) { PLACEHOLDER(); }
void PlayerHudContainer::Draw(const Matrix&) { PLACEHOLDER(); }

HudImage::HudImage(const char*) { PLACEHOLDER(); }
HudImage::~HudImage() {}
void HudImage::Draw(const Matrix&) { PLACEHOLDER(); }

HudText::HudText(int bufferSize, QVFont* font, float boxWidth, float boxHeight, FontJustify justify) {
    PLACEHOLDER();
    m_pFont = font;
    m_maxSize = bufferSize;
    m_boxSize = QVVector3(boxWidth, boxHeight, 0.0f);
    m_justification = justify;
}
HudText::~HudText() {}
void HudText::SetText(const char*) { PLACEHOLDER(); }
float HudText::TextWidth() const {
    PLACEHOLDER();
    return 0.0f;
}
void HudText::Draw(const Matrix&) { PLACEHOLDER(); }

HudModel::HudModel(const char*) { PLACEHOLDER(); }
HudModel::~HudModel() {}
