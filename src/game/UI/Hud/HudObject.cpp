#include "game/UI/Hud/HudObject.h"

#include <cstring>

#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"

void HudObject::Add(HudObject* o) {
    o->m_pNext = m_pNext;
    m_pNext = o;
}

void HudObject::Remove(HudObject* o) {
    HudObject* p = this;
    do {
        if (p->m_pNext == o) {
            p->m_pNext = o->m_pNext;
            o->m_pNext = o;
            return;
        }
        p = p->m_pNext;
    } while (p && p != this);
}

Matrix HudObject::LocalMatrix() const {
    Matrix m;
    m.SetRotationPYR(m_rotation);
    m.Scale3x3(&m, m_scale);
    m.SetTranslation(m_position);
    return m;
}

HudContainer::HudContainer(int capacity) : m_maxSize(capacity) {
    m_pChildren = static_cast<HudObject**>(QVH_ALLOC(capacity * (int)sizeof(HudObject*), __FILE__, __LINE__));
    for (int i = 0; i < capacity; ++i) m_pChildren[i] = nullptr;
}

HudContainer::~HudContainer() { QVH_FREE(m_pChildren, __FILE__, __LINE__); }

int HudContainer::AddChild(HudObject* o) {
    if (m_childCount + 1 > m_maxSize) return -1;
    for (int i = 0; i < m_maxSize; ++i)
        if (!m_pChildren[i]) {
            m_pChildren[i] = o;
            ++m_childCount;
            return i;
        }
    return -1;
}

void HudContainer::RemoveChild(HudObject* o) {
    if (m_childCount < 1) return;
    const int i = IndexOf(o);
    if (i >= 0) RemoveChild(i);
}

bool HudContainer::RemoveChild(int index) {
    if (index < 0 || index >= m_maxSize || !m_pChildren[index]) return false;
    m_pChildren[index] = nullptr;
    --m_childCount;
    return true;
}

void HudContainer::RemoveAllChildren() {
    for (int i = 0; i < m_maxSize && m_childCount > 0; ++i) RemoveChild(i);
}

int HudContainer::IndexOf(const HudObject* o) const {
    for (int i = 0; i < m_maxSize; ++i)
        if (m_pChildren[i] == o) return i;
    return -1;
}

void HudContainer::Update() {
    if (!m_enabled) return;
    for (int i = 0; i < m_maxSize; ++i)
        if (m_pChildren[i]) m_pChildren[i]->Update();
}

void HudContainer::Draw(const Matrix& parent) {
    if (!m_enabled) return;
    const Matrix local = LocalMatrix();
    Matrix c;
    c.Multiply4x4(&parent, &local);
    for (int i = 0; i < m_maxSize; ++i)
        if (HudObject* o = m_pChildren[i]) {
            o->m_bDraw3D = m_bDraw3D;
            o->Draw(c);
            o->m_bDraw3D = false;
        }
}

void PlayerHudContainer::Draw(const Matrix& parent) {
    if (!m_enabled) return;
    Matrix t = Matrix::identity;
    t.SetTranslation(m_position);
    Matrix c;
    c.Multiply4x4(&parent, &t);
    for (int i = 0; i < m_maxSize; ++i)
        if (HudObject* o = m_pChildren[i]) {
            const float f = o->m_fadeValue;
            o->m_fadeValue = f * m_fadeValue * m_playerHudFadeValue;
            o->Draw(c);
            o->m_fadeValue = f;
        }
}

HudImage::HudImage(const char* materialName) {
    m_width = m_height = 25.0f;
    if (materialName) m_pMaterial = QVMaterial_Create(materialName);
}

HudImage::~HudImage() {
    if (m_pMaterial) QVMaterial_Destroy(m_pMaterial);
}

void HudImage::Draw(const Matrix& parent) {
    const float hw = m_width * 0.5f, hh = m_height * 0.5f;
    const Matrix local = LocalMatrix();
    Matrix m;
    m.Multiply4x4(&local, &parent);
    QVMaterial_SetMaterial(m_pMaterial);  // null binds the shared white material
    QVPrimitive(12, 1);
    QVSetMatrix(m);
    QVBegin(4);
    QVSetColorV(QVVector4(m_colour.x, m_colour.y, m_colour.z, m_colour.w * m_fadeValue));
    const float s = m_bDraw3D ? -1.0f : 1.0f;  // 3-D objects are mirrored in both axes
    QVSetTexCoord1F(m_u1, m_v1);
    QVSetPositionV(QVVector3(-hw * s, -hh * s, 0.0f));
    QVSetTexCoord1F(m_u2, m_v1);
    QVSetPositionV(QVVector3(hw * s, -hh * s, 0.0f));
    QVSetTexCoord1F(m_u1, m_v2);
    QVSetPositionV(QVVector3(-hw * s, hh * s, 0.0f));
    QVSetTexCoord1F(m_u2, m_v2);
    QVSetPositionV(QVVector3(hw * s, hh * s, 0.0f));
    QVEnd();
    QVEndPrimitive();
}

HudText::HudText(int bufferSize, QVFont* font, float boxWidth, float boxHeight, FontJustify justify)
    : m_pFont(font), m_maxSize(bufferSize > 0 ? bufferSize : 1), m_boxSize(boxWidth, boxHeight, 0.0f),
      m_justification(justify) {
    m_pText = static_cast<char*>(QVH_ALLOC(m_maxSize, __FILE__, __LINE__));
    m_pText[0] = 0;
    const float h = font ? font->GetHeight() : 0.0f;
    m_invFontHeight = h > 0.0f ? 1.0f / h : 1.0f;
}

HudText::~HudText() { QVH_FREE(m_pText, __FILE__, __LINE__); }

void HudText::SetText(const char* text) {
    if (!text) text = "NULL text pointer!";
    // Cut to the buffer: callers size it for their longest text.
    strncpy(m_pText, text, (size_t)m_maxSize - 1);
    m_pText[m_maxSize - 1] = 0;
}

float HudText::TextWidth() const {
    if (!m_pFont) return 0.0f;
    return QVFont_CalculateWidth(m_pFont, m_pText, m_height * m_invFontHeight, 0.0f, -1, nullptr);
}

void HudText::Draw(const Matrix& parent) {
    if (!m_pFont) return;
    const Matrix local = LocalMatrix();
    Matrix m;
    m.Multiply4x4(&local, &parent);
    const QVVector3& t = m.Translation3();
    const unsigned colour = QVVector4(m_colour.x, m_colour.y, m_colour.z, m_colour.w * m_fadeValue).ToUint32();
    const float size = m_height * m_invFontHeight;
    if (m_boxSize.x == 0.0f && m_boxSize.y == 0.0f) {
        m_pFont->DrawString2dSimple(m_pText, t.x, t.y, colour, size, m_justification);
    } else {
        const float x = t.x + m_position.x + m_boxSize.x * 0.5f, y = t.y + m_position.y + m_boxSize.y * 0.5f;
        m_pFont->DrawString2dWrapped(m_pText, x, y, m_boxSize.x, m_boxSize.y, size, m_justification, colour);
    }
}

HudModel::HudModel(const char* modelName) { m_pModel = QVModel_Create(modelName, nullptr, 2, nullptr); }

HudModel::~HudModel() {
    if (m_pModel) QVModel_Destroy(m_pModel);
}

bool HudCountdownEnds(float& seconds) {
    seconds -= gUpdateTimeDelta;
    return seconds <= 1e-4f;
}
