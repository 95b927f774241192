// Texel decoding, sampling and encoding for the software rasteriser.
#include "platform/GXTexels.h"

// Stand-in bodies until the decoder lands.
#define PLACEHOLDER() ((void)0)

bool GXTexels_DecodeLevel(const u8*, u32, u16, u16, const u8*, u32, u32, GXTexelLevel*) {
    PLACEHOLDER();
    return false;
}

bool GXTexels_Build(const GXTexObj&, const GXTlutObj*, GXTexels*) {
    PLACEHOLDER();
    return false;
}

void GXTexels_Sample(const GXTexels&, f32, f32, f32, u8 out[4]) {
    PLACEHOLDER();
    out[0] = out[1] = out[2] = out[3] = 0xFF;
}

u32 GXTexels_Encode(const u8*, const u32*, u16, u16, u32, u8*) {
    PLACEHOLDER();
    return 0;
}
