#pragma once
// The HUD's retained widgets: a colour, a transform, a size, a fade and an
// alignment, drawn every frame through the immediate-mode quad and font
// calls. Leaves draw an image or a text (or hold a model); containers group
// children under their own transform. Objects are built and placed in code.
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVFont.h"

struct QVMaterial;
struct QVFont;
struct QVModel;

enum HudObjectAlignment {
    PZ_ALIGN_TOP_LEFT = 0,
    PZ_ALIGN_TOP_CENTRE = 1,
    PZ_ALIGN_TOP_RIGHT = 2,
    PZ_ALIGN_CENTRE_LEFT = 3,
    PZ_ALIGN_CENTRE = 4,
    PZ_ALIGN_CENTRE_RIGHT = 5,
    PZ_ALIGN_BOTTOM_LEFT = 6,
    PZ_ALIGN_BOTTOM_CENTRE = 7,
    PZ_ALIGN_BOTTOM_RIGHT = 8,
    PZ_ALIGN_Max = 9,
};


// Runs a HUD countdown one frame (gUpdateTimeDelta) down; true in the frame it runs out. A tenth of a
// millisecond of slack, so that N frames of 1/60 s end a countdown of N/60 s in frame N despite rounding.
bool HudCountdownEnds(float& seconds);

class HudObject : public QVHeapObject {
public:
    QVVector4 m_colour{1.0f, 1.0f, 1.0f, 1.0f};
    QVVector3 m_position{0.0f, 0.0f, 0.0f};
    QVVector3 m_rotation{0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
    float m_scale = 1.0f;
    float m_width = 10.0f;
    float m_height = 10.0f;
    float m_fadeValue = 1.0f;
    HudObjectAlignment m_alignment = PZ_ALIGN_CENTRE;
    bool m_bDraw3D = false;      // set by the caller for one draw: the mirrored 3-D quad
    HudObject* m_pNext = this;   // ring of siblings kept by a hard point
    bool m_enabled = true;

    virtual void Update() {}
    virtual void Draw(const Matrix& parent) { (void)parent; }
    // Links o into the ring right after this object.
    void Add(HudObject* o);
    // Unlinks o from the ring (nothing when o is not in it).
    void Remove(HudObject* o);
    // The object's own transform: rotation, uniform scale, translation.
    Matrix LocalMatrix() const;

protected:
    ~HudObject() = default;  // owners destroy objects through their concrete class
};

class HudContainer : public HudObject {
public:
    HudObject** m_pChildren = nullptr;
    int m_maxSize = 0;
    int m_childCount = 0;

    explicit HudContainer(int capacity);
    ~HudContainer();
    HudContainer(const HudContainer&) = delete;
    HudContainer& operator=(const HudContainer&) = delete;
    // The place taken (the lowest free one), or -1 when full.
    int AddChild(HudObject* o);
    void RemoveChild(HudObject* o);
    // True when that place held a child; an index outside the places removes nothing.
    bool RemoveChild(int index);
    void RemoveAllChildren();
    // The place holding o, or -1.
    int IndexOf(const HudObject* o) const;
    void Update() override;
    void Draw(const Matrix& parent) override;
};

// The container of one player's HUD block: applies the block's fade.
class PlayerHudContainer : public HudContainer {
public:
    float m_playerHudFadeValue = 1.0f;
    explicit PlayerHudContainer(int capacity) : HudContainer(capacity) {}
    void Draw(const Matrix& parent) override;
};

class HudImage : public HudObject {
public:
    QVMaterial* m_pMaterial = nullptr;
    float m_u1 = 0.0f, m_v1 = 0.0f, m_u2 = 1.0f, m_v2 = 1.0f;

    explicit HudImage(const char* materialName);
    ~HudImage();
    HudImage(const HudImage&) = delete;
    HudImage& operator=(const HudImage&) = delete;
    void Draw(const Matrix& parent) override;
    // Helpers of the HUD's callers.
    void SetWidth(float w) { m_width = w; }
    void SetHeight(float h) { m_height = h; }
    void SetScale(float s) { m_scale = s; }
    void SetPosition(const QVVector3& p) { m_position = p; }
    void RotateZ(float a) { m_rotation.z += a; }
};

class HudText : public HudObject {
public:
    char* m_pText = nullptr;
    QVFont* m_pFont = nullptr;  // not owned
    int m_maxSize = 0;
    QVVector3 m_boxSize{0.0f, 0.0f, 0.0f};
    FontJustify m_justification = FONTJUSTIFY_CENTRE;
    float m_invFontHeight = 1.0f;

    HudText(int bufferSize, QVFont* font, float boxWidth, float boxHeight, FontJustify justify);
    ~HudText();
    HudText(const HudText&) = delete;
    HudText& operator=(const HudText&) = delete;
    // Copies the text, cut to the buffer; null stores "NULL text pointer!".
    void SetText(const char* text);
    // The text's width at its height (0 without a font).
    float TextWidth() const;
    void Draw(const Matrix& parent) override;
};

// Holds a model; its owner draws it.
class HudModel : public HudObject {
public:
    QVModel* m_pModel = nullptr;
    explicit HudModel(const char* modelName);
    ~HudModel();
    HudModel(const HudModel&) = delete;
    HudModel& operator=(const HudModel&) = delete;
};

// A place holder that draws nothing.
class HudFence : public HudObject {};
