#pragma once
// The incremental A* path search over any graph whose nodes answer the
// AStarNode interface. It works only on memory reserved once per level: a
// pool of 15 search instances, each with its own 400 search nodes and fixed
// lists, so a search never allocates.
class Actor;

// A node as the search sees it: distances, step costs and links.
class AStarNode {
public:
    virtual ~AStarNode() {}
    virtual float GetDistance(const AStarNode* other) = 0;
    virtual float GetCost(const AStarNode* other) = 0;
    virtual int GetLinkCount() const = 0;
    // The node at the other end of link i, with the link's flags.
    virtual AStarNode* GetLink(int i, unsigned int& flags) const = 0;
};

enum SearchState : int {
    SEARCH_STATE_NOT_INITIALISED = 0,
    SEARCH_STATE_SEARCHING = 1,
    SEARCH_STATE_SUCCEEDED = 2,
    SEARCH_STATE_FAILED = 3,
    SEARCH_STATE_OUT_OF_MEMORY = 4,
    SEARCH_STATE_INVALID = 5,
};

struct AStar;

// Sizes of one instance and of the pool.
const int kAStarInstanceCount = 15;
const int kAStarNodeCount = 400;

// Build and free the pool from the current heap (with the level's globals).
void AStar_Init();
void AStar_Deinit();
// Borrows a free instance for the owner; null when all are in use.
AStar* AStar_Create(Actor* owner);
// Gives the instance back (its search and solution dropped) and clears *pp.
void AStar_Destroy(AStar** pp);
// Starts a search from start to goal over links whose flags are 0 or share a
// bit with `flags`.
void AStar_Start(AStar* a, AStarNode* start, AStarNode* goal, unsigned int flags);
// One step; `examined` is the number of successors looked at. True when the
// search has finished (and for a null instance).
bool AStar_SearchStep(AStar* a, int& examined);
// The solution, start first; null (count 0) without one. Valid until AStar_Destroy.
AStarNode** AStar_GetSolution(AStar* a, int& count);
// The instance's search state (NOT_INITIALISED for a null instance).
SearchState AStar_GetState(const AStar* a);
