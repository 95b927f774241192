#pragma once
// The named jump splines of "JumpSplines.ini": authored curves in a local
// frame (centimetres, y up, the jump running along -z), each with a duration
// and the names of the animations that go with it. Loaded once when the game
// systems start; found by name.
#include "game/Tools/PZSpline.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVHeap.h"

class QVIniLine;

struct JumpSplinePoint {
    QVVector3 vPos;
};

struct JumpSpline {
    char* pName = nullptr;          // private copy; null until the file names it
    char** ppAnimName = nullptr;    // iAnimCount names, in file order
    int* ppAnim = nullptr;          // iAnimCount slots nothing uses
    float fTime = 1.0f;             // duration in seconds
    unsigned int iAnimCount = 0;
    JumpSplinePoint* pPoint = nullptr;  // stays null: the points go into pSpline
    unsigned int iPointCount = 0;
    PZSpline* pSpline = nullptr;    // owned by the manager
};

struct JumpSplineList {
    JumpSpline* pJumpSpline = nullptr;
    unsigned int iJumpSplineCount = 0;
};

// The file the manager reads.
extern const char* const kJumpSplinesFileName;

class JumpSplineManager : public QVHeapObject, public Singleton<JumpSplineManager> {
public:
    JumpSplineList* pJumpSplineList = nullptr;
    PZSpline* pSplines = nullptr;  // one curve per list entry
    unsigned int iSplineCount = 0;

    // Registers the instance and loads the splines.
    JumpSplineManager();
    ~JumpSplineManager();
    void Init() {}
    void Deinit() {}
    void Update() {}
    void Draw() {}

    void LoadSplines();
    // Reads the lines of one compiled ini (its first line is the container of
    // the splines); what was loaded before is freed first.
    void LoadFromIni(class QVIni* ini);
    void LoadLine(QVIniLine* line, int index);
    // The first spline of that name (case ignored); null when none.
    JumpSpline* GetSpline(const char* name) const;
    // A spline that can be evaluated: at least two points, a last point off
    // z 0 and a duration above 0. A spline that fails is refused once with a
    // message naming it.
    static bool IsUsable(const JumpSpline* spline);
    static float GetMaxHorizontalDistance(const JumpSpline* spline);
    static float GetHeightAtSplineEnd(const JumpSpline* spline);
    void DrawSpline(JumpSpline* spline, const Matrix& m, const QVVector3& scale, float yOffset, float invLength);

private:
    void Free();
};
