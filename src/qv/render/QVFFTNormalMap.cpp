/*
 * Builds and animates the slopes of a water surface on a 32 by 32 grid of waves. BuildWave runs
 * first and fixes a random amplitude and an angular frequency for each wave. Update then turns
 * those waves to the current time, forms the spectrum of both slopes and hands it to FFT2D, which
 * replaces it in place with slopes in space. Changing wind, height, depth or smoothness has no
 * effect on the waves until BuildWave runs again.
 */
#include "qv/render/QVFFTNormalMap.h"

#include <cmath>
#include <utility>

#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

int gRandomSeed = (int)0xBABECAFE;

namespace {

const float kPi = 3.14159265f;
const float gaussian_a = 2.7386128f;  // sqrt(7.5): unit variance for the bell below

// Bell-shaped on -1..1 (density 1 - 3x^2 + 2|x|^3), unit variance.
float Gaussian() {
    float u1 = QVRand_Float(&gRandomSeed, 0, 1);
    const float u2 = QVRand_Float(&gRandomSeed, 0, 1);
    // A rejected u1 is shifted rather than redrawn: u1 - 1 then follows the mirrored half of the
    // bell, so each call takes exactly two random numbers and stays within plus or minus 2.7386.
    if (u2 > 1.0f - 3.0f * u1 * u1 + 2.0f * u1 * u1 * u1) u1 -= 1.0f;
    return u1 * gaussian_a;
}

// Maps a grid index to a signed wave number in FFT order: 0..15 stay, 16 becomes -16 and 31
// becomes -1.
int WaveIndex(int i) { return ((i + 16) % FFT_GRID) - 16; }

}  // namespace

// x is the squared cosine c of the angle between wave and wind. A directionality of 1 returns x, 2
// returns 1 for all directions, and values below 1 weaken only the waves running against the wind.
float QVFFTNormalMap::GetDirectionScale(float x, float c) const {
    const float d = directionality;
    if (d >= 1.0f) return x * (2.0f - d) + (d - 1.0f);
    if (c < 0.0f) return x * d;
    return x;
}

void QVFFTNormalMap::BuildWave() {
    const float dk = 2.0f * kPi / patchWidth;
    const float theta = windAngle * kPi / 180.0f;
    const float Wx = std::sin(theta), Wz = std::cos(theta);
    const float L = windSpeed * windSpeed / gravity;
    const float damp = smoothness * patchWidth;
    for (int i = 0; i < FFT_GRID; i++)
        for (int j = 0; j < FFT_GRID; j++) {
            const int ki = WaveIndex(i), kj = WaveIndex(j);
            const float Kx = ki * dk, Kz = kj * dk;
            const float k = std::sqrt(Kx * Kx + Kz * Kz);
            omega[std::abs(ki)][std::abs(kj)] = std::sqrt(gravity * k * std::tanh(k * waterDepth));
            float amplitude = 0.0f;
            // The constant wave has no direction and would divide by zero, so its amplitude stays
            // 0.
            if (k != 0.0f) {
                const float c = (Kx / k) * Wx + (Kz / k) * Wz;
                const float kL = k * L;
                const float P = overallWaveHeight * std::exp(-1.0f / (kL * kL)) / (k * k * k * k) *
                                std::exp(-k * k * damp * damp);
                const float s = P * GetDirectionScale(c * c, c);
                amplitude = s > 0.0f ? std::sqrt(s) : 0.0f;
            }
            // Drawn even where the amplitude is 0, so the random sequence does not depend on the
            // wave settings.
            const float g1 = Gaussian(), g2 = Gaussian();
            HK0[i][j] = ComplexNumber{amplitude * g1, amplitude * g2};
        }
    largestMag = 0.0000001f;
    const float k8 = 8.0f * dk;
    const float w8 = std::sqrt(gravity * k8 * std::tanh(k8 * waterDepth));
    // This is w8 / k8, the phase speed of wave number 8. With gravity 9.8, patch width 4 and depth
    // 1, it is 11.10 / 12.57, about 0.88.
    averageWaveSpeed = patchWidth * w8 / (16.0f * kPi);
}

void QVFFTNormalMap::Update() {
    time += gUpdateTimeDelta;
    const float dk = 2.0f * kPi / patchWidth;
    for (int i = 0; i < FFT_GRID; i++)
        for (int j = 0; j < FFT_GRID; j++) {
            const int ki = WaveIndex(i), kj = WaveIndex(j);
            const float phi = time * omega[std::abs(ki)][std::abs(kj)];
            // Fast sine and cosine over half periods.
            const float qf = std::floor(phi / kPi);
            // fmod runs before the cast so that a large phase still fits a long; only the parity
            // of the half period matters. For phi = 4, q is 1 and x is 0.858, so both results
            // change sign.
            const long q = std::isfinite(qf) ? (long)std::fmod(qf, 2.0f) : 0;
            const float x = std::isfinite(qf) ? phi - qf * kPi : 0.0f;
            float s = 1.273f * x - 0.4053f * x * x, c = 1.0f - 0.608f * x * x + 0.129f * x * x * x;
            if (q != 0) s = -s, c = -c;
            // h1 is the amplitude of the opposite wave: index 1 pairs with 31, and 0 with itself.
            const ComplexNumber h0 = HK0[i][j], h1 = HK0[(FFT_GRID - i) % FFT_GRID][(FFT_GRID - j) % FFT_GRID];
            const float hr = c * (h0.rPart + h1.rPart) - s * (h0.iPart + h1.iPart);
            const float hi = s * (h0.rPart - h1.rPart) + c * (h0.iPart - h1.iPart);
            const float Kx = ki * dk, Kz = kj * dk;
            // Two spectra share one complex value, i * Kx * h plus i times i * Kz * h, so a single
            // transform yields both slopes.
            N[i][j] = ComplexNumber{-Kx * hi - Kz * hr, Kx * hr - Kz * hi};
        }
    FFT2D(FFT_GRID, &N[0][0]);
}

void QVFFTNormalMap::FFT2D(int n, ComplexNumber* g) {
    int m = 0;
    while ((1 << m) < n) m++;
    // Each pass transforms along the row index and transposes; the second handles the other axis
    // and restores the orientation. n must be a power of two.
    for (int pass = 0; pass < 2; pass++) {
        BitReverse(g, n, n);
        FFT(m, g, n, n);
        for (int r = 0; r < n; r++)
            for (int c = 0; c < r; c++) std::swap(g[r * n + c], g[c * n + r]);
    }
}

void QVFFTNormalMap::BitReverse(ComplexNumber* g, int rowLength, int n) {
    int j = 0;
    // Stops before the last row: there j would be n - 1, k would fall to 0 and the inner loop
    // would not end.
    for (int r = 0; r < n - 1; r++) {
        if (r < j)
            for (int c = 0; c < rowLength; c++) std::swap(g[r * rowLength + c], g[j * rowLength + c]);
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
}

void QVFFTNormalMap::FFT(int m, ComplexNumber* g, int rowLength, int count) {
    float c1 = -1.0f, c2 = 0.0f;
    int l2 = 1;
    for (int level = 0; level < m; level++) {
        const int l1 = l2;
        l2 = 2 * l1;
        float u1 = 1.0f, u2 = 0.0f;
        for (int j = 0; j < l1; j++) {
            for (int r = j; r < count; r += l2) {
                const int r1 = r + l1;
                for (int c = 0; c < rowLength; c++) {
                    ComplexNumber& a = g[r * rowLength + c];
                    ComplexNumber& b = g[r1 * rowLength + c];
                    const ComplexNumber t{u1 * b.rPart - u2 * b.iPart, u1 * b.iPart + u2 * b.rPart};
                    b = ComplexNumber{a.rPart - t.rPart, a.iPart - t.iPart};
                    a = ComplexNumber{a.rPart + t.rPart, a.iPart + t.iPart};
                }
            }
            const float z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        // Halves the twiddle angle. c2 comes first because both roots need the old c1; its
        // positive sign makes the transform inverse, and no division by n follows.
        c2 = std::sqrt((1.0f - c1) / 2.0f);
        c1 = std::sqrt((1.0f + c1) / 2.0f);
    }
}
