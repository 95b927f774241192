#pragma once
// The guide arrow of a throw: a textured ribbon along the arc from the
// thrower to the landing point, with a target square and two pulsing arrows
// there on request; it fades in while m_dir is 1 and out while it is -1. Made
// by name ("SplineArrow") through the scene manager by the secondary weapon's
// aim, which sets m_dir and m_bDrawTarget, calls Update and lays the arc with
// Start every frame.
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "gameplay/TZSpline.h"
#include "qv/math/QVVector3.h"

struct QVMaterial;

// The type's keys: the three materials and the ribbon's shape.
#define SPLINEARROWTEMPLATEREFLECT_FIELDS(X)                                  \
    X(STR, pArrowName, _, _, _)                                               \
    X(STR, pTargetName, _, _, _)                                              \
    X(STR, pTargetArrowName, _, _, _)                                         \
    X(INT, maxSplineNodes, 4, _, _, 4)                                        \
    X(FLOAT, halfWidth, 20.0f, _, _, 20.0f)                                   \
    X(FLOAT, targetWidthMultiplier, 10.0f, _, _, 10.0f)                       \
    X(FLOAT, targetArrowWidthMultiplier, 0.25f, _, _, 0.25f)                  \
    X(FLOAT, vStep, 0.33f, _, _, 0.33f)
REFLECT_RECORD_CLASS_BASE(SplineArrowTemplateReflect, SPLINEARROWTEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

class SplineArrowReflect : public GameEntityReflect {};

class SplineArrowDescriptor : public GameEntityDescriptor {
public:
    QVMaterial* m_pArrow = nullptr;
    QVMaterial* m_pTarget = nullptr;
    QVMaterial* m_pTargetArrow = nullptr;

    void LoadDone() override;
    void Deinit() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class SplineArrow : public GameEntity {
public:
    TZUniformSpline m_spline;      // the path, in the entity's local space
    float m_alpha = 0.0f;          // opacity, 0 to 1
    float m_dir = -1.0f;           // fade direction per second: 1 in, -1 out
    float m_arrowPosScale = 0.75f;  // pulse of the target arrows, 0.6 to 0.75
    float m_scaleDir = -1.0f;      // the pulse's direction
    bool m_bDrawTarget = false;    // the square at the landing point is drawn

    ~SplineArrow() override {}
    void Init() override;
    void Deinit() override;
    // The fade and the pulse of the target arrows, one frame.
    void Update() override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
    void DrawAlpha() override;
    // Lays the arc: from, two points lifted by the height, to.
    virtual void Start(const QVVector3& from, const QVVector3& to, float height);

    SplineArrowTemplateReflect* GetArrowTemplate() const;
};
