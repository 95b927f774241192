#pragma once
// The bosses as a level fights them, for the boss targets: boss types read
// from any actor types, made through the scene manager with their own
// descriptors, placed on a floor in a physics world beside a hero, their
// fight goal started as the level's script starts it, and frames of hits,
// custom attacks and restarts run through the boss's own update (its states,
// its brain, its goal).
#include <cstddef>
#include <cstdint>
#include <vector>

class AIBrain;

// A kind of boss: the class its type's alias chain reaches, the fight goals
// its type may name (the type's "pExtraGoal"), and the brain's way to start
// the fight at a stage.
struct FuzzBossKind {
    const char* cls;
    std::vector<const char*> fights;
    void (AIBrain::*start)(int stage);
};

// The input is actor types in text (as in the global model ini). Its first
// two sections (of the first 64) whose alias chains reach one of the kinds'
// classes each become a boss type of that class, its fight goal drawn from
// the kind's (seeded by the input). Each boss is placed with a hero as its
// target and its fight started at a stage drawn from the input; for 600
// frames the draws send it damage of every type from the hero (huge amounts
// among them), lightning balls, custom attacks and restarts of its fight,
// while the hero moves round it, near and far. Everything is torn down.
void Fuzz_FightBosses(const uint8_t* data, size_t size, const std::vector<FuzzBossKind>& kinds);
