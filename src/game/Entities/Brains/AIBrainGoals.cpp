// The brain's goal operations. Not built yet.
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "qv/core/Debug.h"

void AIBrain::SetGoals(PriorityQueue<AIGoal*, float>* queue, const char* startName) {
    PLACEHOLDER();
    (void)queue, (void)startName;
}
bool AIBrain::SetGoal(const char* name) {
    PLACEHOLDER();
    (void)name;
    return false;
}
void AIBrain::EnableGoal(const char* name) {
    PLACEHOLDER();
    (void)name;
}
void AIBrain::DisableGoal(const char* name) {
    PLACEHOLDER();
    (void)name;
}
bool AIBrain::IsGoalAvailable(const char* name) {
    PLACEHOLDER();
    (void)name;
    return false;
}
void AIBrain::SetInterruptGoal(AIGoal* g) {
    PLACEHOLDER();
    (void)g;
}
void AIBrain::SetOverrideGoal(AIGoal* g) {
    PLACEHOLDER();
    (void)g;
}
