#pragma once
// Textures.
class Texture {
public:
    static void InitModule();
    // A texture that shows movie frames, keeping the movie handle and frame
    // buffers the movie glue gives it; null when it cannot be made.
    static Texture* CreateMpegTarget(const char* name, void* unused, int width, int height);
    // Releases a reference.
    void Destroy();
};
