#pragma once
// Writes small movies in the codec stand-in's container (platform/Bink.h).
#include <string>

struct TestMovie {
    int width = 16;
    int height = 8;
    int frames = 10;
    int rate = 30;
    int rateDiv = 1;
    bool alpha = false;
    int soundRate = 0;  // 0: no sound
    int soundSeconds = 0;  // a 440 Hz tone, mono
    // Chroma that varies across the picture instead (cR 64 + 4 x, cB 64 + 8 y
    // in chroma samples).
    bool chromaRamps = false;
};

// The Y plane of frame i (from 0) holds i & 0xFF in its first byte and
// (x + y + i) & 0xFF elsewhere; chroma planes hold 128 + i (or the ramps
// above). Returns false
// when the file cannot be written.
bool Test_WriteMovie(const std::string& path, const TestMovie& movie);
