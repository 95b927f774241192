#pragma once
// The AI's script commands: what goal and level scripts tell an actor's AI
// brain. Most start an action and stop their script until the action ends.

// Registers the AI's commands with the script manager, beside the game's own
// (the game's script module calls it once when it starts).
void RegisterGameCommands();
