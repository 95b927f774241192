// The graphics stand-in: its state and the calls that set it (transforms,
// pixel state, lighting, the texture environment), synchronisation and the
// host side's log and state (GXHost.h). The command stream is GXStream.cpp,
// textures and copies GXTexture.cpp.
#include "platform/GX.h"

#include <cmath>
#include <cstring>

#include "platform/GXInternal.h"
#include "platform/GXRaster.h"
#include "platform/Host.h"
#include "platform/OS.h"
#include "platform/VI.h"

using namespace gx;

namespace {

// The parameter is a pointer to rows and has lost the outer size, so the 12 floats are spelled
// out.
void SetIdentity34(f32 m[3][4]) {
    memset(m, 0, sizeof(f32) * 12);
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

// Resets the state in place. The three change counters outlive the memset and go up by one, so
// whoever compares a remembered count sees the reset as a change; restarting from zero could match
// an old count by chance. Fields not set below stay zero.
void DefaultState(GXHostState* s) {
    const u64 changes = s->changes, lightChanges = s->lightChanges, vertexChanges = s->vertexChanges;
    memset(s, 0, sizeof *s);
    s->changes = changes + 1;
    s->vertexChanges = vertexChanges + 1;
    s->lightChanges = lightChanges + 1;
    s->blendMode = GX_BM_NONE;
    s->blendSrc = GX_BL_ONE;
    s->blendDst = GX_BL_ZERO;
    s->blendLogic = GX_LO_COPY;
    s->zCompare = 1;
    s->zFunc = GX_LEQUAL;
    s->zUpdate = 1;
    s->zCompLocBefore = 1;
    s->alphaComp0 = s->alphaComp1 = GX_ALWAYS;
    s->alphaOp = GX_AOP_AND;
    s->cullMode = GX_CULL_BACK;
    s->alphaUpdate = s->colorUpdate = 1;
    s->dither = 1;
    s->lineWidth = s->pointSize = 6;
    s->numChans = 0;
    // Lighting starts off, with the material colour taken from the vertex and the ambient colour
    // from its register.
    for (GXHostChanCtrl& c : s->chan) c = {0, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE};
    for (GXColor& c : s->chanAmb) c = {0, 0, 0, 0};
    for (GXColor& c : s->chanMat) c = {255, 255, 255, 255};
    s->numTexGens = 1;
    for (int i = 0; i < GX_MAX_TEXCOORD; i++)
        s->texGen[i] = {GX_TG_MTX2x4, (u32)(GX_TG_TEX0 + i), GX_IDENTITY, GX_PTIDENTITY, 0, 0, 0, 0};
    s->numTevStages = 1;
    for (int i = 0; i < GX_MAX_TEVSTAGE; i++) {
        GXHostTevStage& t = s->tev[i];
        // Stage i starts with coordinate i and map i; a stage number beyond the coordinates or
        // maps gets the null id.
        t.coord = i < GX_MAX_TEXCOORD ? (u32)i : (u32)GX_TEXCOORD_NULL;
        t.map = i < GX_MAX_TEXMAP ? (u32)i : (u32)GX_TEXMAP_NULL;
        t.colorChan = GX_COLOR0A0;
        // Three zero inputs and the previous result as the fourth make an untouched stage hand on
        // what it receives.
        u32 cin[4] = {GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV};
        u32 ain[4] = {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV};
        memcpy(t.colorIn, cin, sizeof cin);
        memcpy(t.alphaIn, ain, sizeof ain);
        t.colorClamp = t.alphaClamp = 1;
        t.colorScale = t.alphaScale = GX_CS_SCALE_1;
        t.kColorSel = GX_TEV_KCSEL_1;
        t.kAlphaSel = GX_TEV_KASEL_1;
    }
    // Each table starts as the identity, every channel taking itself.
    for (int i = 0; i < 4; i++)
        for (int ch = 0; ch < 4; ch++) s->swapTable[i][ch] = (u32)ch;
    for (int i = 0; i < GX_MAX_PNMTX; i++) {
        SetIdentity34(s->posMtx[i]);
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) s->nrmMtx[i][r][c] = r == c ? 1.0f : 0.0f;
    }
    for (int i = 0; i < GX_MAX_TEXMTX; i++) SetIdentity34(s->texMtx[i]);
    for (int i = 0; i < GX_MAX_PTTEXMTX; i++) SetIdentity34(s->postTexMtx[i]);
    s->currentMtx = GX_PNMTX0;
    s->projectionType = GX_ORTHOGRAPHIC;
    // The memset has cleared the other entries, so setting the diagonal is enough for an identity.
    for (int i = 0; i < 4; i++) s->projection[i][i] = 1.0f;
    f32 vp[6] = {0, 0, 640, 480, 0, 1};
    memcpy(s->viewport, vp, sizeof vp);
    s->scissor[2] = 640;
    s->scissor[3] = 480;
    for (u32& d : s->vtxDesc) d = GX_NONE;
    s->copyClearZ = 0xFFFFFF;
    s->dispCopyYScale = 1.0f;
    for (GXTexObj& t : s->texMap) t.tlut = 0;
}


// ---- render modes --------------------------------------------------------------

GXRenderModeObj MakeMode(u32 format, u32 scan, u16 height, u16 yOrigin) {
    // Zeroed first, so a field not set below is 0. Both buffer heights and the displayed height
    // get the same value, so these modes do no vertical scaling.
    GXRenderModeObj m = {};
    m.viTVmode = VI_TVMODE(format, scan);
    m.fbWidth = 640;
    m.efbHeight = height;
    m.xfbHeight = height;
    m.viXOrigin = 40;
    m.viYOrigin = yOrigin;
    m.viWidth = 640;
    m.viHeight = height;
    bool progressive = scan == VI_PROGRESSIVE;
    m.xFBmode = progressive ? GX_XFBMODE_SF : GX_XFBMODE_DF;
    m.field_rendering = 0;
    m.aa = 0;
    for (int i = 0; i < 12; i++) m.sample_pattern[i][0] = m.sample_pattern[i][1] = 6;
    static const u8 interlaced[7] = {8, 8, 10, 12, 10, 8, 8};
    static const u8 none[7] = {0, 0, 21, 22, 21, 0, 0};
    // Both rows add up to 64, so picking one over the other leaves the total weight the same.
    memcpy(m.vfilter, progressive ? none : interlaced, 7);
    return m;
}

}  // namespace

// These are filled while static objects are being set up, so a static initialiser in another
// source file cannot count on them. They are not const: a change to one is seen by all its later
// users.
GXRenderModeObj GXNtsc480IntDf = MakeMode(VI_NTSC, VI_INTERLACE, 480, 0);
GXRenderModeObj GXNtsc480Prog = MakeMode(VI_NTSC, VI_PROGRESSIVE, 480, 0);
GXRenderModeObj GXPal528IntDf = MakeMode(VI_PAL, VI_INTERLACE, 528, 23);
GXRenderModeObj GXMpal480IntDf = MakeMode(VI_MPAL, VI_INTERLACE, 480, 0);
GXRenderModeObj GXMpal480Prog = MakeMode(VI_MPAL, VI_PROGRESSIVE, 480, 0);
GXRenderModeObj GXEurgb60Hz480IntDf = MakeMode(VI_EURGB60, VI_INTERLACE, 480, 0);
GXRenderModeObj GXEurgb60Hz480Prog = MakeMode(VI_EURGB60, VI_PROGRESSIVE, 480, 0);

// Returns one of the shared modes above, not a copy, and never null. PAL has just the interlaced
// mode here, so progressive is ignored for it, and a format without a case of its own is treated
// as NTSC.
const GXRenderModeObj* GXHostRenderMode(u32 tvFormat, bool progressive) {
    switch (tvFormat) {
        case VI_PAL:
            return &GXPal528IntDf;
        case VI_MPAL:
            return progressive ? &GXMpal480Prog : &GXMpal480IntDf;
        case VI_EURGB60:
            return progressive ? &GXEurgb60Hz480Prog : &GXEurgb60Hz480IntDf;
        default:
            return progressive ? &GXNtsc480Prog : &GXNtsc480IntDf;
    }
}

// Restores the default state and drops pending data, but clears neither the log, the kept draws
// nor the draw-sync callback; GXHostReset does. The base and size are only stored. The returned
// pointer refers to the module's own record, which the next call overwrites, so the caller must
// not free it.
GXFifoObj* GXInit(void* base, u32 size) {
    GXModule& m = M();
    DefaultState(&m.state);
    m.pending.clear();
    m.fifo = {base, size};
    Cmd(GXCMD_Init, size);
    return &m.fifo;
}


// ---- transforms ------------------------------------------------------------------

void GXSetProjection(const Mtx44 m, u32 type) {
    GXHostState& s = Changing();
    // The state keeps the full matrix, whereas the record below keeps only selected entries.
    memcpy(s.projection, m, sizeof s.projection);
    s.projectionType = type;
    GXHostCommand& c = Record(GXCMD_SetProjection);
    c.a = type;
    c.x[0] = m[0][0];
    // The off-centre term sits in the third column of a perspective matrix, where z multiplies it,
    // and in the fourth of an orthographic one. A type other than GX_PERSPECTIVE is recorded the
    // orthographic way.
    c.x[1] = type == GX_PERSPECTIVE ? m[0][2] : m[0][3];
    c.x[2] = m[1][1];
    c.x[3] = type == GX_PERSPECTIVE ? m[1][2] : m[1][3];
    c.x[4] = m[2][2];
    c.x[5] = m[2][3];
    c.x[6] = m[3][2];
}

// Matrix ids go up in steps of three, so id 6 is slot 2. An id off that step or past the last slot
// is still recorded but changes no matrix in the state.
void GXLoadPosMtxImm(const Mtx m, u32 id) {
    MtxCmd(GXCMD_LoadPosMtx, m, id, 0, 3, 4);
    if (id % 3 == 0 && id / 3 < GX_MAX_PNMTX) memcpy(ChangingVertices().posMtx[id / 3], m, sizeof(f32) * 12);
}

// The source has four columns to a row and the normal matrix three, so entries are copied one by
// one; a single memcpy would push the translation column into the next row.
void GXLoadNrmMtxImm(const Mtx m, u32 id) {
    MtxCmd(GXCMD_LoadNrmMtx, m, id, 0, 3, 3);
    if (id % 3 == 0 && id / 3 < GX_MAX_PNMTX)
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) ChangingVertices().nrmMtx[id / 3][r][c] = m[r][c];
}

// Serves texture and post-transform matrices, told apart by id range. For an id in neither range,
// or off the step of three, t stays null and only the command is recorded.
void GXLoadTexMtxImm(const Mtx m, u32 id, u32 type) {
    int rows = type == GX_MTX2x4 ? 2 : 3;
    MtxCmd(GXCMD_LoadTexMtx, m, id, type, rows, 4);
    f32(*t)[4] = nullptr;
    if (id >= GX_TEXMTX0 && id < GX_IDENTITY && (id - GX_TEXMTX0) % 3 == 0)
        t = ChangingVertices().texMtx[(id - GX_TEXMTX0) / 3];
    else if (id >= GX_PTTEXMTX0 && id < GX_PTTEXMTX0 + 3 * GX_MAX_PTTEXMTX && (id - GX_PTTEXMTX0) % 3 == 0)
        t = ChangingVertices().postTexMtx[(id - GX_PTTEXMTX0) / 3];
    if (t) {
        // Starting from the identity leaves the third row as 0, 0, 1, 0 after a two-row load, so
        // nothing of an earlier three-row load remains.
        SetIdentity34(t);
        for (int r = 0; r < rows; r++)
            for (int c = 0; c < 4; c++) t[r][c] = m[r][c];
    }
}

// The id is kept as given, in the same steps of three as the loads, and not as a slot number.
void GXSetCurrentMtx(u32 id) {
    Cmd(GXCMD_SetCurrentMtx, id);
    ChangingVertices().currentMtx = id;
}

void GXSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ) {
    // One array feeds both the state and the record, so the six values have the same order in
    // both.
    f32 v[6] = {left, top, width, height, nearZ, farZ};
    memcpy(ChangingVertices().viewport, v, sizeof v);
    GXHostCommand& c = Record(GXCMD_SetViewport);
    memcpy(c.x, v, sizeof v);
}

void GXSetScissor(u32 left, u32 top, u32 width, u32 height) {
    // The last two are a size, not the right and bottom edges; DefaultState fills the same order
    // with 0, 0, 640, 480.
    u32 v[4] = {left, top, width, height};
    memcpy(Changing().scissor, v, sizeof v);
    Cmd(GXCMD_SetScissor, left, top, width, height);
}

// ---- pixel state -----------------------------------------------------------------

void GXSetLineWidth(u8 width, u32 texOffsets) {
    ChangingVertices().lineWidth = width;
    Cmd(GXCMD_SetLineWidth, width, texOffsets);
}
void GXSetPointSize(u8 size, u32 texOffsets) {
    ChangingVertices().pointSize = size;
    Cmd(GXCMD_SetPointSize, size, texOffsets);
}
void GXSetCullMode(u32 mode) {
    ChangingVertices().cullMode = mode;
    Cmd(GXCMD_SetCullMode, mode);
}
void GXSetClipMode(u32 mode) {
    ChangingVertices().clipMode = mode;
    Cmd(GXCMD_SetClipMode, mode);
}
void GXSetBlendMode(u32 mode, u32 srcFactor, u32 dstFactor, u32 logicOp) {
    GXHostState& s = Changing();
    s.blendMode = mode;
    s.blendSrc = srcFactor;
    s.blendDst = dstFactor;
    s.blendLogic = logicOp;
    Cmd(GXCMD_SetBlendMode, mode, srcFactor, dstFactor, logicOp);
}
void GXSetZMode(u8 compare, u32 func, u8 update) {
    GXHostState& s = Changing();
    s.zCompare = compare;
    s.zFunc = func;
    s.zUpdate = update;
    Cmd(GXCMD_SetZMode, compare, func, update);
}
void GXSetZCompLoc(u8 beforeTexture) {
    Changing().zCompLocBefore = beforeTexture;
    Cmd(GXCMD_SetZCompLoc, beforeTexture);
}
void GXSetZTexture(u32 op, u32 format, u32 bias) {
    GXHostState& s = Changing();
    s.zTexOp = op;
    s.zTexFmt = format;
    s.zTexBias = bias;
    Cmd(GXCMD_SetZTexture, op, format, bias);
}
// A pixel's alpha is tested against ref0 and ref1, and op joins the two answers. The default of
// GX_ALWAYS twice, joined by GX_AOP_AND, lets every pixel pass.
void GXSetAlphaCompare(u32 comp0, u8 ref0, u32 op, u32 comp1, u8 ref1) {
    GXHostState& s = Changing();
    s.alphaComp0 = comp0;
    s.alphaRef0 = ref0;
    s.alphaOp = op;
    s.alphaComp1 = comp1;
    s.alphaRef1 = ref1;
    Cmd(GXCMD_SetAlphaCompare, comp0, ref0, op, comp1, ref1);
}
// The state keeps the colour as four channels, while the record packs it into one word to leave
// its floats for the four distances.
void GXSetFog(u32 type, f32 startZ, f32 endZ, f32 nearZ, f32 farZ, GXColor colour) {
    GXHostState& s = Changing();
    s.fogType = type;
    s.fogStart = startZ;
    s.fogEnd = endZ;
    s.fogNear = nearZ;
    s.fogFar = farZ;
    s.fogColor = colour;
    GXHostCommand& c = Record(GXCMD_SetFog);
    c.a = type;
    c.b = PackColour(colour);
    c.x[0] = startZ;
    c.x[1] = endZ;
    c.x[2] = nearZ;
    c.x[3] = farZ;
}
void GXSetAlphaUpdate(u8 on) {
    Changing().alphaUpdate = on;
    Cmd(GXCMD_SetAlphaUpdate, on);
}
void GXSetColorUpdate(u8 on) {
    Changing().colorUpdate = on;
    Cmd(GXCMD_SetColorUpdate, on);
}
void GXSetDstAlpha(u8 on, u8 alpha) {
    Changing().dstAlphaOn = on;
    Changing().dstAlpha = alpha;
    Cmd(GXCMD_SetDstAlpha, on, alpha);
}
void GXSetPixelFmt(u32 pixFmt, u32 zFmt) {
    Changing().pixelFmt = pixFmt;
    Changing().zFmt = zFmt;
    Cmd(GXCMD_SetPixelFmt, pixFmt, zFmt);
}
void GXSetDither(u8 dither) {
    Changing().dither = dither;
    Cmd(GXCMD_SetDither, dither);
}
// The poke calls have fields of their own, so they leave the modes set by GXSetZMode,
// GXSetBlendMode and the like unchanged.
void GXPokeZMode(u8 compare, u32 func, u8 update) {
    GXHostState& s = Changing();
    s.pokeZCompare = compare;
    s.pokeZFunc = func;
    s.pokeZUpdate = update;
    Cmd(GXCMD_PokeZMode, compare, func, update);
}
void GXPokeBlendMode(u32 mode, u32 srcFactor, u32 dstFactor, u32 logicOp) {
    GXHostState& s = Changing();
    s.pokeBlendMode = mode;
    s.pokeBlendSrc = srcFactor;
    s.pokeBlendDst = dstFactor;
    s.pokeBlendLogic = logicOp;
    Cmd(GXCMD_PokeBlendMode, mode, srcFactor, dstFactor, logicOp);
}
void GXPokeAlphaUpdate(u8 on) {
    Changing().pokeAlphaUpdate = on;
    Cmd(GXCMD_PokeAlphaUpdate, on);
}
void GXPokeColorUpdate(u8 on) {
    Changing().pokeColorUpdate = on;
    Cmd(GXCMD_PokeColorUpdate, on);
}
void GXPokeDstAlpha(u8 on, u8 alpha) {
    Changing().pokeDstAlphaOn = on;
    Changing().pokeDstAlpha = alpha;
    Cmd(GXCMD_PokeDstAlpha, on, alpha);
}

// ---- channels and lights -----------------------------------------------------------

void GXSetNumChans(u8 count) {
    Changing().numChans = count;
    Cmd(GXCMD_SetNumChans, count);
}

// The record carries the arguments from chan to diffFn; attnFn is kept in the channel state only.
// The single-channel ids index chan directly, so they must stay the lowest values. An id that
// matches no case is recorded but changes no channel.
void GXSetChanCtrl(u32 chan, u8 lighting, u32 ambSrc, u32 matSrc, u32 lightMask, u32 diffFn, u32 attnFn) {
    Cmd(GXCMD_SetChanCtrl, chan, lighting, ambSrc, matSrc, lightMask, diffFn);
    GXHostChanCtrl c = {lighting, ambSrc, matSrc, lightMask, diffFn, attnFn};
    GXHostState& s = ChangingVertices();
    // COLOR0A0 and COLOR1A1 set the colour and the alpha channel together.
    if (chan <= GX_ALPHA1) s.chan[chan] = c;
    else if (chan == GX_COLOR0A0) s.chan[GX_COLOR0] = s.chan[GX_ALPHA0] = c;
    else if (chan == GX_COLOR1A1) s.chan[GX_COLOR1] = s.chan[GX_ALPHA1] = c;
}

namespace {
// Writes only the parts the id names: GX_COLOR0 changes r, g and b of register 0, GX_ALPHA1 just a
// of register 1, and GX_COLOR0A0 all four of register 0. An id outside the six writes nothing.
void SetChanColour(GXColor* regs, u32 chan, GXColor colour) {
    int i = (chan == GX_COLOR1 || chan == GX_ALPHA1 || chan == GX_COLOR1A1) ? 1 : 0;
    bool rgb = chan == GX_COLOR0 || chan == GX_COLOR1 || chan == GX_COLOR0A0 || chan == GX_COLOR1A1;
    bool alpha = chan == GX_ALPHA0 || chan == GX_ALPHA1 || chan == GX_COLOR0A0 || chan == GX_COLOR1A1;
    if (rgb) {
        regs[i].r = colour.r;
        regs[i].g = colour.g;
        regs[i].b = colour.b;
    }
    if (alpha) regs[i].a = colour.a;
}
}  // namespace

void GXSetChanAmbColor(u32 chan, GXColor colour) {
    SetChanColour(ChangingVertices().chanAmb, chan, colour);
    Cmd(GXCMD_SetChanAmbColor, chan, PackColour(colour));
}
void GXSetChanMatColor(u32 chan, GXColor colour) {
    SetChanColour(ChangingVertices().chanMat, chan, colour);
    Cmd(GXCMD_SetChanMatColor, chan, PackColour(colour));
}

// The GXInitLight calls only fill the caller's object, and nothing reaches the state until
// GXLoadLightObjImm copies it. None of them clears the object first, so a field that no call sets
// keeps whatever was there.
void GXInitLightPos(GXLightObj* light, f32 x, f32 y, f32 z) {
    light->pos[0] = x;
    light->pos[1] = y;
    light->pos[2] = z;
}
void GXInitLightDir(GXLightObj* light, f32 nx, f32 ny, f32 nz) {
    // The hardware keeps the negated direction.
    light->dir[0] = -nx;
    light->dir[1] = -ny;
    light->dir[2] = -nz;
}
void GXInitLightColor(GXLightObj* light, GXColor colour) { light->color = colour; }
// The a values shape the light by angle and the k values by distance, so a later GXInitLightSpot
// replaces only the first three and GXInitLightDistAttn only the last three.
void GXInitLightAttn(GXLightObj* light, f32 a0, f32 a1, f32 a2, f32 k0, f32 k1, f32 k2) {
    GXInitLightAttnA(light, a0, a1, a2);
    GXInitLightAttnK(light, k0, k1, k2);
}
void GXInitLightAttnA(GXLightObj* light, f32 a0, f32 a1, f32 a2) {
    light->a[0] = a0;
    light->a[1] = a1;
    light->a[2] = a2;
}
void GXInitLightAttnK(GXLightObj* light, f32 k0, f32 k1, f32 k2) {
    light->k[0] = k0;
    light->k[1] = k1;
    light->k[2] = k2;
}

// Turns a cone angle in degrees into the coefficients of a0 + a1 * c + a2 * c * c, where c is the
// cosine of the angle from the light's axis. GX_SP_OFF, or a cutoff of 0 or less or above 90,
// leaves 1, 0, 0: the same strength in all directions.
void GXInitLightSpot(GXLightObj* light, f32 cutoff, u32 fn) {
    f32 a0 = 1.0f, a1 = 0.0f, a2 = 0.0f;
    if (cutoff > 0.0f && cutoff <= 90.0f && fn != GX_SP_OFF) {
        f32 cr = std::cos(cutoff * 3.14159265f / 180.0f);
        switch (fn) {
            // A steep line through zero at the cone's edge. For 60 degrees cr is 0.5, giving -500
            // and 1000: c = 0.5 yields 0 and c = 0.501 already 1.
            case GX_SP_FLAT:
                a0 = -1000.0f * cr;
                a1 = 1000.0f;
                break;
            // A line from 0 at the edge to 1 on the axis. For 60 degrees a0 is -0.5 / 0.5 = -1 and
            // a1 is 1 / 0.5 = 2, so c = 0.5 gives 0 and c = 1 gives 1.
            case GX_SP_COS:
                a0 = -cr / (1.0f - cr);
                a1 = 1.0f / (1.0f - cr);
                break;
            case GX_SP_COS2:
                a1 = -cr / (1.0f - cr);
                a2 = 1.0f / (1.0f - cr);
                break;
            default: {
                // This curve is also 0 at the edge and 1 on the axis, but flattens towards the
                // axis. For 60 degrees d is 0.25 and the values are -3, 8 and -4: c = 0.5 gives -3
                // + 4 - 1 = 0, and c = 1 gives -3 + 8 - 4 = 1.
                f32 d = (1.0f - cr) * (1.0f - cr);
                a0 = cr * (cr - 2.0f) / d;
                a1 = 2.0f / d;
                a2 = -1.0f / d;
                break;
            }
        }
    }
    GXInitLightAttnA(light, a0, a1, a2);
}

// Chooses the values so that 1 / (k0 + k1 * d + k2 * d * d) equals refBrightness at d =
// refDistance. GX_DA_OFF, a negative distance, or a brightness not strictly between 0 and 1 leaves
// 1, 0, 0, which means no falloff.
void GXInitLightDistAttn(GXLightObj* light, f32 refDistance, f32 refBrightness, u32 fn) {
    f32 k0 = 1.0f, k1 = 0.0f, k2 = 0.0f;
    if (refDistance >= 0.0f && refBrightness > 0.0f && refBrightness < 1.0f && fn != GX_DA_OFF) {
        switch (fn) {
            case GX_DA_GENTLE:
                // Linear only: for distance 100 and brightness 0.5, k1 is 0.5 / 50 = 0.01, and 1 /
                // (1 + 1) gives 0.5 back.
                k1 = (1.0f - refBrightness) / (refBrightness * refDistance);
                break;
            case GX_DA_MEDIUM:
                // Each term carries half of the falloff. For 100 and 0.5, k1 is 0.005 and k2 is
                // 0.00005, so the divisor is 1 + 0.5 + 0.5 = 2.
                k1 = 0.5f * (1.0f - refBrightness) / (refBrightness * refDistance);
                k2 = 0.5f * (1.0f - refBrightness) / (refBrightness * refDistance * refDistance);
                break;
            default:
                // Quadratic only, so it falls off less than the others before the reference
                // distance and more beyond it. For 100 and 0.5, k2 is 0.0001.
                k2 = (1.0f - refBrightness) / (refBrightness * refDistance * refDistance);
                break;
        }
    }
    GXInitLightAttnK(light, k0, k1, k2);
}

void GXLoadLightObjImm(const GXLightObj* light, u32 id) {
    GXHostCommand& c = Record(GXCMD_LoadLightObj);
    c.a = id;
    c.light = *light;
    // The id is a bit and not an index: 4 loads slot 2. An id with no bit or several bits set
    // matches no slot and is only recorded.
    for (int i = 0; i < GX_MAX_LIGHT; i++)
        if (id == (1u << i)) {
            ChangingVertices().lights[i] = *light;
            M().state.lightChanges++;
            // Gathers one bit for each slot loaded so far. Loading never clears a bit;
            // DefaultState does, through its memset.
            ChangingVertices().lightLoaded |= (u8)id;
        }
}

// ---- texture coordinates and environment ----------------------------------------------

void GXSetNumTexGens(u8 count) {
    Changing().numTexGens = count;
    Cmd(GXCMD_SetNumTexGens, count);
}
// The short form also resets normalising and the post-transform matrix, so it undoes what an
// earlier GXSetTexCoordGen2 set for this coordinate.
void GXSetTexCoordGen(u32 dst, u32 func, u32 src, u32 mtx) {
    GXSetTexCoordGen2(dst, func, src, mtx, 0, GX_PTIDENTITY);
}
void GXSetTexCoordGen2(u32 dst, u32 func, u32 src, u32 mtx, u8 normalise, u32 postMtx) {
    Cmd(GXCMD_SetTexCoordGen, dst, func, src, mtx, normalise, postMtx);
    // Recording comes before this check, so a coordinate out of range still shows in the log and
    // only the state is left alone. The setters below that take a stage or table number keep the
    // same order.
    if (dst >= GX_MAX_TEXCOORD) return;
    GXHostTexGen& t = Changing().texGen[dst];
    t.func = func;
    t.src = src;
    t.mtx = mtx;
    t.normalise = normalise;
    t.postMtx = postMtx;
}
void GXSetTexCoordScaleManually(u32 coord, u8 enable, u16 ss, u16 ts) {
    Cmd(GXCMD_SetTexCoordScale, coord, enable, ss, ts);
    if (coord >= GX_MAX_TEXCOORD) return;
    // Touches only the manual scale; the function, source and matrices of the coordinate stay as
    // set.
    GXHostTexGen& t = Changing().texGen[coord];
    t.scaleManually = enable;
    t.scaleS = ss;
    t.scaleT = ts;
}

namespace {
// Gives null for a stage past the last one, so the result must be tested before use.
GXHostTevStage* Stage(u32 stage) { return stage < GX_MAX_TEVSTAGE ? &Changing().tev[stage] : nullptr; }
}  // namespace

void GXSetNumTevStages(u8 count) {
    Changing().numTevStages = count;
    Cmd(GXCMD_SetNumTevStages, count);
}

namespace {
// The inputs GXSetTevOp gives a stage; kPrev is the previous stage's output
// (the rasterised colour for the first stage).
const u32 kPrev = 0xFFFF;
// The inputs a, b, c and d, in the order GXSetTevColorIn and GXSetTevAlphaIn take them.
struct TevOpInputs {
    u32 colour[4], alpha[4];
};
// Indexed by the mode given to GXSetTevOp, so the rows must keep the order of those constants.
const TevOpInputs kTevOps[5] = {
    {{GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO}},  // modulate
    {{kPrev, GX_CC_TEXC, GX_CC_TEXA, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, kPrev}},            // decal
    {{kPrev, GX_CC_ONE, GX_CC_TEXC, GX_CC_ZERO}, {GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO}},       // blend
    {{GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA}}, // replace
    {{GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, kPrev}, {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, kPrev}},           // pass
};
}  // namespace

// Writes a preset straight into the stage without calling the single setters, so the log shows one
// command for it. The stage's coordinate, map, swap tables and constant selections are left as
// they were.
void GXSetTevOp(u32 stage, u32 mode) {
    Cmd(GXCMD_SetTevOp, stage, mode);
    GXHostTevStage* t = Stage(stage);
    if (!t) return;
    // A mode above GX_PASSCLR uses that row, which keeps the index inside the table.
    const TevOpInputs& in = kTevOps[mode <= GX_PASSCLR ? mode : (u32)GX_PASSCLR];
    // Settles kPrev by stage: the first colour input of decal becomes GX_CC_RASC on stage 0 and
    // GX_CC_CPREV on stage 1, since stage 0 has no earlier stage to take from.
    for (int i = 0; i < 4; i++) {
        t->colorIn[i] = in.colour[i] != kPrev ? in.colour[i] : stage == GX_TEVSTAGE0 ? (u32)GX_CC_RASC : (u32)GX_CC_CPREV;
        t->alphaIn[i] = in.alpha[i] != kPrev ? in.alpha[i] : stage == GX_TEVSTAGE0 ? (u32)GX_CA_RASA : (u32)GX_CA_APREV;
    }
    // A bias, scale or output register left from an earlier setup would change the preset's
    // result, so these are set as well.
    t->colorOp = t->alphaOp = GX_TEV_ADD;
    t->colorBias = t->alphaBias = GX_TB_ZERO;
    t->colorScale = t->alphaScale = GX_CS_SCALE_1;
    t->colorClamp = t->alphaClamp = 1;
    t->colorOutReg = t->alphaOutReg = GX_TEVPREV;
}

void GXSetTevOrder(u32 stage, u32 coord, u32 map, u32 colour) {
    Cmd(GXCMD_SetTevOrder, stage, coord, map, colour);
    if (GXHostTevStage* t = Stage(stage)) {
        t->coord = coord;
        t->map = map;
        t->colorChan = colour;
    }
}
void GXSetTevColorIn(u32 stage, u32 a, u32 b, u32 c, u32 d) {
    Cmd(GXCMD_SetTevColorIn, stage, a, b, c, d);
    if (GXHostTevStage* t = Stage(stage)) {
        // The stage blends from a to b by c and then combines that with d, so each input must keep
        // its place in the array.
        u32 in[4] = {a, b, c, d};
        memcpy(t->colorIn, in, sizeof in);
    }
}
void GXSetTevAlphaIn(u32 stage, u32 a, u32 b, u32 c, u32 d) {
    Cmd(GXCMD_SetTevAlphaIn, stage, a, b, c, d);
    if (GXHostTevStage* t = Stage(stage)) {
        u32 in[4] = {a, b, c, d};
        memcpy(t->alphaIn, in, sizeof in);
    }
}
void GXSetTevColorOp(u32 stage, u32 op, u32 bias, u32 scale, u8 clamp, u32 outReg) {
    Cmd(GXCMD_SetTevColorOp, stage, op, bias, scale, clamp, outReg);
    if (GXHostTevStage* t = Stage(stage)) {
        t->colorOp = op;
        t->colorBias = bias;
        t->colorScale = scale;
        t->colorClamp = clamp;
        t->colorOutReg = outReg;
    }
}
void GXSetTevAlphaOp(u32 stage, u32 op, u32 bias, u32 scale, u8 clamp, u32 outReg) {
    Cmd(GXCMD_SetTevAlphaOp, stage, op, bias, scale, clamp, outReg);
    if (GXHostTevStage* t = Stage(stage)) {
        t->alphaOp = op;
        t->alphaBias = bias;
        t->alphaScale = scale;
        t->alphaClamp = clamp;
        t->alphaOutReg = outReg;
    }
}
// The registers hold signed channels wider than 8 bits. The bytes are stored unscaled, so 255
// stays 255.
void GXSetTevColor(u32 reg, GXColor colour) {
    Cmd(GXCMD_SetTevColor, reg, PackColour(colour));
    if (reg < 4) Changing().tevReg[reg] = {colour.r, colour.g, colour.b, colour.a};
}
void GXSetTevColorS10(u32 reg, GXColorS10 colour) {
    // Negative channels are sign-extended, so -1 is recorded as 0xFFFFFFFF and a cast back to s32
    // restores it.
    Cmd(GXCMD_SetTevColorS10, reg, (u32)(s32)colour.r, (u32)(s32)colour.g, (u32)(s32)colour.b,
        (u32)(s32)colour.a);
    if (reg < 4) Changing().tevReg[reg] = colour;
}
void GXSetTevKColor(u32 id, GXColor colour) {
    Cmd(GXCMD_SetTevKColor, id, PackColour(colour));
    if (id < 4) Changing().tevKColor[id] = colour;
}
void GXSetTevKColorSel(u32 stage, u32 sel) {
    Cmd(GXCMD_SetTevKColorSel, stage, sel);
    if (GXHostTevStage* t = Stage(stage)) t->kColorSel = sel;
}
void GXSetTevKAlphaSel(u32 stage, u32 sel) {
    Cmd(GXCMD_SetTevKAlphaSel, stage, sel);
    if (GXHostTevStage* t = Stage(stage)) t->kAlphaSel = sel;
}
// Both selections are numbers of tables set by GXSetTevSwapModeTable, not channels.
void GXSetTevSwapMode(u32 stage, u32 rasSel, u32 texSel) {
    Cmd(GXCMD_SetTevSwapMode, stage, rasSel, texSel);
    if (GXHostTevStage* t = Stage(stage)) {
        t->rasSwap = rasSel;
        t->texSwap = texSel;
    }
}
// Each argument names the source of one output channel: 0, 0, 0, 3 spreads red over red, green and
// blue and keeps alpha.
void GXSetTevSwapModeTable(u32 table, u32 red, u32 green, u32 blue, u32 alpha) {
    Cmd(GXCMD_SetTevSwapModeTable, table, red, green, blue, alpha);
    if (table >= 4) return;
    u32 ch[4] = {red, green, blue, alpha};
    memcpy(Changing().swapTable[table], ch, sizeof ch);
}
void GXSetNumIndStages(u8 count) {
    Changing().numIndStages = count;
    Cmd(GXCMD_SetNumIndStages, count);
}
void GXSetIndTexOrder(u32 indStage, u32 coord, u32 map) {
    Cmd(GXCMD_SetIndTexOrder, indStage, coord, map);
    if (indStage >= 4) return;
    Changing().indCoord[indStage] = coord;
    Changing().indMap[indStage] = map;
}
void GXSetIndTexCoordScale(u32 indStage, u32 scaleS, u32 scaleT) {
    Cmd(GXCMD_SetIndTexCoordScale, indStage, scaleS, scaleT);
    if (indStage >= 4) return;
    Changing().indScaleS[indStage] = scaleS;
    Changing().indScaleT[indStage] = scaleT;
}
// The exponent is stored beside the matrix and not multiplied in, so whoever uses the matrix must
// apply it.
void GXSetIndTexMtx(u32 mtxId, const f32 m[2][3], s8 scaleExp) {
    GXHostCommand& c = Record(GXCMD_SetIndTexMtx);
    c.a = mtxId;
    c.b = (u32)(s32)scaleExp;
    for (int r = 0; r < 2; r++)
        for (int k = 0; k < 3; k++) c.mtx[r][k] = m[r][k];
    // Matrices 1 to 3 (GX_ITM_0 ...).
    if (mtxId >= GX_ITM_0 && mtxId <= GX_ITM_2) {
        // Ids start at GX_ITM_0 but the arrays at 0, hence the subtraction. Other ids are recorded
        // and change no matrix.
        memcpy(Changing().indMtx[mtxId - GX_ITM_0], m, sizeof(f32) * 6);
        Changing().indMtxScale[mtxId - GX_ITM_0] = scaleExp;
    }
}
namespace {
// Sets all the indirect fields together, so a stage switched back by GXSetTevDirect keeps nothing
// of its earlier setup.
void SetStageIndirect(u32 stage, bool on, u32 indStage, u32 bias, u32 mtx, u32 wrapS, u32 wrapT, u8 addPrev) {
    GXHostTevStage* t = Stage(stage);
    if (!t) return;
    t->indirect = on;
    t->indStage = indStage;
    t->indBias = bias;
    t->indMtx = mtx;
    t->indWrapS = wrapS;
    t->indWrapT = wrapT;
    t->indAddPrev = addPrev;
}
}  // namespace

void GXSetTevDirect(u32 stage) {
    Cmd(GXCMD_SetTevDirect, stage);
    SetStageIndirect(stage, false, GX_INDTEXSTAGE0, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_OFF, GX_ITW_OFF, 0);
}
void GXSetTevIndirect(u32 stage, u32 indStage, u32 format, u32 biasSel, u32 mtxSel, u32 wrapS, u32 wrapT,
                      u8 addPrev, u8 utcLod, u32 alphaSel) {
    // biasSel goes into the stage's state but not into this record, so a check on it has to read
    // the state.
    Cmd(GXCMD_SetTevIndirect, stage, indStage, mtxSel, wrapS, wrapT, addPrev);
    SetStageIndirect(stage, true, indStage, biasSel, mtxSel, wrapS, wrapT, addPrev);
}
void GXSetTevIndRepeat(u32 stage) {
    // The previous stage's coordinate again: full wrap, added, no matrix.
    Cmd(GXCMD_SetTevIndRepeat, stage);
    SetStageIndirect(stage, true, GX_INDTEXSTAGE0, GX_ITB_NONE, GX_ITM_OFF, GX_ITW_0, GX_ITW_0, 1);
}


// ---- synchronisation --------------------------------------------------------------------

void GXSetDrawDone() { Cmd(GXCMD_SetDrawDone); }
// Returns at once and records no command; only the count goes up. GXDrawDone does both.
void GXWaitDrawDone() { Changing().drawDoneCount++; }
void GXDrawDone() {
    Cmd(GXCMD_DrawDone);
    Changing().drawDoneCount++;
}

// The token is stored before the callback runs, so GXReadDrawSync called from there gives the new
// value. The frame is counted last, once the callback has returned and interrupts are restored.
void GXSetDrawSync(u16 token) {
    Cmd(GXCMD_SetDrawSync, token);
    Changing().drawSyncToken = token;
    // The processor reaches the token at once; its callback runs as an
    // interrupt would, under the interrupt lock.
    if (GXDrawSyncCallback cb = M().drawSync) {
        BOOL level = OSDisableInterrupts();
        cb(token);
        OSRestoreInterrupts(level);
    }
    // The frame loop marks the end of each frame's drawing with token 1.
    if (token == 1) Host_CountFrame();
}

u16 GXReadDrawSync() { return M().state.drawSyncToken; }

// Reads and replaces under the interrupt lock, so no callback can run between the two steps. The
// old one is returned so that the caller can put it back; null turns the callback off.
GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback callback) {
    BOOL level = OSDisableInterrupts();
    GXDrawSyncCallback old = M().drawSync;
    M().drawSync = callback;
    OSRestoreInterrupts(level);
    return old;
}

void GXFlush() { Cmd(GXCMD_Flush); }
void GXPixModeSync() { Cmd(GXCMD_PixModeSync); }

// ---- host ----------------------------------------------------------------------------------

const GXHostCommandLog& GXHostLog() { return M().log; }
void GXHostKeepDraws(bool on) {
    GXModule& m = M();
    // Switching off also drops the draws kept so far, while switching on clears nothing.
    if (!on) m.draws.clear();
    m.keepDraws = on;
}
const GXHostDrawLog& GXHostDraws() { return M().draws; }

void GXHostClearLog() {
    M().log.clear();
    M().draws.clear();
}

// Serials run on while the log holds only the newest draws. With a total of 100 and 40 kept, first
// is 60: serial 75 is index 15, while 59 and 100 give null. The pointer leads into the log, so do
// not keep it across GXHostClearLog.
const GXHostDraw* GXHostFindDraw(u32 serial) {
    const GXHostDrawLog& draws = M().draws;
    u64 first = draws.total() - draws.size();
    if (serial < first || serial >= draws.total()) return nullptr;
    return &draws[(size_t)(serial - first)];
}

const GXHostCommand* GXHostFindLast(GXHostCommandType type) {
    const GXHostCommandLog& log = M().log;
    // Goes from newest to oldest. Testing before the decrement keeps the unsigned index from
    // wrapping, and an empty log skips the loop and gives null.
    for (size_t i = log.size(); i-- > 0;)
        if (log[i].type == type) return &log[i];
    return nullptr;
}

// Counts only the records the log still holds, so clear the log before the stretch to be measured.
size_t GXHostCount(GXHostCommandType type) {
    size_t n = 0;
    for (const GXHostCommand& c : M().log)
        if (c.type == type) n++;
    return n;
}

// This is the live state and not a copy: later setters show through the pointer, so copy it to
// compare before and after.
const GXHostState* GXHostGetState() { return &M().state; }

// Goes further than GXInit, also removing the draw-sync callback, emptying both logs and resetting
// the rasteriser, and it records no command itself. The keepDraws setting is not touched here.
void GXHostReset() {
    GXModule& m = M();
    DefaultState(&m.state);
    m.pending.clear();
    m.directStrips = true;
    m.drawSync = nullptr;
    m.fifo = {};
    GXHostClearLog();
    GXRaster_Reset();
}
