#include "game/Tools/LineList.h"

#include <cmath>

#include "../Entities/EntityFixture.h"
#include "game/Entities/LevelProps/LineProp.h"
#include "game/Tools/CardinalSpline.h"
#include "game/Tools/LineManager.h"
#include "qv/math/QVFrustum.h"
#include "support/RefPointModel.h"

namespace {

QVVector4 Sphere(float x, float y, float z, float r) { return QVVector4(x, y, z, r); }

// Lines made on the test's heap, with a line manager of their own.
class LineTest : public EntityTest {
protected:
    LineManager lines;
    void SetUp() override {
        EntityTest::SetUp();
        lines.Init();
    }
    void TearDown() override {
        lines.Deinit();
        EntityTest::TearDown();
    }
    // An authored line in a record of its own (owner: none).
    LineList* Add(LineType type, const std::vector<QVVector3>& pts) {
        LineDataLists& r = lines.pLines[lines.iNumLines++];
        r.pLinesStatic = QV_NEW LineList(type, -1, pts.data(), (int)pts.size(), nullptr);
        return r.pLinesStatic;
    }
};

TEST_F(LineTest, AStraightLineKeepsItsDistancesTimesAndSideNormals) {
    // Segments of 1 and 3 along +x: node times 0, 0.25 and 1.
    LineList* l = Add(LT_WalkLine, {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    EXPECT_FLOAT_EQ(l->fTotalDist, 4.0f);
    EXPECT_FLOAT_EQ(l->GetNodeTime(0), 0.0f);
    EXPECT_FLOAT_EQ(l->GetNodeTime(1), 0.25f);
    EXPECT_FLOAT_EQ(l->GetNodeTime(2), 1.0f);
    EXPECT_EQ(l->pData[0].vNormal, QVVector3(0, 0, -1));  // up x (1, 0, 0)
    EXPECT_EQ(l->pData[2].vDir, QVVector3::zero);
    // Half way is a third along the second segment.
    QVVector3 pos, dir;
    l->GetPositionAndDirection(0.5f, pos, dir);
    EXPECT_NEAR(pos.x, 2.0f, 1e-5f);
    EXPECT_EQ(dir, QVVector3(1, 0, 0));
    // Before and after the line: its ends, with the first and last directions.
    l->GetPositionAndDirection(-1.0f, pos, dir);
    EXPECT_EQ(pos, QVVector3(0, 0, 0));
    l->GetPositionAndDirection(2.0f, pos, dir);
    EXPECT_EQ(pos, QVVector3(4, 0, 0));
    EXPECT_EQ(dir, QVVector3(1, 0, 0));
    // GetSegment: the node starting the stretch; 0 past the last node.
    EXPECT_EQ(l->GetSegment(0.1f), 0);
    EXPECT_EQ(l->GetSegment(0.5f), 1);
    EXPECT_EQ(l->GetSegment(1.5f), 0);
    // The bound sphere: the mean of the points, 1.2 times the farthest.
    EXPECT_NEAR(l->vBoundSphere.x, 5.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(l->vBoundSphere.w, 1.2f * (4.0f - 5.0f / 3.0f), 1e-4f);
}

TEST_F(LineTest, LoopsAreClosedASplineDropsItsRepeatedPointAStraightLineKeepsIt) {
    const std::vector<QVVector3> loop = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {0, 0, 0.05f}};
    LineList* spline = Add(LT_WalkSpline, loop);
    LineList* straight = Add(LT_WalkLine, loop);
    EXPECT_EQ(spline->iNumPoints, 4);
    EXPECT_FALSE(spline->pSpline->bOpen);
    EXPECT_TRUE(spline->iFlags & LLF_Closed);
    EXPECT_EQ(straight->iNumPoints, 5);
    EXPECT_TRUE(straight->iFlags & LLF_Closed);
    // An open spline keeps every point.
    LineList* open = Add(LT_WalkSpline, {{0, 0, 0}, {100, 0, 0}, {200, 0, 50}});
    EXPECT_EQ(open->iNumPoints, 3);
    EXPECT_TRUE(open->pSpline->bOpen);
    EXPECT_FALSE(open->iFlags & LLF_Closed);
}

TEST_F(LineTest, ALineOfNoLengthDividesNothing) {
    LineList* l = Add(LT_WalkLine, {{5, 1, 5}, {5, 1, 5}});
    EXPECT_EQ(l->fTotalDist, 0.0f);
    EXPECT_EQ(l->GetNodeTime(1), 0.0f);
    QVVector3 pos, dir;
    l->GetPositionAndDirection2D(0.5f, pos, dir);
    EXPECT_EQ(pos, QVVector3(5, 1, 5));
    EXPECT_EQ(dir, QVVector3::zero);
    LineFindResult r;
    ASSERT_TRUE(l->GetClosestLineInSphere(Sphere(5, 1, 6, 10), r, -1));
    EXPECT_FALSE(std::isnan(r.fTime));
}

TEST_F(LineTest, MasksTakeOnlyLinesWhoseTypeBitsAllFitAndSplinesAreFoundAwayFromTheOrigin) {
    // A walk spline right under the sphere and a walk line farther off, both
    // far from the origin: a walk-line mask never answers with the spline.
    Add(LT_WalkSpline, {{1000, 0, 1000}, {1100, 0, 1000}, {1200, 0, 1000}});
    LineList* walk = Add(LT_WalkLine, {{1000, 0, 1030}, {1200, 0, 1030}});
    LineFindResult r;
    ASSERT_TRUE(lines.GetClosestLineInSphere(Sphere(1100, 0, 1005, 50), r, LT_WalkLine, nullptr));
    EXPECT_EQ(r.pLineList, walk);
    ASSERT_TRUE(lines.GetClosestLineInSphere(Sphere(1100, 0, 1005, 50), r, LT_WalkLine | LT_WalkSpline, nullptr));
    EXPECT_EQ(r.iType, LT_WalkSpline);
    EXPECT_NEAR(r.fDistSquared, 25.0f, 1e-2f);
    ASSERT_TRUE(lines.GetClosestLineInSphereDir(Sphere(1100, 0, 1005, 50), QVVector3(1, 0, 0), r,
                                                LT_WalkLine | LT_WalkSpline, nullptr, false));
    EXPECT_EQ(r.iType, LT_WalkSpline);
    // The ignored line is passed over; no line in reach finds nothing.
    ASSERT_TRUE(lines.GetClosestLineInSphere(Sphere(1100, 0, 1005, 50), r, -1, r.pLineList));
    EXPECT_EQ(r.pLineList, walk);
    EXPECT_FALSE(lines.GetClosestLineInSphere(Sphere(0, 0, 0, 50), r, -1, nullptr));
}

TEST_F(LineTest, ADirectionalSearchFindsNothingOffAnOpenEndButHoldsAtAHardOne) {
    LineList* l = Add(LT_WalkLine, {{0, 0, 0}, {100, 0, 0}});
    LineFindResult r;
    const QVVector3 east(1, 0, 0), west(-1, 0, 0);
    // Inside the line, either way.
    EXPECT_TRUE(l->GetClosestLineInSphereDirection(Sphere(50, 0, 10, 50), west, r, -1, true));
    EXPECT_NEAR(r.fTime, 0.5f, 1e-5f);
    EXPECT_FALSE(r.bEndPoint);
    // Beyond either end with ends ignored: nothing.
    EXPECT_FALSE(l->GetClosestLineInSphereDirection(Sphere(120, 0, 0, 50), west, r, -1, true));
    EXPECT_FALSE(l->GetClosestLineInSphereDirection(Sphere(-20, 0, 0, 50), east, r, -1, true));
    // At the end, walking out finds nothing, walking back in does.
    EXPECT_FALSE(l->GetClosestLineInSphereDirection(Sphere(120, 0, 0, 50), east, r, -1, false));
    EXPECT_TRUE(l->GetClosestLineInSphereDirection(Sphere(120, 0, 0, 50), west, r, -1, false));
    EXPECT_TRUE(r.bEndPoint);
    // A hard end holds both ways, and walking back in from it is found.
    l->iFlags |= LLF_HardEdgeAtEnd;
    EXPECT_TRUE(l->GetClosestLineInSphereDirection(Sphere(120, 0, 0, 50), east, r, -1, true));
    EXPECT_TRUE(l->GetClosestLineInSphereDirection(Sphere(120, 0, 0, 50), west, r, -1, true));
    // Switched off, nothing at all.
    l->iFlags &= ~LLF_Enabled;
    EXPECT_FALSE(l->GetClosestLineInSphereDirection(Sphere(50, 0, 10, 50), west, r, -1, false));
}

TEST_F(LineTest, AnEndPointsSideNormalBlendsWithTheNeighbouringSegment) {
    // An L: east, then north (-z); the corner's side normal is between both.
    LineList* l = Add(LT_Edge, {{0, 0, 0}, {100, 0, 0}, {100, 0, -100}});
    LineFindResult r;
    ASSERT_TRUE(lines.GetClosestLineInSphere(Sphere(110, 0, 10, 50), r, LT_Edge, nullptr));
    EXPECT_EQ(r.pLineList, l);
    EXPECT_TRUE(r.bEndPoint);
    EXPECT_NEAR(r.vSideNormal.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(r.vSideNormal.z, -std::sqrt(0.5f), 1e-4f);
    // Mid-segment: the segment's own normal; the line's height offset is added.
    l->fYoffset = 7.0f;
    ASSERT_TRUE(lines.GetClosestLineInSphere(Sphere(50, 0, 10, 50), r, LT_Edge, nullptr));
    EXPECT_EQ(r.vSideNormal, QVVector3(0, 0, -1));
    EXPECT_EQ(r.vPoint, QVVector3(50, 7, 0));
}

TEST_F(LineTest, AProbeCrossesTheNearestLineFarEnoughAlongAndAtTheRightHeight) {
    Add(LT_WalkLine, {{20, 0, -100}, {20, 0, 100}});    // too near the start
    Add(LT_WalkLine, {{300, 0, -100}, {300, 0, 100}});  // the one
    Add(LT_WalkLine, {{200, 500, -100}, {200, 500, 100}});  // too high
    LineFindResult r;
    ASSERT_TRUE(lines.PlaneToLineIntersect({0, 0, 0}, {400, 0, 0}, 50, 200, r, LT_WalkLine));
    EXPECT_NEAR(r.fTime, 0.75f, 1e-5f);
    EXPECT_NEAR(r.vPoint.x, 300.0f, 1e-3f);
    EXPECT_FALSE(lines.PlaneToLineIntersect({0, 0, 0}, {400, 0, 0}, 50, 200, r, LT_Edge));
    EXPECT_FALSE(lines.PlaneToLineIntersect({0, 0, 0}, {0, 0, 0}, 50, 200, r, -1));
}

TEST_F(LineTest, AnEndInTheFrustumNearestTheCentreIsTaken) {
    LineList* l = Add(LT_WalkLine, {{0, 0, 0}, {100, 0, 0}});
    QVFrustum f{};
    f.SetPlane(0, QVVector4(1, 0, 0, -50));  // only x above 50 is seen
    LineFindResult r;
    ASSERT_TRUE(lines.GetClosestLineEndPtInFrustum(Sphere(0, 0, 0, 1), &f, r, LT_WalkLine));
    EXPECT_EQ(r.pLineList, l);
    EXPECT_EQ(r.fTime, 1.0f);
    EXPECT_TRUE(r.bEndPoint);
}

TEST_F(LineTest, ALineHoldsFourRidersAndIgnoresAFifth) {
    LineList* l = Add(LT_WalkLine, {{0, 0, 0}, {100, 0, 0}});
    Load("[T]\n");
    GameEntityDescriptor* d = Type("T");
    GameEntity* e[5];
    for (GameEntity*& x : e) x = Entity(d);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(l->Attach(e[i]));
    EXPECT_FALSE(l->Attach(e[4]));
    EXPECT_FALSE(l->EntityAttached(e[4]));
    l->Detach(e[1]);
    EXPECT_FALSE(l->EntityAttached(e[1]));
    EXPECT_TRUE(l->Attach(e[4]));
    EXPECT_TRUE(l->EntityAttached(e[4]));
}

TEST_F(LineTest, ModelLinesComeFromNumberedReferencePointsAndFollowTheModel) {
    Load("[T]\n");
    GameEntity* owner = Entity(Type("T"));
    // Line 1 a walk line of three points (named out of order), line 3 an
    // edge; line and point numbers out of range and other names are left out.
    RefPointModel model({{"z_LS01_01", {100, 0, 0}},
                         {"z_LS01_00", {0, 0, 0}},
                         {"z_LS01_02", {100, 0, 100}},
                         {"z_LE03_00", {0, 50, 0}},
                         {"z_LE03_01", {0, 50, 100}},
                         {"z_LS33_00", {9, 9, 9}},
                         {"z_LS01_64", {9, 9, 9}},
                         {"z_LS01x00", {9, 9, 9}},
                         {"Hand", {9, 9, 9}}});
    LineProperties props;
    props.Init();
    props.pLinePropertyData = (LinePropertyData*)QV_ALLOC(2 * sizeof(LinePropertyData));
    props.iLinePropertyDataCount = 2;
    for (int i = 0; i < 2; i++) {
        new (&props.pLinePropertyData[i]) LinePropertyData;
        props.pLinePropertyData[i].Init();
    }
    props.pLinePropertyData[0].iLineId = 3;
    props.pLinePropertyData[0].bHasHardEdgeAtEnd = 1;
    props.pLinePropertyData[1].iLineId = -1;
    props.pLinePropertyData[1].fYoffset = 4.0f;
    LineDataLists* r = lines.CreateModelLineLists(owner, model.Model(), &props);
    ASSERT_NE(r, nullptr);
    // Pushed at the front: line 3 first.
    LineList* edge = r->pLinesDynamic;
    ASSERT_TRUE(edge && edge->pNext && !edge->pNext->pNext);
    LineList* walk = edge->pNext;
    EXPECT_EQ(edge->iID, 3);
    EXPECT_EQ(edge->iType, LT_Edge);
    EXPECT_EQ(edge->iNumPoints, 2);
    EXPECT_TRUE(edge->iFlags & LLF_HardEdgeAtEnd);
    EXPECT_EQ(edge->fYoffset, 0.0f);
    EXPECT_EQ(walk->iID, 1);
    EXPECT_EQ(walk->iType, LT_WalkLine);
    ASSERT_EQ(walk->iNumPoints, 3);
    EXPECT_EQ(walk->GetNodePos(1), QVVector3(100, 0, 0));
    EXPECT_EQ(walk->fYoffset, 4.0f);
    EXPECT_FLOAT_EQ(walk->fTotalDist, 200.0f);
    // The model moves; the lines follow in the frame update.
    model.MoveTo(QVVector3(0, 30, 0));
    lines.Update();
    EXPECT_EQ(walk->GetNodePos(2), QVVector3(100, 30, 100));
    // Rider bookkeeping answers with the line's number.
    int id = 0;
    EXPECT_TRUE(walk->Attach(owner));
    EXPECT_TRUE(r->EntityAttached(owner, id));
    EXPECT_EQ(id, 1);
    r->Enable(3, false);
    EXPECT_FALSE(edge->IsEnabled());
    EXPECT_TRUE(walk->IsEnabled());
    lines.DestroyLineLists(owner);
    EXPECT_EQ(lines.iNumLines, 0);
    props.Deinit();
    // A model without such points, or no model, makes no record.
    RefPointModel plain({{"Hand", {0, 0, 0}}});
    EXPECT_EQ(lines.CreateModelLineLists(owner, plain.Model(), nullptr), nullptr);
    EXPECT_EQ(lines.CreateModelLineLists(owner, nullptr, nullptr), nullptr);
    EXPECT_EQ(lines.iNumLines, 0);
}

const char* kLineProps = R"(
[LineType]
[Rail]
pName = 10 Rail
lineData
{
    iLineType = LT_PlatformLinePath
    *LineNode_Platform = ppLineNode
    {
        vPos = 0 0 0
        pName = start
        fWaitTime = 2
        iFlags = PNF_StopAtWaypoint
    }
    LineNode_Line = ppLineNode
    {
        vPos = 100 0 0
        pName = Middle
    }
    LineNode_Platform = ppLineNode
    {
        vPos = 100 0 100
    }
    propertyData
    {
        fYoffset = 5
        bHasHardEdgeAtEnd = True
    }
}
[Empty]
pName = 11 Empty
lineData
{
    iLineType = LT_WalkLine
}
)";

LineList* AskLine(GameEntity* e) {
    MsgGetLineList msg;
    msg.eType = MSG_GetLineList;
    msg.pSender = nullptr;
    msg.pLineList = reinterpret_cast<LineList*>(1);
    e->Message(&msg);
    return msg.pLineList;
}

TEST_F(LineTest, ALinePropBuildsItsLineAndAnswersForItAfterEarlierRecordsGo) {
    Load(kLineProps);
    GameEntityDescriptor* d = Type<LineProp>("LineType");
    LineProp* first = Entity<LineProp>(d, "Rail");
    LineProp* empty = Entity<LineProp>(d, "Empty");
    LineProp* rail = Entity<LineProp>(d, "Rail");
    EXPECT_EQ(AskLine(empty), nullptr);  // no nodes, no line
    LineList* l = AskLine(rail);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->iType, LT_PlatformLinePath);
    EXPECT_EQ(l->iNumPoints, 3);
    EXPECT_EQ(l->fYoffset, 5.0f);
    EXPECT_EQ(l->iFlags & (LLF_HardEdgeAtStart | LLF_HardEdgeAtEnd), LLF_HardEdgeAtEnd);
    EXPECT_EQ(l->GetNodeIndexFromName("MIDDLE"), 1);
    EXPECT_EQ(l->GetNodeIndexFromName("none"), -1);
    ASSERT_NE(l->GetPlatformPathNodeData(0), nullptr);
    EXPECT_EQ(l->GetPlatformPathNodeData(0)->fWaitTime, 2.0f);
    EXPECT_EQ(l->GetPlatformPathNodeData(0)->iFlags, (unsigned)PNF_StopAtWaypoint);
    EXPECT_EQ(l->GetPlatformPathNodeData(1), nullptr);  // a walk-line node
    EXPECT_EQ(l->GetLinePathNodeData(1), nullptr);      // not a walk spline
    // The first prop's record goes: the later one moves down and still answers.
    first->Deinit();
    props.erase(std::find(props.begin(), props.end(), first));
    EXPECT_EQ(lines.iNumLines, 1);
    EXPECT_EQ(AskLine(rail), l);
}

TEST_F(LineTest, AnAuthoredLineTakesEveryNodeHoweverMany) {
    std::string text = "[LineType]\n[Long]\nlineData\n{\n    iLineType = LT_WalkLine\n";
    for (int i = 0; i < 300; i++)
        text += "    LineNode_Line = ppLineNode\n    {\n        vPos = " + std::to_string(i * 10) + " 0 0\n    }\n";
    text += "}\n";
    Load(text);
    LineProp* p = Entity<LineProp>(Type<LineProp>("LineType"), "Long");
    LineList* l = AskLine(p);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->iNumPoints, 300);
    EXPECT_FLOAT_EQ(l->fTotalDist, 2990.0f);
}

// A record's "iLineType" builds a line when it is a line type (by name or
// number) or left out (0); any other number names no type and builds none.
TEST_F(LineTest, OnlyALineTypeOfTheEnumerationBuildsALine) {
    const struct {
        const char* type;
        int built;  // the line's type, -1 for none
    } cases[] = {
        {"LT_Edge", LT_Edge}, {"32", LT_PlaneLine}, {nullptr, 0},
        {"100", -1},          {"120", -1},          {"778", -1}, {"3", -1}, {"-1", -1},
    };
    std::string text = "[LineType]\n";
    for (size_t i = 0; i < std::size(cases); i++) {
        text += "[Rail" + std::to_string(i) + "]\nlineData\n{\n";
        if (cases[i].type) text += std::string("    iLineType = ") + cases[i].type + "\n";
        text += "    LineNode_Line = ppLineNode\n    {\n        vPos = 0 0 0\n    }\n"
                "    LineNode_Line = ppLineNode\n    {\n        vPos = 10 0 0\n    }\n}\n";
    }
    Load(text);
    GameEntityDescriptor* d = Type<LineProp>("LineType");
    for (size_t i = 0; i < std::size(cases); i++) {
        const char* what = cases[i].type ? cases[i].type : "left out";
        const int records = lines.iNumLines;
        LineList* l = AskLine(Entity<LineProp>(d, ("Rail" + std::to_string(i)).c_str()));
        if (cases[i].built < 0) {
            EXPECT_EQ(l, nullptr) << what;
            EXPECT_EQ(lines.iNumLines, records) << what << ": no record taken";
        } else {
            ASSERT_NE(l, nullptr) << what;
            EXPECT_EQ((int)l->iType, cases[i].built) << what;
        }
    }
}

TEST_F(LineTest, TheManagerKeepsAtMost256Records) {
    for (int i = 0; i < LineManager::kMaxRecords; i++) Add(LT_WalkLine, {{0, 0, 0}, {1, 0, 0}});
    Load(kLineProps);
    EXPECT_EQ(AskLine(Entity<LineProp>(Type<LineProp>("LineType"), "Rail")), nullptr);
    EXPECT_EQ(lines.iNumLines, LineManager::kMaxRecords);
}

}  // namespace
