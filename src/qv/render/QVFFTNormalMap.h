#pragma once
// The wave normal map of a water surface: a 32 by 32 grid of wave amplitudes
// drawn once from a wind-driven spectrum, advanced in time with the
// dispersion of water of finite depth, and turned by an in-place inverse FFT
// into the slopes of the surface over one square patch.

struct ComplexNumber {
    float rPart, iPart;
};

enum { FFT_GRID = 32 };

struct QVFFTNormalMap {
    float omega[FFT_GRID][FFT_GRID];
    ComplexNumber HK0[FFT_GRID][FFT_GRID];
    ComplexNumber N[FFT_GRID][FFT_GRID];  // slope along x (real) and z (imaginary)
    float gravity, time, patchWidth, smoothness, overallWaveHeight, windAngle, windSpeed, directionality;
    int randomSeed;
    float waterDepth, largestMag, averageWaveSpeed;

    // omega and HK0 (the caller first sets gRandomSeed to randomSeed).
    void BuildWave();
    // Advances time by the frame and fills N.
    void Update();
    float GetDirectionScale(float x, float c) const;
    static void FFT2D(int n, ComplexNumber* grid);
    static void BitReverse(ComplexNumber* grid, int rowLength, int n);
    static void FFT(int m, ComplexNumber* grid, int rowLength, int count);
};

// The random state of the wave spectra.
extern int gRandomSeed;
