/*
 * Exercises path segments from their ini text up to props that travel along them. Segments are
 * loaded line by line, finished with LoadDone and added to the path manager, which joins ends that
 * lie close together; iterators then walk across those joins. Splines and transform paths are
 * checked for closing and for waypoint speeds. The follower tests run whole props frame by frame
 * with a fixed time step. The manager's lists and the frame time are global, so the fixtures and
 * tests undo their changes to them.
 */
#include "gameplay/TZPath.h"

#include "GameplayFixture.h"
#include "gameplay/TZPathFollower.h"
#include "qv/system/System.h"

namespace {

// Owns the segments that Plain makes, so a test can use the returned pointers freely but must not
// delete them.
class TZPathTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        TZPathManager::Init(4);
    }
    void TearDown() override {
        // Segments leave the network before they are freed, since the manager and joined
        // neighbours point into them. RemovePath also gets segments that were never added or were
        // already removed, so it has to accept both.
        for (TZPathSegment* s : segments) {
            TZPathManager::RemovePath(s);
            s->Deinit();
            delete s;
        }
        TZPathManager::Deinit();
        GameplayTest::TearDown();
    }
    // A plain segment of type 0 through the points, joined to the network.
    TZPathSegment* Plain(std::vector<QVVector3> points, bool add = true) {
        TZPathSegment* s = new TZPathSegment;
        s->Init();
        std::string text = "[S]\ntype = 0\n";
        for (const QVVector3& p : points)
            text += "waypoint = " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
        QVIni local;
        std::vector<uint8_t> image;
        std::string err;
        EXPECT_TRUE(Ini_Compile(text, "s", &image, &err)) << err;
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        local.InitFromImage("s", copy, (int)image.size(), 0, nullptr);
        // Feeds the lines under [S] to the segment, stopping at the next section name or at the
        // end of the text.
        for (QVIniLine* l = local.GetSubLine(local.GotoLine("S", nullptr)); l && !l->GetSectionName();
             l = local.GetNextLine(l))
            s->LoadLine(l);
        // LoadDone has to follow the last waypoint and come before AddPath, which needs the
        // finished end points to find neighbours.
        s->LoadDone();
        local.Deinit();
        // With add false the segment stays out of the network, so its ends are dead ends whatever
        // else is loaded.
        if (add) TZPathManager::AddPath(s);
        segments.push_back(s);
        return s;
    }
    std::vector<TZPathSegment*> segments;
};

TEST_F(TZPathTest, EndsWithin100UnitsJoin) {
    TZPathSegment* a = Plain({{0, 0, 0}, {500, 0, 0}});
    TZPathSegment* near = Plain({{599, 0, 0}, {900, 0, 0}});
    TZPathSegment* far = Plain({{-101, 0, 0}, {-400, 0, 0}});
    // The tail at x = 500 is 99 from the head at 599 and joins; the head at 0 is 101 from the one
    // at -101 and does not.
    EXPECT_EQ(a->tail.numBranches, 1);
    EXPECT_EQ(a->tail.numForwardBranches, 1);
    EXPECT_EQ(near->head.numBranches, 1);
    EXPECT_EQ(a->head.numBranches, 0);
    EXPECT_EQ(far->head.numBranches, 0);
    TZPathManager::RemovePath(near);
    EXPECT_EQ(a->tail.numBranches, 0);
    // An end with no branches returns itself from Next, not null, so callers must compare against
    // the end they started from.
    EXPECT_EQ(a->tail.Next(), &a->tail);
}

TEST_F(TZPathTest, PositionAlongPathWeighsLegsByLength) {
    TZPathSegment* s = Plain({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}}, false);
    EXPECT_FLOAT_EQ(s->GetTotalLength(), 4.0f);
    QVVector3 out;
    // The legs are 3 and 1 long, so half of 4 is 2 units, still on the first leg. Counting
    // waypoints equally would give the corner at x = 3.
    s->GetPositionAlongPath(0.5f, out);
    EXPECT_FLOAT_EQ(out.x, 2.0f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    s->GetPositionAlongPath(1.0f, out);
    EXPECT_FLOAT_EQ(out.y, 1.0f);
}

TEST_F(TZPathTest, IteratorAtADeadEndEndsTurnsBackOrLoops) {
    TZPathSegment* s = Plain({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false);
    TZPathIterator it;
    it.Init();
    it.bPingPong = false;
    it.SetTo(s, 2);
    // A failed Next leaves the iterator on the last point, which lets the ping-pong call below
    // turn back from there to index 1.
    EXPECT_EQ(it.Next(), nullptr);
    it.bPingPong = true;
    EXPECT_EQ(it.Next(), s);
    EXPECT_EQ(it.index, 1);
    EXPECT_TRUE(it.bReverse);
    // Starting again from Init keeps the reversed direction out of the loop case.
    it.Init();
    it.bUseAllBranches = false;
    it.bPingPong = false;
    it.bLoop = true;
    it.SetTo(s, 2);
    EXPECT_EQ(it.Next(), s);
    EXPECT_EQ(it.index, 0);
}

TEST_F(TZPathTest, IteratorCarriesOnIntoAJoinedSegment) {
    TZPathSegment* a = Plain({{0, 0, 0}, {300, 0, 0}});
    TZPathSegment* b = Plain({{300, 0, 50}, {300, 0, 500}, {300, 0, 900}});
    TZPathIterator it;
    it.Init();
    it.SetTo(a, 1);
    ASSERT_EQ(a->tail.numBranches, 1);
    ASSERT_EQ(a->tail.Next(), &b->head);
    EXPECT_EQ(it.Next(), b);
    // The joined head counts as the same place as the tail just left, so the walk goes on to point
    // 1 and skips point 0.
    EXPECT_EQ(it.index, 1);
    // The query is about 23 units from b's last point and 380 from its middle one.
    TZPathIterator nearest = TZPathManager::NearestNode(0, QVVector3(312, 0, 880));
    EXPECT_EQ(nearest.pSegment, b);
    EXPECT_EQ(nearest.index, 2);
}

class SplinePathTest : public GameplayTest {};

TEST_F(SplinePathTest, ClosedAndForceLoopedSplinesAndTransformSpeed) {
    Load("[T]\n*TZSplinePath = Ring\n*TZSplinePath = Open\n*TZTransformPath = Moves\n"
         "[I]\nRing\n{\nwaypoint = 0 0 0\nwaypoint = 100 0 0\nwaypoint = 100 0 100\nwaypoint = 0 0 50\n}\n"
         "Open\n{\nwaypoint = 0 0 0\nwaypoint = 500 0 0\n}\n"
         "Path\n{\na\n{\nPos = 0 0 0\nSpeedPercent = 0\n}\nb\n{\nPos = 10 0 0\nSpeedPercent = 50\n}\n}\n");
    TZPropExDescriptor* d = Descriptor<>("T");
    TZPropEx* p = Prop<>(d, "I");
    // Component data belongs to a prop, so the prop must be made current before the components are
    // asked for their segments.
    PropertyContextHelper ctx(p);
    TZSplinePathSegment* ring = (TZSplinePathSegment*)Component<TZPathProperty>(d, "Ring")->GetSegment();
    // Ring's last waypoint is 50 units from its first, so the spline closes and that waypoint is
    // moved onto the first. Open's ends are 500 apart and stay separate.
    EXPECT_TRUE(ring->typeFlags & TZSPF_Closed);
    EXPECT_EQ(ring->spline.list[3].pos, ring->spline.list[0].pos);
    TZSplinePathSegment* open = (TZSplinePathSegment*)Component<TZPathProperty>(d, "Open")->GetSegment();
    EXPECT_FALSE(open->typeFlags & TZSPF_Closed);
    EXPECT_EQ(open->nPoints, 2);
    TZTransformPathSegment* moves = (TZTransformPathSegment*)Component<TZPathProperty>(d, "Moves")->GetSegment();
    ASSERT_EQ(moves->nPoints, 2);
    // Percentages become fractions, but 0 is raised to 0.01 so that a mover can still leave the
    // waypoint.
    EXPECT_FLOAT_EQ(moves->GetWaypoint(0)->speed, 0.01f);
    EXPECT_FLOAT_EQ(moves->GetWaypoint(1)->speed, 0.5f);
}

TEST_F(SplinePathTest, ForceLoopAddsTheFirstWaypointOnlyFromThree) {
    Load("[S]\ntype = 1\nbForceLoop\nwaypoints\n{\nwaypoint = 0 0 0\nwaypoint = 500 0 0\n}\n"
         "[T]\ntype = 1\nbForceLoop\nwaypoints\n{\nwaypoint = 0 0 0\nwaypoint = 500 0 0\nwaypoint = 500 0 500\n}\n");
    // Three waypoints plus a copy of the first make 4 nodes; two waypoints stay at 2 despite
    // bForceLoop. Both sets of ends are at least 500 apart, so nearness is not what closes the
    // second.
    for (auto [section, nodes] : {std::pair<const char*, int>{"S", 2}, {"T", 4}}) {
        TZSplinePathSegment s;
        s.Init();
        TestProps_ForLines(&ini, section, [&](QVIniLine* l) { s.LoadLine(l); });
        s.LoadDone();
        EXPECT_EQ(s.spline.nodeIndex, nodes) << section;
        s.Deinit();
    }
}

int gCounted = 0;
// A component that accepts whatever command name it is given and counts the calls, which shows how
// often a script ran.
class CounterProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    int ResolveCommand(const char*) const override { return 1; }
    void Command(int) override { gCounted++; }
};
TZPROPERTY_DEFINE_CLASS(CounterProperty, "Counter", nullptr);

class PathFollowerTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        // The classes must be registered before a descriptor is built, because the ini text refers
        // to them by name.
        TZCommonProperties_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
        TZPropExDescriptor::propertyClassRegistry.Add(&CounterProperty::classInfo);
        gCounted = 0;
    }
    void TearDown() override {
        // The tests lengthen the global frame time, which would otherwise carry over into later
        // tests.
        gUpdateTimeDelta = 1.0f / 60.0f;
        GameplayTest::TearDown();
    }
};

TEST_F(PathFollowerTest, PlainPathStopsOnTheLastPointAndSwitchingDirectionKeepsPlace) {
    Load("[T]\n*TZPath = Route\n*TZScript = End\n{\nscript = Count c1\n}\n*Counter = Count\n"
         "*TZPathFollower = Follow\n{\npath = Route\npathendscript = End\nDefaultSpeed = 10\n}\n"
         "[I]\nbFunctioning = 1\nbPingPong = 0\nRoute\n{\nwaypoint = 0 0 0\nwaypoint = 10 0 0\nwaypoint = 10 0 5\n}\n"
         "[Idle]\nRoute\n{\nwaypoint = 0 0 0\nwaypoint = 10 0 0\n}\n"
         "[Lost]\n*TZPathFollower = Follow\n{\npath = Nowhere\n}\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The path named here does not exist. The message must name both the descriptor and the
    // missing path, on either output stream.
    Descriptor<>("Lost");
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Lost"), std::string::npos) << said;
    EXPECT_NE(said.find("Nowhere"), std::string::npos) << said;

    TZPropExDescriptor* d = Descriptor<>("T");
    TZPathFollowerProperty* f = Component<TZPathFollowerProperty>(d, "Follow");
    ASSERT_NE(f, nullptr);
    // At a speed of 10 each update now moves 2.5 units.
    gUpdateTimeDelta = 0.25f;

    TZPropEx* runner = Prop<>(d, "I");
    // The route is 15 units long, so 6 updates finish it. The other 34 show that the prop stays on
    // the last point and that the end script runs once, not on every later frame.
    for (int i = 0; i < 40; i++) runner->Update();
    EXPECT_EQ(runner->GetPos(), QVVector3(10.0f, 0.0f, 5.0f));
    EXPECT_EQ(gCounted, 1);
    {
        // The follower component is shared by the descriptor's props; the context selects whose
        // data is read.
        PropertyContextHelper ctx(runner);
        EXPECT_FALSE(f->Data<TZPathFollowerData>()->bActive);
    }

    TZPropEx* turner = Prop<>(d, "I");
    turner->Update();  // 2.5 along the first leg of 10
    EXPECT_FLOAT_EQ(turner->GetPos().x, 2.5f);
    turner->Update();
    {
        PropertyContextHelper ctx(turner);
        f->Command(f->ResolveCommand("switchDirection"));
        // Two updates reach x = 5, the middle of the leg, which is progress 0.5 seen from either
        // end.
        EXPECT_FLOAT_EQ(f->Data<TZPathFollowerData>()->progress, 0.5f);
    }
    turner->Update();  // back toward the start, from where it was
    EXPECT_FLOAT_EQ(turner->GetPos().x, 2.5f);

    TZPropEx* idle = Prop<>(d, "Idle");
    idle->Update();
    // This section does not set bFunctioning, so the follower waits at the first waypoint until it
    // gets the start command.
    EXPECT_EQ(idle->GetPos(), QVVector3(0.0f, 0.0f, 0.0f));
    {
        PropertyContextHelper ctx(idle);
        f->Command(f->ResolveCommand("Teleport"));  // without FindPath: nothing
        f->Command(f->ResolveCommand("start"));
    }
    idle->Update();
    // One step from x = 0 shows that the earlier Teleport left the position alone.
    EXPECT_FLOAT_EQ(idle->GetPos().x, 2.5f);
}

TEST_F(TZPathTest, SegmentPropsJoinTheNetworkWhileLoaded) {
    Load("[Seg]\n[A]\ntype = 2\nwaypoints\n{\nwaypoint = 0 0 0\nwaypoint = 500 0 0\n}\n"
         "[B]\ntype = 2\nwaypoint = 560 0 0\nwaypoint = 900 0 0\n[Untyped]\nwaypoint = 0 0 0\nwaypoint = 1 0 0\n");
    QVPropDescriptor desc;
    desc.Init();
    desc.pName = "Seg";
    std::vector<TZPathSegmentProp*> made;
    for (const char* section : {"A", "B", "Untyped"}) {
        // Output printed while loading is captured and dropped to keep the test log short.
        testing::internal::CaptureStdout();
        TZPathSegmentProp* p = TestProps_Make<TZPathSegmentProp>(&desc, &ini, section, TZPathSegmentProp::Create);
        testing::internal::GetCapturedStdout();
        made.push_back(p);
    }
    // Segments of one type form a linked list in the order they were added, so A heads the list
    // for type 2 and B follows.
    EXPECT_EQ(TZPathManager::pPathLists[2], &made[0]->segment);
    EXPECT_EQ(made[0]->segment.pNext, &made[1]->segment);
    // A ends at x = 500 and B starts at 560, close enough to join.
    EXPECT_EQ(made[0]->segment.tail.numBranches, 1);
    // Without a type the segment gets path id -1 and is linked to nothing.
    EXPECT_EQ(made[2]->segment.pathId, -1);
    EXPECT_EQ(made[2]->segment.pNext, nullptr);
    for (TZPathSegmentProp* p : made) {
        // Deinit takes the segment out of the network, so it must run before delete; afterwards
        // the list for type 2 is empty.
        p->Deinit();
        delete p;
    }
    EXPECT_EQ(TZPathManager::pPathLists[2], nullptr);
}

}  // namespace
