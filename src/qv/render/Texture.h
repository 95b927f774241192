#pragma once
// Textures: named, reference-counted images in the console's layouts with
// ready texture objects, from ".tex" files, raw memory, render targets (some
// over the shared capture and effect buffers) and movie targets. Palettised
// textures share 20 lookup-table slots.
#include "platform/Bink.h"
#include "platform/GX.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVResource.h"
#include "qv/file/QV3Resource.h"

#define TEXTURE_LUT_SLOTS 20

// The movie player's frame buffers, as a movie target's colour conversion
// draws them. One plane of a frame set (8-bit intensity), or an offset
// texture (two 8-bit channels):
struct VideoPlaneTexture {
    u8* data;
    u32 width;  // the pitch; an offset texture's width in texels
    u32 height;
    GXTexObj obj;
};

// The codec's frame-buffer description followed by the glue's own part.
struct VideoFrameBuffers {
    BINKFRAMEBUFFERS bink;
    VideoPlaneTexture textures[BINKFRAMEBUFFERS_MAX][4];  // Y, cR, cB, A
    void* block;        // the allocation holding every plane
    u32 frameSetSize;   // bytes of one frame set in the block
    VideoPlaneTexture offsetTextures[2];  // luma width, chroma width
};

// One texel as SetAllPixels takes it.
struct TexturePixel {
    u8 r, g, b, a;
};

class Texture : public QVResource, public QVHeapObject {
public:
    int width;
    int height;
    int referenceCount;
    bool bIsRenderTarget;
    bool bLockedToEdit;
    bool bIsMpegTarget;
    int imageSize;  // bytes of the first image; -1 for raw data
    int format;     // engine format code (TEXFMT_* of TexFormat.h)
    int numberOfPalettes;
    void* pPaletteData;  // the first palette in the loaded file, or null
    bool bOwnMemory;     // the image is freed with the texture
    u32 contentFlags;
    // Render targets: the image is a shared capture or effect buffer.
    bool captureTexture;
    // Movie targets: the planes of the current frame.
    void* pImageDataY;
    void* pImageDataU;
    void* pImageDataV;
    // Movie targets: the movie and its frame buffers, as the movie player
    // hands them over (null while it has none); the colour conversion draws
    // the current frame set's planes.
    BINK* pBink;
    VideoFrameBuffers* pBinkFrameBuffers;
    void* pSystemTexture;  // the loaded file (header included) or the raw image
    GXTexObj textureObject;
    GXTexObj textureObject2;  // the separate alpha map
    s8 tlutIndices[8];        // slot of each palette, -1 after the last
    Texture* pNext;
    Texture* pPrev;

    static bool initialised;

    static void InitModule();
    // Loads "<name>.tex" or shares the texture of that name. Null (with a
    // message naming the file) when the file is missing or damaged.
    static Texture* Create(const char* name, float mipBias);
    // The texture of that name, or null; the reference count is not changed.
    static Texture* Find(const char* name);
    // A texture over `data` (not owned), or over new memory when it is null.
    static Texture* CreateFromRawData(const char* name, void* data, int format, int width, int height, int unused);
    static Texture* CreateRenderTarget(const char* name, int width, int height, int format, bool capture,
                                       bool effect, int offset);
    // An empty texture whose image planes the movie player fills.
    static Texture* CreateMpegTarget(const char* name, void* unused, int width, int height);
    // Releases a reference; the last one frees the texture.
    void Destroy();
    // Binds the texture (and its palettes and alpha map) for drawing.
    void Use();
    u32 GetContentFlags() const { return contentFlags; }
    // Points the texture object at image + (y * width + x) * 4.
    bool SetTextureAddress(char* image, int x, int y);
    // Writes width × height pixels, row by row, into the RGBA8 tiles.
    void SetAllPixels(const TexturePixel* pixels);
    void SetPixelBegin() {}
    void SetPixelEnd() {}
    // Copies the displayed picture into the texture.
    void CaptureDrawBuffer();
};

// Head of the list of all textures (newest first).
extern Texture* Texture_pTextures;
// The lookup-table slots and their status (-1 free, 1 in use).
extern GXTlutObj gTexTluts[TEXTURE_LUT_SLOTS];
extern int gtexLutStatus[TEXTURE_LUT_SLOTS];
