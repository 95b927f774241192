/*
 * Builds the world in which brain action tests run: SetUp loads the actor types, starts the path
 * search and gives frames a fixed length, and TearDown takes these down in reverse. A test that
 * needs paths calls UseGraph before Make, because Make hands the graph over just once, when the
 * actor is created. Place then puts the actor where the test wants it.
 */
#pragma once
// Placed actors with their AI brains for the action tests, a node graph to
// walk on, and a vehicle whose driver a test sets.
#include <memory>
#include <string>

#include "../../AI/NodeGraphFixture.h"
#include "game/AI/AStar.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/EntityFixture.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "qv/core/FrameGlobals.h"

// An actor whose driver the test decides.
struct DrivenActor : public Actor {
    GameEntity* driver = nullptr;
    GameEntity* GetDriver() const override { return driver; }
};

inline const char* const kBrainActionTypes = R"([Walker]
defaultAbilities = "AA_Biped"
[Jumper]
defaultAbilities = "AA_Biped|AA_Jump"
[FallBacker]
defaultAbilities = "AA_Biped"
defaultAbilities2 = "AA2_FallBack"
[Vehicle]
[Placed]
)";

class BrainActionTest : public EntityTest {
protected:
    std::unique_ptr<TestNodeGraph> graph;
    void SetUp() override {
        EntityTest::SetUp();
        Load(kBrainActionTypes);
        AStar_Init();
        gUpdateTimeDelta = 0.05f;
    }
    void TearDown() override {
        gUpdateTimeDelta = 0.0f;
        AStar_Deinit();
        graph.reset();
        EntityTest::TearDown();
    }
    template <class A = Actor>
    A* Make(const char* type, const QVVector3& at = QVVector3::zero) {
        A* a = Entity<A>(Descriptor<ActorDescriptor, A>(type), "Placed");
        Place(a, at);
        if (graph) a->pAIBrain->SetNodeGraph(graph->graph);
        return a;
    }
    void UseGraph(const std::string& text) { graph = std::make_unique<TestNodeGraph>(text); }
    static void Place(Actor* a, const QVVector3& p) {
        // The body and the matrix hold separate positions, so both are set; a missing one is
        // skipped.
        if (a->pCollisionData && a->pCollisionData->pColObj) a->pCollisionData->pColObj->pos = p;
        if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(p);
    }
    // Empties the pool by creating searches until one comes back null, then gives them all back,
    // so counting leaves the pool as it was.
    static int FreeSearches() {
        std::vector<AStar*> held;
        while (AStar* s = AStar_Create(nullptr)) held.push_back(s);
        for (AStar*& s : held) AStar_Destroy(&s);
        return (int)held.size();
    }
};
