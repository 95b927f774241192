#pragma once
// A continuous laser carried as an attached item. Once started it runs from
// the item to an aim point that slides toward a target position the user
// keeps current, stops at the first static surface, burns a scorch trail
// with sparks and smoke where it strikes, and each frame deals blaster
// damage, scaled by the frame time, to every hostile team member inside it.
// An optional charge time delays all of it.
#include "game/Effects/ScorchTrailPool.h"
#include "game/Entities/AttachedItems/AttachedItem.h"

struct QVCollisionResult;
struct QVSound;

// The type's record. Several keys are accepted and stored for the data's
// sake only (see the notes); "bLeaveMarkOnHit" is True when absent.
#define BEAMLASERTEMPLATEREFLECT_FIELDS(X)                              \
    X(FLOAT, addDistance, 0.0f, _, _)                 /* stored only */ \
    X(VEC4, colour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f) /* stored only */ \
    X(BOOLTYPE, bLeaveMarkOnHit, 1, _, _, 1)                            \
    X(FLOAT, sideWidth, 2.0f, _, _, 2.0f)                               \
    X(FLOAT, vScalingPerQuad, 1.0f, _, _, 1.0f)       /* stored only */ \
    X(FLOAT, scaleUpValue, 1.0f, _, _, 1.0f)          /* stored only */ \
    X(FLOAT, scaleUpDistance, 1.0f, _, _, 1.0f)       /* stored only */ \
    X(INT, scaleUpAccuracy, 1, _, _, 1)               /* stored only */ \
    X(FLOAT, textureWrapDistance, 100.0f, _, _, 100.0f) /* stored only */ \
    X(FLOAT, maxDist, 5000.0f, _, _, 5000.0f)         /* stored only */ \
    X(FLOAT, targetStartOffset, 5.0f, _, _, 5.0f)     /* stored only */ \
    X(FLOAT, moveSpeed, 10.0f, _, _, 10.0f)                             \
    X(FLOAT, trailLife, 0.8f, _, _, 0.8f)                               \
    X(FLOAT, beamExtendSpeed, 10000.0f, _, _, 10000.0f) /* stored only */ \
    X(STR, pMaterialName, _, _, _)                                      \
    X(STR, pFlareMaterialName, _, _, _)                                 \
    X(STR, pFireSound, _, _, _)                                         \
    X(FLOAT, fChargeTime, 0.0f, _, _)
class BeamLaserTemplateReflect : public AttachedItemTemplateReflect {
public:
    BEAMLASERTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    QVMaterial* pMaterial = nullptr;       // loaded by the descriptor
    QVMaterial* pFlareMaterial = nullptr;  // null: no flare
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

class BeamLaserReflect : public AttachedItemReflect {};

class BeamLaserDescriptor : public AttachedItemDescriptor {
public:
    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
};

class BeamLaser : public AttachedItem {
public:
    static constexpr int kTrails = 3;

    QVVector3 m_currentPos;    // the aim point
    QVVector3 m_collisionPos;  // where the beam struck; zero when nothing
    QVSound* m_pFireSound = nullptr;
    ScorchTrailHandle m_hTrail[kTrails];  // the beam's trails, stale once given back
    int m_currentTrail = 0;
    bool m_bCollisionDetected = false;
    bool m_bLaserActive = false;
    QVVector3* m_pTargetPosPtr = nullptr;  // not owned; the user keeps it current
    float m_rayCollideLimitRatio = 0.0f;
    float fChargeTime = 0.0f;  // charging left before the beam works

    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void Draw() override;
    void Disable() override;
    bool CreateReflect() override;
    // A sabotage robot's shot: aims 4000 ahead and 500 down from where it stands.
    bool Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool aim) override;

    void Start();
    void End();
    BeamLaserTemplateReflect* GetBeamTemplate() const;
    void DrawLaser(QVMaterial* material);
    // The ray test of this frame (the flag is not used; null: a record of its own).
    void UpdateCollisionAndScale(bool, QVCollisionResult* result);
    // Damages the hostile team members inside the beam.
    void TestActorCollision();
    // How many rays a beam of that length casts (each as long as the others):
    // none below 100, one more for every further 10,000.
    static int RaySegments(float length);

private:
    void SwitchLight(int message);
    // Where the beam ends: its hit, or the aim point.
    QVVector3 BeamEnd() const { return m_bCollisionDetected ? m_collisionPos : m_currentPos; }
};
