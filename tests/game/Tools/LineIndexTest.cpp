// The line manager's sphere and probe queries read only the lines near their
// sphere (a grid over the lines' bounds); their answers must be those of a
// walk over every line in the manager's order, through builds, moves,
// removals and records changed by hand.
#include <cmath>
#include <string>
#include <vector>

#include "../Entities/EntityFixture.h"
#include "game/Tools/LineManager.h"
#include "support/RefPointModel.h"

namespace {

// The manager's rule, over every line: records in order, model lines first;
// a line's answer taken when none is held or it is strictly nearer.
enum class LineQuery { Sphere, SphereDir, Probe };

struct LineAsk {
    LineQuery kind;
    QVVector4 sphere;
    QVVector3 dir;  // SphereDir: the movement; Probe: the probe's end
    int filter;
    LineList* ignore;
    bool ignoreEnds;
};

bool Walked(LineManager& m, const LineAsk& q, LineFindResult& out) {
    const QVVector3 start(q.sphere.x, q.sphere.y, q.sphere.z);
    float minFraction = 0.0f;
    if (q.kind == LineQuery::Probe) {
        out.fTime = 1.00001f;
        const float len = (q.dir - start).Magnitude();
        if (!(len > 0.0f)) return false;
        minFraction = 50.0f / len;
    } else {
        out.fDistSquared = -1.0f;
        if (q.kind == LineQuery::SphereDir) out.hOwner = GameEntityHandle();
    }
    bool found = false;
    for (int i = 0; i < m.iNumLines; i++)
        for (LineList* chain : {m.pLines[i].pLinesDynamic, m.pLines[i].pLinesStatic})
            for (LineList* l = chain; l; l = l->pNext) {
                LineFindResult got;
                if (q.kind == LineQuery::Probe) {
                    if (!l->PlaneToLineIntersect(start, q.dir, got, q.filter, 200.0f)) continue;
                    if (got.fTime < minFraction || !(got.fTime < out.fTime)) continue;
                } else {
                    if (l == q.ignore) continue;
                    const bool hit = q.kind == LineQuery::Sphere
                                         ? l->GetClosestLineInSphere(q.sphere, got, q.filter)
                                         : l->GetClosestLineInSphereDirection(q.sphere, q.dir, got, q.filter,
                                                                              q.ignoreEnds);
                    if (!hit || (found && !(got.fDistSquared < out.fDistSquared))) continue;
                }
                got.hOwner = m.pLines[i].hOwner;
                out = got;
                found = true;
            }
    return found;
}

bool Indexed(LineManager& m, const LineAsk& q, LineFindResult& out) {
    switch (q.kind) {
        case LineQuery::Sphere: return m.GetClosestLineInSphere(q.sphere, out, q.filter, q.ignore);
        case LineQuery::SphereDir:
            return m.GetClosestLineInSphereDir(q.sphere, q.dir, out, q.filter, q.ignore, q.ignoreEnds);
        case LineQuery::Probe:
            return m.PlaneToLineIntersect(QVVector3(q.sphere.x, q.sphere.y, q.sphere.z), q.dir, 50.0f, 200.0f, out,
                                          q.filter);
    }
    return false;
}

// Every field, bit for bit where it is a float.
std::string LineDifferences(const LineFindResult& a, const LineFindResult& b) {
    std::string d;
    auto same3 = [](const QVVector3& x, const QVVector3& y) { return x == y; };
    if (a.pLineList != b.pLineList) d += " line";
    if (!same3(a.vPoint, b.vPoint)) d += " point";
    if (!same3(a.vNormal, b.vNormal)) d += " normal";
    if (!same3(a.vSideNormal, b.vSideNormal)) d += " side normal";
    if (a.fTime != b.fTime) d += " time";
    if (a.iType != b.iType) d += " type";
    if (a.fDistSquared != b.fDistSquared) d += " distance";
    if (a.bEndPoint != b.bEndPoint) d += " end";
    if (a.hOwner.pEntity != b.hOwner.pEntity) d += " owner";
    return d;
}

// A small repeatable generator.
struct LineDice {
    unsigned s = 12345u;
    float Unit() {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) / (float)(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    int Below(int n) { return (int)(Unit() * (float)n) % n; }
};

class LineIndexTest : public EntityTest {
protected:
    LineManager lines;
    LineDice dice;
    void SetUp() override {
        EntityTest::SetUp();
        lines.Init();
    }
    void TearDown() override {
        lines.Deinit();
        EntityTest::TearDown();
    }
    LineList* Add(LineType type, const std::vector<QVVector3>& pts) {
        LineDataLists& r = lines.pLines[lines.iNumLines++];
        r = LineDataLists();
        r.pLinesStatic = QV_NEW LineList(type, -1, pts.data(), (int)pts.size(), nullptr);
        return r.pLinesStatic;
    }
    // A line of 2 to 5 points (4 for a spline) wandering from a random start.
    void AddRandom(float spread, float length) {
        static const LineType kTypes[] = {LT_WalkLine, LT_Edge, LT_PlaneLine, LT_WalkLine, LT_Edge, LT_WalkSpline};
        const LineType type = kTypes[dice.Below(6)];
        const int n = type == LT_WalkSpline ? 4 : 2 + dice.Below(4);
        std::vector<QVVector3> pts;
        QVVector3 p(dice.Range(-spread, spread), dice.Range(-100, 100), dice.Range(-spread, spread));
        for (int i = 0; i < n; i++) {
            pts.push_back(p);
            p += QVVector3(dice.Range(-length, length), dice.Range(-20, 20), dice.Range(-length, length));
        }
        LineList* l = Add(type, pts);
        if (dice.Below(8) == 0) l->iFlags &= ~LLF_Enabled;
        if (dice.Below(3) == 0) l->iFlags |= LLF_HardEdgeAtStart;
        if (dice.Below(3) == 0) l->iFlags |= LLF_HardEdgeAtEnd;
    }
    // Queries over the lines and round them, of every kind, radius and
    // filter, each against the walk over every line.
    void Compare(const char* phase, int count) {
        static const float kRadii[] = {0.0f, 1.0f, 20.0f, 50.0f, 100.0f, 300.0f, 500.0f, 2500.0f, 1e7f, INFINITY};
        static const int kFilters[] = {-1, LT_WalkLine, LT_WalkLine | LT_WalkSpline, LT_Edge, LT_PlaneLine};
        LineList* last = nullptr;
        int found = 0;
        for (int i = 0; i < count; i++) {
            LineAsk q;
            q.kind = (LineQuery)(i % 3);
            const float r = kRadii[dice.Below(10)];
            q.sphere = QVVector4(dice.Range(-4000, 4000), dice.Range(-150, 150), dice.Range(-4000, 4000), r);
            const float a = dice.Range(0.0f, 6.2831853f);
            q.dir = QVVector3(std::cos(a), 0.0f, std::sin(a));
            if (q.kind == LineQuery::Probe)
                q.dir = QVVector3(q.sphere.x, q.sphere.y, q.sphere.z) + q.dir * (dice.Below(4) ? 460.0f : 6000.0f);
            q.filter = kFilters[dice.Below(5)];
            q.ignore = dice.Below(3) == 0 ? last : nullptr;
            q.ignoreEnds = dice.Below(2) == 0;
            LineFindResult walked, indexed;
            const bool w = Walked(lines, q, walked);
            const bool x = Indexed(lines, q, indexed);
            ASSERT_EQ(x, w) << phase << ": query " << i;
            ASSERT_EQ(LineDifferences(indexed, walked), "") << phase << ": query " << i;
            if (w) {
                found++;
                last = walked.pLineList;
            }
        }
        // The table means something only when most queries find a line.
        EXPECT_GT(found, count / 4) << phase;
    }
};

TEST_F(LineIndexTest, QueriesAnswerAsAWalkOverEveryLineThroughChanges) {
    Load("[T]\n");
    GameEntity* owners[2] = {Entity(Type("T")), Entity(Type("T"))};
    // Model lines of two owners in the first records, then authored lines:
    // many short ones, a few long ones over the whole level (met by every
    // query), one far away that stretches the grid, and twins in separate
    // records (the first must win their ties).
    RefPointModel model({{"z_LS01_00", {0, 0, 0}},
                         {"z_LS01_01", {300, 0, 0}},
                         {"z_LS01_02", {300, 0, 300}},
                         {"z_LE02_00", {-200, 0, 0}},
                         {"z_LE02_01", {-200, 0, 400}}});
    RefPointModel other({{"z_LS01_00", {0, 0, 0}}, {"z_LS01_01", {0, 0, 300}}});
    other.MoveTo(QVVector3(1000, 0, -1000));
    ASSERT_NE(lines.CreateModelLineLists(owners[0], model.Model(), nullptr), nullptr);
    ASSERT_NE(lines.CreateModelLineLists(owners[1], other.Model(), nullptr), nullptr);
    // Ties across cells: a plane line north of a point and one as far south
    // (later in the records, but in an earlier row of cells), and an edge
    // over the whole level crossing a short one (met by every query, the
    // short one through the grid).
    Add(LT_PlaneLine, {{-20100, 0, -18500}, {-19900, 0, -18500}});
    Add(LT_PlaneLine, {{-20100, 0, -21500}, {-19900, 0, -21500}});
    Add(LT_Edge, {{-30000, 0, 9000}, {30000, 0, 9000}});
    Add(LT_Edge, {{8000, 0, 8900}, {8000, 0, 9100}});
    for (int i = 0; i < 150; i++) AddRandom(3500.0f, 250.0f);
    for (int i = 0; i < 4; i++) AddRandom(1000.0f, 4000.0f);
    Add(LT_Edge, {{60000, 0, 60000}, {60100, 0, 60000}});
    for (int i = 0; i < 2; i++) Add(LT_WalkLine, {{10000, 0, 10000}, {10200, 0, 10000}, {10200, 0, 10200}});
    lines.pLines[lines.iNumLines - 1].hOwner = owners[1];
    Compare("built", 1500);

    // Queries at the ties: the first record's line, as the walk has it.
    const LineFindResult none;
    LineFindResult twin;
    ASSERT_TRUE(lines.GetClosestLineInSphere(QVVector4(10100, 0, 10020, 50), twin, LT_WalkLine, nullptr));
    EXPECT_EQ(twin.pLineList, lines.pLines[lines.iNumLines - 2].pLinesStatic);
    // The first of each tie: the north plane line (record 2), the long edge (record 4).
    const struct {
        LineAsk q;
        int record;
    } ties[] = {
        {{LineQuery::Sphere, QVVector4(-20000, 0, -20000, 2000), QVVector3(), LT_PlaneLine, nullptr, false}, 2},
        {{LineQuery::SphereDir, QVVector4(-20000, 0, -20000, 2000), QVVector3(1, 0, 0), LT_PlaneLine, nullptr, false},
         2},
        {{LineQuery::Sphere, QVVector4(8000, 0, 9000, 10), QVVector3(), LT_Edge, nullptr, false}, 4},
    };
    for (const auto& t : ties) {
        LineFindResult walked = none, indexed = none;
        ASSERT_TRUE(Walked(lines, t.q, walked));
        ASSERT_TRUE(Indexed(lines, t.q, indexed));
        EXPECT_EQ(walked.pLineList, lines.pLines[t.record].pLinesStatic);
        EXPECT_EQ(LineDifferences(indexed, walked), "");
    }

    // The models move (their lines with them in the frame update).
    model.MoveTo(QVVector3(2000, 0, 2000));
    other.MoveTo(QVVector3(-2500, 40, 900));
    lines.Update();
    Compare("models moved", 900);

    // The first owner's record goes (the later records move down), lines are
    // added, and two records swap their chains by hand: the twins' order
    // turns, the first of the tie with it.
    lines.DestroyLineLists(owners[0]);
    for (int i = 0; i < 20; i++) AddRandom(3500.0f, 250.0f);
    Compare("removed and added", 900);
    const int a = lines.iNumLines - 22, b = lines.iNumLines - 21;
    std::swap(lines.pLines[a].pLinesStatic, lines.pLines[b].pLinesStatic);
    lines.RecordsChanged();
    ASSERT_TRUE(lines.GetClosestLineInSphere(QVVector4(10100, 0, 10020, 50), twin, LT_WalkLine, nullptr));
    EXPECT_EQ(twin.pLineList, lines.pLines[a].pLinesStatic);
    Compare("swapped by hand", 600);

    // Every line gone: nothing is found.
    lines.Deinit();
    LineFindResult after;
    EXPECT_FALSE(lines.GetClosestLineInSphere(QVVector4(10100, 0, 10020, 1e7f), after, -1, nullptr));
}

}  // namespace
