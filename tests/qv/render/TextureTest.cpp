/*
 * Builds texture files in memory, serves them to the loader through an archive intercept and
 * checks the textures that come out. A file goes into the fixture's file table, the loader asks
 * for it by name, and the test then reads the texture's fields, its hardware objects or the host
 * state after binding. Textures sit in a global list and palettes in a global slot table, so a
 * test has to destroy whatever it creates. Other tests make textures without files, as render
 * targets or over raw memory, and the last one decodes bound texels back into pixels.
 */
#include "qv/render/Texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "TexTool.h"
#include "platform/GXHost.h"
#include "platform/GXTexels.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/file/QVArchive.h"
#include "qv/render/GP.h"
#include "qv/render/QVDOF.h"
#include "qv/render/TexFormat.h"

namespace {

// Makes an opaque test picture that cycles through the given number of colours, which must be at
// least 1 because it is a divisor. With 3 the pixels repeat (0, 255, 40), (8, 247, 40), (16, 239,
// 40). The step of 8 wraps the byte after 32 colours, so a larger count adds no new ones.
TplSourceImage Image(int w, int h, int colours = 1) {
    TplSourceImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize((size_t)w * h * 4);
    for (int i = 0; i < w * h; i++) {
        uint8_t c = (uint8_t)((i % colours) * 8);
        uint8_t px[4] = {c, (uint8_t)(255 - c), 40, 255};
        memcpy(&img.rgba[(size_t)i * 4], px, 4);
    }
    return img;
}

std::vector<uint8_t> Build(const TplSourceImage& img, TexBuildOptions o = {}) {
    std::vector<uint8_t> out;
    std::string error;
    // A build failure is recorded with the tool's message, but the function still returns what it
    // has, so the calling test runs on.
    EXPECT_TRUE(Tex_Build(img, o, &out, &error)) << error;
    return out;
}

class TextureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedDisplay = gDisplay;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        GPInit(nullptr);
        // Clears the log after GPInit, so a test that counts commands does not see the start-up
        // ones.
        GXHostClearLog();
        Texture::InitModule();
        gModelFixtureFiles.clear();
        oldIntercept = QVArchive_SetLoadInterceptHandler(ModelFixture_Serve);
    }
    void TearDown() override {
        QVArchive_SetLoadInterceptHandler(oldIntercept);
        gModelFixtureFiles.clear();
        EXPECT_EQ(Texture_pTextures, nullptr) << "a test left a texture behind";
        // With the count forced to 1 the next Destroy is the final one, so each pass removes the
        // head of the list however many references were left. The next test then starts with an
        // empty list even after a failure.
        while (Texture_pTextures) {
            Texture_pTextures->referenceCount = 1;
            Texture_pTextures->Destroy();
        }
        gDisplay = savedDisplay;
        GXHostReset();
    }
    // Stores the file under the name the loader will ask for, replacing an earlier one of that
    // name. A live texture of the same name would be returned instead of reading the new file, so
    // tests destroy the old one before loading again.
    Texture* Load(const char* name, const std::vector<uint8_t>& file, float bias = 0.0f) {
        gModelFixtureFiles[std::string(name) + ".tex"] = file;
        return Texture::Create(name, bias);
    }
    QVArchiveLoadIntercept oldIntercept = nullptr;
    Display savedDisplay;
};

TEST_F(TextureFixture, SharedByNameIgnoringCase) {
    Texture* a = Load("Stone", Build(Image(8, 8)));
    ASSERT_NE(a, nullptr);
    Texture* b = Texture::Create("STONE", 0.0f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->referenceCount, 2);
    // Find takes no reference: the count is still 2 afterwards, so its result must not be matched
    // with a Destroy.
    EXPECT_EQ(Texture::Find("stone"), a);
    EXPECT_EQ(a->referenceCount, 2);
    EXPECT_EQ(a->format, TEXFMT_RGBA8);
    EXPECT_EQ(a->imageSize, 8 * 8 * 4);
    // The hardware object points into the texture's own memory just past the header, so that
    // memory must last as long as the texture is in use.
    EXPECT_EQ(GXGetTexObjData(&a->textureObject), (u8*)a->pSystemTexture + TEX_IMAGE_OFFSET);
    // The first Destroy just gives back one of two references; the texture stays findable until
    // the second.
    a->Destroy();
    EXPECT_EQ(Texture::Find("stone"), a);
    b->Destroy();
    EXPECT_EQ(Texture::Find("stone"), nullptr);
}

TEST_F(TextureFixture, WrapAndMipRules) {
    // Repeating needs sides that are powers of two, so 100 x 64 is clamped. The highest level of
    // 64 x 32 is 2, which is 16 x 8.
    struct Case {
        int w, h;
        bool mip;
        u32 wrap;
        f32 maxLod;
    } cases[] = {
        {64, 32, true, GX_REPEAT, 2.0f},
        {100, 64, false, GX_CLAMP, 0.0f},
        {128, 64, false, GX_REPEAT, 0.0f},
        {8, 8, true, GX_REPEAT, 0.0f},  // too small for a chain: level 0 alone
    };
    for (const Case& c : cases) {
        TexBuildOptions o;
        o.mipmap = c.mip;
        Texture* t = Load("wrap", Build(Image(c.w, c.h), o));
        ASSERT_NE(t, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(GXGetTexObjWrapS(&t->textureObject), c.wrap) << c.w << "x" << c.h;
        EXPECT_EQ(GXGetTexObjWrapT(&t->textureObject), c.wrap) << c.w << "x" << c.h;
        // The 8 x 8 case keeps its mip-map setting on even though its chain has a single level.
        EXPECT_EQ(GXGetTexObjMipMap(&t->textureObject), c.mip ? 1 : 0);
        if (c.mip) {
            EXPECT_EQ(t->textureObject.minLod, 0.0f);
            EXPECT_EQ(t->textureObject.maxLod, c.maxLod) << c.w << "x" << c.h;
            EXPECT_EQ(t->textureObject.minFilter, GX_LIN_MIP_LIN);
            EXPECT_EQ(t->textureObject.magFilter, GX_LINEAR);
        }
        t->Destroy();
    }
}

TEST_F(TextureFixture, MipBiasIsClamped) {
    TexBuildOptions o;
    o.mipmap = true;
    std::vector<uint8_t> file = Build(Image(32, 32), o);
    // The bias is held between -4 and 3.9: 10 becomes 3.9 and -6 becomes -4, while 1.5 passes
    // unchanged.
    for (auto [given, used] : std::vector<std::pair<float, float>>{{10.0f, 3.9f}, {-6.0f, -4.0f}, {1.5f, 1.5f}}) {
        Texture* t = Load("bias", file, given);
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->textureObject.lodBias, used) << given;
        t->Destroy();
    }
}

TEST_F(TextureFixture, PalettesTakeTheLowestFreeSlots) {
    Texture* one = Load("one", Build(Image(16, 8, 3), TexBuildOptions{TEXTOOL_C8, false, {}}));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->tlutIndices[0], 0);
    // The two extra images each add a palette to the picture's own, which makes three.
    TexBuildOptions three{TEXTOOL_C8, false, {Image(16, 8, 3), Image(16, 8, 3)}};
    Texture* t = Load("three", Build(Image(16, 8, 3), three));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numberOfPalettes, 3);
    // Slot 0 is held by the first texture, so the three palettes get 1, 2 and 3; -1 marks entries
    // that hold no slot.
    EXPECT_EQ(std::vector<int>(t->tlutIndices, t->tlutIndices + 5), (std::vector<int>{1, 2, 3, -1, -1}));
    EXPECT_EQ(t->textureObject.ci, 1);
    EXPECT_EQ(t->textureObject.tlut, 1u);
    // Slot 2 holds this texture's second palette, so its data starts one palette length into the
    // palette block.
    EXPECT_EQ(gTexTluts[2].lut, (u8*)t->pPaletteData + TEX_PALETTE_BYTES);
    EXPECT_EQ(gTexTluts[2].format, (u32)GX_TL_RGB5A3);
    GXHostClearLog();
    t->Use();
    // Binding loads all three palettes, not just the one in slot 1 that the texture object names.
    EXPECT_EQ(GXHostCount(GXCMD_LoadTlut), 3u);
    EXPECT_EQ(GXHostGetState()->tlut[3].lut, gTexTluts[3].lut);
    EXPECT_EQ(GXHostGetState()->texMap[0].image, GXGetTexObjData(&t->textureObject));
    // Frees slot 0 while 1 to 3 are still taken. The next texture must fill that gap instead of
    // going on to slot 4.
    one->Destroy();
    EXPECT_EQ(gtexLutStatus[0], -1);
    Texture* again = Load("again", Build(Image(16, 8, 3), TexBuildOptions{TEXTOOL_C8, false, {}}));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tlutIndices[0], 0);
    again->Destroy();
    t->Destroy();
    for (int s : gtexLutStatus) EXPECT_EQ(s, -1);
}

TEST_F(TextureFixture, AlphaMapBindsAsASecondMap) {
    std::vector<uint8_t> file = Build(Image(8, 8));
    TexHeader h;
    TexReadHeader(file.data(), &h);
    h.contentFlags = TEX_CONTENT_ALPHA_MAP | TEX_CONTENT_MATERIAL;
    // Lengthens the file by the gap and a 32-byte alpha map, the size of an 8 x 8 CMPR image at
    // four bits a texel. The header is written after this because resizing may move the bytes.
    file.resize(TEX_IMAGE_OFFSET + h.imageSize + TEX_ALPHA_MAP_GAP + 32, 0x55);
    TexWriteHeader(file.data(), h);
    Texture* t = Load("alpha", file);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetContentFlags(), (u32)(TEX_CONTENT_ALPHA_MAP | TEX_CONTENT_MATERIAL));
    EXPECT_EQ(GXGetTexObjFmt(&t->textureObject2), (u32)GX_TF_CMPR);
    EXPECT_EQ(GXGetTexObjData(&t->textureObject2), (u8*)t->pSystemTexture + 0x40 + h.imageSize);
    t->Use();
    const GXHostState* s = GXHostGetState();
    EXPECT_EQ(s->texMap[1].image, GXGetTexObjData(&t->textureObject2));
    // The alpha output of swap table 3 is taken from green, which lets the second map's colour
    // serve as alpha.
    EXPECT_EQ(s->swapTable[3][3], (u32)GX_CH_GREEN);
    t->Destroy();
    // One byte of the alpha map missing.
    file.pop_back();
    // The map now has 31 of its 32 bytes, and the whole load is refused instead of keeping the
    // colour image alone. The first texture is already destroyed; otherwise its name would be
    // found and the shortened file not read.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load("alpha", file), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("alpha map outside the file"), std::string::npos);
}

// Each damage of one good file is refused with a message naming the file,
// and leaves no texture behind.
TEST_F(TextureFixture, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = Build(Image(16, 8, 3), TexBuildOptions{TEXTOOL_C8, false, {}});
    TexHeader h;
    TexReadHeader(good.data(), &h);
    // The header is passed as an argument because lambdas that fit a plain function pointer cannot
    // capture it. The values near 4 GB probe the bounds checks for wrap-around: in 32 bits
    // 0xFFFFFFF0 + 0x20 is 0x10, which would look like a valid end. The smaller changes contradict
    // the picture itself: 16 x 8 needs 128 bytes at one byte a texel, but 512 as RGBA8.
    struct Damage {
        const char* what;
        void (*apply)(std::vector<uint8_t>&, const TexHeader&);
    } damages[] = {
        {"cut inside the header", [](std::vector<uint8_t>& f, const TexHeader&) { f.resize(20); }},
        {"no width", [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE32(&f[TEX_OFF_WIDTH], 0); }},
        {"huge height", [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE32(&f[TEX_OFF_HEIGHT], 5000); }},
        {"image past the end",
         [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE32(&f[TEX_OFF_IMAGE_SIZE], 0xFFFFFFF0u); }},
        {"image too small",
         [](std::vector<uint8_t>& f, const TexHeader& h) { WriteBE32(&f[TEX_OFF_IMAGE_SIZE], h.imageSize - 32); }},
        {"bigger than the format says",
         [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE32(&f[TEX_OFF_FORMAT], TEXFMT_RGBA8); }},
        {"nine palettes", [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE16(&f[TEX_OFF_PALETTE_COUNT], 9); }},
        {"no palette", [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE16(&f[TEX_OFF_PALETTE_COUNT], 0); }},
        {"palette past the end",
         [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE32(&f[TEX_OFF_PALETTE_OFFSET], 0xFFFFFF00u); }},
        {"palette over the header",
         [](std::vector<uint8_t>& f, const TexHeader&) { WriteBE32(&f[TEX_OFF_PALETTE_OFFSET], 4); }},
        {"palette cut off", [](std::vector<uint8_t>& f, const TexHeader&) { f.resize(f.size() - 100); }},
    };
    for (const Damage& d : damages) {
        // Damages a fresh copy each time, so every case has exactly one fault and the header read
        // from the good file still describes the rest.
        std::vector<uint8_t> file = good;
        d.apply(file, h);
        testing::internal::CaptureStdout();
        Texture* t = Load("broken", file);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(t, nullptr) << d.what;
        EXPECT_NE(out.find("\"broken.tex\""), std::string::npos) << d.what << ": " << out;
        EXPECT_EQ(Texture_pTextures, nullptr) << d.what;
        // A texture that loaded against expectation is removed here, or the next case would find
        // it by name and not read its own file.
        if (t) t->Destroy();
    }
    // A file refused because of its palette must not keep a slot reserved; a leak would show here
    // as an entry other than -1.
    for (int s : gtexLutStatus) EXPECT_EQ(s, -1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Texture::Create("missing", 0.0f), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\"missing.tex\""), std::string::npos);
}

TEST_F(TextureFixture, RenderTargets) {
    Texture* cap = Texture::CreateRenderTarget("CaPtUrE", 64, 64, 1, false, false, 0);
    ASSERT_NE(cap, nullptr);
    // The requested 64 x 64 is not used: the capture comes back as 320 x 240 in a shared buffer.
    // It does not own that memory, so destroying it must leave the buffer alone.
    EXPECT_EQ(cap->width, 320);
    EXPECT_EQ(cap->height, 240);
    EXPECT_TRUE(cap->captureTexture);
    EXPECT_TRUE(cap->bIsRenderTarget);
    EXPECT_EQ(cap->format, TEXFMT_RGBA8);
    EXPECT_EQ(cap->pSystemTexture, QVMat_QV2_Standard_CaptureTextureData);
    EXPECT_FALSE(cap->bOwnMemory);
    Texture* fx = Texture::CreateRenderTarget("fx", 80, 60, 0, false, true, 384000);
    ASSERT_NE(fx, nullptr);
    // The last argument is a byte offset into the shared effect buffer. At four bytes a texel, 80
    // x 60 takes 19200 bytes from 384000 and fits, while 160 x 120 would take 76800 and run past
    // the end.
    EXPECT_EQ(fx->pSystemTexture, QVMat_QV2_EffectData + 384000);
    EXPECT_EQ(Texture::CreateRenderTarget("fx2", 160, 120, 0, false, true, 384000), nullptr);  // past the buffer
    Texture* own = Texture::CreateRenderTarget("mirror", 256, 256, 0, false, false, 0);
    ASSERT_NE(own, nullptr);
    // The height asked for was 256, so callers have to read the real size from the texture.
    EXPECT_EQ(own->height, 128);
    EXPECT_TRUE(own->bOwnMemory);
    EXPECT_FALSE(own->captureTexture);
    EXPECT_EQ(GXGetTexObjWrapS(&own->textureObject), (u32)GX_REPEAT);
    // SetTextureAddress re-points the object and keeps the rest.
    own->SetTextureAddress((char*)own->pSystemTexture, 4, 1);
    // The two numbers are a texel column and row: one row of 256 plus 4 texels, at four bytes
    // each, moves the address by 1040 bytes.
    EXPECT_EQ(GXGetTexObjData(&own->textureObject), (char*)own->pSystemTexture + (256 + 4) * 4);
    EXPECT_EQ(GXGetTexObjHeight(&own->textureObject), 128);
    cap->Destroy();
    fx->Destroy();
    own->Destroy();
}

TEST_F(TextureFixture, RawDataAndPixels) {
    // One 4 x 4 RGBA8 tile takes 64 bytes. The 0xEE filling differs from zero, so the later check
    // of byte 0 shows that texels without a colour are written too.
    std::vector<u8> memory(4 * 4 * 4, 0xEE);
    Texture* given = Texture::CreateFromRawData("given", memory.data(), TEXFMT_RGBA8, 4, 4, 0);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->imageSize, -1);
    EXPECT_FALSE(given->bOwnMemory);
    TexturePixel px[16] = {};
    // Row 2, column 1 is index 9. An RGBA8 tile keeps alpha and red pairs in its first 32 bytes
    // and green and blue pairs in the next 32, so this texel lies at bytes 18 and 19 and again at
    // 50 and 51.
    px[2 * 4 + 1] = {10, 20, 30, 40};
    given->SetAllPixels(px);
    // Texel (1, 2) is number 9 of the only tile.
    EXPECT_EQ(memory[18], 40);
    EXPECT_EQ(memory[19], 10);
    EXPECT_EQ(memory[50], 20);
    EXPECT_EQ(memory[51], 30);
    EXPECT_EQ(memory[0], 0);  // cleared first
    given->Destroy();  // the memory stays the caller's
    EXPECT_EQ(memory[19], 10);
    Texture* small = Texture::CreateFromRawData("npot", nullptr, TEXFMT_RGBA8, 6, 4, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(GXGetTexObjWrapS(&small->textureObject), (u32)GX_CLAMP);
    Texture* ia = Texture::CreateFromRawData("ia", nullptr, TEXFMT_IA8, 6, 4, 0);
    EXPECT_EQ(GXGetTexObjFmt(&ia->textureObject), (u32)GX_TF_IA8);
    EXPECT_EQ(GXGetTexObjWrapS(&ia->textureObject), (u32)GX_REPEAT);
    Texture* movie = Texture::CreateMpegTarget("movie", nullptr, 320, 176);
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->bIsMpegTarget);
    // A movie target accepts null for its picture and stores it as it is, so the size is known
    // before there is any memory to show.
    EXPECT_EQ(movie->pSystemTexture, nullptr);
    EXPECT_EQ(movie->width, 320);
    small->Destroy();
    ia->Destroy();
    movie->Destroy();
}

TEST_F(TextureFixture, DepthOfFieldCapturesLieInTheEffectBuffers) {
    EXPECT_EQ(Texture::Find("dofCaputre"), nullptr);
    QVDOF_InitModule();
    EXPECT_TRUE(gQVDOF.bInitialised);
    // The lookup needs the name spelled exactly as the depth-of-field module registers it, apart
    // from upper and lower case.
    Texture* colour = Texture::Find("dofCaputre");
    Texture* depth = Texture::Find("dofZCaputre");
    ASSERT_TRUE(colour && depth);
    EXPECT_EQ(colour->pSystemTexture, QVMat_QV2_EffectData);
    EXPECT_EQ(depth->pSystemTexture, QVMat_QV2_EffectDOFZData);
    EXPECT_EQ(colour->width, 320);
    // The buffers follow one another: the 320 x 240 capture fills 307200 bytes at four a texel,
    // and the blend picture starts 76800 bytes later, room for 160 x 120.
    EXPECT_EQ(GXGetTexObjData(&gQVDOF.blurTexObj), QVMat_QV2_EffectData + 307200);
    EXPECT_EQ(GXGetTexObjData(&gQVDOF.blendTexObj), QVMat_QV2_EffectData + 384000);
    EXPECT_EQ(GXGetTexObjWidth(&gQVDOF.blendTexObj), 80);
    EXPECT_EQ(GXGetTexObjWrapS(&gQVDOF.blurTexObj), (u32)GX_CLAMP);
    // Closing the module has to destroy both captures, otherwise the fixture's check for an empty
    // texture list fails.
    QVDOF_DeinitModule();
    EXPECT_FALSE(gQVDOF.bInitialised);
    EXPECT_EQ(Texture::Find("dofCaputre"), nullptr);
}

// What a loaded texture binds to texture map 0, decoded as the software
// rasteriser decodes it.
GXTexels DecodeBound(Texture* t) {
    t->Use();
    const GXHostState* s = GXHostGetState();
    const GXTexObj& obj = s->texMap[GX_TEXMAP0];
    GXTexels texels;
    // The palette is looked up among those the host has loaded, through the slot named in the
    // bound object, so a wrong slot or a missing load shows up as wrong pixels. Direct-colour
    // textures pass null.
    EXPECT_TRUE(GXTexels_Build(obj, obj.ci ? &s->tlut[obj.tlut] : nullptr, &texels));
    return texels;
}

// The sizes are asserted before the texels, which keeps the comparison inside the level's data;
// the expected pixels must hold w * h * 4 bytes. A failed assertion ends this helper, not the
// calling test.
void ExpectLevel(const GXTexelLevel& level, int w, int h, const std::vector<uint8_t>& rgba) {
    ASSERT_EQ(level.width, w);
    ASSERT_EQ(level.height, h);
    for (int i = 0; i < w * h; i++)
        ASSERT_EQ(0, memcmp(&level.rgba[(size_t)i * 4], &rgba[(size_t)i * 4], 4)) << "texel " << i % w << ", " << i / w;
}

// Files the tool builds decode into the pixels they were made from: a
// mip-mapped RGBA8 texture (20x16: not whole tiles at every level) level by
// level, and a palettised one through its palette.
TEST_F(TextureFixture, ToolTexturesDecodeToTheirImages) {
    TplSourceImage img = Image(20, 16);
    // The colour channels wrap through the byte range at different offsets, so swapped channels or
    // misplaced texels are noticed. Alpha follows the column from 128 to 242 and stays within a
    // byte.
    for (int i = 0; i < 20 * 16; i++)
        for (int c = 0; c < 4; c++)
            img.rgba[(size_t)i * 4 + c] = (uint8_t)(c == 3 ? 128 + i % 20 * 6 : i * 37 + c * 50);
    TexBuildOptions mips;
    mips.mipmap = true;
    Texture* t = Load("mipped", Build(img, mips));
    ASSERT_NE(t, nullptr);
    GXTexels texels = DecodeBound(t);
    // The highest level counts from 0, so the number of levels is one more.
    ASSERT_EQ(texels.levels.size(), (size_t)TexMaxLod(20, 16) + 1);
    ExpectLevel(texels.levels[0], 20, 16, img.rgba);
    std::vector<uint8_t> half(10 * 8 * 4);
    // The expected level 1 comes from box averaging, and the tool's own reduction has to match it
    // byte for byte. Its width of 10 is not a multiple of the four-texel tile, so padding must be
    // skipped when decoding.
    GXTexels_BoxHalve(img.rgba.data(), 20, 16, half.data());
    ExpectLevel(texels.levels[1], 10, 8, half);
    t->Destroy();

    // Colours RGB5A3 holds exactly: opaque five-bit channels, and one
    // translucent texel of four-bit channels and three-bit alpha.
    TplSourceImage indexed = Image(12, 6);
    for (int i = 0; i < 12 * 6; i++)
        for (int c = 0; c < 4; c++) {
            // Five bits are widened by repeating the top bits below, as the format's decoding
            // does: 17 gives 136 | 4 = 140 and 31 gives 255. Any other byte would be rounded and
            // the exact comparison would fail.
            int v = (i * 3 + c * 7) & 31;
            indexed.rgba[(size_t)i * 4 + c] = c == 3 ? 255 : (uint8_t)(v << 3 | v >> 2);
        }
    // 0x88 is the four-bit value 8 written twice, and 0x6D is the three-bit alpha 3 repeated to
    // fill a byte (011 011 01). The texel goes last, at index 71, and exercises the translucent
    // form of a palette entry.
    const uint8_t translucent[4] = {0x88, 0x88, 0x88, 0x6D};
    memcpy(&indexed.rgba[indexed.rgba.size() - 4], translucent, 4);
    t = Load("indexed", Build(indexed, TexBuildOptions{TEXTOOL_C8, false, {}}));
    ASSERT_NE(t, nullptr);
    texels = DecodeBound(t);
    ASSERT_EQ(texels.levels.size(), 1u);
    ExpectLevel(texels.levels[0], 12, 6, indexed.rgba);
    t->Destroy();
}

}  // namespace
