#pragma once
// The AI's brains, as the game's start-up reaches them.

class AIBrain {
public:
    // Build and free the AI action table.
    static void CreateActionTable();
    static void DestroyActionTable();
};
