#pragma once
// A grid over the lines of the line manager's records, seen from above: each
// line sits in the cells its bound sphere covers, so that a sphere query
// reads only the lines whose bounds can reach its sphere instead of every
// line of the level. The lines come out in the manager's order (records in
// order, model lines before authored ones), so that the first of equal
// answers is the one a walk over every line would keep.
//
// The grid is a cache of the lines' bound spheres: it is built again before
// a query when a line has been built, moved or destroyed since
// (LineList::ChangeCount) or the records have changed (the manager's count).
#include <vector>

class LineList;
struct LineDataLists;

class LineIndex {
public:
    // A line and the index of its record.
    struct Entry {
        LineList* line;
        int record;
    };

    // Builds the grid again when the lines or the records changed since it
    // was built.
    void Refresh(LineDataLists* records, int count, unsigned int recordChanges);
    // Forgets every line and gives its memory back.
    void Release();

    // Calls visit(entry) for every line whose bound sphere may overlap the
    // sphere (centre x, z seen from above, radius r), in the manager's order;
    // a line left out is one whose bounds cannot reach the sphere.
    template <class F>
    void Visit(float x, float z, float r, F visit) {
        if (Gather(x, z, r))
            for (int e : found) visit(entries[e]);
        else
            for (const Entry& e : entries) visit(e);
    }

    // The lines held, in the manager's order.
    const std::vector<Entry>& Entries() const { return entries; }
    // How many times the grid has been built (for tests).
    unsigned int Builds() const { return uBuilds; }

private:
    void Build(LineDataLists* records, int count);
    // The candidates of the sphere into `found`, in order; false when the
    // sphere covers so much of the grid that every line is visited.
    bool Gather(float x, float z, float r);
    int CellX(float x) const;
    int CellZ(float z) const;

    std::vector<Entry> entries;
    // Per cell (row-major, nx by nz) its lines' entry numbers in order:
    // cell c holds cellItems[cellStart[c] .. cellStart[c + 1]).
    std::vector<int> cellStart;
    std::vector<int> cellItems;
    std::vector<int> wide;         // lines met by every query (bounds too large or not finite)
    std::vector<unsigned> stamp;   // per entry: the query that last took it
    std::vector<int> found;        // the current query's candidates
    float fMinX = 0.0f, fMinZ = 0.0f, fMaxX = 0.0f, fMaxZ = 0.0f;
    float fInvCell = 1.0f;
    int nx = 0, nz = 0;
    unsigned uQuery = 0;
    bool bBuilt = false;
    unsigned int uLineChanges = 0, uRecordChanges = 0;
    int iRecords = 0;
    unsigned int uBuilds = 0;
};
