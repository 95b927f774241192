#pragma once
// The sound module for the sound targets: its two heaps (made once per
// process), the module started fresh for each input and its files served
// from memory, every read done at once so a run does not wait on a thread.
#include <cstddef>
#include <cstdint>

// Starts the sound module with `name` holding `data`.
void SoundHarness_Begin(const char* name, const uint8_t* data, size_t size);
// Stops everything, shuts the module down and checks that no file is left open.
void SoundHarness_End();
// Advances the clock one display frame and runs the module's update (the
// mixer runs in the audio frames the clock passes).
void SoundHarness_Frame();
