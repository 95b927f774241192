#include "game/Camera/ViewInfo.h"

ViewInfo preDefinedView[VIEWMANAGER_PREDEFINED_VIEWS] = {
    {{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 0},            // full screen
    {{0.0f, 0.0f, 1.0f, 0.5f}, 2.0f, 0},            // top half
    {{0.0f, 0.5f, 1.0f, 0.5f}, 2.0f, 0},            // bottom half
    {{0.0f, 0.0f, 0.5f, 1.0f}, 0.5f, 0},            // left half
    {{0.5f, 0.0f, 0.5f, 1.0f}, 0.5f, 0},            // right half
    {{0.0f, 0.0f, 0.5f, 0.5f}, 1.0f, 0},            // top left
    {{0.5f, 0.0f, 0.5f, 0.5f}, 1.0f, 0},            // top right
    {{0.0f, 0.5f, 0.5f, 0.5f}, 1.0f, 0},            // bottom left
    {{0.5f, 0.5f, 0.5f, 0.5f}, 1.0f, 0},            // bottom right
    {{0.6f, 0.6f, 0.35f, 0.35f}, 1.0f, 7},          // inset
    {{0.0f, 0.0f, 1.0f, 1.0f}, 1.0f, 7},            // full screen, cleared
    {{0.0f, 0.1484375f, 1.0f, 0.703125f}, 1.0f, 0},  // letterbox
};
