#pragma once
// Edge shadows: shadow volumes of characters and props, built on the
// processor from the silhouette edges of each caster's shadow sub-objects
// (seen from the light), extruded along the light, clipped against a guard
// band and sent already projected. The volumes count in the frame buffer's
// destination alpha (depth-fail: +4 for back faces, -4 for front faces behind
// the scene); the end of the scene darkens every pixel with a non-zero count
// and restores the alpha channel saved at its beginning.
//
// Per frame, after the opaque scene: QVShadow_BeginScene, any number of
// QVShadow_Render, QVShadow_EndScene.
#include "platform/Types.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;

// Outcodes of a clip-space point against the guard band (twice the view in x
// and y; depth -w at the near plane, 0 at the far plane).
enum {
    QVSHADOW_OUT_NEAR = 1,     // z < -w
    QVSHADOW_OUT_FAR = 2,      // z > 0
    QVSHADOW_OUT_LEFT = 4,     // x < -2w
    QVSHADOW_OUT_RIGHT = 8,    // x > 2w
    QVSHADOW_OUT_BOTTOM = 16,  // y < -2w
    QVSHADOW_OUT_TOP = 32,     // y > 2w
};

// Most vertices of one shadow sub-object: they are transformed inside the
// locked cache, 16 bytes each.
#define QVSHADOW_MAX_VERTICES 1024

// True: the alpha channel is saved at the beginning of a scene and restored at
// its end.
extern bool QVShadowWii_BackupAlphaChannel;

// Takes the locked cache for the vertices and allocates the edge results
// ("maxShadowEdges" of the model settings) from the current heap.
void QVShadow_InitModule();
void QVShadow_BeginScene();
// Draws the volume of one caster. lightDir (when given) is the light's
// direction, else the direction runs from lightPos to the model's centre;
// distance is how far the volume is extruded. With fromLight the silhouette is
// extruded to the point lightPos + L * distance.
void QVShadow_Render(QVModel* model, const QVVector3& lightPos, float distance, const QVVector3& unused,
                     const QVVector3* lightDir, bool fromLight);
// Darkens what the volumes counted and restores the alpha channel; nothing
// when no volume was drawn. The arguments are not read (the darkening is
// fixed).
void QVShadow_EndScene(bool, bool, QVVector4*, unsigned int*, int);
// A quad of vertex colour (255, 255, 255, alpha) over 0..size of a projection
// that maps 0..100 to the viewport, under the current blend settings.
void QVShadow_ApplyAlphaTint(unsigned char alpha, float size);
// Volumes drawn since the scene began.
int QVShadow_GetShadowsRendered();
