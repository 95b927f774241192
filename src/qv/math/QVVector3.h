#pragma once
// Points and directions: four floats, of which x, y and z take part in every
// operation and w is a spare word (1.0 when read from an ini line). Arithmetic
// results carry w = 0. Vectors are rows: a point p is transformed as p * M.
#include "qv/math/QVMath.h"

class QVVector3 {
public:
    union {
        float x;
        float pitch;
    };
    union {
        float y;
        float yaw;
    };
    union {
        float z;
        float roll;
    };
    float w;

    constexpr QVVector3() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr QVVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    constexpr QVVector3(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const QVVector3 zero;     // (0, 0, 0, 0)
    static const QVVector3 one;      // (1, 1, 1, 1)
    static const QVVector3 up;       // (0, 1, 0, 0)
    static const QVVector3 right;    // (1, 0, 0, 0)
    static const QVVector3 forward;  // (0, 0, 1, 0)

    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }
    void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    void SetZero() { x = y = z = 0.0f; }

    QVVector3 operator+(const QVVector3& v) const { return QVVector3(x + v.x, y + v.y, z + v.z); }
    QVVector3 operator-(const QVVector3& v) const { return QVVector3(x - v.x, y - v.y, z - v.z); }
    QVVector3 operator-() const { return QVVector3(-x, -y, -z); }
    QVVector3 operator*(float s) const { return QVVector3(x * s, y * s, z * s); }
    QVVector3 operator/(float s) const { return QVVector3(x / s, y / s, z / s); }
    QVVector3 operator*(const QVVector3& v) const { return QVVector3(x * v.x, y * v.y, z * v.z); }

    QVVector3& operator+=(const QVVector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    QVVector3& operator-=(const QVVector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    QVVector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    QVVector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    QVVector3& operator*=(const QVVector3& v) {
        x *= v.x;
        y *= v.y;
        z *= v.z;
        return *this;
    }

    // Exact comparison of x, y and z.
    bool operator==(const QVVector3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const QVVector3& v) const { return !(*this == v); }

    float Dot(const QVVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    float Dot3(const QVVector3& v) const { return Dot(v); }
    float Dot() const { return x * x + y * y + z * z; }
    float MagSquared() const { return Dot(); }
    float Magnitude() const { return QVFastSqrtf(MagSquared()); }
    float Mag3() const { return Magnitude(); }

    // this x v.
    QVVector3 Cross(const QVVector3& v) const {
        return QVVector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }

    // True when the squared distance to v is strictly below r squared.
    bool IsNear(const QVVector3& v, float r) const { return (*this - v).MagSquared() < r * r; }

    // Scales to unit length and returns the former length; a vector whose
    // squared length is below 1e-6 becomes exactly zero and 0 is returned.
    float Normalize() {
        float s = MagSquared();
        if (s >= 1e-6f) {
            float r = QVFastRsqrt(s);
            x *= r;
            y *= r;
            z *= r;
            return s * r;
        }
        x = y = z = 0.0f;
        return 0.0f;
    }
    float Normalise() { return Normalize(); }

    // (this - point) . normal
    float SignedDistanceToPlane(const QVVector3& point, const QVVector3& normal) const {
        return (*this - point).Dot(normal);
    }
};

static_assert(sizeof(QVVector3) == 16, "QVVector3 is four floats");

inline QVVector3 QVVector(float x, float y, float z) { return QVVector3(x, y, z); }
inline QVVector3 QVVector_Create(float x, float y, float z) { return QVVector3(x, y, z); }

// b x a: the reverse of the member Cross.
inline QVVector3 Cross(const QVVector3& a, const QVVector3& b) {
    return QVVector3(a.z * b.y - a.y * b.z, a.x * b.z - a.z * b.x, a.y * b.x - a.x * b.y);
}
inline QVVector3 QVMath_Cross(const QVVector3& a, const QVVector3& b) { return Cross(a, b); }

// Unit copy of v; the zero vector when its squared length is below 1e-12.
inline QVVector3 QVMath_Normalize(const QVVector3& v) {
    float s = v.MagSquared();
    if (s < 1e-12f) return QVVector3(0.0f, 0.0f, 0.0f);
    return v * QVFastRsqrt(s);
}
inline QVVector3 Normalize(const QVVector3& v) { return QVMath_Normalize(v); }
inline QVVector3 Normalise(const QVVector3& v) { return QVMath_Normalize(v); }

inline QVVector3 QVMath_Lerp(const QVVector3& a, const QVVector3& b, float t) { return a + (b - a) * t; }
