#pragma once
// The seeded linear congruential generator: seed = seed * 214013 + 2531011,
// the result drawn from bits 8 to 31 of the new seed.

// Shared seed of gameplay random draws (0xBABECAFE until the game reseeds it
// from the coarse clock at start-up).
extern int gViewSeed;
// A second shared seed that is never reseeded, so its draws repeat from one
// start of the game to the next; drawn with QVUtil_RandomInt.
extern int QVUtil_gRandomSeed;

// min + ((seed >> 8) mod (max - min)): an integer in [min, max); min when
// max equals min. The seed advances first.
int QVRand_Int(int* seed, int min, int max);
// A float in [min, max) from 23 bits of the new seed; the seed advances first.
float QVRand_Float(int* seed, float min, float max);
