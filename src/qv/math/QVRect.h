#pragma once
// A rectangle of four floats: corner x, y and its width and height.
struct QVRect {
    float x;
    float y;
    float width;
    float height;
};
