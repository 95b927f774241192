#pragma once
// A swept box for collision tests and fuzz targets: an axis-aligned box of
// half size h moved from `from` to `to`, with both poses in one corner, edge
// and face order, as the physics layer builds one.
#include "qv/collision/QVCollisionTypes.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

inline QVSweptBox TestSweptBox(const QVVector3& from, const QVVector3& to, float h) {
    auto axis = [](int k) { return QVVector3(k == 0 ? 1.0f : 0.0f, k == 1 ? 1.0f : 0.0f, k == 2 ? 1.0f : 0.0f); };
    QVSweptBox b{};
    QVSweptBox::SweepData& d = b.sweepData;
    for (int i = 0; i < 8; i++) {
        QVVector3 c((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
        d.cornersStart[i] = from + c;
        d.cornersEnd[i] = to + c;
    }
    int e = 0;
    for (int i = 0; i < 8; i++)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) {
                d.edgesStart[e][0] = d.cornersStart[i];
                d.edgesStart[e][1] = d.cornersStart[i | bit];
                d.edgesEnd[e][0] = d.cornersEnd[i];
                d.edgesEnd[e][1] = d.cornersEnd[i | bit];
                e++;
            }
    for (int f = 0; f < 6; f++) {
        const int k = f / 2;
        const float s = (f & 1) ? -1.0f : 1.0f;
        const QVVector3 n = axis(k) * s, u = axis((k + 1) % 3), v = axis((k + 2) % 3);
        const QVVector3 corner[4] = {-u - v, u - v, u + v, -u + v};
        for (int c = 0; c < 4; c++) {
            d.facesStart[f][c] = from + (n + corner[c]) * h;
            d.facesEnd[f][c] = to + (n + corner[c]) * h;
        }
        d.faceNormals[f] = n;
        d.faceMeasures[f][0] = u;
        d.faceMeasures[f][1] = v;
    }
    b.matrix = Matrix::identity;
    b.matrix.SetTranslation(from);
    b.halfExtents = QVVector3(h, h, h);
    b.SetAABB(b.matrix, b.halfExtents, to, 1.0f);
    return b;
}
