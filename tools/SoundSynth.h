#pragma once
// Sound sources written as text, so the sample disc's banks and music are
// built from text like the rest of the disc. A source is a list of lines
// (blank lines and "//" comments are skipped):
//
//   bank:   NAME FREQUENCY SECONDS [loop]     one sine tone a line, 32 kHz mono
//   music:  left FREQUENCY SECONDS            the two channels of a stream
//           right FREQUENCY SECONDS
#include <string>
#include <vector>

#include "SoundTool.h"

// Parses a bank source; false with "FILE:LINE: message" on bad input.
bool SoundSynth_ParseBank(const std::string& text, const std::string& file, std::vector<SoundToolSound>* out,
                          std::string* error);
// Parses a music source into its two channels.
bool SoundSynth_ParseMusic(const std::string& text, const std::string& file, std::vector<int16_t>* left,
                           std::vector<int16_t>* right, std::string* error);
// A sine tone at 32 kHz, half of full scale, faded in and out over 2 ms.
std::vector<int16_t> SoundSynth_Tone(double frequency, double seconds);

// The command-line entries "wsb synth OUT.wsb IN.txt" and "mus synth OUT.mus IN.txt".
int SoundSynth_WsbMain(int argc, char** argv);
int SoundSynth_MusMain(int argc, char** argv);
