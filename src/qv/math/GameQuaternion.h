#pragma once
// The game's plain quaternion (x, y, z, w) as effects code uses it. Note the
// constructor's argument order: w first.

class GameQuaternion {
public:
    float x, y, z, w;

    GameQuaternion() = default;
    constexpr GameQuaternion(float w_, float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(w_) {}

    // Hamilton product this * q.
    GameQuaternion operator*(const GameQuaternion& q) const {
        return GameQuaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                              w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w);
    }
};
