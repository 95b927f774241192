#pragma once
// Sound data tools: WAV files (read through AudioImport.h) to sound banks
// (.wsb) and music streams (.mus) in the console's 4-bit ADPCM. Tests build fixtures with
// these functions directly.
#include <cstdint>
#include <string>
#include <vector>

struct SoundToolWav {
    std::vector<int16_t> samples;  // interleaved when channels > 1
    uint32_t rate = 0;
    int channels = 0;
    bool loop = false;  // a "smpl" chunk with at least one loop
};

// One sound of a bank.
struct SoundToolSound {
    std::string name;  // 1 to 31 characters
    std::vector<int16_t> samples;
    uint32_t rate = 32000;
    bool loop = false;
};

// Decoder state as stored in banks and music headers.
struct SoundToolAdpcm {
    int16_t coef[16];
    uint16_t gain;
    uint16_t predScale;
    int16_t yn1, yn2;
    uint16_t loopPredScale;
    int16_t loopYn1, loopYn2;
};

// A WAV of any encoding AudioImport reads, as 16-bit samples at its own rate.
bool SoundTool_ReadWav(const char* path, SoundToolWav* out, std::string* error);
bool SoundTool_ParseWav(const std::vector<uint8_t>& bytes, SoundToolWav* out, std::string* error);
// A 16-bit PCM WAV image; `loop` adds a "smpl" chunk looping the whole sound.
std::vector<uint8_t> SoundTool_MakeWav(const std::vector<int16_t>& samples, int channels, uint32_t rate,
                                       bool loop = false);

// Encodes samples as frames of 8 bytes (14 samples each), continuing from
// the history in *state (zero for a fresh start); fills the state's
// coefficients, initial predictor and scale, and loop state.
void SoundTool_EncodeAdpcm(const int16_t* pcm, size_t count, std::vector<uint8_t>* out, SoundToolAdpcm* state);
// Decodes `count` samples of frames made by the encoder.
std::vector<int16_t> SoundTool_DecodeAdpcm(const uint8_t* data, size_t bytes, size_t count,
                                           const SoundToolAdpcm& state);

// Builds a bank image; false with a message naming the sound on bad input.
bool SoundTool_BuildBank(const std::vector<SoundToolSound>& sounds, std::vector<uint8_t>* out, std::string* error);
// Builds a music image from two mono channels at 32 kHz.
bool SoundTool_BuildMusic(const std::vector<int16_t>& left, const std::vector<int16_t>& right,
                          std::vector<uint8_t>* out, std::string* error);

// Readable descriptions of a bank (one line per sound with its decoder state)
// and of a music stream; false with a message naming `source` for a damaged file.
bool SoundTool_DumpBank(const std::vector<uint8_t>& image, const std::string& source, std::string* text,
                        std::string* error);
bool SoundTool_DumpMusic(const std::vector<uint8_t>& image, const std::string& source, std::string* text,
                         std::string* error);

// The command-line entries: "wsb build IN.wav... OUT.wsb | dump IN.wsb" and
// "mus build IN.wav [RIGHT.wav] OUT.mus | dump IN.mus".
int SoundTool_WsbMain(int argc, char** argv);
int SoundTool_MusMain(int argc, char** argv);
