#pragma once
// Textures.
class Texture {
public:
    static void InitModule();
};
