// The rasteriser's pixels on the general path: texture sampling, the
// texture environment (the combiner), alpha test, depth, fog, blending or
// logic ops and the update masks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/GXRasterInternal.h"

namespace raster {
namespace {

// Selectors fall into three groups. 0 to 7 are fixed fractions, where 255 is one. 0x0C to 0x0F are
// a whole constant colour, for the colour inputs only. 0x10 to 0x1F are one channel of one colour
// spread over every channel: the low two bits pick the colour and the next two the channel. So
// 0x16 is 6 past 0x10, giving k[2] (6 & 3) and its green (6 >> 2 is 1). Anything else, including
// 0x0C to 0x0F asked for as alpha, gives 255.
int KonstValue(u32 sel, const GXColor k[4], int channel, bool alpha) {
    static const int kFractions[8] = {255, 223, 191, 159, 128, 96, 64, 32};
    if (sel < 8) return kFractions[sel];
    if (!alpha && sel >= 0x0C && sel <= 0x0F) {
        const GXColor& c = k[sel - 0x0C];
        const int v[4] = {c.r, c.g, c.b, c.a};
        return v[channel];
    }
    if (sel >= 0x10 && sel <= 0x1F) {
        const GXColor& c = k[(sel - 0x10) & 3];
        const int v[4] = {c.r, c.g, c.b, c.a};
        return v[(sel - 0x10) >> 2];
    }
    return 255;
}

// Mixes a towards b by c, all cut to their low eight bits first, so a register left negative or
// above 255 wraps here. Adding the top bit of c stretches 255 to 256, which makes a full c return
// b exactly. With a 0, b 255 and c 128, cc is 129 and the result is 32895 >> 8, or 128.
inline int TevLerp(int a, int b, int c) {
    a &= 255;
    b &= 255;
    c &= 255;
    int cc = c + (c >> 7);
    return (a * (256 - cc) + b * cc) >> 8;
}

// The bias goes in before the scale, so it is scaled too: 10 with ADDHALF and SCALE_2 gives 276.
// Halving is a signed division and rounds towards zero, so -3 becomes -1; a right shift would give
// -2.
inline int TevScale(int v, u32 bias, u32 scale) {
    if (bias == GX_TB_ADDHALF) v += 128;
    else if (bias == GX_TB_SUBHALF) v -= 128;
    switch (scale) {
        case GX_CS_SCALE_2:
            return v * 2;
        case GX_CS_SCALE_4:
            return v * 4;
        case GX_CS_DIVIDE_2:
            return v / 2;
        default:
            return v;
    }
}

// Without the clamp a result may still leave 0 to 255, but it is held to -1024 to 1023. A later
// stage sees that wider value only through its d input, since TevLerp and TevCompare mask the
// others to eight bits.
inline int TevClamp(int v, u8 clamp) {
    if (clamp) return Clamp255(v);
    return v < -1024 ? -1024 : v > 1023 ? 1023 : v;
}

// Comparison ops add c where a compares with b (ignoring bias and scale).
bool TevCompare(u32 op, const int a[4], const int b[4], int channel, bool* perChannel) {
    *perChannel = false;
    // The packed forms compare several channels as one number, with red lowest. Red 10 with green
    // 1 is 266, which beats red 200 with green 0, so the higher channel decides and red only
    // breaks ties.
    auto v16 = [](const int x[4]) { return (x[1] & 255) << 8 | (x[0] & 255); };
    auto v24 = [](const int x[4]) { return (x[2] & 255) << 16 | (x[1] & 255) << 8 | (x[0] & 255); };
    switch (op) {
        case GX_TEV_COMP_R8_GT:
            return (a[0] & 255) > (b[0] & 255);
        case GX_TEV_COMP_R8_EQ:
            return (a[0] & 255) == (b[0] & 255);
        case GX_TEV_COMP_GR16_GT:
            return v16(a) > v16(b);
        case GX_TEV_COMP_GR16_EQ:
            return v16(a) == v16(b);
        case GX_TEV_COMP_BGR24_GT:
            return v24(a) > v24(b);
        case GX_TEV_COMP_BGR24_EQ:
            return v24(a) == v24(b);
        case GX_TEV_COMP_RGB8_GT:
            *perChannel = true;
            return (a[channel] & 255) > (b[channel] & 255);
        // GX_TEV_COMP_RGB8_EQ ends here. For the per-channel pair the channel argument picks what
        // is compared, and RunTev passes 3 for the alpha combiner, so alpha is then compared with
        // alpha.
        default:
            *perChannel = true;
            return (a[channel] & 255) == (b[channel] & 255);
    }
}

// The texture environment for one pixel: ras[2][4] the channel colours,
// tex[map] the sampled texels. Writes the final colour (0..255).
void RunTev(const DrawSetup& d, const int ras[2][4], const u8 tex[GX_MAX_TEXMAP][4], int out[4]) {
    const GXHostState& s = *d.s;
    // Each pixel starts from its own copy of the initial registers. Stages write into this copy,
    // and nothing carries over to the next pixel.
    int reg[4][4];
    memcpy(reg, d.regInit, sizeof reg);
    static const int kZero[4] = {0, 0, 0, 0};
    for (int st = 0; st < d.numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        const StagePlan& plan = d.plan[st];
        // A stage with no map reads white, so multiplying by the texture leaves the other factor
        // alone. One with no vertex channel reads zero instead.
        int texc[4] = {255, 255, 255, 255};
        // The swap names, for each channel wanted, the channel of the texel to read. It is applied
        // before the inputs are picked, so GX_CC_TEXA and GX_CA_TEXA both see the swapped alpha.
        if (plan.map >= 0)
            for (int i = 0; i < 4; i++) texc[i] = tex[plan.map][plan.texSwap[i]];
        int rasc[4] = {0, 0, 0, 0};
        if (plan.rasCh >= 0)
            for (int i = 0; i < 4; i++) rasc[i] = ras[plan.rasCh][plan.rasSwap[i]];
        const int* konst = plan.konst;

        // Colour inputs.
        int in[4][4];
        // All the inputs of a stage, colour and alpha, are copied out before either result is
        // stored, so both combiners see the registers as the previous stage left them.
        for (int k = 0; k < 4; k++) {
            u32 sel = t.colorIn[k];
            const int* src = kZero;
            int tmp[4];
            switch (sel) {
                case GX_CC_CPREV:
                case GX_CC_C0:
                case GX_CC_C1:
                case GX_CC_C2:
                    // Colour selectors alternate between a register's colour and its alpha, so
                    // halving gives the register for both: GX_CC_C1 is 4 and GX_CC_A1 is 5, and
                    // each gives register 2.
                    src = reg[sel / 2];
                    break;
                case GX_CC_APREV:
                case GX_CC_A0:
                case GX_CC_A1:
                case GX_CC_A2:
                    tmp[0] = tmp[1] = tmp[2] = reg[sel / 2][3];
                    src = tmp;
                    break;
                case GX_CC_TEXC:
                    src = texc;
                    break;
                case GX_CC_TEXA:
                    tmp[0] = tmp[1] = tmp[2] = texc[3];
                    src = tmp;
                    break;
                case GX_CC_RASC:
                    src = rasc;
                    break;
                case GX_CC_RASA:
                    tmp[0] = tmp[1] = tmp[2] = rasc[3];
                    src = tmp;
                    break;
                case GX_CC_ONE:
                    tmp[0] = tmp[1] = tmp[2] = 255;
                    src = tmp;
                    break;
                case GX_CC_HALF:
                    tmp[0] = tmp[1] = tmp[2] = 128;
                    src = tmp;
                    break;
                case GX_CC_KONST:
                    src = konst;
                    break;
                // GX_CC_ZERO and unknown selectors keep src on the zeros.
                default:
                    break;
            }
            // Only red, green and blue are taken; the fourth slot is filled from the alpha
            // selectors below. The copy is needed because src may point at tmp, which lasts for
            // one turn of this loop.
            for (int i = 0; i < 3; i++) in[k][i] = src[i];
        }
        // Alpha inputs.
        for (int k = 0; k < 4; k++) {
            u32 sel = t.alphaIn[k];
            int v = 0;
            switch (sel) {
                case GX_CA_APREV:
                case GX_CA_A0:
                case GX_CA_A1:
                case GX_CA_A2:
                    // Unlike the colour selectors, the alpha ones count registers directly, so no
                    // halving is needed.
                    v = reg[sel][3];
                    break;
                case GX_CA_TEXA:
                    v = texc[3];
                    break;
                case GX_CA_RASA:
                    v = rasc[3];
                    break;
                case GX_CA_KONST:
                    v = konst[3];
                    break;
                default:
                    break;
            }
            in[k][3] = v;
        }
        int result[4];
        for (int i = 0; i < 3; i++) {
            int v;
            // ADD and SUB are the ops up to GX_TEV_SUB; everything above is a comparison.
            if (t.colorOp <= GX_TEV_SUB) {
                int l = TevLerp(in[0][i], in[1][i], in[2][i]);
                // The d input is added unmasked, so it can bring in a negative or large register
                // value from an earlier stage. SUB negates the mix after its shift, so the mix is
                // rounded down first and then taken away.
                v = in[3][i] + (t.colorOp == GX_TEV_SUB ? -l : l);
                v = TevScale(v, t.colorBias, t.colorScale);
            } else {
                bool perChannel;
                bool hit = TevCompare(t.colorOp, in[0], in[1], i, &perChannel);
                // With d 20, c 50 and a true comparison this gives 70, and with a false one 20.
                // The result still goes through TevClamp.
                v = in[3][i] + (hit ? (in[2][i] & 255) : 0);
            }
            result[i] = TevClamp(v, t.colorClamp);
        }
        {
            int v;
            if (t.alphaOp <= GX_TEV_SUB) {
                int l = TevLerp(in[0][3], in[1][3], in[2][3]);
                v = in[3][3] + (t.alphaOp == GX_TEV_SUB ? -l : l);
                v = TevScale(v, t.alphaBias, t.alphaScale);
            } else {
                bool perChannel;
                // The packed comparisons read the colour inputs' channels.
                bool hit = TevCompare(t.alphaOp, in[0], in[1], 3, &perChannel);
                v = in[3][3] + (hit ? (in[2][3] & 255) : 0);
            }
            result[3] = TevClamp(v, t.alphaClamp);
        }
        // Colour and alpha may go to different registers, so one stage can leave its colour in one
        // and its alpha in another.
        u32 cr = t.colorOutReg & 3, ar = t.alphaOutReg & 3;
        for (int i = 0; i < 3; i++) reg[cr][i] = result[i];
        reg[ar][3] = result[3];
        // The pixel's colour comes from whichever registers the last stage wrote, not from a fixed
        // one. It is clamped again because a stage with its clamp off can leave values outside 0
        // to 255, and the alpha test and blending work on bytes.
        if (st == d.numStages - 1) {
            for (int i = 0; i < 3; i++) out[i] = Clamp255(reg[cr][i]);
            out[3] = Clamp255(reg[ar][3]);
        }
    }
}

// Runs both comparisons of the alpha with their references and joins the two answers. The default
// joins them as XNOR: the pixel passes when both agree, even if both failed.
bool AlphaTest(const GXHostState& s, int a) {
    if (s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS && s.alphaOp == GX_AOP_AND) return true;
    bool r0 = Compare(s.alphaComp0, (u32)a, s.alphaRef0);
    bool r1 = Compare(s.alphaComp1, (u32)a, s.alphaRef1);
    switch (s.alphaOp) {
        case GX_AOP_AND:
            return r0 && r1;
        case GX_AOP_OR:
            return r0 || r1;
        case GX_AOP_XOR:
            return r0 != r1;
        default:
            return r0 == r1;
    }
}

// Factors run from 0 to 255, with 255 as one. Factors 2 and 3 depend on the side asking: as the
// source's factor they read the stored colour, as the destination's they read the incoming one. On
// channel 3 that means the other side's alpha.
inline int BlendFactor(u32 f, bool isSrc, const int src[4], const int dst[4], int channel) {
    switch (f) {
        case GX_BL_ZERO:
            return 0;
        case GX_BL_ONE:
            return 255;
        case 2:  // the other side's colour
            return isSrc ? dst[channel] : src[channel];
        case 3:
            return 255 - (isSrc ? dst[channel] : src[channel]);
        case GX_BL_SRCALPHA:
            return src[3];
        case GX_BL_INVSRCALPHA:
            return 255 - src[3];
        case GX_BL_DSTALPHA:
            return dst[3];
        default:
            return 255 - dst[3];
    }
}

// The inverting ops also set the bits above the low byte, so the caller has to mask the result
// with 255, as WritePixel does. The default sets every bit.
inline u32 LogicOp(u32 op, u32 s, u32 d) {
    switch (op) {
        case GX_LO_CLEAR:
            return 0;
        case GX_LO_AND:
            return s & d;
        case GX_LO_REVAND:
            return s & ~d;
        case GX_LO_COPY:
            return s;
        case GX_LO_INVAND:
            return ~s & d;
        case GX_LO_NOOP:
            return d;
        case GX_LO_XOR:
            return s ^ d;
        case GX_LO_OR:
            return s | d;
        case GX_LO_NOR:
            return ~(s | d);
        case GX_LO_EQUIV:
            return ~(s ^ d);
        case GX_LO_INV:
            return ~d;
        case GX_LO_REVOR:
            return s | ~d;
        case GX_LO_INVCOPY:
            return ~s;
        case GX_LO_INVOR:
            return ~s | d;
        case GX_LO_NAND:
            return ~(s & d);
        default:
            return 0xFFFFFFFFu;
    }
}

// Gives the fog's share of the pixel, from 0 for none to 1 for fog alone. With start 100, end 300
// and a distance of 200, x is 0.5: linear gives 0.5, type 4 gives 1 - 2^-4 or 0.9375, type 5 gives
// 0.75, type 6 gives 0.0625 and type 7 gives 0.25.
f32 FogFactor(const GXHostState& s, f32 eyeZ) {
    f32 range = s.fogEnd - s.fogStart;
    // When start and end are equal there is nothing to divide by, so the fog becomes a step: none
    // before the end and full from there on.
    f32 x = range != 0.0f ? (eyeZ - s.fogStart) / range : (eyeZ >= s.fogEnd ? 1.0f : 0.0f);
    x = std::min(1.0f, std::max(0.0f, x));
    // Only the low three bits choose the curve. Bit 3 is read by the caller, to decide where the
    // distance comes from.
    switch (s.fogType & 7) {
        case 4:  // exponential
            return 1.0f - std::exp2(-8.0f * x);
        case 5:
            return 1.0f - std::exp2(-8.0f * x * x);
        case 6:  // reverse exponential
            return std::exp2(-8.0f * (1.0f - x));
        case 7:
            return std::exp2(-8.0f * (1.0f - x) * (1.0f - x));
        default:
            return x;
    }
}

// Blends, masks and writes one pixel whose colour passed every test.
inline void WritePixel(const DrawSetup& d, u32* pixel, int c[4]) {
    const GXHostState& s = *d.s;
    u32 stored = *pixel;
    int dst[4];
    Unpack(stored, dst);
    // A format without alpha counts as opaque in the blend factors, whatever its top byte holds.
    // Only the blend sees this 255; the stored byte is unpacked again below.
    if (!HasAlpha(d.pixelFmt)) dst[3] = 255;
    int out[4] = {c[0], c[1], c[2], c[3]};
    switch (s.blendMode) {
        case GX_BM_BLEND:
            for (int i = 0; i < 4; i++) {
                int sf = BlendFactor(s.blendSrc, true, c, dst, i);
                int df = BlendFactor(s.blendDst, false, c, dst, i);
                // Adding 127 before the division rounds to the nearest value. Colour 200 at factor
                // 128 over 100 at factor 127 is 38300, which gives 150. Two factors of one can
                // pass 255, as 200 over 100 gives 300, so the sum is clamped.
                out[i] = Clamp255((c[i] * sf + dst[i] * df + 127) / 255);
            }
            break;
        case GX_BM_SUBTRACT:
            // Subtracting ignores the blend factors and takes the new colour from the stored one,
            // stopping at zero.
            for (int i = 0; i < 4; i++) out[i] = Clamp255(dst[i] - c[i]);
            break;
        case GX_BM_LOGIC:
            for (int i = 0; i < 4; i++) out[i] = (int)(LogicOp(s.blendLogic, (u32)c[i], (u32)dst[i]) & 255);
            break;
        default:
            break;
    }
    // The constant alpha goes in after blending, so the factors still used the pixel's own alpha,
    // and before the update masks, so a masked alpha keeps its stored value.
    if (s.dstAlphaOn) out[3] = s.dstAlpha;
    int keep[4];
    Unpack(stored, keep);
    if (!s.colorUpdate)
        for (int i = 0; i < 3; i++) out[i] = keep[i];
    if (!s.alphaUpdate || !HasAlpha(d.pixelFmt)) out[3] = keep[3];
    u32 alphaKept = (u32)keep[3];
    u32 packed = Quantise(d.pixelFmt, out);
    // Quantise may set the top byte itself, so for a format without alpha the stored byte is put
    // back after it.
    if (!HasAlpha(d.pixelFmt)) packed = (packed & 0x00FFFFFFu) | alphaKept << 24;
    *pixel = packed;
}

// The one-stage set-up's kind (LaneSetup::oneStage), or -1.
int OneStageKind(const GXHostState& s, const DrawSetup& d) {
    // Recognises one stage that multiplies the texel by the vertex colour, and numbers it by its
    // alpha and blend. It reads the lanes' copy of the stage and not the GX state, so PlanLanes
    // has to fill the stages, textures, indirect flag and depth texture first.
    const LaneSetup& ls = d.lanes;
    const LaneStage& p = ls.stage[0];
    if (ls.indirect || ls.numStages != 1 || ls.numTextures != 1 || ls.texture[0].map != p.map || p.rasCh < 0 || ls.zTexMap >= 0)
        return -1;
    for (int i = 0; i < 4; i++)
        if (p.texSwap[i] != i || p.rasSwap[i] != i) return -1;
    if (p.colorOp != GX_TEV_ADD || p.alphaOp != GX_TEV_ADD || p.colorBias != GX_TB_ZERO || p.alphaBias != GX_TB_ZERO)
        return -1;
    // In the order a, b, c, d this is 0 + lerp(0, texel, vertex colour), which is the texel times
    // the vertex colour.
    static const u8 kModulate[4] = {GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO};
    if (memcmp(p.colorIn, kModulate, 4)) return -1;
    // The row number is the alpha kind: zero, the texel's, the vertex's, or the two multiplied.
    // PlanLanes compares it with kOneAlphaVertex, so the order of the rows matters.
    static const u8 kAlphas[4][4] = {{GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO},
                                     {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA},
                                     {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA},
                                     {GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO}};
    int alpha = 0;
    while (alpha < 4 && memcmp(p.alphaIn, kAlphas[alpha], 4)) alpha++;
    if (alpha == 4) return -1;
    // Packs two numbers into one; PlanLanes takes them apart with / 3 and % 3, which works only
    // while BlendKind stays within 0 to 2. Texel times vertex alpha is row 3, so its kinds start
    // at 9.
    return 3 * alpha + BlendKind(s);
}


// The indirect stages' texels at one pixel: s, t and u of each (alpha, blue
// and green of the texel), not yet biased; false where a stage has no texture.
struct IndirectTexels {
    f32 stu[4][3];
    bool ok[4];
};

// Moves a stage's coordinate (x, y in texels of its map) by its indirect
// stage's texel: wrapped first, then the previous stage's coordinate added
// when asked, then the texel through the loaded matrix and its scale.
void IndirectCoordinate(const GXHostState& s, const GXHostTevStage& t, const IndirectTexels& ind, f32 prev[2],
                        f32* x, f32* y) {
    // Each wrap mode after GX_ITW_256 halves the size, so GX_ITW_64 is 256 >> 2. fmod keeps the
    // sign of its input, hence the added size: at 64, a coordinate of 70 wraps to 6 and -10
    // becomes 54.
    auto wrap = [](f32 v, u32 mode) {
        if (mode == GX_ITW_OFF || mode > GX_ITW_0) return v;
        if (mode == GX_ITW_0) return 0.0f;
        const f32 size = (f32)(256u >> (mode - GX_ITW_256));
        v = std::fmod(v, size);
        return v < 0.0f ? v + size : v;
    };
    // Only the stage's own coordinate is wrapped. The previous stage's is added to the wrapped
    // value and the sum is not wrapped again.
    f32 nx = wrap(*x, t.indWrapS), ny = wrap(*y, t.indWrapT);
    if (t.indAddPrev) {
        nx += prev[0];
        ny += prev[1];
    }
    // A stage with no static matrix, or whose indirect texel was not read, gets no offset here,
    // but its wrap and the added coordinate still count.
    if (t.indMtx >= GX_ITM_0 && t.indMtx <= GX_ITM_2 && t.indStage < 4 && ind.ok[t.indStage]) {
        f32 v[3];
        // Each bias bit recentres one of s, t and u from 0 to 255 onto -128 to 127, so a texel can
        // push either way: 130 becomes 2 and 100 becomes -28.
        for (int i = 0; i < 3; i++) v[i] = ind.stu[t.indStage][i] - ((t.indBias >> i & 1) ? 128.0f : 0.0f);
        const int m = (int)t.indMtx - GX_ITM_0;
        // The scale is held as a power of two, so 3 multiplies the offset by 8 and -1 halves it.
        const f32 scale = std::ldexp(1.0f, s.indMtxScale[m]);
        const f32(&mt)[2][3] = s.indMtx[m];
        nx += (mt[0][0] * v[0] + mt[0][1] * v[1] + mt[0][2] * v[2]) * scale;
        ny += (mt[1][0] * v[0] + mt[1][1] * v[1] + mt[1][2] * v[2]) * scale;
    }
    *x = prev[0] = nx;
    *y = prev[1] = ny;
}

}  // namespace

// Blending one and zero, or a copy, writes the colour as it is; one and one
// adds it to what is stored, each channel saturating.
int BlendKind(const GXHostState& s) {
    if (s.blendMode == GX_BM_NONE || (s.blendMode == GX_BM_LOGIC && s.blendLogic == GX_LO_COPY) ||
        (s.blendMode == GX_BM_BLEND && s.blendSrc == GX_BL_ONE && s.blendDst == GX_BL_ZERO))
        return kOneBlendNone;
    if (s.blendMode == GX_BM_BLEND && s.blendSrc == GX_BL_ONE && s.blendDst == GX_BL_ONE) return kOneBlendAdd;
    return kOneBlendOther;
}

// True when at least one stage in use is indirect and none of those asks for a matrix past
// GX_ITM_2. One such stage turns indirect texturing off for the whole draw, wherever it stands. An
// indirect stage with no matrix still counts, for its wrap and added coordinate.
bool DrawUsesIndirect(const GXHostState& s, int numStages) {
    if (s.numIndStages == 0) return false;
    bool any = false;
    for (int st = 0; st < numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        if (!t.indirect) continue;
        if (t.indMtx > GX_ITM_2) return false;  // a dynamic matrix
        any = true;
    }
    return any;
}

// Works out once per draw what RunTev would otherwise decide at each pixel. It needs numStages and
// has to run before PlanLanes, which copies these registers and plans.
void PlanStages(const GXHostState& s, DrawSetup* d) {
    for (int r = 0; r < 4; r++) {
        d->regInit[r][0] = s.tevReg[r].r;
        d->regInit[r][1] = s.tevReg[r].g;
        d->regInit[r][2] = s.tevReg[r].b;
        d->regInit[r][3] = s.tevReg[r].a;
    }
    for (int st = 0; st < d->numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        StagePlan& p = d->plan[st];
        for (int i = 0; i < 3; i++) p.konst[i] = KonstValue(t.kColorSel, s.tevKColor, i, false);
        p.konst[3] = KonstValue(t.kAlphaSel, s.tevKColor, 3, true);
        for (int i = 0; i < 4; i++) {
            // Both the table number and its entries are cut to two bits, so RunTev can index four
            // channels without checking.
            p.texSwap[i] = (u8)(s.swapTable[t.texSwap & 3][i] & 3);
            p.rasSwap[i] = (u8)(s.swapTable[t.rasSwap & 3][i] & 3);
        }
        // -1 makes RunTev read white. This test is looser than the one for sampling, which also
        // needs the coordinate to be among the draw's own; a map that passes only here reads what
        // the texel array already holds for it.
        p.map = (t.map < GX_MAX_TEXMAP && t.coord < GX_MAX_TEXCOORD) ? (int)t.map : -1;
        // The colour, alpha and joint names of a channel all lead to the same four values; the
        // combiner's selectors choose between colour and alpha. Any other name gives zeros.
        switch (t.colorChan) {
            case GX_COLOR0A0:
            case GX_COLOR0:
            case GX_ALPHA0:
                p.rasCh = 0;
                break;
            case GX_COLOR1A1:
            case GX_COLOR1:
            case GX_ALPHA1:
                p.rasCh = 1;
                break;
            default:
                p.rasCh = -1;
                break;
        }
    }
}

// How the lanes sample map `map` at coordinate `coord`.
void PlanLaneTexture(const DrawSetup& d, u32 map, u32 coord, LaneTexture* out) {
    // The unit must hold a texture, since it is dereferenced below; the callers check that first.
    const GXHostState& s = *d.s;
    const TexUnit& u = d.units[map];
    LaneTexture& lt = *out;
    const GXTexels& tx = *u.tex;
    const GXHostTexGen& g = s.texGen[coord];
    lt.map = (int)map;
    // The interpolated values start with depth and 1/w, then come the colours, then three per
    // coordinate. With four colour values, coordinate 1 starts at 2 + 4 + 3, or slot 9.
    // GeneralPixels counts the same way, so the two must change together.
    lt.slot = 2 + d.numColVary + 3 * (int)coord;
    lt.tex = &tx;
    lt.cache = u.cache;
    lt.manual = g.scaleManually != 0;
    lt.width = u.width;
    lt.height = u.height;
    lt.texelsS = lt.manual ? (f32)g.scaleS : u.width;
    lt.texelsT = lt.manual ? (f32)g.scaleT : u.height;
    lt.needLod = u.needLod;
    // The general sampler is the starting choice. It is replaced further down only if the texture
    // meets every condition for direct reading.
    lt.sampling = kLaneSampled;
    lt.repeatRows = nullptr;
    // One level read through one filter whatever the level of detail:
    // the magnification filter's, when the minification filter is as
    // linear as it.
    const GXTexelLevel& l = tx.levels[0];
    const u32 mf = tx.minFilter;
    // These three minification filters take the nearest texel within a level; the others blend
    // texels there.
    const bool minLinear = mf != GX_NEAR && mf != GX_NEAR_MIP_NEAR && mf != GX_NEAR_MIP_LIN;
    const bool magLinear = tx.magFilter != GX_NEAR;
    // Works out one axis's wrapping as bit masks and says whether they suffice. Repeat and mirror
    // need a power of two; clamping does not. For a mirrored size of 8 the mask is 15, the mirror
    // bit 8 and the flip 15: position 10 has the mirror bit set, and 10 xor 15 is 5, its mirrored
    // texel.
    auto axis = [](int size, u32 wrap, s32* andMask, s32* mirrorBit, s32* mirrorFlip, s32* maxIndex) {
        const bool pow2 = (size & (size - 1)) == 0;
        *andMask = -1;
        *mirrorBit = *mirrorFlip = 0;
        *maxIndex = size - 1;
        if (wrap == GX_REPEAT) {
            *andMask = size - 1;
        } else if (wrap == GX_MIRROR) {
            *andMask = 2 * size - 1;
            *mirrorBit = size;
            *mirrorFlip = 2 * size - 1;
        }
        return pow2 || (wrap != GX_REPEAT && wrap != GX_MIRROR);
    };
    // If the S axis fails, the T axis is not worked out and its fields stay as they were. The
    // sampling then remains kLaneSampled.
    const bool masks = axis(l.width, tx.wrapS, &lt.andS, &lt.mirrorBitS, &lt.mirrorFlipS, &lt.maxS) &&
                       axis(l.height, tx.wrapT, &lt.andT, &lt.mirrorBitT, &lt.mirrorFlipT, &lt.maxT);
    // The size check makes sure that the level holds exactly four bytes for each texel, with no
    // padding, since it is then read as one run of 32-bit words.
    if (tx.levels.size() == 1 && minLinear == magLinear && masks && l.rgba.size() == (size_t)l.width * l.height * 4) {
        lt.sampling = magLinear ? kLaneBilinear : kLaneNearest;
        lt.needLod = false;
        // Points into the texture's own storage without copying, so the level's data must stay in
        // place for as long as this plan is used.
        lt.texels = (const u32*)(const void*)l.rgba.data();
        lt.levelWidth = l.width;
        lt.texelCount = l.width * l.height;
        if (magLinear && tx.wrapS == GX_REPEAT && u.cache) {
            lt.repeatRows = RepeatRows(u.cache);
            // Repeating passed the mask test only for a power of two, so this loop ends on the
            // exact logarithm: a width of 64 gives 6.
            lt.logWidth = 0;
            while ((1 << lt.logWidth) < (int)l.width) lt.logWidth++;
        }
        // Takes a coordinate to 256ths of a texel: 0.5 across a width of 64 is 8192, which is
        // texel 32 with no fraction.
        lt.scaleS = (f64)(l.width * 256);
        lt.scaleT = (f64)(l.height * 256);
    }
}

// The indirect stages' maps and each stage's sampling, as GeneralPixels
// works them out for a pixel.
void PlanLaneIndirect(const DrawSetup& d, LaneSetup* ls) {
    const GXHostState& s = *d.s;
    ls->numIndStages = d.numIndStages;
    // All four entries get their flag, also those past numIndStages, because the stage loop below
    // may look up any of them.
    for (int i = 0; i < 4; i++) {
        const u32 coord = s.indCoord[i], map = s.indMap[i];
        ls->indOk[i] = i < d.numIndStages && map < GX_MAX_TEXMAP && coord < (u32)d.numTex && d.units[map].tex;
        if (!ls->indOk[i]) continue;
        PlanLaneTexture(d, map, coord, &ls->indTex[i]);
        // Read at level 0, from the coordinate as it is.
        LaneTexture& lt = ls->indTex[i];
        // The plan just made may ask for manual scaling or a level of detail, so both are switched
        // off after the call and not before it.
        lt.manual = false;
        lt.needLod = false;
        // The stored scale is the power of two to divide by, so 1 halves the coordinate and 0
        // leaves it.
        ls->indScaleS[i] = std::ldexp(1.0f, -(int)s.indScaleS[i]);
        ls->indScaleT[i] = std::ldexp(1.0f, -(int)s.indScaleT[i]);
    }
    for (int st = 0; st < d.numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        LaneIndirectStage& p = ls->indStage[st];
        // A stage that samples nothing leaves the rest of its entry unset, so this flag has to be
        // read before the others.
        p.sampled = t.map < GX_MAX_TEXMAP && t.coord < (u32)d.numTex && d.units[t.map].tex;
        if (!p.sampled) continue;
        PlanLaneTexture(d, t.map, t.coord, &p.tex);
        p.moved = t.indirect;
        p.wrapS = t.indWrapS;
        p.wrapT = t.indWrapT;
        p.addPrev = t.indAddPrev != 0;
        // -1 means no offset from a texel, though the wrap and the added coordinate still apply,
        // as in IndirectCoordinate. The bias and matrix are filled only when this is 0 or more.
        p.indStage = t.indMtx >= GX_ITM_0 && t.indMtx <= GX_ITM_2 && t.indStage < 4 && ls->indOk[t.indStage]
                         ? (int)t.indStage
                         : -1;
        if (p.indStage < 0) continue;
        for (int i = 0; i < 3; i++) p.bias[i] = (t.indBias >> i & 1) ? 128.0f : 0.0f;
        const int m = (int)t.indMtx - GX_ITM_0;
        memcpy(p.mtx, s.indMtx[m], sizeof p.mtx);
        p.mtxScale = std::ldexp(1.0f, s.indMtxScale[m]);
    }
}

// Gathers the state of a draw into the flat form the lanes read, then looks for stage patterns
// with a shorter way. PlanStages must have run, and the units, texture count, depth choices, fog
// flag and pixel format must already be set in d. The pattern tests come last because they read
// the fields filled above them.
void PlanLanes(DrawSetup* d) {
    const GXHostState& s = *d->s;
    LaneSetup& ls = d->lanes;
    ls.numVary = d->numVary;
    ls.numColVary = d->numColVary;
    ls.numStages = d->numStages;
    ls.rasRead[0] = ls.rasRead[1] = false;
    memcpy(ls.regInit, d->regInit, sizeof ls.regInit);
    ls.numTextures = 0;
    // Which entry of ls.texture each map has, or -1. Stages that share a map share one entry:
    // reading maps 2, 0 and 2 uses two entries, and the third stage plans entry 0 again.
    int textureOf[GX_MAX_TEXMAP];
    for (int& t : textureOf) t = -1;
    for (int st = 0; st < d->numStages; st++) {
        const GXHostTevStage& t = s.tev[st];
        const StagePlan& plan = d->plan[st];
        LaneStage& p = ls.stage[st];
        for (int k = 0; k < 4; k++) {
            p.colorIn[k] = (u8)t.colorIn[k];
            p.alphaIn[k] = (u8)t.alphaIn[k];
            p.konst[k] = plan.konst[k];
            p.texSwap[k] = plan.texSwap[k];
            p.rasSwap[k] = plan.rasSwap[k];
        }
        p.colorOp = (u8)t.colorOp;
        p.alphaOp = (u8)t.alphaOp;
        p.colorBias = (u8)t.colorBias;
        p.alphaBias = (u8)t.alphaBias;
        p.colorScale = (u8)t.colorScale;
        p.alphaScale = (u8)t.alphaScale;
        p.colorClamp = t.colorClamp ? 1 : 0;
        p.alphaClamp = t.alphaClamp ? 1 : 0;
        p.colorOut = (u8)(t.colorOutReg & 3);
        p.alphaOut = (u8)(t.alphaOutReg & 3);
        p.rasCh = (s8)plan.rasCh;
        if (plan.rasCh >= 0) ls.rasRead[plan.rasCh] = true;
        p.map = (s8)plan.map;
        // The texture this stage samples; the last stage reading a map decides its coordinate.
        if (t.map >= GX_MAX_TEXMAP || t.coord >= (u32)d->numTex) continue;
        if (!d->units[t.map].tex) continue;
        if (textureOf[t.map] < 0) textureOf[t.map] = ls.numTextures++;
        PlanLaneTexture(*d, t.map, t.coord, &ls.texture[textureOf[t.map]]);
    }
    ls.indirect = d->indirect;
    if (ls.indirect) PlanLaneIndirect(*d, &ls);
    const bool zTest = s.zCompare != 0;
    // Depth is written only while comparing is on; the update flag does nothing alone.
    ls.zWrite = zTest && s.zUpdate;
    // A test that always passes and writes nothing reads no depth.
    ls.zTest = zTest && !(s.zFunc == GX_ALWAYS && !ls.zWrite);
    ls.earlyZ = d->earlyZ;
    ls.zFunc = s.zFunc;
    ls.alphaAlways = s.alphaComp0 == GX_ALWAYS && s.alphaComp1 == GX_ALWAYS && s.alphaOp == GX_AOP_AND;
    ls.alphaComp0 = s.alphaComp0;
    ls.alphaComp1 = s.alphaComp1;
    ls.alphaOp = s.alphaOp;
    ls.alphaRef0 = s.alphaRef0;
    ls.alphaRef1 = s.alphaRef1;
    ls.zTexMap = d->zTexMap;
    ls.zTexOp = s.zTexOp;
    ls.zTexFmt = s.zTexFmt;
    ls.zTexBias = s.zTexBias;
    ls.fogOn = d->fogOn;
    // Chooses the fog's distance: from the depth value when bit 3 of the type is set or the
    // projection is orthographic, and otherwise from w. GeneralPixels makes the same choice.
    ls.fogFromDepth = (s.fogType & 8) || s.projectionType == GX_ORTHOGRAPHIC;
    ls.fogType = s.fogType;
    ls.fogStart = s.fogStart;
    ls.fogEnd = s.fogEnd;
    ls.fogNear = s.fogNear;
    ls.fogRange = s.fogEnd - s.fogStart;
    ls.fogDepthRange = s.fogFar - s.fogNear;
    ls.fogColour[0] = s.fogColor.r;
    ls.fogColour[1] = s.fogColor.g;
    ls.fogColour[2] = s.fogColor.b;
    ls.blendMode = s.blendMode;
    ls.blendSrc = s.blendSrc;
    ls.blendDst = s.blendDst;
    ls.blendLogic = s.blendLogic;
    ls.blendPairs = s.blendMode == GX_BM_BLEND &&
                    !(s.blendSrc == GX_BL_ONE && (s.blendDst == GX_BL_ONE || s.blendDst == GX_BL_ZERO)) &&
                    BlendFitsHalves(s.blendSrc, s.blendDst);
    ls.hasAlpha = HasAlpha(d->pixelFmt);
    ls.dstAlphaOn = s.dstAlphaOn != 0;
    ls.dstAlpha = s.dstAlpha;
    // A set bit stays as it is in the frame buffer. Colour off and alpha on in a format with alpha
    // gives 0x00FFFFFF; in a format without alpha the top byte is always kept.
    ls.keepStored = (s.colorUpdate ? 0u : 0x00FFFFFFu) | (s.alphaUpdate && ls.hasAlpha ? 0u : 0xFF000000u);
    // Fog changes red, green and blue only: where the frame buffer keeps
    // those (a pass writing alpha alone), it changes nothing.
    if ((ls.keepStored & 0x00FFFFFFu) == 0x00FFFFFFu) ls.fogOn = false;
    // Quantise's masks (see the fast spans' set-up).
    ls.keep0 = 0xFFFFFFFFu;
    ls.keep5 = ls.keep6 = 0;
    ls.orBits = 0xFF000000u;
    if (d->pixelFmt == GX_PF_RGBA6_Z24) {
        // Splits each byte into the six bits the format stores and the two low bits left over.
        // This format has an alpha of its own, so orBits no longer forces the top byte to 255.
        ls.keep0 = 0xFCFCFCFCu;
        ls.keep6 = 0x03030303u;
        ls.orBits = 0;
    } else if (d->pixelFmt == GX_PF_RGB565_Z16) {
        // Green has six stored bits and leaves two over, while red and blue have five and leave
        // three, hence a separate mask for each width.
        ls.keep0 = 0x00F8FCF8u;
        ls.keep5 = 0x00070007u;
        ls.keep6 = 0x00000300u;
    }
    // Has to come after the stages, textures, indirect flag and depth texture above, which it
    // reads from ls.
    ls.oneStage = OneStageKind(s, *d);
    // A zero texel in the one-stage routine gives a colour and alpha of zero
    // (but for an alpha from the vertex): blending that onto the stored word
    // with a destination factor of one (one, one minus the source's alpha or
    // colour), or subtracting it, gives the stored word again.
    const int alphaKind = ls.oneStage / 3, blendKind = ls.oneStage % 3;
    // Factor 3 on the destination is one minus the source's colour. For a zero source it is 255,
    // and the stored value times 255, plus 127, over 255 is that value again.
    const bool dstWhole = s.blendDst == GX_BL_ONE || s.blendDst == GX_BL_INVSRCALPHA || s.blendDst == 3;
    // The test for oneStage is needed because -1 / 3 is 0, which would pass for the first alpha
    // kind. Draws that write depth are ruled out, since a zero texel would still change the depth
    // buffer.
    ls.zeroKeeps = ls.oneStage >= 0 && alphaKind != kOneAlphaVertex && !ls.zWrite &&
                   (blendKind == kOneBlendAdd ||
                    (blendKind == kOneBlendOther && (ls.blendMode == GX_BM_SUBTRACT || (ls.blendMode == GX_BM_BLEND && dstWhole))));
    // No quantisation, and alpha either not kept (the stored one stays) or not replaced.
    ls.finishKeeps = ls.keep0 == 0xFFFFFFFFu && ls.keep5 == 0 && ls.keep6 == 0 &&
                     (!ls.hasAlpha || (ls.orBits == 0 && !ls.dstAlphaOn));
    // Stages of ADD and SUB only (an alpha may also compare the alphas
    // themselves), registers starting within the clamp's range: two
    // channels to a lane.
    ls.packedTev = true;
    for (int st = 0; st < ls.numStages; st++) {
        const LaneStage& p = ls.stage[st];
        // The packed comparisons are left out because, even for alpha, they read the colour
        // channels of a and b.
        const bool alphaCompare = p.alphaOp == GX_TEV_COMP_RGB8_GT || p.alphaOp == GX_TEV_COMP_RGB8_EQ;
        if (p.colorOp > GX_TEV_SUB || (p.alphaOp > GX_TEV_SUB && !alphaCompare)) ls.packedTev = false;
    }
    for (int r = 0; r < 4; r++) {
        for (int i = 0; i < 4; i++)
            if (ls.regInit[r][i] < -1024 || ls.regInit[r][i] > 1023) ls.packedTev = false;
        // Cuts a value to 16 bits so that a negative sign does not spill into the other half. Red
        // -1 and blue 2 pack to 0x0002FFFF. Red pairs with blue and green with alpha.
        auto half = [](int v) { return (u32)(u16)(s16)v; };
        ls.regPacked[r][0] = half(ls.regInit[r][0]) | half(ls.regInit[r][2]) << 16;
        ls.regPacked[r][1] = half(ls.regInit[r][1]) | half(ls.regInit[r][3]) << 16;
    }
    // The lit three stages: everything but their konstants (unread) as kLitStages.
    auto sameStage = [](const LaneStage& a, const LaneStage& b) {
        return !memcmp(a.colorIn, b.colorIn, 4) && !memcmp(a.alphaIn, b.alphaIn, 4) && a.colorOp == b.colorOp &&
               a.alphaOp == b.alphaOp && a.colorBias == b.colorBias && a.alphaBias == b.alphaBias &&
               a.colorScale == b.colorScale && a.alphaScale == b.alphaScale && a.colorClamp == b.colorClamp &&
               a.alphaClamp == b.alphaClamp && a.colorOut == b.colorOut && a.alphaOut == b.alphaOut &&
               !memcmp(a.texSwap, b.texSwap, 4) && !memcmp(a.rasSwap, b.rasSwap, 4) && a.rasCh == b.rasCh &&
               a.map == b.map;
    };
    // Stage count and the rest are checked first, and the loop stops at the first stage that
    // differs from the pattern.
    ls.lit = ls.packedTev && ls.numStages == 3 && !ls.indirect && ls.zTexMap < 0;
    for (int st = 0; ls.lit && st < 3; st++) ls.lit = sameStage(ls.stage[st], kLitStages[st]);
    // The number of the matching row of kBrightStages, or -1 when neither matches.
    ls.bright = -1;
    for (int b = 0; b < 2 && ls.bright < 0; b++) {
        bool same = ls.packedTev && ls.numStages == 2 && !ls.indirect && ls.zTexMap < 0;
        for (int st = 0; same && st < 2; st++) same = sameStage(ls.stage[st], kBrightStages[b][st]);
        if (same) ls.bright = b;
    }
    // The first stage's texel as it is, passed on by the others (a saved
    // picture drawn back, its depth from the last stage's map).
    static const u8 kReplaceColour[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC};
    static const u8 kReplaceAlpha[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA};
    static const u8 kPassColour[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV};
    static const u8 kPassAlpha[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV};
    // Considered only when none of the narrower patterns matched, so a draw gets at most one of
    // them.
    ls.replace = !ls.indirect && ls.oneStage < 0 && !ls.lit && ls.bright < 0 && ls.stage[0].map >= 0;
    for (int st = 0; ls.replace && st < ls.numStages; st++) {
        const LaneStage& p = ls.stage[st];
        const bool plain = p.colorOp == GX_TEV_ADD && p.alphaOp == GX_TEV_ADD && p.colorBias == GX_TB_ZERO &&
                           p.alphaBias == GX_TB_ZERO && p.colorScale == GX_CS_SCALE_1 &&
                           p.alphaScale == GX_CS_SCALE_1 && p.colorOut == GX_TEVPREV && p.alphaOut == GX_TEVPREV;
        // With a, b and c zero the mix is zero and the result is d alone: the texel in the first
        // stage, the previous register in the later ones.
        const bool inputs = st == 0 ? !memcmp(p.colorIn, kReplaceColour, 4) && !memcmp(p.alphaIn, kReplaceAlpha, 4)
                                    : !memcmp(p.colorIn, kPassColour, 4) && !memcmp(p.alphaIn, kPassAlpha, 4);
        ls.replace = plain && inputs;
    }
    // Worked out whether or not replace holds; it tells that the first stage's texel needs its
    // channels reordered.
    const u8* swap = ls.stage[0].texSwap;
    ls.replaceSwapped = swap[0] != 0 || swap[1] != 1 || swap[2] != 2 || swap[3] != 3;
}

// True when every pixel is sure to fail the alpha test and nothing else would be written. Only the
// last stage matters, as its alpha is the one RunTev returns. At least one stage is needed.
bool DrawLeavesNoPixel(const DrawSetup& d) {
    const GXHostState& s = *d.s;
    const GXHostTevStage& t = s.tev[d.numStages - 1];
    for (int k = 0; k < 4; k++)
        if (t.alphaIn[k] != GX_CA_ZERO) return false;
    // Zero inputs give zero through every op and scale; only a bias moves it.
    if (t.alphaBias != GX_TB_ZERO) return false;
    if (AlphaTest(s, 0)) return false;
    // With early depth, the depth is stored before the alpha test, so a draw whose pixels all fail
    // still changes the depth buffer and cannot be dropped.
    return !(d.earlyZ && s.zCompare && s.zUpdate);
}

// Runs the combiner once for a whole triangle of one colour. Returns -1 if 1/w or a colour varies,
// 0 if the alpha test rejects the colour, and 1 with the colour in c. Depth, in slot 0, may vary,
// and coordinates are not looked at.
int FlatPassColour(const DrawSetup& d, const f32* base, const f32* ddx, const f32* ddy, int c[4]) {
    for (int k = 1; k < 2 + d.numColVary; k++)
        if (ddx[k] != 0.0f || ddy[k] != 0.0f) return -1;
    // Any pixel's: every value is its base.
    const f32 invW = base[1] + ddy[1] * 0.5f + ddx[1] * 0.5f;
    const f32 w = invW != 0.0f ? 1.0f / invW : 0.0f;
    int ras[2][4] = {};
    for (int k = 0; k < d.numColVary; k++)
        ras[k >> 2][k & 3] = Clamp255f((base[k + 2] + ddy[k + 2] * 0.5f + ddx[k + 2] * 0.5f) * w);
    u8 texels[GX_MAX_TEXMAP][4];
    // No texture is read here, so a stage with a map sees white. The answer holds only for draws
    // whose colour does not depend on a texel.
    memset(texels, 255, sizeof texels);
    RunTev(d, ras, texels, c);
    return AlphaTest(*d.s, c[3]) ? 1 : 0;
}

// Takes each covered pixel through early depth, vertex colours, indirect texels, stage texels,
// combiner, alpha test, depth texture, late depth, fog and the write. The bounds include x1 and
// y1. A test that fails moves on to the next pixel, so what was stored before it stays.
void GeneralPixels(const DrawSetup& d, const Edge e[3], int x0, int x1, int y0, int y1, const f32* base,
                   const f32* ddx, const f32* ddy) {
    const GXHostState& s = *d.s;
    const int nv = d.numVary;
    RasterModule& r = R();
    u32* colourBuf = r.colour.data();
    u32* depthBuf = r.depth.data();
    const bool zTest = s.zCompare != 0;
    const bool zWrite = zTest && s.zUpdate;
    const int nCol = d.numColVary;
    u8 texels[GX_MAX_TEXMAP][4];
    // Set once and not per pixel: sampled maps are overwritten at each pixel, and the others stay
    // white throughout.
    memset(texels, 255, sizeof texels);
    IndirectTexels ind = {};

    for (int y = y0; y <= y1; y++) {
        int xs, xe;
        RowRun(e, x0, x1, y, &xs, &xe);
        if (xs > xe) continue;
        // Each value along the row: row + dx x (the fast paths work the same sums).
        const f32 fy = (f32)y + 0.5f;
        f32 row[kMaxVary + 2];
        // numVary does not count depth and 1/w, hence the two extra values.
        for (int k = 0; k < nv + 2; k++) row[k] = base[k] + ddy[k] * fy;
        for (int x = xs; x <= xe; x++) {
            const f32 fx = (f32)x + 0.5f;
            size_t at = (size_t)y * GX_EFB_WIDTH + (size_t)x;
            f32 zf = row[0] + ddx[0] * fx;
            u32 z = DepthFrom(zf);
            if (d.earlyZ && zTest) {
                // Compared before texturing, depth is written whatever the
                // alpha test says later.
                if (!Compare(s.zFunc, z, depthBuf[at])) continue;
                if (zWrite) depthBuf[at] = z;
            }
            f32 invW = row[1] + ddx[1] * fx;
            f32 w = invW != 0.0f ? 1.0f / invW : 0.0f;
            int ras[2][4] = {};
            for (int k = 0; k < nCol; k++) {
                // Colours are interpolated divided by w, so multiplying by w brings them back with
                // correct perspective.
                f32 v = (row[k + 2] + ddx[k + 2] * fx) * w;
                ras[k >> 2][k & 3] = Clamp255f(v);
            }
            // A coordinate's s and t at this pixel, and 1/q.
            auto coordAt = [&](u32 coord, f32* ss, f32* tt) {
                // The third value of a coordinate is its divisor. A zero gives q 0 and so a
                // coordinate of 0, not an infinity.
                const int slot = 2 + nCol + 3 * (int)coord;
                const f32 qw = row[slot + 2] + ddx[slot + 2] * fx;
                const f32 q = qw != 0.0f ? 1.0f / qw : 0.0f;
                *ss = (row[slot] + ddx[slot] * fx) * q;
                *tt = (row[slot + 1] + ddx[slot + 1] * fx) * q;
                return q;
            };
            // Read before the stage loop because any stage may name any of the indirect stages.
            for (int i = 0; i < d.numIndStages; i++) {
                const u32 coord = s.indCoord[i], map = s.indMap[i];
                ind.ok[i] = map < GX_MAX_TEXMAP && coord < (u32)d.numTex && d.units[map].tex;
                if (!ind.ok[i]) continue;
                f32 ss, tt;
                coordAt(coord, &ss, &tt);
                u8 texel[4];
                GXTexels_Sample(*d.units[map].tex, std::ldexp(ss, -(int)s.indScaleS[i]),
                                std::ldexp(tt, -(int)s.indScaleT[i]), 0.0f, texel);
                ind.stu[i][0] = texel[3];
                ind.stu[i][1] = texel[2];
                ind.stu[i][2] = texel[1];
            }
            // Starts at zero for each pixel and then passes from stage to stage. A stage that
            // samples nothing leaves it alone.
            f32 prev[2] = {0.0f, 0.0f};
            // Texture samples for each stage's map and coordinate.
            for (int st = 0; st < d.numStages; st++) {
                const GXHostTevStage& t = s.tev[st];
                if (t.map >= GX_MAX_TEXMAP || t.coord >= (u32)d.numTex) continue;
                const TexUnit& u = d.units[t.map];
                if (!u.tex) continue;
                int slot = 2 + nCol + 3 * (int)t.coord;
                f32 ss, tt;
                const f32 q = coordAt(t.coord, &ss, &tt);
                // A coordinate scaled by hand counts in the sizes it names
                // instead of the texture's.
                const GXHostTexGen& g = s.texGen[t.coord];
                const f32 texelsS = g.scaleManually ? (f32)g.scaleS : u.width;
                const f32 texelsT = g.scaleManually ? (f32)g.scaleT : u.height;
                f32 lod = 0.0f;
                if (u.needLod) {
                    // Derivatives of s/q and t/q along x and y, in texels.
                    f32 dsx = (ddx[slot] - ss * ddx[slot + 2]) * q * texelsS;
                    f32 dtx = (ddx[slot + 1] - tt * ddx[slot + 2]) * q * texelsT;
                    f32 dsy = (ddy[slot] - ss * ddy[slot + 2]) * q * texelsS;
                    f32 dty = (ddy[slot + 1] - tt * ddy[slot + 2]) * q * texelsT;
                    // Takes the longer of the two steps, along x or along y, as a squared length.
                    // The halved logarithm then undoes the square: a step of 4 texels gives rho 16
                    // and level 2.
                    f32 rho = std::max(dsx * dsx + dtx * dtx, dsy * dsy + dty * dty);
                    lod = rho > 0.0f ? 0.5f * std::log2(rho) : -16.0f;
                }
                // Turns the coordinate back into a fraction of the real texture, which the sampler
                // expects. With a scale of 32 on a width of 64, 1.0 becomes 0.5.
                if (g.scaleManually) {
                    ss = ss * texelsS / u.width;
                    tt = tt * texelsT / u.height;
                }
                if (d.indirect && t.indirect) {
                    // Offsets are in texels, so the coordinate is scaled up to the texture's size
                    // and back. The level of detail above was taken from the coordinate before it
                    // moved.
                    f32 x = ss * u.width, y = tt * u.height;
                    IndirectCoordinate(s, t, ind, prev, &x, &y);
                    ss = x / u.width;
                    tt = y / u.height;
                } else {
                    // A stage that is not indirect also records its coordinate, since the next one
                    // may add it.
                    prev[0] = ss * u.width;
                    prev[1] = tt * u.height;
                }
                // Stored by map and not by stage, so when two stages read one map, the later
                // sample serves both; the combiner runs only after all are taken.
                GXTexels_Sample(*u.tex, ss, tt, lod, texels[t.map]);
            }
            int c[4];
            RunTev(d, ras, texels, c);
            if (!AlphaTest(s, c[3])) continue;
            if (d.zTexMap >= 0) {
                // The sum is cut to 24 bits, so it wraps: a depth of 0xFFFFFF plus 2 gives 1. With
                // early depth the buffer is already settled, and this value can only reach the
                // fog.
                const u32 t = TexelDepth(d.s->zTexFmt, texels[d.zTexMap]) + d.s->zTexBias;
                z = (d.s->zTexOp == GX_ZT_REPLACE ? t : z + t) & 0xFFFFFFu;
            }
            if (!d.earlyZ && zTest) {
                if (!Compare(s.zFunc, z, depthBuf[at])) continue;
            }
            // Reached only by pixels that passed the alpha test, unlike the early write.
            if (!d.earlyZ && zWrite) depthBuf[at] = z;
            if (d.fogOn) {
                f32 eyeZ;
                // Maps the 24-bit depth, whose largest value is 16777215, evenly onto the range
                // from fogNear to fogFar.
                if ((s.fogType & 8) || s.projectionType == GX_ORTHOGRAPHIC)
                    eyeZ = s.fogNear + (s.fogFar - s.fogNear) * ((f32)z / 16777215.0f);
                else
                    eyeZ = w;
                f32 f = FogFactor(s, eyeZ);
                const int fc[3] = {s.fogColor.r, s.fogColor.g, s.fogColor.b};
                // Moves each colour towards the fog's by f and leaves alpha alone: 100 towards 200
                // at 0.25 gives 125.
                for (int i = 0; i < 3; i++) c[i] = Clamp255f((f32)c[i] + ((f32)fc[i] - (f32)c[i]) * f);
            }
            WritePixel(d, &colourBuf[at], c);
        }
    }
}

}  // namespace raster
