// Hot engine math: matrix products, vector normalisation, sine and spline evaluation.
#include <benchmark/benchmark.h>

#include <vector>

#include "gameplay/TZSpline.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVMath.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"

namespace {

// The seed restarts at 1 on every call, so each run measures the same vectors, with components
// drawn between -10 and 10.
std::vector<QVVector3> RandomVectors(int n) {
    int seed = 1;
    std::vector<QVVector3> v(n);
    for (QVVector3& x : v)
        x = QVVector3(QVRand_Float(&seed, -10, 10), QVRand_Float(&seed, -10, 10), QVRand_Float(&seed, -10, 10));
    return v;
}

void BM_MatrixMultiplyAffine(benchmark::State& state) {
    Matrix A = Matrix::identity, B = Matrix::identity, C;
    A.SetRotationPYR(QVVector3(0.3f, 0.2f, 0.1f));
    B.SetRotationPYR(QVVector3(-0.5f, 1.0f, 0.7f));
    B.SetTranslation(QVVector3(1, 2, 3));
    for (auto _ : state) {
        C.Multiply(&A, &B);
        // The inputs never change, so without these two barriers the compiler could drop or hoist
        // the repeated product.
        benchmark::DoNotOptimize(C);
        benchmark::ClobberMemory();
    }
}

void BM_MatrixMultiply4x4(benchmark::State& state) {
    Matrix A = Matrix::identity, B = Matrix::identity, C;
    A.SetRotationPYR(QVVector3(0.3f, 0.2f, 0.1f));
    // A projection's last row is not that of an affine matrix, so this case needs the full 4x4
    // product.
    B.SetProjection(1.0f, 1.5f, 1.0f, 100.0f);
    for (auto _ : state) {
        C.Multiply4x4(&A, &B);
        benchmark::DoNotOptimize(C);
        benchmark::ClobberMemory();
    }
}

void BM_VectorNormalise(benchmark::State& state) {
    std::vector<QVVector3> src = RandomVectors(1024), v;
    for (auto _ : state) {
        // Restores the unnormalised input, so no pass works on the previous one's results; the
        // copy is part of the measured time.
        v = src;
        for (QVVector3& x : v) benchmark::DoNotOptimize(x.Normalize());
    }
    // Counts vectors rather than passes: 1,024 for each iteration.
    state.SetItemsProcessed(state.iterations() * (int64_t)src.size());
}

// Angles over four turns (negative ones too), walked in order and wrapped:
// the argument stays in the range the game uses instead of growing without end.
const std::vector<float>& Angles() {
    // Built on the first call and shared by both sine benchmarks, which fetch it before their
    // timed loops.
    static const std::vector<float> angles = [] {
        std::vector<float> a(4096);
        // Runs from -2 pi at i = 0 through 0 at i = 2048, stopping one step (about 0.003) short of
        // 2 pi.
        for (size_t i = 0; i < a.size(); i++) a[i] = -2.0f * QV_PI + 4.0f * QV_PI * (float)i / (float)a.size();
        return a;
    }();
    return angles;
}

void BM_SinCos(benchmark::State& state) {
    const std::vector<float>& angles = Angles();
    size_t i = 0;
    float s, c;
    for (auto _ : state) {
        QVSinCos(angles[i], &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
        // The mask wraps only because the size is a power of two: 4095 + 1 = 4096, and 4096 & 4095
        // = 0.
        i = (i + 1) & (angles.size() - 1);
    }
}

void BM_TableSine(benchmark::State& state) {
    const std::vector<float>& angles = Angles();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(_table_sinf(angles[i]));
        i = (i + 1) & (angles.size() - 1);
    }
}

void BM_UniformSplineGetMeasure(benchmark::State& state) {
    std::vector<QVVector3> pts = RandomVectors(32);
    std::vector<uniformSplineData> nodes(pts.size());
    TZUniformSpline s;
    // The spline works in the vector's storage, sized for exactly the 32 points added below, so
    // the vector must outlive its use.
    s.list = nodes.data();
    s.maxNodes = (int)nodes.size();
    s.bPreAlloc = 1;
    for (const QVVector3& p : pts) s.AddNode(p);
    s.Smooth();
    float t = 0.0f, inv;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.GetMeasure(t, TZSpline_PositionMixer, &inv));
        // About 10,000 calls cross the spline before t starts again from 0.
        t += 0.0001f;
        if (t > 1.0f) t = 0.0f;
    }
    s.Deinit();
}

}  // namespace

BENCHMARK(BM_MatrixMultiplyAffine);
BENCHMARK(BM_MatrixMultiply4x4);
BENCHMARK(BM_VectorNormalise);
BENCHMARK(BM_SinCos);
BENCHMARK(BM_TableSine);
BENCHMARK(BM_UniformSplineGetMeasure);
