#pragma once
// Building movies in the codec stand-in's container (see platform/MovieFormat.h).
#include <cstdint>
#include <string>
#include <vector>

struct MovieSource {
    int width = 0;
    int height = 0;
    uint32_t rate = 30;
    uint32_t rateDiv = 1;
    bool alpha = false;
    // Frames as RGBA, width * height * 4 bytes each.
    std::vector<std::vector<uint8_t>> frames;
    int soundRate = 0;  // 0: no sound
    int soundChannels = 0;
    std::vector<int16_t> sound;  // interleaved
};

// Converts the frames to Y, cR, cB (and A) planes and lays out the file.
bool Movie_Build(const MovieSource& src, std::vector<uint8_t>* out, std::string* error);
// A readable description of a movie (size, frames, rate, planes, sound);
// false with a message naming `source` for a damaged one.
bool Movie_Dump(const std::vector<uint8_t>& file, const std::string& source, std::string* text, std::string* error);
// A test pattern frame: a gradient that moves with the frame number.
std::vector<uint8_t> Movie_PatternFrame(int width, int height, int index);
// Reads a 16-bit PCM WAV file.
bool Movie_ReadWav(const char* path, int* rate, int* channels, std::vector<int16_t>* samples, std::string* error);
