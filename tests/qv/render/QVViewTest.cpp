/*
 * Drives the view module through its free functions, then compares its getters, its matrices or
 * the state recorded by the graphics host with expected values. The module's state is global, so
 * the fixture initialises it before and after each test and resets the host last. Camera and
 * projection settings feed the matrices and frustum that the point, box and frustum tests read
 * back. Light and clear tests go one step further and look at what reached the host, the latter
 * through its command log. Tests that watch the settings counter or the lights flag read or clear
 * it just before the call they measure.
 */
#include "qv/render/QVView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/GXHost.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"
#include "support/DisplayFixture.h"
#include "support/MathTestUtil.h"

namespace {

class ViewFixture : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        QVView_InitModule();
    }
    // The second initialisation drops cameras, lights and pushed views a test left behind. The
    // host reset follows it, so anything the initialisation sends to the host is dropped as well.
    void TearDown() override {
        DisplayFixture::TearDown();
        QVView_InitModule();
        GXHostReset();
    }
};

// The second vector is an extent, not the opposite corner: low (-1, -1, 95) with size (2, 2, 10)
// spans z 95 to 105.
BoundingVolume Box(QVVector3 lo, QVVector3 size) {
    BoundingVolume b;
    b.v1 = lo;
    b.v2 = size;
    return b;
}

TEST_F(ViewFixture, StartUpValues) {
    EXPECT_EQ(QVView_GetDepth(), 1);
    EXPECT_EQ(QVView_SettingsCounter, 0u);
    float fov, nearZ, farZ;
    QVView_GetProjection(&fov, &nearZ, &farZ);
    // The field of view is in radians: 1.0471976 is a third of pi, or 60 degrees.
    EXPECT_FLOAT_EQ(fov, 1.0471976f);
    EXPECT_FLOAT_EQ(nearZ, 1.0f);
    EXPECT_FLOAT_EQ(farZ, 100000.0f);
    EXPECT_FALSE(QVView_IsOrtho());
    // The 2-D rectangle is 512 high while the viewport is 480, so 2-D coordinates are not pixels:
    // the middle of the screen is y 256 in one and 240 in the other.
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->width, 640.0f);
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->height, 512.0f);
    EXPECT_FLOAT_EQ(QVView_GetViewport()->height, 480.0f);
    EXPECT_TRUE(MatNear(*QVView_GetCameraMatrix(), Matrix::identity, 0.0f));
    EXPECT_FLOAT_EQ(QVView_GetAspectRatio(), 4.0f / 3.0f);
    EXPECT_EQ(QVView_GetRenderTarget(nullptr), nullptr);
    // The console's aspect setting is picked up during initialisation, which is why the module is
    // initialised again before 16:9 is expected.
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    QVView_InitModule();
    EXPECT_FLOAT_EQ(QVView_GetAspectRatio(), 16.0f / 9.0f);
}

TEST_F(ViewFixture, ProjectionChangesOnlyWhatIsGiven) {
    // Starting in orthographic mode shows that setting a projection also switches back to
    // perspective.
    QVView_SetOrtho(nullptr);
    u32 counter = QVView_SettingsCounter;
    // A zero means "keep the current value": the field of view and near distance stay at 1.0471976
    // and 1, and the far distance alone becomes 500.
    QVView_SetProjection(0.0f, 0.0f, 500.0f);
    EXPECT_EQ(QVView_SettingsCounter, counter + 1);
    EXPECT_FALSE(QVView_IsOrtho());
    float fov, nearZ, farZ;
    QVView_GetProjection(&fov, &nearZ, &farZ);
    EXPECT_FLOAT_EQ(fov, 1.0471976f);
    EXPECT_FLOAT_EQ(nearZ, 1.0f);
    EXPECT_FLOAT_EQ(farZ, 500.0f);
    // Near maps to depth 0 and far to 1.
    QVVector3 out;
    QVView_TransformPoint3Dto2D(&out, QVVector3(0, 0, 1));
    EXPECT_NEAR(out.z, 0.0f, 1e-6f);
    QVView_TransformPoint3Dto2D(&out, QVVector3(0, 0, 500));
    EXPECT_NEAR(out.z, 1.0f, 1e-6f);
    // A point on the camera's axis lands in the middle of the 640 x 512 rectangle: 640 / 2 = 320
    // and 512 / 2 = 256.
    EXPECT_NEAR(out.x, 320.0f, 1e-3f);
    EXPECT_NEAR(out.y, 256.0f, 1e-3f);
}

TEST_F(ViewFixture, OrthoKeepsItsRectangleAndReportsZeroToOne) {
    QVRect r = {10, 20, 100, 50};
    // The camera is moved off the origin first, so that the identity found later proves the switch
    // to orthographic mode replaced it.
    QVView_SetCameraLookAt(QVVector3(0, 0, -10), QVVector3(0, 0, 0), 0.0f);
    QVView_SetOrtho(&r);
    QVView_SetCameraMatrix(*QVView_GetCameraMatrix());
    // Null keeps the rectangle last given, so x stays 10 and the width 100 instead of returning to
    // the start-up rectangle.
    QVView_SetOrtho(nullptr);
    EXPECT_TRUE(MatNear(*QVView_GetCameraMatrix(), Matrix::identity, 0.0f));
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->x, 10.0f);
    EXPECT_FLOAT_EQ(QVView_GetOrthoRect()->width, 100.0f);
    float nearZ, farZ;
    QVView_GetProjection(nullptr, &nearZ, &farZ);
    // The perspective distances, 1 and 100000 at start-up, are not reported while the view is
    // orthographic; the world frustum has to agree on 0 and 1.
    EXPECT_EQ(nearZ, 0.0f);
    EXPECT_EQ(farZ, 1.0f);
    const Frustum* f = QVView_GetWorldFrustum();
    EXPECT_EQ(f->nearDist, 0.0f);
    EXPECT_EQ(f->farDist, 1.0f);
    // The rectangle's corners map to its own 2-D coordinates, y downwards.
    QVVector3 out;
    QVView_TransformPoint3Dto2D(&out, QVVector3(10, 20, 0));
    EXPECT_NEAR(out.x, 10.0f, 1e-4f);
    EXPECT_NEAR(out.y, 20.0f, 1e-4f);
    // A new rectangle in orthographic mode is not hidden by the cached projection.
    QVRect wide = {0, 0, 200, 100};
    QVView_SetOrthoRect(&wide);
    // The point is the far corner of the new rectangle and lies outside the old one, which ended
    // at x 110 and y 70.
    QVView_TransformPoint3Dto2D(&out, QVVector3(200, 100, 0));
    EXPECT_NEAR(out.x, 200.0f, 1e-3f);
    EXPECT_NEAR(out.y, 100.0f, 1e-3f);
}

TEST_F(ViewFixture, PopRestoresTheOuterViewAndItsTargets) {
    // This is not a real texture. The test compares the address and nothing more, so setting,
    // pushing and popping a target must not read through it.
    Texture* colour = reinterpret_cast<Texture*>(0x100);
    QVView_SetRenderTarget(colour, nullptr);
    QVView_Push();
    QVView_SetRenderTarget(nullptr, nullptr);
    QVView_SetProjection(0.5f, 2.0f, 3.0f);
    QVView_SetAspectRatio(2.0f);
    QVRect vp = {1, 2, 3, 4};
    QVView_SetViewport(&vp);
    // Taken after the inner setters, so the difference of one belongs to the pop alone, however
    // many settings it brings back.
    u32 counter = QVView_SettingsCounter;
    QVView_Pop();
    EXPECT_EQ(QVView_SettingsCounter, counter + 1);
    EXPECT_EQ(QVView_GetRenderTarget(nullptr), colour);
    EXPECT_FLOAT_EQ(QVView_GetAspectRatio(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(QVView_GetViewport()->width, 640.0f);
    float fov;
    QVView_GetProjection(&fov, nullptr, nullptr);
    EXPECT_FLOAT_EQ(fov, 1.0471976f);
    // The made-up address is taken out again before teardown, so later code cannot find it as a
    // target.
    QVView_SetRenderTarget(nullptr, nullptr);
}

TEST_F(ViewFixture, PushPastTheStackAndPopBelowTheBaseAreRefused) {
    // Each push adds one to a depth that starts at 1, so the loop stops at QVVIEW_STACK_DEPTH - 1,
    // the deepest level allowed.
    for (int i = QVView_GetDepth(); i < QVVIEW_STACK_DEPTH - 1; i++) QVView_Push();
    EXPECT_EQ(QVView_GetDepth(), QVVIEW_STACK_DEPTH - 1);
    // Marks the top view: finding 3.0 after the refused push shows that the current view was left
    // alone.
    QVView_SetAspectRatio(3.0f);
    testing::internal::CaptureStdout();
    QVView_Push();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("push refused"), std::string::npos);
    EXPECT_EQ(QVView_GetDepth(), QVVIEW_STACK_DEPTH - 1);
    EXPECT_FLOAT_EQ(QVView_GetAspectRatio(), 3.0f);
    while (QVView_GetDepth() > 0) QVView_Pop();
    // Depth 0 is the floor, one below the start-up depth, so the loop above also popped the view
    // the module started with.
    testing::internal::CaptureStdout();
    QVView_Pop();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("pop refused"), std::string::npos);
    EXPECT_EQ(QVView_GetDepth(), 0);
}

TEST_F(ViewFixture, LookAtRollAndTheTwoWayConversion) {
    QVView_SetCameraLookAt(QVVector3(0, 0, 0), QVVector3(0, 0, 10), 0.0f);
    EXPECT_TRUE(VecNear(QVView_GetCameraMatrix()->XAxis3(), QVVector3(1, 0, 0), 1e-6f));
    // Eye and target share x 5 and y 1, so forward is still +z and the quarter-turn roll is what
    // moves the right axis. The check on that axis leaves its sign open.
    QVView_SetCameraLookAt(QVVector3(5, 1, 0), QVVector3(5, 1, 10), 1.5707963f);
    const Matrix* c = QVView_GetCameraMatrix();
    EXPECT_TRUE(VecNear(c->ZAxis3(), QVVector3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(VecNear(c->Translation3(), QVVector3(5, 1, 0), 0.0f));
    EXPECT_NEAR(std::fabs(c->m[0][1]), 1.0f, 1e-5f);  // the right axis turned onto world up
    // Straight up: no right or up axis.
    QVView_SetCameraLookAt(QVVector3(0, 0, 0), QVVector3(0, 5, 0), 0.0f);
    // With forward along world up the right axis comes out as exact zeros, not as NaN, so a caller
    // can test for it.
    EXPECT_TRUE(VecNear(QVView_GetCameraMatrix()->XAxis3(), QVVector3(0, 0, 0), 0.0f));
    // A point to 2-D through the view's matrix and back.
    QVView_SetCameraLookAt(QVVector3(3, 4, -50), QVVector3(10, 0, 40), 0.3f);
    QVVector3 p(20, -7, 60);
    float x, y, z;
    // The z handed back is needed for the return trip: x and y alone fix a ray, not a point on it.
    QVView_TransformPoint3Dto2D(p, *QVView_GetWorldToViewMatrix(), &x, &y, &z);
    QVVector3 back;
    QVView_TransformPoint2Dto3D(x, y, z, &back);
    EXPECT_TRUE(VecNear(back, p, 1e-3f));
    QVVector3 screen;
    // This overload takes no matrix and uses the view's own state. It returns the reciprocal of
    // the other overload's z, and both must place the point at the same 2-D position.
    float inv = QVView_TransformPoint3Dto2D(&screen, p);
    EXPECT_NEAR(screen.x, x, 1e-2f);
    EXPECT_NEAR(screen.y, y, 1e-2f);
    EXPECT_NEAR(inv, 1.0f / z, 1e-6f);
}

TEST_F(ViewFixture, WorldFrustumFollowsTheCamera) {
    // A 90-degree field with aspect 1 puts the side planes at 45 degrees, so their inward normals
    // have two equal parts of 0.7071, and the ratio is the tangent of 45 degrees, 1.
    QVView_SetProjection(1.5707964f, 1.0f, 100.0f);
    QVView_SetAspectRatio(1.0f);
    const Frustum* f = QVView_GetWorldFrustum();
    EXPECT_TRUE(VecNear(f->leftNormal, QVVector3(0.70710677f, 0, 0.70710677f), 1e-5f));
    EXPECT_TRUE(VecNear(f->bottomNormal, QVVector3(0, 0.70710677f, 0.70710677f), 1e-5f));
    EXPECT_TRUE(VecNear(f->pos, QVVector3(0, 0, 0), 0.0f));
    EXPECT_NEAR(f->xRatio, 1.0f, 1e-5f);
    Matrix cam = Matrix::identity;
    cam.SetRotationYaw(1.5707964f);
    cam.SetTranslation(QVVector3(7, 8, 9));
    QVView_SetCameraMatrix(cam);
    // Fetched again after the camera changed, and compared with the matrix's own z axis, so the
    // test does not depend on which way a positive yaw turns.
    f = QVView_GetWorldFrustum();
    EXPECT_TRUE(VecNear(f->forwardNormal, cam.ZAxis3(), 1e-6f));
    EXPECT_TRUE(VecNear(f->pos, QVVector3(7, 8, 9), 0.0f));
    EXPECT_FLOAT_EQ(f->farDist, 100.0f);
}

TEST_F(ViewFixture, BoxVisibility) {
    QVView_SetProjection(0.0f, 1.0f, 100.0f);
    const Matrix& w2s = *QVView_GetWorldToScreenMatrix();
    // With near 1 and far 100, the boxes cover these depths in order: 10 to 12, -20 to -18, -1 to
    // 1, 95 to 105 and 101 to 111. The last is at a visible depth, 10 to 12, but x 500 is far
    // outside the view there.
    struct Case {
        const char* what;
        BoundingVolume box;
        int expected;
    } cases[] = {
        {"inside", Box(QVVector3(-1, -1, 10), QVVector3(2, 2, 2)), QVVT_Visible},
        {"behind the camera", Box(QVVector3(-1, -1, -20), QVVector3(2, 2, 2)), QVVT_Rejected},
        {"around the camera", Box(QVVector3(-1, -1, -1), QVVector3(2, 2, 2)), QVVT_Partial},
        {"across the far plane", Box(QVVector3(-1, -1, 95), QVVector3(2, 2, 10)), QVVT_Partial},
        {"beyond the far plane", Box(QVVector3(-1, -1, 101), QVVector3(2, 2, 10)), QVVT_Rejected},
        {"off to the right", Box(QVVector3(500, -1, 10), QVVector3(2, 2, 2)), QVVT_Rejected},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVView_VisibilityTest(c.box, Matrix::identity, w2s), c.expected) << c.what;
    // The local-to-world matrix moves the box first.
    Matrix away = Matrix::identity;
    // Moves the first box from z 10 to 12 to z -30 to -28, behind the camera, so a test that
    // ignored the matrix would still call it visible.
    away.SetTranslation(QVVector3(0, 0, -40));
    EXPECT_EQ(QVView_VisibilityTest(cases[0].box, away, w2s), QVVT_Rejected);
}

TEST_F(ViewFixture, LightSettersCompareBeforeStoring) {
    QVView_LightsChanged = false;
    // Directions are stored normalised: (0, 0, 2) becomes (0, 0, 1), and setting that unit vector
    // again later counts as no change.
    QVView_SetLightDirection(1, QVVector3(0, 0, 2));
    EXPECT_TRUE(VecNear(*QVView_GetLightDirection(1), QVVector3(0, 0, 1), 0.0f));
    EXPECT_TRUE(QVView_LightsChanged);
    QVView_LightsChanged = false;
    QVView_SetLightDirection(1, QVVector3(0, 0, 1));
    // This colour and the ambient colour below equal what the module holds after initialisation,
    // so neither may raise the flag.
    QVView_SetLightColor(0, QVVector4(1, 0, 0, 1));
    QVView_SetAmbientColor(QVVector4(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_FALSE(QVView_LightsChanged);
    // Differs in alpha alone, so the comparison has to cover the fourth component.
    QVView_SetAmbientColor(QVVector4(0.2f, 0.2f, 0.2f, 0.5f));
    EXPECT_TRUE(QVView_LightsChanged);
}

TEST_F(ViewFixture, LightsLoadIntoTheHardware) {
    QVView_SetLightColor(0, QVVector4(0, 0, 0, 1));
    // A blue of 0.001 is above zero but becomes byte 0 (0.255 cut down). The mask 0x6 still
    // includes light 1, so it is decided on the float colour, not on the byte sent.
    QVView_SetLightColor(1, QVVector4(0, 0, 0.001f, 1));
    QVView_SetLightColor(2, QVVector4(1.5f, 0.5f, -1, 1));
    QVView_SetLightDirection(2, QVVector3(1, 0, 0));
    QVView_SetAmbientColor(QVVector4(0.5f, 1.0f, 3.0f, 1.0f));
    QVView_UpdateLighting();
    EXPECT_EQ(QVLight_LightMask & 0xF, 0x6);
    const GXHostState* s = GXHostGetState();
    EXPECT_EQ(s->lightLoaded & 0xF, 0xF);  // black lights are loaded too
    EXPECT_EQ(s->lights[1].color.b, 0);
    // Colours are clamped and then cut to bytes: 1.5 gives 255, 0.5 gives 127 from 127.5, and -1
    // gives 0.
    EXPECT_EQ(s->lights[2].color.r, 255);
    EXPECT_EQ(s->lights[2].color.g, 127);
    EXPECT_EQ(s->lights[2].color.b, 0);
    // Identity camera: light 2 travels along +x, so it sits far along -x.
    EXPECT_FLOAT_EQ(s->lights[2].pos[0], -1000000.0f);
    EXPECT_FLOAT_EQ(s->lights[2].a[0], 1.0f);
    // A linear distance term above 0 would dim a light placed a million units away.
    EXPECT_FLOAT_EQ(s->lights[2].k[0], 1.0f);
    EXPECT_FLOAT_EQ(s->lights[2].k[1], 0.0f);
    // View space looks down -z on the hardware: a light along +z sits at +z.
    QVView_SetLightDirection(2, QVVector3(0, 0, 1));
    QVView_UpdateLighting();
    // The state pointer is live, so it shows the second load without being fetched again.
    EXPECT_FLOAT_EQ(s->lights[2].pos[2], 1000000.0f);
    EXPECT_EQ(gAmbientColor.r, 127);
    EXPECT_EQ(gAmbientColor.g, 255);
    EXPECT_EQ(gAmbientColor.b, 255);  // out of range: clamped
    EXPECT_EQ(gAmbientColor.a, 255);
}

TEST_F(ViewFixture, ClearWritesOnlyWhatTheFlagsAsk) {
    // The flags combine bits: 1 writes colour, 2 depth and 4 alpha. The last call argument
    // supplies the alpha through its low byte, 0x1234 giving 0x34, when bit 4 is set; otherwise
    // alpha is 0xFF.
    struct Case {
        int flags;
        u8 colourUpdate, alphaUpdate, zUpdate, clears;
        u8 alpha;
    } cases[] = {
        {4, 0, 1, 0, 1, 0x34},
        {7, 1, 1, 1, 1, 0x34},
        {2, 0, 0, 1, 1, 0xFF},
        {0, 0, 0, 0, 0, 0xFF},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the first switch found below belongs to this clear and not to
        // the previous round.
        GXHostClearLog();
        QVView_Clear(c.flags, QVVector4(1, 0.5f, 0, 1), 1.0f, 0x1234);
        const GXHostCommand* colour = nullptr;
        const GXHostCommand* alpha = nullptr;
        const GXHostCommand* z = nullptr;
        // The first colour, alpha and depth switches are the clear's; the null
        // material's reset afterwards restores them.
        for (const GXHostCommand& cmd : GXHostLog()) {
            if (cmd.type == GXCMD_SetZMode && !z) z = &cmd;
            if (cmd.type == GXCMD_SetColorUpdate && !colour) colour = &cmd;
            if (cmd.type == GXCMD_SetAlphaUpdate && !alpha) alpha = &cmd;
        }
        ASSERT_TRUE(colour && alpha && z);
        EXPECT_EQ(colour->a, c.colourUpdate) << c.flags;
        EXPECT_EQ(alpha->a, c.alphaUpdate) << c.flags;
        EXPECT_EQ(z->b, (u32)GX_ALWAYS);
        EXPECT_EQ(z->c, c.zUpdate) << c.flags;
        const GXHostCommand* clearColour = nullptr;
        for (const GXHostCommand& cmd : GXHostLog())
            if (cmd.type == GXCMD_SetCopyClear && !clearColour) clearColour = &cmd;
        // The clear colour is packed red first with alpha in the low byte: (1, 0.5, 0) gives FF,
        // 7F, 00, so flags 7 expect 0xFF7F0034. Depth 1.0 becomes the 24-bit maximum.
        EXPECT_EQ(clearColour->a, 0xFF7F0000u | c.alpha) << c.flags;
        EXPECT_EQ(clearColour->b, 0xFFFFFFu);
        const GXHostCommand* copy = GXHostFindLast(GXCMD_CopyTex);
        // With no flags the copy is still issued, but with its clear switch off.
        EXPECT_EQ(copy->a, c.clears) << c.flags;
        const GXHostCommand* src = GXHostFindLast(GXCMD_SetTexCopySrc);
        EXPECT_EQ(src->c, 640u);
        EXPECT_EQ(src->d, 480u);
        // Colour writes must be on again and the clear colour's red back at 0, or later drawing
        // and copies would inherit this clear's settings.
        EXPECT_EQ(GXHostGetState()->colorUpdate, 1);
        EXPECT_EQ(GXHostGetState()->copyClearColor.r, 0);
    }
}

}  // namespace
