#pragma once
// WAV files for the data tools (`wsb build`, `mus build`, `movie build
// --wav`): read with the packaged audio-file library (8-, 16-, 24-, 32-bit
// and float PCM, the extensible header, any rate) and resampled with the
// packaged resampler.
#include <cstdint>
#include <string>
#include <vector>

struct AudioImportSound {
    std::vector<float> samples;  // interleaved, full scale +-1
    uint32_t rate = 0;
    int channels = 0;
    bool loop = false;        // a "smpl" chunk with at least one loop
    std::string description;  // what the file is, e.g. "24-bit PCM WAV, 2 channels, 44100 Hz"
};

// Reads WAV bytes; false with *error ("NAME: why", or the reason alone when
// the name is empty) for what is not a readable WAV.
bool AudioImport_Read(const std::string& name, const std::vector<uint8_t>& bytes, AudioImportSound* out,
                      std::string* error);
bool AudioImport_ReadFile(const std::string& path, AudioImportSound* out, std::string* error);

// The sound at another rate (best-quality sinc conversion); false with
// *error when the resampler refuses.
bool AudioImport_Resample(const AudioImportSound& in, uint32_t rate, AudioImportSound* out, std::string* error);

// One channel (0-based) as 16-bit samples, rounded and clipped.
std::vector<int16_t> AudioImport_Channel16(const AudioImportSound& s, int channel);
// Every channel as interleaved 16-bit samples.
std::vector<int16_t> AudioImport_Interleaved16(const AudioImportSound& s);
