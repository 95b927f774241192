#pragma once
// What the targets that play an actor from a brain press: a brain whose
// buttons (the ones given) are pressed, held and released and whose stick is
// pushed at random, drawn anew each frame from a seed.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "../tests/support/game/TestBrain.h"
#include "FuzzSupport.h"

// Draws from a seed (a zero seed is made odd).
struct FuzzDraws {
    uint32_t state;
    explicit FuzzDraws(uint32_t seed) : state(seed | 1u) {}
    uint32_t Next() { return Fuzz_Draw(state); }
};

class FuzzRandomBrain : public TestBrain {
public:
    FuzzRandomBrain(uint32_t seed, std::initializer_list<GameInputAction> buttons) : draws(seed), buttons(buttons) {}
    void Update() override {
        prevHeld = held;
        unsigned long long next = 0;
        for (GameInputAction a : buttons)
            if (draws.Next() % 4 == 0) next |= 1ull << a;
        held = next;
        pressed |= held & ~prevHeld;
        const uint32_t d = draws.Next();
        magnitude = (float)(d % 5) * 0.25f;
        const float angle = (float)(d >> 8 & 0xff) * (6.2831853f / 256.0f);
        move = QVVector3(std::sin(angle), 0.0f, -std::cos(angle));
        face = move;
    }
    bool Pressed(GameInputAction a) override { return ((held & ~prevHeld) >> a) & 1; }
    bool Released(GameInputAction a) override { return ((prevHeld & ~held) >> a) & 1; }
    float GetState(GameInputAction a) override { return Held(a) ? 1.0f : 0.0f; }
    float GetPrevState(GameInputAction a) override { return (prevHeld >> a) & 1 ? 1.0f : 0.0f; }

private:
    FuzzDraws draws;
    std::vector<GameInputAction> buttons;
    unsigned long long prevHeld = 0;
};
