#pragma once
// The sound module for the sound targets: its two heaps (made once per
// process), the module started fresh for each input, and the input put on a
// disc in an archive that the module reads as the engine does, through the
// file job layer in lockstep with the frames (every queued read is done by
// the time the module asks after it, so a run repeats exactly).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "RkvWriter.h"

// Starts the sound module with `name` holding `data`.
void SoundHarness_Begin(const char* name, const uint8_t* data, size_t size);
// The same with the archive holding `files`.
void SoundHarness_Begin(const std::vector<RkvInputFile>& files);
// Stops everything, shuts the module down and checks that it left no file
// open.
void SoundHarness_End();
// Advances the clock one display frame and runs the module's update (the
// mixer runs in the audio frames the clock passes).
void SoundHarness_Frame();
