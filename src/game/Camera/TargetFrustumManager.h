#pragma once
// The named targeting frustums of "TargetFrustum.ini", shared by every actor:
// view volumes that start at a ref point of the actor's model (or its
// origin), point along the model's facing tilted by a pitch and reach from a
// near to a far distance within two half-angles. A caller recomputes them for
// its own actor's model and matrix and then reads the ones it needs by name.
#include "game/Reflection/ReflectRecord.h"
#include "game/Tools/Singleton.h"
#include "qv/math/QVFrustum.h"

class QVIni;
struct QVModel;

// One named frustum; angles in degrees, distances in world units.
#define TARGETFRUSTUM_FIELDS(X)                      \
    X(NAME, pName, _, _, _)                          \
    X(STR, pRefPointName, _, _, _)                   \
    X(VEC3, localOffset, (0.0f, 0.0f, 0.0f), _, _)   \
    X(VEC4, debugColor, (1.0f, 1.0f, 1.0f, 1.0f), _, _) \
    X(FLOAT, nearDistance, 0.0f, _, _)               \
    X(FLOAT, farDistance, 0.0f, _, _)                \
    X(FLOAT, yAngle, 0.0f, _, _)                     \
    X(FLOAT, xAngle, 0.0f, _, _)                     \
    X(FLOAT, pitchAngle, 0.0f, _, _)                 \
    X(FLOAT, coneRange, 0.0f, _, _)
REFLECT_RECORD_CLASS(TargetFrustum, TARGETFRUSTUM_FIELDS)

// Every "TargetFrustum" or "pFrustum" line of the section starts one record,
// in file order.
#define TARGETFRUSTUMLIST_FIELDS(X) X(RECORDS, pFrustum, _, TargetFrustum, iFrustumCount)
REFLECT_RECORD_CLASS(TargetFrustumList, TARGETFRUSTUMLIST_FIELDS)

// A frustum as the manager keeps it: its projection, its last world frame
// (the translation is the apex) and planes, and its record.
struct TargetFrustumInternal {
    Matrix projectionMatrix;
    Matrix offset;
    QVFrustum frustum;
    bool bDraw = false;
    TargetFrustum* pFrustumData = nullptr;
};

// A named frustum as a caller reads it: its apex, its planes and its record.
struct TargetFrustumInfo {
    QVVector3 vSrcPos;
    QVFrustum* pFrustum = nullptr;
    TargetFrustum* pFrustumData = nullptr;
};

// The file the manager reads.
extern const char* const kTargetFrustumFileName;

class TargetFrustumManager : public Singleton<TargetFrustumManager> {
public:
    // Both null while no frustum is loaded. Tests may point them at records
    // of their own (and clear them again before Deinit).
    TargetFrustumList* m_pTargetFrustumList = nullptr;
    TargetFrustumInternal* m_pInternal = nullptr;  // one per record of the list

    TargetFrustumManager() { pInstance = this; }
    ~TargetFrustumManager() { Deinit(); }
    // Reads "TargetFrustum.ini"; without the file or its section there are no frustums.
    void Init();
    void Deinit();
    void Update() {}
    void Draw() {}
    // Loads the "TargetFrustumList" section of an open compiled ini (none for
    // null) in place of what was loaded; false when there is no such section.
    // A record that can hold nothing (a half-angle not above 0, a far
    // distance not beyond the near one) is kept empty and, with `report`,
    // reported.
    bool LoadFromIni(QVIni* ini, bool report = true);
    int GetFrustumCount() const;
    // Index of the first record of that name (case ignored), or -1.
    int Find(const char* name) const;
    // Sets debug drawing of the named frustum; an unknown name does nothing.
    static void DebugEnable(const char* name, bool enable);
    // Rebuilds every frustum's frame and planes for the model (may be null)
    // and matrix.
    void CalculateFrustums(QVModel* model, const Matrix& mat);
    // Fills info with the named frustum as the last CalculateFrustums left
    // it; false, with info unchanged, when there is none of that name.
    bool GetFrustum(const char* name, TargetFrustumInfo* info);

    // The projection of a record (row vectors): x and y scaled by the
    // cotangents of the half-angles, z mapped from near..far, identity
    // elsewhere. Null when built; otherwise why the record can hold nothing
    // (out is then the identity).
    static const char* BuildProjection(const TargetFrustum& data, Matrix* out);
};
