#pragma once
// The lines of the level's entities, held by the game systems: up to 256
// records, one per entity, packed at the front, each with the entity's model
// lines (built from its model's reference points, moved with the model every
// frame) and its authored lines; and the queries over all of them.
#include "game/Tools/LineIndex.h"
#include "game/Tools/LineList.h"
#include "game/Tools/Singleton.h"

// The lines of one entity.
struct LineDataLists {
    GameEntityHandle hOwner;
    LineList* pLinesDynamic = nullptr;  // model lines
    LineList* pLinesStatic = nullptr;   // authored lines
    QVModel* pModel = nullptr;          // the model the model lines follow

    // Switches every line on or off.
    void Enable(bool on);
    // Switches the first line with that id (model lines first) on or off.
    void Enable(int id, bool on);
    // Moves the model lines with their model.
    void Update();
    // True, with the line's id, when the entity rides one of the model lines.
    bool EntityAttached(HandleTarget* entity, int& id);
    // Destroys both chains.
    void Clear();
};

class LineManager : public Singleton<LineManager> {
public:
    static constexpr int kMaxRecords = 256;
    // Model line names: "..LSnn_pp" / "..LEnn_pp", lines 1..32, points 0..63.
    static constexpr int kMaxModelLines = 32;
    static constexpr int kMaxModelLinePoints = 64;

    LineDataLists pLines[kMaxRecords];
    int iNumLines = 0;

    LineManager() { pInstance = this; }
    void Init();
    void Deinit();
    void Update();
    void Draw() {}

    // The authored line of `data` for the entity; null when it has no nodes
    // or every record is in use.
    LineDataLists* CreateLineLists(HandleTarget* owner, LineData* data);
    // The lines of the model's reference points named "..LSnn_pp" (walk
    // lines) and "..LEnn_pp" (edges); null when there are none, the entity or
    // model is missing or every record is in use.
    LineDataLists* CreateModelLineLists(HandleTarget* owner, QVModel* model, LineProperties* properties);
    // The entity's first record, or null.
    LineDataLists* Find(HandleTarget* owner);
    // Destroys the entity's records; the later records move down.
    void DestroyLineLists(HandleTarget* owner);
    // Says that the records were changed from outside (a chain set by hand):
    // the sphere queries' grid is built again before the next query.
    void RecordsChanged() { uRecordChanges++; }

    // The closest line of the filtered types inside the sphere, over every
    // line but `ignore`; true when one was found.
    bool GetClosestLineInSphere(const QVVector4& vSphere, LineFindResult& linePoint, int iFilter, LineList* ignore);
    // The same for a movement in `vDir` (see LineList).
    bool GetClosestLineInSphereDir(const QVVector4& vSphere, const QVVector3& vDir, LineFindResult& linePoint,
                                   int iFilter, LineList* ignore, bool a_bIgnoreEnds);
    // The nearest crossing of the probe, seen from above, that lies at least
    // `minDist` along it and within `heightTol` of the start's height.
    bool PlaneToLineIntersect(const QVVector3& start, const QVVector3& end, float minDist, float heightTol,
                              LineFindResult& linePoint, int iFilter);
    // The line end nearest the sphere's centre whose sphere is in the frustum.
    bool GetClosestLineEndPtInFrustum(const QVVector4& vSphere, QVFrustum* frustum, LineFindResult& linePoint,
                                      int iFilter);

private:
    LineDataLists* TakeRecord(HandleTarget* owner);
    void GiveBackLast();
    // Runs `visit(line, record)` on every line: records in order, model lines first.
    template <class F>
    void ForEachLine(F visit);
    // The same over the lines whose bound sphere may overlap the sphere seen
    // from above: the lines left out are those a line's bound test refuses.
    template <class F>
    void ForEachLineNear(float x, float z, float r, F visit);

    LineIndex index;
    unsigned int uRecordChanges = 0;
};
