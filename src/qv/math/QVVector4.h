#pragma once
// Four-float vector for colours (red, green, blue, alpha), planes (a, b, c, d)
// and spheres (centre x, y, z and radius w). Every operation takes all four
// components unless its name says 3.
#include <cstdint>

#include "qv/math/QVVector3.h"

class QVVector4 {
public:
    union {
        float x;
        float red;
    };
    union {
        float y;
        float green;
    };
    union {
        float z;
        float blue;
    };
    union {
        float w;
        float alpha;
    };

    constexpr QVVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr QVVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // All four words of a QVVector3, the spare one included.
    explicit constexpr QVVector4(const QVVector3& v) : x(v.x), y(v.y), z(v.z), w(v.w) {}

    static const QVVector4 zero;      // (0, 0, 0, 0)
    static const QVVector4 one;       // (1, 1, 1, 1)
    static const QVVector4 identity;  // (0, 0, 0, 1)
    static const QVVector4 Red;       // (1, 0, 0, 1)
    static const QVVector4 Green;     // (0, 1, 0, 1)
    static const QVVector4 Black;     // (0, 0, 0, 1)
    static const QVVector4 Grey;      // (0.5, 0.5, 0.5, 1)
    static const QVVector4 White;     // (1, 1, 1, 1)

    void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    void Set(const QVVector3& v, float w_) { Set(v.x, v.y, v.z, w_); }
    void SetZero() { x = y = z = w = 0.0f; }

    QVVector4& operator=(const QVVector3& v) {
        Set(v.x, v.y, v.z, v.w);
        return *this;
    }

    QVVector4 operator+(const QVVector4& v) const { return QVVector4(x + v.x, y + v.y, z + v.z, w + v.w); }
    QVVector4 operator-(const QVVector4& v) const { return QVVector4(x - v.x, y - v.y, z - v.z, w - v.w); }
    QVVector4& operator+=(const QVVector4& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    // Adds all four words of the QVVector3, its spare word included.
    QVVector4& operator+=(const QVVector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    QVVector4 operator*(float s) const { return QVVector4(x * s, y * s, z * s, w * s); }
    QVVector4 operator*(const QVVector4& v) const { return QVVector4(x * v.x, y * v.y, z * v.z, w * v.w); }

    float Dot(const QVVector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
    float Dot3(const QVVector3& v) const { return x * v.x + y * v.y + z * v.z; }

    // Packs a colour as (a*128) << 24 | (b*128) << 16 | (g*128) << 8 | (r*128),
    // each product truncated to an unsigned integer without masking: 1.0 becomes
    // 128 and a component of 2.0 carries into the next byte. Callers keep the
    // components in 0..1.99.
    uint32_t ToUint32() const {
        return (ToUnsigned(w * 128.0f) << 24) | (ToUnsigned(z * 128.0f) << 16) | (ToUnsigned(y * 128.0f) << 8) |
               ToUnsigned(x * 128.0f);
    }

private:
    // Truncation to unsigned; a negative or not-a-number product gives 0 and
    // one beyond the 32-bit range gives the largest value.
    static uint32_t ToUnsigned(float f) {
        if (!(f > 0.0f)) return 0;
        if (f >= 4294967296.0f) return 0xFFFFFFFFu;
        return (uint32_t)f;
    }
};

static_assert(sizeof(QVVector4) == 16, "QVVector4 is four floats");

inline QVVector4 QVVector(float x, float y, float z, float w) { return QVVector4(x, y, z, w); }
inline QVVector4 QVVector_Create(float x, float y, float z, float w) { return QVVector4(x, y, z, w); }
inline QVVector4 QVVector(const QVVector3& v, float w) { return QVVector4(v.x, v.y, v.z, w); }
inline QVVector4 QVVector_Create(const QVVector3& v, float w) { return QVVector4(v.x, v.y, v.z, w); }
