// The graphics state a material pass leaves (blend, fog, destination alpha,
// depth, wrap modes, lighting channels) and the vertex streams of immediate
// mode and the debug shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaterialFixture.h"
#include "qv/render/TexFormat.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVShape.h"

namespace {

// Checks what drawing leaves behind by reading the host's record of GX calls: the current state
// from GXHostGetState and the vertices from the draw log. A material test mounts textures and
// small ".min" files, creates the material, runs its passes or the primitive calls, and compares
// the state before destroying the material. The current material, the geometry colour, the lights
// and the lighting-model flags are globals that outlive a case. Binding null makes the next pass
// program its state again, so a changed global reaches the hardware state.
class MaterialPass : public MaterialFixture {};

TEST_F(MaterialPass, BlendFogDepthAndWrapOfAPass) {
    // GX can repeat a texture only if its sides are powers of two. Wide, at 96 by 64, is there to
    // force clamping; Square leaves the choice to the material.
    Mount({Tex("Wide", 96, 64), Tex("Square", 64, 64),
           Min("GlowAdd", "blendMode = 1\nglowMaterial = 1\nzwrite = 1\nalias = Wide\n"),
           Min("Add", "blendMode = 1\nzwrite = 1\nalias = Square\n"), Min("Sub", "blendMode = 2\nalias = Square\n"),
           Min("Opaque", "alias = Square\nclampUV = 0 1\n"),
           Min("Blended", "blendMode = 3\nalias = Square\nzread = 0\n")});
    // Blend modes 1 and 2 get no fog although fog is on, and Add writes no depth although its file
    // asks for it with zwrite = 1. GlowAdd differs from Add in its source factor and in its
    // destination alpha, 4 instead of 63. GX_BM_SUBTRACT ignores the blend factors. Opaque's
    // clampUV = 0 1 repeats along S and clamps along T.
    const struct {
        const char* name;
        u32 fog, blend, src, dst;
        u8 dstAlpha, alphaUpdate, zUpdate;
        u32 zFunc, wrapS, wrapT;
    } cases[] = {
        {"GlowAdd", GX_FOG_NONE, GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, 4, 1, 0, GX_LEQUAL, GX_CLAMP, GX_CLAMP},
        {"Add", GX_FOG_NONE, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, 63, 0, 0, GX_LEQUAL, GX_REPEAT, GX_REPEAT},
        {"Sub", GX_FOG_NONE, GX_BM_SUBTRACT, GX_BL_ZERO, GX_BL_ZERO, 63, 1, 0, GX_LEQUAL, GX_REPEAT, GX_REPEAT},
        {"Opaque", GX_FOG_PERSP_LIN, GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, 63, 1, 1, GX_LEQUAL, GX_REPEAT, GX_CLAMP},
        {"Blended", GX_FOG_PERSP_LIN, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 63, 1, 1, GX_ALWAYS, GX_REPEAT,
         GX_REPEAT},
    };
    QVMaterial_SetFogPlanes(10.0f, 100.0f);
    QVMaterial_EnableFog(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVMaterial* m = QVMaterial_Create(c.name);
        ASSERT_NE(m, nullptr);
        GXHostClearLog();
        DrawPasses(m);
        const GXHostState* s = GXHostGetState();
        EXPECT_EQ(s->fogType, c.fog);
        EXPECT_EQ(s->blendMode, c.blend);
        EXPECT_EQ(s->blendSrc, c.src);
        EXPECT_EQ(s->blendDst, c.dst);
        EXPECT_EQ(s->blendLogic, (u32)GX_LO_NOOP);
        EXPECT_EQ(s->dstAlphaOn, 1);
        EXPECT_EQ(s->dstAlpha, c.dstAlpha);
        EXPECT_EQ(s->alphaUpdate, c.alphaUpdate);
        // The compare stays on even for Blended, which does not test depth: GX writes no depth
        // with the compare off, so zread = 0 becomes GX_ALWAYS and the depth update still works.
        EXPECT_EQ(s->zCompare, 1);
        EXPECT_EQ(s->zFunc, c.zFunc);
        EXPECT_EQ(s->zUpdate, c.zUpdate);
        EXPECT_EQ(GXGetTexObjWrapS(&s->texMap[GX_TEXMAP0]), c.wrapS);
        EXPECT_EQ(GXGetTexObjWrapT(&s->texMap[GX_TEXMAP0]), c.wrapT);
        EXPECT_GT(GXHostCount(GXCMD_LoadTexObj), 0u);
        QVMaterial_Destroy(m);
    }
}

// The alpha-test reference is the material's alpharef scaled by the geometry
// alpha; values outside 0..1 (a damaged or careless file) clamp to the byte
// range instead of wrapping around.
TEST_F(MaterialPass, AlphaReferenceAndFogColourClamp) {
    Mount({Min("Half", "alpharef = 0.5\n"), Min("Over", "alpharef = 1.5\n"), Min("Under", "alpharef = -0.5\n")});
    // The clamp comes after the multiplication. Half gives 0.5 * 255 = 127.5, cut to 127. Over at
    // half alpha gives 1.5 * 0.5 * 255 = 191.25, so 191, where clamping alpharef to 1 first would
    // give 127.
    const struct {
        const char* name;
        float geometryAlpha;
        u8 ref;
    } cases[] = {{"Half", 1.0f, 127}, {"Over", 1.0f, 255}, {"Under", 1.0f, 0}, {"Over", 0.5f, 191}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.geometryAlpha));
        QVMaterial* m = QVMaterial_Create(c.name);
        // Unbinding first makes the pass program its state again, so the new geometry alpha
        // reaches the reference.
        QVMaterial_SetMaterial(nullptr);
        QVMaterial_SetGeometryColor(QVVector4(1, 1, 1, c.geometryAlpha));
        DrawPasses(m);
        EXPECT_EQ(GXHostGetState()->alphaRef0, c.ref);
        // The geometry colour is global and would otherwise scale the references of later draws.
        QVMaterial_SetGeometryColor(QVVector4(1, 1, 1, 1));
        QVMaterial_SetMaterial(nullptr);
        QVMaterial_Destroy(m);
    }
    QVMaterial_SetFogColor(QVVector4(1.2f, 0.5f, -1.0f, 1.0f));
    EXPECT_EQ(QVMaterial_fogColor[0], 255);
    EXPECT_EQ(QVMaterial_fogColor[1], 127);
    EXPECT_EQ(QVMaterial_fogColor[2], 0);
}

// Two directional lights are on; point lights are not asked for.
TEST_F(MaterialPass, LightingChannels) {
    QVView_SetLightColor(0, QVVector4(1, 1, 1, 1));
    QVView_SetLightDirection(0, QVVector3(0, -1, 0));
    QVView_SetLightColor(1, QVVector4(0.5f, 0.5f, 0.5f, 1));
    QVView_SetLightDirection(1, QVVector3(1, 0, 0));
    QVView_SetAmbientColor(QVVector4(0.25f, 0.25f, 0.25f, 1));
    Mount({Min("Lit", "materialType = 0\n"), Min("LitAdd", "materialType = 0\nblendMode = 1\n"),
           Min("Unlit", "materialType = 3\n")});
    // With the overbright model a lit material uses two channels, the vertex colour on GX_COLOR0
    // and the lights on GX_COLOR1; the older model puts the lights on GX_COLOR0 alone. LitAdd has
    // the same type as Lit but blends additively, and gets no lights under either model.
    const struct {
        const char* name;
        bool overbright;
        u8 channels;
        int litChannel;  // the colour channel carrying the directional lights, -1 none
    } cases[] = {
        {"LitAdd", true, 1, -1}, {"LitAdd", false, 1, -1}, {"Lit", true, 2, GX_COLOR1},
        {"Lit", false, 1, GX_COLOR0}, {"Unlit", true, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.overbright ? " overbright" : ""));
        gQVDefaults.qvMaterialSettings.drelmoorLightingModel = c.overbright;
        QVMaterial* m = QVMaterial_Create(c.name);
        ASSERT_NE(m, nullptr);
        QVMaterial_SetMaterial(nullptr);  // the next pass programs everything again
        DrawPasses(m);
        // The low four bits are the directional lights. At least one of the two set above has to
        // be in the mask, or the lit and unlit expectations would both be 0 and prove nothing.
        const u32 directional = QVLight_LightMask & 0x0F;
        ASSERT_NE(directional & 0x3u, 0u);
        const GXHostState* s = GXHostGetState();
        EXPECT_EQ(s->numChans, c.channels);
        for (int ch : {GX_COLOR0, GX_COLOR1}) {
            if (ch == GX_COLOR1 && c.channels < 2) continue;
            const bool lit = ch == c.litChannel;
            EXPECT_EQ(s->chan[ch].lightMask, lit ? directional : 0u) << "channel " << ch;
            if (lit) {
                EXPECT_EQ(s->chan[ch].lighting, 1);
                EXPECT_EQ(s->chan[ch].ambSrc, (u32)GX_SRC_REG);
                const GXColor amb = s->chanAmb[ch];
                EXPECT_EQ(amb.r, gAmbientColor.r);
                EXPECT_GT(amb.r, 0);
            }
        }
        if (c.channels == 2) {
            // The first channel keeps the vertex colour with no lights on it.
            EXPECT_EQ(s->chan[GX_COLOR0].ambSrc, (u32)GX_SRC_VTX);
            // GX multiplies the light sum by the channel's material colour, so white lets the
            // lights through at full strength.
            const GXColor mat1 = s->chanMat[1];
            EXPECT_EQ(mat1.r, 255);
        }
        QVMaterial_Destroy(m);
    }
}

// Immediate mode ends with culling off; the next draw with the material it
// used programs that material's pass again instead of drawing back faces.
TEST_F(MaterialPass, ImmediateModeEndMakesTheNextPassProgramAgain) {
    Mount({Min("Culled", "cullMode = 1\n")});
    QVMaterial* m = QVMaterial_Create("Culled");
    ASSERT_NE(m, nullptr);
    DrawPasses(m);
    EXPECT_EQ(GXHostGetState()->cullMode, (u32)GX_CULL_BACK);
    QVMaterial_SetMaterial(m);
    QVMaterial_RenderImmediateBegin(4, 0);
    // The loops run the material's passes without sending a vertex. They have to run until both
    // calls return false, and the culling checked afterwards is what the end call leaves, not what
    // the passes set.
    while (QVMaterial_Begin())
        while (QVMaterial_BeginInternal()) {
        }
    QVMaterial_RenderImmediateEnd();
    EXPECT_EQ(GXHostGetState()->cullMode, (u32)GX_CULL_NONE);
    DrawPasses(m);
    EXPECT_EQ(GXHostGetState()->cullMode, (u32)GX_CULL_BACK);
    QVMaterial_Destroy(m);
}

// A base texture with an alpha map (content flag 16) gets the extra stage
// that reads the map's green channel as alpha from texture map 1.
TEST_F(MaterialPass, AlphaMapAddsItsStage) {
    RkvInputFile tex = Tex("Masked", 8, 8);
    TexHeader h;
    TexReadHeader(tex.data.data(), &h);
    // The flag alone is not enough: the map's bytes follow the image after a gap, so the data
    // grows to hold them, the new bytes filled with 0x55. The header goes back in after the
    // resize, through a fresh data pointer, since growing the vector may move it.
    h.contentFlags = TEX_CONTENT_ALPHA_MAP;
    tex.data.resize(TEX_IMAGE_OFFSET + h.imageSize + TEX_ALPHA_MAP_GAP + 32, 0x55);
    TexWriteHeader(tex.data.data(), h);
    Mount({tex, Tex("Plain", 8, 8), Min("WithMap", "materialType = 3\nalias = Masked\n"),
           Min("WithoutMap", "materialType = 3\nalias = Plain\n")});
    for (const char* name : {"WithMap", "WithoutMap"}) {
        SCOPED_TRACE(name);
        const bool map = name[4] == 'M';
        QVMaterial* m = QVMaterial_Create(name);
        ASSERT_NE(m, nullptr);
        DrawPasses(m);
        const GXHostState* s = GXHostGetState();
        ASSERT_EQ(s->numTevStages, map ? 2 : 1);
        if (map) {
            EXPECT_EQ(s->tev[1].map, (u32)GX_TEXMAP1);
            EXPECT_EQ(s->tev[1].texSwap, (u32)GX_TEV_SWAP3);
            EXPECT_EQ(s->tev[1].alphaIn[1], (u32)GX_CA_TEXA);
        }
        QVMaterial_Destroy(m);
    }
}

// With the older lighting model a bump material ends on its specular stage:
// the previous colour plus, or with specular op 2 minus, the environment look-up
// (register 0) times the specular mask (map 4). The overbright model has no
// such stage.
TEST_F(MaterialPass, BumpMaterialsEndOnTheSpecularStageWithTheOlderLighting) {
    // The text stops after the equals sign; the two files add 0 or 2, so they differ in nothing
    // but the operation.
    const std::string bump = "materialType = 7\nalias = Square\neffectType = Bump\nsubEffectType = Env\n"
                             "water = Mask\nbumpSpecularOp = ";
    Mount({Tex("Square", 64, 64), Tex("Bump", 64, 64), Tex("Env", 64, 64), Tex("Mask", 64, 64),
           Min("Adds", bump + "0\n"), Min("Takes", bump + "2\n")});
    const struct {
        const char* name;
        bool overbright;
        u32 op;
    } cases[] = {{"Adds", false, GX_TEV_ADD}, {"Takes", false, GX_TEV_SUB}, {"Adds", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.overbright ? " overbright" : ""));
        gQVDefaults.qvMaterialSettings.drelmoorLightingModel = c.overbright;
        QVMaterial* m = QVMaterial_Create(c.name);
        ASSERT_NE(m, nullptr);
        QVMaterial_SetMaterial(nullptr);
        DrawPasses(m);
        const GXHostState* s = GXHostGetState();
        ASSERT_GT(s->numTevStages, 1u);
        const GXHostTevStage& last = s->tev[s->numTevStages - 1];
        if (c.overbright) {
            EXPECT_NE(last.map, (u32)GX_TEXMAP4);
        } else {
            EXPECT_EQ(last.coord, (u32)GX_TEXCOORD4);
            EXPECT_EQ(last.map, (u32)GX_TEXMAP4);
            EXPECT_EQ(last.colorChan, (u32)GX_COLOR_NULL);
            // A TEV stage computes d plus or minus ((1 - c) * a + c * b). With a zero, b the
            // texture, c register 0 and d the previous colour, that leaves the previous colour
            // plus or minus register 0 times the mask.
            const u32 in[4] = {GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_CPREV};
            for (int i = 0; i < 4; i++) EXPECT_EQ(last.colorIn[i], in[i]) << "input " << i;
            EXPECT_EQ(last.colorOp, c.op);
            EXPECT_EQ(last.colorOutReg, (u32)GX_TEVPREV);
        }
        QVMaterial_Destroy(m);
    }
}

// Returns the draws made since total() was read into before. The difference total() - size() is
// the number of old entries the log no longer holds. With a total of 10, 4 held and before = 8, 6
// are gone, 8 - 6 = 2 entries are skipped and the last two returned. If entries after the mark are
// gone too, the unsigned difference wraps to a huge skip and the result is empty. The pointers
// lead into the log itself, so use them before drawing again.
std::vector<const GXHostDraw*> DrawsSince(u64 before) {
    std::vector<const GXHostDraw*> out;
    const GXHostDrawLog& log = GXHostDraws();
    const size_t skip = (size_t)(before - (log.total() - log.size()));
    for (size_t i = skip; i < log.size(); i++) out.push_back(&log[i]);
    return out;
}

void ExpectVertex(const GXHostVertex& v, QVVector3 p, GXColor c) {
    EXPECT_FLOAT_EQ(v.pos[0], p.x);
    EXPECT_FLOAT_EQ(v.pos[1], p.y);
    EXPECT_FLOAT_EQ(v.pos[2], p.z);
    EXPECT_EQ(v.clr[0].r, c.r);
    EXPECT_EQ(v.clr[0].g, c.g);
    EXPECT_EQ(v.clr[0].b, c.b);
    EXPECT_EQ(v.clr[0].a, c.a);
}

// Lines draw with the white material, unlit, whatever was bound; vertex
// colours are halved when either overbright setting applies.
TEST_F(MaterialPass, WhiteMaterialLinesAreUnlit) {
    Mount({Tex("Square", 64, 64), Min("Lit", "materialType = 0\nalias = Square\n"),
           Min("Plain", "materialType = 3\nalias = Square\n")});
    QVView_SetLightColor(0, QVVector4(1, 1, 1, 1));
    // At full scale 1.0 gives 255 and 0.5 gives 127.5, cut to 127. Overbright scales by 128
    // instead, which gives 128 and 64. The lighting setting halves the colours even with Lit
    // bound, while the primitive setting depends on the bound material's type.
    const struct {
        const char* bound;
        bool primitiveOverbright, lightingOverbright;
        u8 red, green;
    } cases[] = {
        {"Lit", true, false, 255, 127},  // only a type-3 material takes the primitive setting
        {"Plain", true, false, 128, 64},
        {"Plain", false, false, 255, 127},
        {"Lit", false, true, 128, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound + std::string(c.primitiveOverbright ? " primitive" : "") +
                     (c.lightingOverbright ? " lighting" : ""));
        gQVDefaults.qvMaterialSettings.qvPrimitiveOverbright = c.primitiveOverbright;
        gQVDefaults.qvMaterialSettings.drelmoorLightingModel = c.lightingOverbright;
        QVMaterial* bound = QVMaterial_Create(c.bound);
        QVMaterial_SetMaterial(bound);
        const u64 before = GXHostDraws().total();
        // The primitive setting is judged by the material bound before this call, which then puts
        // the white one in its place.
        QVPrimitive(0x109, 3);
        EXPECT_EQ(QVMaterialInternal_GetCurrent(), gpQVWhiteMaterial);
        QVBegin(2);
        QVSetColorF(1.0f, 0.5f, 0.0f, 1.0f);
        QVSetPositionF(1, 2, 3);
        QVSetPositionF(4, 5, 6);
        QVEnd();
        const GXHostState* s = GXHostGetState();
        EXPECT_EQ(s->numChans, 1);
        EXPECT_EQ(s->chan[GX_COLOR0].lightMask, 0u);
        EXPECT_EQ(s->chan[GX_COLOR0].ambSrc, (u32)GX_SRC_VTX);
        EXPECT_EQ(s->blendSrc, (u32)GX_BL_SRCALPHA);  // the white material blends
        EXPECT_EQ(s->cullMode, (u32)GX_CULL_NONE);
        QVEndPrimitive();
        EXPECT_FALSE(QVPrimitive_EnableOverBright);

        std::vector<const GXHostDraw*> draws = DrawsSince(before);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->primitive, (u32)GX_LINES);
        ASSERT_EQ(draws[0]->vertices.size(), 2u);
        const GXColor colour = {c.red, c.green, 0, 255};
        ExpectVertex(draws[0]->vertices[0], QVVector3(1, 2, 3), colour);
        ExpectVertex(draws[0]->vertices[1], QVVector3(4, 5, 6), colour);
        EXPECT_FLOAT_EQ(draws[0]->vertices[0].nrm[1], 1.0f);  // the default normal
        QVMaterial_SetMaterial(nullptr);
        QVMaterial_Destroy(bound);
    }
}

TEST_F(MaterialPass, WireBoxEdgesAndMarker) {
    gQVDefaults.qvMaterialSettings.drelmoorLightingModel = false;  // full-scale vertex colours
    const u64 before = GXHostDraws().total();
    QVShape_DrawBox(QVVector3(0, 0, 0), QVVector3(2, 2, 2), QVVector4(0, 0, 1, 1), Matrix::identity, true);
    std::vector<const GXHostDraw*> draws = DrawsSince(before);
    // One draw holds the twelve box edges, two vertices each, hence 24; the other three are the
    // arms of the marker at the centre of the box.
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0]->primitive, (u32)GX_LINES);
    ASSERT_EQ(draws[0]->vertices.size(), 24u);
    // Edges along x, then y, then z, each from its low end; the other two
    // coordinates run (lo, lo), (hi, lo), (lo, hi), (hi, hi).
    const GXColor blue = {0, 0, 255, 255};
    for (int axis = 0; axis < 3; axis++) {
        for (int k = 0; k < 4; k++) {
            // Bits 0 and 1 of k pick the low or high end of the two fixed coordinates. For axis 1
            // and k = 2, a is 0 and b is 2, so the edge runs from (0, 0, 2) to (0, 2, 2) and sits
            // at vertices 8 + 4 = 12 and 13.
            const float a = (k & 1) ? 2.0f : 0.0f, b = (k & 2) ? 2.0f : 0.0f;
            QVVector3 lo = axis == 0 ? QVVector3(0, a, b) : axis == 1 ? QVVector3(a, 0, b) : QVVector3(a, b, 0);
            QVVector3 hi = lo;
            (axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z) = 2.0f;
            SCOPED_TRACE(axis * 4 + k);
            ExpectVertex(draws[0]->vertices[(size_t)(axis * 8 + k * 2)], lo, blue);
            ExpectVertex(draws[0]->vertices[(size_t)(axis * 8 + k * 2 + 1)], hi, blue);
        }
    }
    // The marker starts at the box centre, (1, 1, 1), with arms 0.1 long, drawn in the order y, x,
    // z. Its colours are fixed per axis and do not follow the blue given for the box.
    const struct {
        QVVector3 tip;
        GXColor colour;
    } arms[3] = {{QVVector3(1, 1.1f, 1), {0, 255, 0, 255}},
                 {QVVector3(1.1f, 1, 1), {255, 0, 0, 255}},
                 {QVVector3(1, 1, 1.1f), {0, 0, 255, 255}}};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[(size_t)i + 1]->primitive, (u32)GX_LINES);
        ASSERT_EQ(draws[(size_t)i + 1]->vertices.size(), 2u);
        ExpectVertex(draws[(size_t)i + 1]->vertices[0], QVVector3(1, 1, 1), arms[i].colour);
        ExpectVertex(draws[(size_t)i + 1]->vertices[1], arms[i].tip, arms[i].colour);
    }
    QVMaterial_SetMaterial(nullptr);
}

}  // namespace
