#pragma once
// What the alert, flee and cheat-move states share with their tests.

// The cheat move's speed factor: ten times while the speed-up input reads above 0.9.
float CheatMoveSpeedScale(float speedUpInput);
